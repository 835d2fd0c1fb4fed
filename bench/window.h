// SPDX-License-Identifier: MIT
#pragma once

// Helpers shared by the window benchmarks: waiting for a window's first
// frame, leaving the process at it, and reading the resident memory.

#include "residentmemory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace x3cos::bench {

// Sees the window's first paint event; once that paint, the window's whole
// first frame, is done (the next turn of the event loop), it either marks
// the frame as shown or ends the process on the spot, without tearing
// anything down, the same way for every program measured.
class FirstFrame : public QObject {
public:
    enum class Then : std::uint8_t { Mark, Exit };

    FirstFrame(QWidget& window, Then then) : m_then(then) { window.installEventFilter(this); }

    bool shown() const noexcept { return m_shown; }
    // The resident memory once the first frame was done, in bytes.
    long residentAtFrame() const noexcept { return m_residentAtFrame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_shown = true;
                    if (m_then == Then::Exit) {
                        std::fflush(nullptr);
                        std::_Exit(0);
                    }
                    m_residentAtFrame = x3cos::test::residentBytes();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Then m_then;
    bool m_seen = false;
    bool m_shown = false;
    long m_residentAtFrame = -1;
};

// How a reference window ends: at its first frame, or, given --stay-open as
// its first argument, when it is ended from outside (for a measurement that
// watches the window from another X client).
inline FirstFrame::Then thenFromArguments(int argc, const char* const argv[])
{
    return argc > 1 && std::strcmp(argv[1], "--stay-open") == 0 ? FirstFrame::Then::Mark : FirstFrame::Then::Exit;
}

// Runs the event loop until the window has shown its first frame; false
// after 10 s without one.
inline bool waitForFirstFrame(const FirstFrame& frame)
{
    QElapsedTimer timer;
    timer.start();
    while (!frame.shown()) {
        if (timer.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The start-up programs' main(): shows the window and runs the event loop;
// at the window's first frame it is marked or the process ends (then).
inline int showAndRun(QWidget& window, FirstFrame::Then then)
{
    const FirstFrame frame(window, then);
    window.show();
    return QApplication::exec();
}

// Shows a window that goes on after its first frame, and waits for that
// frame; says so and returns false when none came.
inline bool showAndWaitForFirstFrame(QWidget& window)
{
    const FirstFrame frame(window, FirstFrame::Then::Mark);
    window.show();
    if (waitForFirstFrame(frame))
        return true;
    std::fprintf(stderr, "the window showed no frame\n");
    return false;
}

using x3cos::test::residentBytes;

} // namespace x3cos::bench
