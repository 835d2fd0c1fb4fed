// A long session in one process: the typical entries (0, 1, 0.0001), then
// 10,000 rounds of a click of Button2 and one of Button1, each click with
// the repaint it causes. Prints the resident memory after the first round
// and after the last, and the median and 99th percentile of each button's
// clicks.

#include "application.h"
#include "tform1.h"
#include "window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

// The value below which `fraction` of the sorted times lie.
long long percentile(std::vector<long long> times, double fraction)
{
    std::sort(times.begin(), times.end());
    const auto i = static_cast<std::size_t>(fraction * static_cast<double>(times.size() - 1) + 0.5);
    return times[i];
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    x3cos::setUpApplication(application);
    x3cos::TForm1 form;
    const x3cos::bench::FirstFrame frame(form, x3cos::bench::FirstFrame::Then::Mark);
    form.show();
    if (!x3cos::bench::waitForFirstFrame(frame)) {
        std::fprintf(stderr, "the window showed no frame\n");
        return 1;
    }
    form.Edit1->setText(QStringLiteral("0"));
    form.Edit2->setText(QStringLiteral("1"));
    form.Edit3->setText(QStringLiteral("0.0001"));

    std::vector<long long> graph;
    std::vector<long long> root;
    graph.reserve(kRounds);
    root.reserve(kRounds);
    long start = 0;
    for (int round = 0; round <= kRounds; ++round) {
        const long long r = timeClick(*form.Button2);
        const long long g = timeClick(*form.Button1);
        if (round == 0) { // the first round loads what the clicks need
            start = x3cos::bench::residentBytes();
            continue;
        }
        root.push_back(r);
        graph.push_back(g);
    }
    const long end = x3cos::bench::residentBytes();
    std::printf("rss_start=%ld rss_end=%ld root_median=%lld root_p99=%lld graph_median=%lld graph_p99=%lld "
                "root_max=%lld graph_max=%lld\n",
                start, end, percentile(root, 0.5), percentile(root, 0.99), percentile(graph, 0.5),
                percentile(graph, 0.99), percentile(root, 1.0), percentile(graph, 1.0));
    return 0;
}
