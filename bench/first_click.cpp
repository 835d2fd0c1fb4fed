// SPDX-License-Identifier: MIT
// The first click of Button1 in a fresh process (the graph's font is loaded
// then), after the window's first frame, and the warm clicks after it in the
// same process. Prints one line: first=<ns> warm=<median ns>.
//
// With --parts it does the same work as the click in its three steps, each
// timed: the bitmap made on first use, the surface over it (with the graph's
// font), and the drawing; first and warm (median) of each.

#include "application.h"
#include "graph.h"
#include "numbertext.h"
#include "qtsurface.h"
#include "tform1.h"
#include "timage.h"
#include "window.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

long long timeClick(x3cos::TForm1& form)
{
    const auto start = std::chrono::steady_clock::now();
    form.Button1Click(nullptr);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
}

using Clock = std::chrono::steady_clock;

long long nanoseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
}

long long median(std::vector<long long> v)
{
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Button1Click's work (as in tform1.cpp), step by step.
void clickInParts(x3cos::TForm1& form, long long& bitmap, long long& surface, long long& draw)
{
    const auto t0 = Clock::now();
    QImage& image = form.Image1->bitmap();
    const auto t1 = Clock::now();
    Clock::time_point t2;
    {
        x3cos::QtSurface on(image);
        t2 = Clock::now();
        const x3cos::NumberText text(form.decimalSeparator());
        x3cos::drawGraph(on, [&text](x3cos::Extended value) { return text.write(value); });
    }
    form.Image1->update();
    const auto t3 = Clock::now();
    bitmap = nanoseconds(t0, t1);
    surface = nanoseconds(t1, t2);
    draw = nanoseconds(t2, t3); // the drawing, the surface's end and the update
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    x3cos::setUpApplication(application);
    x3cos::TForm1 form;
    if (!x3cos::bench::showAndWaitForFirstFrame(form))
        return 1;
    if (argc > 1 && std::strcmp(argv[1], "--parts") == 0) {
        long long bitmap = 0, surface = 0, draw = 0;
        clickInParts(form, bitmap, surface, draw);
        std::printf("first_bitmap=%lld first_surface=%lld first_draw=%lld", bitmap, surface, draw);
        QCoreApplication::processEvents();
        std::vector<long long> bitmaps, surfaces, draws;
        for (int i = 0; i < 51; ++i) {
            clickInParts(form, bitmap, surface, draw);
            bitmaps.push_back(bitmap);
            surfaces.push_back(surface);
            draws.push_back(draw);
            QCoreApplication::processEvents();
        }
        std::printf(" warm_bitmap=%lld warm_surface=%lld warm_draw=%lld\n", median(bitmaps), median(surfaces),
                    median(draws));
        return 0;
    }
    const long long first = timeClick(form);
    QCoreApplication::processEvents();
    std::vector<long long> warm;
    for (int i = 0; i < 51; ++i) {
        warm.push_back(timeClick(form));
        QCoreApplication::processEvents();
    }
    std::nth_element(warm.begin(), warm.begin() + 25, warm.end());
    std::printf("first=%lld warm=%lld\n", first, warm[25]);
    return 0;
}
