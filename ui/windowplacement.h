// SPDX-License-Identifier: MIT
#pragma once

// Puts a top-level window's outer frame, title bar and borders included, at
// its laid-out place and size from its first frame on, and keeps the size
// the user gives it.
//
// On X11 the window manager is asked for the frame it will give the window
// (FrameExtents) before the window is first shown, so the client area can be
// put where the laid-out frame leaves it; a frame it tells only later, or
// changes, is fitted when it tells. Elsewhere (Wayland, a window manager
// that tells nothing, a build without libxcb) the frame is fitted once Qt
// reports it. A window the user has maximised or resized keeps its size and
// place for good.

#include <QEvent>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <memory>

class QWidget;

namespace x3cos {

class FrameExtents;

class WindowPlacement {
public:
    // Gives window the laid-out geometry at once; the window outlives this.
    WindowPlacement(QWidget& window, QRect laidOutFrame);
    WindowPlacement(const WindowPlacement&) = delete;
    WindowPlacement& operator=(const WindowPlacement&) = delete;
    ~WindowPlacement();

    // To be called from the window's event() with each event, before the
    // window handles it: Show, WindowActivate and WindowStateChange count.
    void windowEvent(QEvent::Type type);

private:
    void placeFrame();
    void refitFrame();
    void fitFrameToLaidOutSize();

    QWidget& m_window;
    QRect m_laidOutFrame;
    bool m_frameFitted = false;
    // On X11: the window manager's reports of the frame, the frame the
    // client area was last fitted to and the client size that gave.
    std::unique_ptr<FrameExtents> m_frameExtents;
    QMargins m_frame;
    QSize m_fittedSize;
};

} // namespace x3cos
