// SPDX-License-Identifier: MIT
// The first click of Button1 in a fresh process (the graph's font is loaded
// then), after the window's first frame, and the warm clicks after it in the
// same process. Prints one line:
//   first=<ns> warm=<median ns> idle_growth=<bytes> click_growth=<bytes>
//
// Once it has shown its first frame the window prepares, while it is idle,
// what the first click would otherwise pay for (GraphPreparation: from 50 ms
// after the frame on, about 1.5 ms of work). A user's reaction time always
// lets that finish, so the first click comes after 100 ms of the event loop
// running from the first frame on. idle_growth is
// the resident memory at that click less that at the first frame, and
// click_growth what the first click itself adds to it.
//
// With --parts it does the same work as the click in its three steps, each
// timed: the bitmap made on first use, the surface over it (with the graph's
// font), and the drawing; first and warm (median) of each.

#include "application.h"
#include "graph.h"
#include "graphpreparation.h"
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
#include <optional>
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

// Shows the window, waits for its first frame and then lets the event loop
// run for a user's reaction time; gives the resident memory that time added,
// in bytes, or nothing when no frame came.
std::optional<long> idleGrowthAfterFirstFrame(QWidget& window)
{
    const x3cos::bench::FirstFrame frame(window, x3cos::bench::FirstFrame::Then::Mark);
    // Read once before: the first reading's own code pages stay out of it.
    static_cast<void>(x3cos::bench::residentBytes());
    window.show();
    if (!x3cos::bench::waitForFirstFrame(frame)) {
        std::fprintf(stderr, "the window showed no frame\n");
        return std::nullopt;
    }
    constexpr auto reactionTime = std::chrono::milliseconds(100);
    const auto end = Clock::now() + reactionTime;
    while (Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The figures are of a prepared window: say so when it is not.
    const auto* preparation = window.findChild<x3cos::GraphPreparation*>();
    if (preparation == nullptr || !preparation->finished()) {
        std::fprintf(stderr, "the window had not prepared the first click %lld ms after its first frame\n",
                     static_cast<long long>(reactionTime.count()));
        return std::nullopt;
    }
    return x3cos::bench::residentBytes() - frame.residentAtFrame();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    x3cos::setUpApplication(application);
    x3cos::TForm1 form;
    const std::optional<long> growth = idleGrowthAfterFirstFrame(form);
    if (!growth)
        return 1;
    const long idleGrowth = *growth;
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
        std::printf(" warm_bitmap=%lld warm_surface=%lld warm_draw=%lld idle_growth=%ld\n", median(bitmaps),
                    median(surfaces), median(draws), idleGrowth);
        return 0;
    }
    const long beforeClick = x3cos::bench::residentBytes();
    const long long first = timeClick(form);
    const long clickGrowth = x3cos::bench::residentBytes() - beforeClick;
    QCoreApplication::processEvents();
    std::vector<long long> warm;
    for (int i = 0; i < 51; ++i) {
        warm.push_back(timeClick(form));
        QCoreApplication::processEvents();
    }
    std::nth_element(warm.begin(), warm.begin() + 25, warm.end());
    std::printf("first=%lld warm=%lld idle_growth=%ld click_growth=%ld\n", first, warm[25], idleGrowth, clickGrowth);
    return 0;
}
