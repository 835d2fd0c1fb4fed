// SPDX-License-Identifier: MIT
#pragma once

// The frame an X11 window manager puts around a top-level window.
//
// A window's laid-out place and size are those of its outer frame, but Qt can
// place only the client area before the window is mapped. An EWMH window
// manager tells the frame it will give a window that is not yet mapped, when
// asked with _NET_REQUEST_FRAME_EXTENTS, by setting the window's
// _NET_FRAME_EXTENTS; it sets that property again whenever the frame changes
// (a new theme, a maximised window losing its border). FrameExtents asks, and
// reports each later change.
//
// Only on the xcb platform, and only in a build with X3COS_XCB
// (x11frameextents.cpp; noframeextents.cpp without it): elsewhere (Wayland,
// offscreen) create() gives nothing and the caller goes by what Qt itself
// reports.

#include <QMargins>
#include <QPoint>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class QWindow;

namespace x3cos {

class FrameExtents {
public:
    // Watches window, whose native window must exist; nullptr off X11.
    // changed is called whenever the window's _NET_FRAME_EXTENTS changes,
    // from the event loop, once Qt itself has seen the change.
    static std::unique_ptr<FrameExtents> create(QWindow* window, std::function<void()> changed);
    virtual ~FrameExtents() = default;

    // Sizes and places are in Qt's logical pixels.

    // Asks the window manager, before the window is mapped, for the frame it
    // will give the window, and waits up to a moment for the answer. Without
    // a window manager the frame is nothing (zero margins); a window manager
    // that does not answer in time, or cannot be asked, gives no value.
    virtual std::optional<QMargins> request() = 0;
    // The frame the window manager has last reported for the window.
    virtual std::optional<QMargins> current() const = 0;
    // The window's client size and whether the window manager has it
    // maximised (either way) or full screen, as the X server has them now:
    // a window manager's reply to the user may still be on its way to Qt.
    virtual QSize size() const = 0;
    virtual QPoint position() const = 0; // the client area's corner on the screen
    virtual bool maximised() const = 0;

    // Whether an EWMH window manager runs (one that names itself on the
    // root window). Without one there may be no window manager at all, or
    // one that frames windows without telling.
    virtual bool windowManagerRuns() const = 0;

protected:
    FrameExtents() = default;
};

} // namespace x3cos
