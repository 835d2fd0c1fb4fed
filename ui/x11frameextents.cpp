// SPDX-License-Identifier: MIT
// FrameExtents on X11, through libxcb (a build with X3COS_XCB).
#include "frameextents.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#if !QT_CONFIG(xcb)
#error "X3COS_XCB needs a Qt with its xcb platform: configure with -DX3COS_XCB=OFF"
#endif

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace x3cos {

namespace {

// How long a window manager that says it answers may take to answer.
constexpr std::chrono::milliseconds answerTime{250};
// At 500 microseconds a pause, the 250 ms of answerTime leave room for at most about 500 looks.
constexpr std::chrono::microseconds pollInterval{500};

// Frees a reply that libxcb allocated with malloc; a null one is harmless to free. It must not be
// copied, because both copies would free the same pointer.
struct Reply {
    xcb_get_property_reply_t* reply = nullptr;
    ~Reply() { std::free(reply); }
};

// Qt's connection to the X server, and the names asked once.
struct Connection {
    // Borrowed from Qt, which owns it, so nothing here closes it.
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;
    xcb_atom_t requestFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t supportingWmCheck = XCB_ATOM_NONE;
    xcb_atom_t wmState = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> bigStates; // maximised either way, or full screen

    // The 32-bit values of a window's property of the given type.
    std::vector<std::uint32_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        // The length is counted in 32-bit units, so up to 16384 bytes are read. The call blocks
        // until the server has answered.
        const Reply r{xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, 4096), nullptr)};
        // A failed request gives a null reply, and a property the window does not have comes back
        // with format 0 and no type. Both end as an empty list, which callers take as "not set".
        if (!r.reply || r.reply->format != 32 || r.reply->type != type)
            return {};
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(r.reply));
        // The length is in bytes: 16 bytes make four values.
        return {values, values + xcb_get_property_value_length(r.reply) / 4};
    }

    std::optional<QMargins> extents(xcb_window_t window) const
    {
        // left, right, top, bottom
        const std::vector<std::uint32_t> v = property(window, frameExtents, XCB_ATOM_CARDINAL);
        if (v.size() != 4)
            return std::nullopt;
        // QMargins takes left, top, right, bottom, so the middle values swap places: 1, 2, 25, 3
        // becomes left 1, top 25, right 2, bottom 3.
        return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                        static_cast<int>(v[3]));
    }
};

// Keeps no copy of the frame, size or state: each question goes to the server again, so an answer
// can be newer than what Qt has processed. Being a QObject lets it queue a call to itself that is
// dropped if it is destroyed first.
class X11FrameExtents final : public QObject, public FrameExtents, public QAbstractNativeEventFilter {
public:
    X11FrameExtents(Connection connection, xcb_window_t window, QWindow* qwindow, std::function<void()> changed);
    X11FrameExtents(const X11FrameExtents&) = delete;
    X11FrameExtents& operator=(const X11FrameExtents&) = delete;
    ~X11FrameExtents() override;

    std::optional<QMargins> request() override;
    std::optional<QMargins> current() const override;
    QSize size() const override;
    QPoint position() const override;
    bool maximised() const override;
    bool windowManagerRuns() const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool windowManagerSupports(xcb_atom_t atom) const;

    Connection m_x;
    xcb_window_t m_window;
    // Turns null when the QWindow is destroyed; the ratio then falls back to 1 and the screen
    // corner to 0,0.
    QPointer<QWindow> m_qwindow;
    std::function<void()> m_changed;
};

// The X server counts device pixels, Qt logical ones (QT_SCALE_FACTOR and
// the like); a screen's corner is the same in both.
qreal ratioOf(const QWindow* window)
{
    return window ? window->devicePixelRatio() : 1.0;
}

// Rounds to the nearest whole pixel: 37 device pixels at ratio 1.5 are 24.67, so 25.
int logical(int pixels, qreal ratio)
{
    return qRound(pixels / ratio);
}

} // namespace

std::unique_ptr<FrameExtents> FrameExtents::create(QWindow* window, std::function<void()> changed)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The handle is tested before winId() is called below, since winId() would create a native
    // window that does not exist yet. Null tells the caller to fit the frame by Qt's own report.
    if (!x11 || !x11->connection() || !window || !window->handle())
        return nullptr;
    Connection x;
    x.c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    // The window's root and all the names asked at once, and then all the
    // answers taken: one round trip.
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(x.c, id);
    constexpr std::array names{"_NET_FRAME_EXTENTS",          "_NET_REQUEST_FRAME_EXTENTS",
                               "_NET_SUPPORTED",              "_NET_SUPPORTING_WM_CHECK",
                               "_NET_WM_STATE",               "_NET_WM_STATE_MAXIMIZED_VERT",
                               "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN"};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    // The 0 has the server create a name it does not know yet, so the atom stays valid for a
    // window manager that starts later.
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(x.c, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x.c, treeCookie, nullptr);
    if (!tree) {
        // Replies nobody collects would stay queued in the connection, which lives on in Qt.
        for (const xcb_intern_atom_cookie_t cookie : cookies)
            xcb_discard_reply(x.c, cookie.sequence);
        return nullptr;
    }
    x.root = tree->root;
    std::free(tree);
    std::array<xcb_atom_t, names.size()> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(x.c, cookies[i], nullptr);
        // A name that could not be had becomes XCB_ATOM_NONE; asking for a property by it fails
        // and reads as not set.
        atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    // The indexes follow the order of the names array; a change there must be made here too.
    x.frameExtents = atoms[0];
    x.requestFrameExtents = atoms[1];
    x.supported = atoms[2];
    x.supportingWmCheck = atoms[3];
    x.wmState = atoms[4];
    x.bigStates = {atoms[5], atoms[6], atoms[7]};
    return std::make_unique<X11FrameExtents>(std::move(x), id, window, std::move(changed));
}

