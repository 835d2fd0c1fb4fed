// SPDX-License-Identifier: MIT
#include "windowplacement.h"

#include "frameextents.h"

#include <QWidget>
#include <QWindow>

#include <optional>

namespace x3cos {

WindowPlacement::WindowPlacement(QWidget& window, QRect laidOutFrame)
    : m_window(window), m_laidOutFrame(laidOutFrame)
{
    m_window.setGeometry(m_laidOutFrame);
}

WindowPlacement::~WindowPlacement() = default;

void WindowPlacement::windowEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::Show:
        if (!m_frameFitted && !m_frameExtents)
            placeFrame();
        fitFrameToLaidOutSize();
        break;
    case QEvent::WindowActivate:
        fitFrameToLaidOutSize();
        break;
    case QEvent::WindowStateChange:
        if (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
            m_frameFitted = true; // the frame is the user's from now on
            m_fittedSize = QSize();
        }
        break;
    default:
        break;
    }
}

void WindowPlacement::placeFrame()
{
    // Shown for the first time, not yet on the screen: on X11 the window
    // manager tells the frame it will give the window, so the client area
    // can be put where the laid-out frame leaves it before the first frame is
    // drawn. A frame it reports later (it did not answer in time, or the
    // frame changes) is fitted when it is reported.
    if (!m_window.windowHandle())
        return;
    m_frameExtents = FrameExtents::create(m_window.windowHandle(), [this] { refitFrame(); });
    if (!m_frameExtents)
        return; // not X11: fitted once Qt knows the frame
    if (!m_frameExtents->windowManagerRuns())
        return; // none that tells its frames: one that frames the window
                // all the same is fitted once Qt knows the frame
    m_frameFitted = true;
    if (m_window.size() != m_laidOutFrame.size())
        return; // resized before it was shown: that size stays
    if (const std::optional<QMargins> frame = m_frameExtents->request()) {
        m_frame = *frame;
        m_fittedSize = m_laidOutFrame.size().shrunkBy(*frame);
        m_window.setGeometry(m_laidOutFrame.marginsRemoved(*frame));
    } else {
        // No word of the frame yet: the frame's corner goes to the laid-out
        // place, whatever the frame, and its size is fitted when reported.
        m_frame = QMargins();
        m_fittedSize = m_laidOutFrame.size();
        m_window.windowHandle()->setFramePosition(m_laidOutFrame.topLeft());
    }
}

void WindowPlacement::refitFrame()
{
    // Never undo what the user has done: a maximised window, or one resized
    // since it was fitted, keeps its size and place for good. Qt may not
    // have heard yet of a change the window manager makes along with the
    // frame (maximising), so the X server is asked too.
    if (m_fittedSize.isEmpty())
        return;
    const std::optional<QMargins> frame = m_frameExtents->current();
    if (!frame || *frame == m_frame)
        return; // the frame fitted already: nothing to decide
    if ((m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) || m_frameExtents->maximised() ||
        m_window.size() != m_fittedSize || m_frameExtents->size() != m_fittedSize) {
        m_fittedSize = QSize();
        return;
    }
    // The window manager has put the client area into the new frame, whose
    // corner stays where it is (where the user may have moved it); only the
    // size changes.
    m_frame = *frame;
    m_fittedSize = m_laidOutFrame.size().shrunkBy(*frame);
    m_window.setGeometry(QRect(m_frameExtents->position(), m_fittedSize));
}

void WindowPlacement::fitFrameToLaidOutSize()
{
    // The laid-out place and size are the window's outer frame. Off X11 (or
    // under an X11 window manager that does not tell its frames, or in a
    // build without libxcb), once
    // the platform has given the window its frame, take the frame off the size
    // and put the frame's corner at the laid-out place; but never undo what
    // the user has done since (a maximised window, or one already resized).
    if (m_frameFitted || !m_window.windowHandle() ||
        (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins frame = m_window.windowHandle()->frameMargins();
    if (frame.isNull())
        return;
    m_frameFitted = true;
    if (m_window.size() != m_laidOutFrame.size())
        return;
    m_window.resize(m_laidOutFrame.width() - frame.left() - frame.right(),
                    m_laidOutFrame.height() - frame.top() - frame.bottom());
    m_window.move(m_laidOutFrame.topLeft());
}

} // namespace x3cos
