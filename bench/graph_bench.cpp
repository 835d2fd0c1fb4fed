// SPDX-License-Identifier: MIT
// The graph: a whole TForm1::Button1Click into the window's own bitmap (the
// first click already made), against the bare 6,001 evaluations of the
// curve's function in double precision, x accumulated as the graph does it.
// Run under QT_QPA_PLATFORM=offscreen (the default here).

#include "application.h"
#include "opaque.h"
#include "tform1.h"
#include "window.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

x3cos::TForm1* theForm = nullptr;

void BM_GraphClick(benchmark::State& state)
{
    for (auto _ : state)
        theForm->Button1Click(nullptr);
}
BENCHMARK(BM_GraphClick);

void BM_CurveEvaluations(benchmark::State& state)
{
    int points = 0;
    for (auto _ : state) {
        double x = -3.0;
        double step = 0.001;
        opaque(x);
        opaque(step);
        points = 0;
        while (x < 3.0) {
            x = x + step;
            double y = x * x * x - std::cos(x);
            opaque(y);
            ++points;
        }
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_CurveEvaluations);

} // namespace

int main(int argc, char* argv[])
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    x3cos::setUpApplication(application);
    auto form = std::make_unique<x3cos::TForm1>();
    if (!x3cos::bench::showAndWaitForFirstFrame(*form))
        return 1;
    theForm = form.get();
    theForm->Button1Click(nullptr); // the first click loads the graph's font
    QCoreApplication::processEvents();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