X11FrameExtents::X11FrameExtents(Connection connection, xcb_window_t window, QWindow* qwindow,
                                 std::function<void()> changed)
    : m_x(std::move(connection)), m_window(window), m_qwindow(qwindow), m_changed(std::move(changed))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11FrameExtents::~X11FrameExtents()
{
    // The application object may already be gone when this is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11FrameExtents::windowManagerRuns() const
{
    // An EWMH window manager names a window of its own on the root window,
    // and names it again on that window; a name left behind by one that
    // has gone points nowhere, or to a window without it.
    const std::vector<std::uint32_t> check = m_x.property(m_x.root, m_x.supportingWmCheck, XCB_ATOM_WINDOW);
    if (check.size() != 1)
        return false;
    const std::vector<std::uint32_t> again = m_x.property(check[0], m_x.supportingWmCheck, XCB_ATOM_WINDOW);
    return again.size() == 1 && again[0] == check[0];
}

bool X11FrameExtents::windowManagerSupports(xcb_atom_t atom) const
{
    for (const std::uint32_t supported : m_x.property(m_x.root, m_x.supported, XCB_ATOM_ATOM))
        if (supported == atom)
            return true;
    return false;
}

std::optional<QMargins> X11FrameExtents::request()
{
    // Empty margins say that there is surely no frame, whereas nullopt below says that the frame
    // is not known yet.
    if (!windowManagerRuns())
        return QMargins();
    // Without a promise to answer, waiting would only delay the window; a frame set later still
    // arrives through nativeEventFilter.
    if (!windowManagerSupports(m_x.requestFrameExtents))
        return std::nullopt;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = m_x.requestFrameExtents;
    // The message goes to the root window with the masks a window manager listens under; its
    // window field says which window is meant.
    xcb_send_event(m_x.c, 0, m_x.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_x.c);

    // The answer is a property on the window; each look is a round trip, so
    // it also sees the answer as soon as the server has it.
    const auto deadline = std::chrono::steady_clock::now() + answerTime;
    // Looks once before checking the time, so a frame already set returns without a pause. The
    // calling thread is blocked meanwhile. The notice of the answer is handled afterwards, when
    // refitFrame finds the same frame and does nothing.
    for (;;) {
        if (std::optional<QMargins> frame = current())
            return frame;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(pollInterval);
    }
}

std::optional<QMargins> X11FrameExtents::current() const
{
    const std::optional<QMargins> frame = m_x.extents(m_window);
    if (!frame)
        return std::nullopt;
    const qreal ratio = ratioOf(m_qwindow);
    return QMargins(logical(frame->left(), ratio), logical(frame->top(), ratio), logical(frame->right(), ratio),
                    logical(frame->bottom(), ratio));
}

QSize X11FrameExtents::size() const
{
    // This is the client area without the frame. On failure the result is an invalid QSize, which
    // never equals a fitted size, so refitFrame leaves the window as it is.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_x.c, xcb_get_geometry(m_x.c, m_window), nullptr);
    const qreal ratio = ratioOf(m_qwindow);
    const QSize result =
        geometry ? QSize(logical(geometry->width, ratio), logical(geometry->height, ratio)) : QSize();
    std::free(geometry);
    return result;
}

QPoint X11FrameExtents::position() const
{
    // The window's own corner is translated to root coordinates, because its plain geometry is
    // relative to its parent, which may be the window manager's frame.
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        m_x.c, xcb_translate_coordinates(m_x.c, m_window, m_x.root, 0, 0), nullptr);
    const qreal ratio = ratioOf(m_qwindow);
    const QPoint origin = m_qwindow && m_qwindow->screen() ? m_qwindow->screen()->geometry().topLeft() : QPoint();
    // Only the distance from the screen's corner is scaled: with the corner at 1920 and ratio 2,
    // device x 2120 becomes 1920 + 200 / 2 = 2020, not 1060.
    const QPoint result = at ? origin + QPoint(logical(at->dst_x - origin.x(), ratio),
                                               logical(at->dst_y - origin.y(), ratio))
                             : QPoint();
    std::free(at);
    return result;
}

bool X11FrameExtents::maximised() const
{
    // One matching state is enough, so a window maximised in height alone counts too.
    for (const std::uint32_t state : m_x.property(m_window, m_x.wmState, XCB_ATOM_ATOM))
        for (const xcb_atom_t big : m_x.bigStates)
            if (state == big)
                return true;
    return false;
}

bool X11FrameExtents::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    // A removed property is notified as well; current() then gives nullopt and refitFrame changes
    // nothing.
    if (notify->window == m_window && notify->atom == m_x.frameExtents)
        // Qt takes its own note of the new frame after the filters have run.
        QMetaObject::invokeMethod(this, [this] { m_changed(); }, Qt::QueuedConnection);
    // False lets Qt go on to handle the event itself.
    return false;
}

} // namespace x3cos
