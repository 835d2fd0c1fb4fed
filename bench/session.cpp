// SPDX-License-Identifier: MIT
// A long session in one process: the typical entries (0, 1, 0.0001), then
// 10,000 rounds of a click of Button2 and one of Button1, each click with
// the repaint it causes. Prints the resident memory after the first round
// and after the last, and the median and 99th percentile of each button's
// clicks. Each round also times a plain computation about as long as a root
// click: its spread is what this machine does to any task of that length.

#include "application.h"
#include "bisection.h"
#include "tform1.h"
#include "window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kRounds = 10000;

long long timeClick(QPushButton& button)
{
    const auto start = std::chrono::steady_clock::now();
    button.click();
    QCoreApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}

// With --parts, the root click is timed in parts instead: the click (the
// handler: reading the fields, the search, writing the texts and the
// announcement) and the repaint it causes, and beside them the search alone,
// in the same round.
struct ClickParts {
    long long handler = 0;
    long long repaint = 0;
};

ClickParts timeClickParts(QPushButton& button)
{
    const auto start = std::chrono::steady_clock::now();
    button.click();
    const auto clicked = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration_cast<std::chrono::nanoseconds>(clicked - start).count(),
            std::chrono::duration_cast<std::chrono::nanoseconds>(end - clicked).count()};
}

long long timeSearch()
{
    double a = 0, b = 1, tolerance = 0.0001;
    asm volatile("" : "+m"(a), "+m"(b), "+m"(tolerance));
    const auto start = std::chrono::steady_clock::now();
    x3cos::Bisection r = x3cos::bisect(a, b, tolerance);
    asm volatile("" : : "m"(r));
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}

volatile double spinSeed = 0;

// A computation of `work` steps, no memory, no system calls.
long long timeSpin(int work)
{
    const auto start = std::chrono::steady_clock::now();
    double x = spinSeed;
    for (int i = 0; i < work; ++i)
        x += std::sqrt(static_cast<double>(i) + x * 1e-300);
    spinSeed = x * 1e-300;
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}

// The value below which `fraction` of the sorted times lie.
long long percentile(std::vector<long long> times, double fraction)
{
    std::sort(times.begin(), times.end());
    const auto i = static_cast<std::size_t>(std::lround(fraction * static_cast<double>(times.size() - 1)));
    return times[i];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    x3cos::setUpApplication(application);
    x3cos::TForm1 form;
    if (!x3cos::bench::showAndWaitForFirstFrame(form))
        return 1;
    form.Edit1->setText(QStringLiteral("0"));
    form.Edit2->setText(QStringLiteral("1"));
    form.Edit3->setText(QStringLiteral("0.0001"));

    std::vector<long long> graph;
    std::vector<long long> root;
    std::vector<long long> spin;
    graph.reserve(kRounds);
    root.reserve(kRounds);
    spin.reserve(kRounds);
    // The first rounds load what the clicks need; they also size the plain
    // computation to the median root click, timed in the same place.
    constexpr int kProbe = 2000;
    std::vector<long long> calibration;
    std::vector<long long> probe;
    for (int round = 0; round < 200; ++round) {
        calibration.push_back(timeClick(*form.Button2));
        timeClick(*form.Button1);
        probe.push_back(timeSpin(kProbe));
    }
    int work = std::max(1, static_cast<int>(static_cast<double>(percentile(calibration, 0.5)) * kProbe
                                            / static_cast<double>(percentile(probe, 0.5))));
    if (argc > 1 && std::string_view(argv[1]) == "--parts") {
        std::vector<long long> handler, repaint, search;
        for (int round = 0; round < kRounds; ++round) {
            const ClickParts parts = timeClickParts(*form.Button2);
            handler.push_back(parts.handler);
            repaint.push_back(parts.repaint);
            timeClick(*form.Button1);
            search.push_back(timeSearch());
            spin.push_back(timeSpin(work));
        }
        for (const auto& [name, times] : {std::pair{"handler", &handler}, std::pair{"repaint", &repaint},
                                          std::pair{"search", &search}, std::pair{"spin", &spin}})
            std::printf("%s_median=%lld %s_p99=%lld ", name, percentile(*times, 0.5), name, percentile(*times, 0.99));
        std::printf("\n");
        return 0;
    }
    const long start = x3cos::bench::residentBytes();
    for (int round = 0; round < kRounds; ++round) {
        root.push_back(timeClick(*form.Button2));
        graph.push_back(timeClick(*form.Button1));
        spin.push_back(timeSpin(work));
        if (round % 1000 == 999) { // keep the computation as long as the clicks have become
            const std::vector<long long> lastRoot(root.end() - 1000, root.end());
            const std::vector<long long> lastSpin(spin.end() - 1000, spin.end());
            work = std::max(1, static_cast<int>(static_cast<double>(work) * static_cast<double>(percentile(lastRoot, 0.5))
                                                / static_cast<double>(percentile(lastSpin, 0.5))));
        }
    }
    const long end = x3cos::bench::residentBytes();
    std::printf("rss_start=%ld rss_end=%ld root_median=%lld root_p99=%lld graph_median=%lld graph_p99=%lld "
                "spin_median=%lld spin_p99=%lld root_max=%lld graph_max=%lld\n",
                start, end, percentile(root, 0.5), percentile(root, 0.99), percentile(graph, 0.5),
                percentile(graph, 0.99), percentile(spin, 0.5), percentile(spin, 0.99), percentile(root, 1.0),
                percentile(graph, 1.0));
    return 0;
}
