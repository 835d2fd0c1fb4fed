// SPDX-License-Identifier: MIT
// Reading a field's text to the double the window keeps
// (NumberText::readDouble) against std::from_chars and strtod on the same
// texts, and writing a number (NumberText::write) against std::to_chars
// (general format, 15 digits) and snprintf "%.15g" on the same doubles.

#include "numbertext.h"
#include "alternating.h"
#include "opaque.h"
#include "x87variant.h"
#include "splitmix.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The tests' generator, so that the mix is the same with every standard
// library.
using x3cos::test::Random;

// 0 .. n-1
int below(Random& random, int n)
{
    return static_cast<int>(random.below(static_cast<unsigned>(n)));
}

std::string randomDigits(Random& random, int count)
{
    std::string s;
    s += static_cast<char>('1' + below(random, 9)); // no leading zero
    for (int i = 1; i < count; ++i)
        s += static_cast<char>('0' + below(random, 10));
    return s;
}

// A decimal of `count` significant digits: optional sign, the separator at a
// random place (or none), and with `withExponent` an exponent that keeps the
// value well inside the double range.
std::string randomDecimal(Random& random, int count, bool withExponent)
{
    std::string digits = randomDigits(random, count);
    std::string s;
    if (below(random, 4) == 0)
        s += '-';
    const int point = below(random, count + 1); // digits before the separator
    if (point == count && below(random, 2) == 0) {
        s += digits;
    } else {
        s += digits.substr(0, static_cast<std::size_t>(point));
        s += '.';
        s += digits.substr(static_cast<std::size_t>(point));
    }
    if (withExponent) {
        s += below(random, 2) == 0 ? 'e' : 'E';
        const int e = below(random, 581) - 290;
        if (e < 0)
            s += '-';
        else if (below(random, 2) == 0)
            s += '+';
        s += std::to_string(std::abs(e));
    }
    return s;
}

// The mix of texts: the documented examples that read to a double, then
// random decimals of 1 to 17 digits with and without exponents, and a few of
// 30 digits. Made once, from a fixed seed.
const std::vector<std::string>& readingMix()
{
    static const std::vector<std::string> mix = [] {
        std::vector<std::string> texts{"0.5", "  0.5  ", "-1.5", "+2",  ".5",  "5.",  "1e-4",          "1E+3",
                                       "-.5e1", "5E",   ".",    "-.", "5e-", "20",  "1E00000000001", "1e-4999"};
        Random random(20240611);
        for (int round = 0; round < 30; ++round) {
            for (int count = 1; count <= 17; ++count) {
                texts.push_back(randomDecimal(random, count, false));
                texts.push_back(randomDecimal(random, count, true));
            }
        }
        for (int i = 0; i < 8; ++i)
            texts.push_back(randomDecimal(random, 30, i % 2 == 1));
        return texts;
    }();
    return mix;
}

void BM_ReadNumberText(benchmark::State& state)
{
    const std::vector<std::string>& mix = readingMix();
    for (auto _ : state) {
        for (const std::string& s : mix) {
            const x3cos::NumberText text('.');
            double d = text.readDouble(s);
            opaque(d);
        }
    }
    state.counters["texts"] = static_cast<double>(mix.size());
}
BENCHMARK(BM_ReadNumberText);

// The same through x87variant.h's call, with the look at the x87 unit's
// setting against without it, round by round.
void BM_ReadX87Setting(benchmark::State& state)
{
    const std::vector<std::string>& mix = readingMix();
    const auto readAll = [&mix](auto readDouble) {
        return [&mix, readDouble] {
            for (const std::string& s : mix) {
                double d = readDouble(s);
                opaque(d);
            }
        };
    };
    x3cos::bench::timeAlternating(state, static_cast<double>(mix.size()), readAll(&x3cos::bench::readDouble),
                                  readAll(&x3cos_unchecked::bench::readDouble));
}
BENCHMARK(BM_ReadX87Setting);

void BM_ReadFromChars(benchmark::State& state)
{
    const std::vector<std::string>& mix = readingMix();
    for (auto _ : state) {
        for (const std::string& s : mix) {
            double d = 0;
            const auto result = std::from_chars(s.data(), s.data() + s.size(), d);
            opaque(d);
            // (A value that can change: Google Benchmark deprecates the
            // const one.)
            const char* end = result.ptr;
            benchmark::DoNotOptimize(end);
        }
    }
    state.counters["texts"] = static_cast<double>(mix.size());
}
BENCHMARK(BM_ReadFromChars);

void BM_ReadStrtod(benchmark::State& state)
{
    const std::vector<std::string>& mix = readingMix();
    for (auto _ : state) {
        for (const std::string& s : mix) {
            char* end = nullptr;
            double d = std::strtod(s.c_str(), &end);
            opaque(d);
            benchmark::DoNotOptimize(end);
        }
    }
    state.counters["texts"] = static_cast<double>(mix.size());
}
BENCHMARK(BM_ReadStrtod);

// Random doubles: half of them any finite bit pattern, half everyday values
// (1 to 17 random digits times 10^-10 .. 10^10, either sign).
const std::vector<double>& writingMix()
{
    static const std::vector<double> mix = [] {
        std::vector<double> values;
        Random random(19700101);
        while (values.size() < 1000) {
            double d;
            if (values.size() % 2 == 0) {
                const std::uint64_t bits = random.next();
                std::memcpy(&d, &bits, sizeof d);
                if (!std::isfinite(d))
                    continue;
            } else {
                const std::string digits = randomDigits(random, 1 + below(random, 17));
                const std::string text = digits + "e" + std::to_string(below(random, 21) - 10 - static_cast<int>(digits.size()) + 1);
                d = std::strtod(text.c_str(), nullptr);
                if (below(random, 2) == 0)
                    d = -d;
            }
            values.push_back(d);
        }
        return values;
    }();
    return mix;
}

void BM_WriteNumberText(benchmark::State& state)
{
    const std::vector<double>& mix = writingMix();
    for (auto _ : state) {
        for (double d : mix) {
            const x3cos::NumberText text('.');
            std::string s = text.write(d);
            benchmark::DoNotOptimize(s.data());
        }
    }
    state.counters["values"] = static_cast<double>(mix.size());
}
BENCHMARK(BM_WriteNumberText);

void BM_WriteToChars(benchmark::State& state)
{
    const std::vector<double>& mix = writingMix();
    for (auto _ : state) {
        for (double d : mix) {
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::general, 15);
            char* end = result.ptr;
            benchmark::DoNotOptimize(end);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.counters["values"] = static_cast<double>(mix.size());
}
BENCHMARK(BM_WriteToChars);

void BM_WriteSnprintf(benchmark::State& state)
{
    const std::vector<double>& mix = writingMix();
    for (auto _ : state) {
        for (double d : mix) {
            char buffer[32];
            int n = std::snprintf(buffer, sizeof buffer, "%.15g", d);
            benchmark::DoNotOptimize(n);
            benchmark::DoNotOptimize(buffer);
        }
    }
    state.counters["values"] = static_cast<double>(mix.size());
}
BENCHMARK(BM_WriteSnprintf);

} // namespace

BENCHMARK_MAIN();
