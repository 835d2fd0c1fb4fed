// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

// Two pieces of work timed against each other round by round: in each
// benchmark iteration first() and second() run one right after the other
// (which one goes first alternating), each timed on its own. What changes
// the machine's speed for a while (another process, a virtual processor
// that is slower for seconds) changes both alike, so the median of the
// rounds' ratios holds where two medians taken apart would not. Sets the
// counters "ratio" (first / second), "first_ns" and "second_ns" (each
// round's time divided by `perRound`, medians).
namespace x3cos::bench {

inline double medianOf(std::vector<double>& v)
{
    const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), middle, v.end());
    return *middle;
}

template <class First, class Second>
void timeAlternating(benchmark::State& state, double perRound, First first, Second second)
{
    using Clock = std::chrono::steady_clock;
    const auto timed = [](const auto& work) {
        const Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    };
    std::vector<double> ratios, firsts, seconds;
    bool firstFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (firstFirst) {
            a = timed(first);
            b = timed(second);
        } else {
            b = timed(second);
            a = timed(first);
        }
        firstFirst = !firstFirst;
        ratios.push_back(a / b);
        firsts.push_back(a / perRound);
        seconds.push_back(b / perRound);
    }
    if (ratios.empty())
        return;
    state.counters["ratio"] = medianOf(ratios);
    state.counters["first_ns"] = medianOf(firsts);
    state.counters["second_ns"] = medianOf(seconds);
}

} // namespace x3cos::bench
