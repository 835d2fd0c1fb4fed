// SPDX-License-Identifier: MIT
// The window's outer frame under a real window manager (tests/window/with_wm.sh
// starts one; none at all is a case too): on the screen at its laid-out place
// and size from the first moment it is mapped, and never moved after, not by
// a click that activates it either; a frame the window manager reports late
// is fitted when it is reported; a window the user has resized or maximised
// keeps the user's size. The program's icon is on the window before it is
// mapped, sent to the X server once.
//
// The X server is watched over a connection of the test's own, every
// millisecond or two, as another program would see the window.

#include "application.h"
#include "tform1.h"
#include "uitesting.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

using x3cos::TForm1;

namespace {

constexpr QRect laidOutFrame(192, 114, 783, 540);

// How long a watch for a refit that must not come lasts. The window refits
// only on what it is told: the window manager's report of the frame and an
// activation, each answered in the event loop at once, and before its first
// showing it waits 250 ms at most for the window manager to tell the frame.
// A refit would show within those 250 ms and the window manager's own
// configure round trip (milliseconds, tens under load); 2 s is eight times
// the wait.
constexpr int kNoRefitMs = 2000;

// What another X client sees of a window.
class Observer {
public:
    Observer() : m_c(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~Observer() { xcb_disconnect(m_c); }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    bool ok() const { return xcb_connection_has_error(m_c) == 0; }

    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    bool viewable(xcb_window_t window)
    {
        auto* reply = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        const bool result = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return result;
    }

    // The client area, in screen coordinates.
    QRect client(xcb_window_t window)
    {
        auto* at = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, window, m_root, 0, 0),
                                                   nullptr);
        auto* size = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        const QRect result = at && size ? QRect(at->dst_x, at->dst_y, size->width, size->height) : QRect();
        std::free(at);
        std::free(size);
        return result;
    }

    // At most `longs` values.
    std::vector<std::uint32_t> property(xcb_window_t window, const char* name, xcb_atom_t type,
                                        std::uint32_t longs = 1024)
    {
        auto* reply =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, window, atom(name), type, 0, longs), nullptr);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32 && reply->type == type) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            values.assign(v, v + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    // The frame the window manager says it has put around the window
    // (left, right, top, bottom), or none.
    QMargins extents(xcb_window_t window)
    {
        const auto v = property(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
        return v.size() == 4 ? QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])) : QMargins();
    }

    // The window's outer frame: the client area with the frame around it.
    QRect outer(xcb_window_t window) { return client(window).marginsAdded(extents(window)); }

    // The window the window manager has put the client into, just below the
    // root (the client itself without a window manager), with its border.
    QRect frameWindow(xcb_window_t window)
    {
        for (;;) {
            auto* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr);
            if (!tree)
                return {};
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (parent == m_root)
                break;
            window = parent;
        }
        auto* g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        const QRect result(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        std::free(g);
        return result;
    }

    bool windowManagerRuns() { return !property(m_root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).empty(); }

    void setProperty(xcb_window_t window, const char* name, xcb_atom_t type, const std::vector<std::uint32_t>& v)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, atom(name), type, 32,
                            static_cast<std::uint32_t>(v.size()), v.data());
        sync();
    }
    void deleteProperty(xcb_window_t window, const char* name)
    {
        xcb_delete_property(m_c, window, atom(name));
        sync();
    }
    xcb_window_t root() const { return m_root; }

    // A frame reported afresh, as a window manager does when its theme changes.
    void reportExtents(xcb_window_t window, const QMargins& m)
    {
        setProperty(window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL,
                    {std::uint32_t(m.left()), std::uint32_t(m.right()), std::uint32_t(m.top()),
                     std::uint32_t(m.bottom())});
    }

    // As the user dragging its corner would, through the window manager if
    // one runs.
    void resize(xcb_window_t window, QSize size)
    {
        const std::uint32_t values[] = {std::uint32_t(size.width()), std::uint32_t(size.height())};
        xcb_configure_window(m_c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        sync();
    }

    // As the user dragging the window would: puts its client area there.
    void move(xcb_window_t window, QPoint at)
    {
        const std::uint32_t values[] = {std::uint32_t(at.x()), std::uint32_t(at.y())};
        xcb_configure_window(m_c, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
        sync();
    }

    // As a taskbar or the title bar's button does: asks the window manager.
    void maximise(xcb_window_t window, bool on)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_WM_STATE");
        message.data.data32[0] = on ? 1 : 0;
        message.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        message.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        message.data.data32[3] = 2; // from the user
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        sync();
    }

private:
    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

struct Sample {
    qint64 ms;
    QRect outer;
    QRect client;
    QRect frameWindow;
};

// Runs the event loop for a while, looking at the window every millisecond
// or two once it is on the screen.
QList<Sample> watch(Observer& x, xcb_window_t window, int milliseconds)
{
    QList<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents();
        if (x.viewable(window))
            samples.append({clock.elapsed(), x.outer(window), x.client(window), x.frameWindow(window)});
        QThread::usleep(1000);
    }
    return samples;
}

QString describe(const Sample& s)
{
    const auto r = [](const QRect& q) {
        return QStringLiteral("%1x%2 at %3,%4").arg(q.width()).arg(q.height()).arg(q.x()).arg(q.y());
    };
    return QStringLiteral("at %1 ms: outer %2, client %3, frame window %4")
        .arg(s.ms)
        .arg(r(s.outer), r(s.client), r(s.frameWindow));
}

// Every sample shows the laid-out outer frame and one and the same client area.
void verifySteady(const QList<Sample>& samples, const QRect& client)
{
    QVERIFY2(!samples.isEmpty(), "the window never came on the screen");
    for (const Sample& s : samples) {
        QVERIFY2(s.outer == laidOutFrame && s.client == client, qPrintable(describe(s)));
        // The window manager's own frame window agrees, but may reach
        // further (invisible borders to grab, shadows).
        QVERIFY2(s.frameWindow.contains(s.outer), qPrintable(describe(s)));
    }
}

// Every sample shows a client area of that size.
void verifyClientSize(const QList<Sample>& samples, QSize size)
{
    QVERIFY2(!samples.isEmpty(), "the window is not on the screen");
    for (const Sample& s : samples)
        QVERIFY2(s.client.size() == size, qPrintable(describe(s)));
}

void click(xcb_window_t window, QPoint at)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"),
                                QString::number(window), QString::number(at.x()), QString::number(at.y()),
                                QStringLiteral("click"), QStringLiteral("1")}),
             0);
}

// What the program's own connection hears of its windows' properties and
// of their mapping, in the order the X server told it.
class PropertyLog : public QAbstractNativeEventFilter {
public:
    PropertyLog() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~PropertyLog() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    PropertyLog(const PropertyLog&) = delete;
    PropertyLog& operator=(const PropertyLog&) = delete;

    QHash<xcb_atom_t, QString> names;

    // "set NAME" for each value given to one of its properties, "mapped"
    // when it was mapped.
    QStringList of(xcb_window_t window) const
    {
        QStringList told;
        for (const auto& [w, what] : m_events)
            if (w == window)
                told.append(what);
        return told;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
            if (notify->state == XCB_PROPERTY_NEW_VALUE)
                m_events.append({notify->window, QStringLiteral("set ") +
                                                     names.value(notify->atom, QStringLiteral("other"))});
            break;
        }
        case XCB_MAP_NOTIFY:
            m_events.append({static_cast<const xcb_map_notify_event_t*>(message)->window, QStringLiteral("mapped")});
            break;
        default:
            break;
        }
        return false;
    }

private:
    QList<std::pair<xcb_window_t, QString>> m_events;
};

} // namespace

class TForm1WmTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        x3cos::test::startWindowTests();
        QVERIFY(m_x.ok());
    }
    void cleanup() { x3cos::test::expectNoQtWarnings(); }

    void inPlaceFromTheFirstFrame()
    {
        TForm1 form;
        form.show();
        const auto id = static_cast<xcb_window_t>(form.winId());
        const QList<Sample> first = watch(m_x, id, 1000);
        QVERIFY(!first.isEmpty());
        const QRect client = first.front().client;
        verifySteady(first, client);
        if (QTest::currentTestFailed())
            return;
        std::printf("%s; first on the screen %s; %lld samples\n",
                    m_x.windowManagerRuns() ? "window manager" : "no window manager",
                    qPrintable(describe(first.front())), static_cast<long long>(first.size()));

        // The user's first click activates the window; nothing moves.
        click(id, {20, 380});
        if (QTest::currentTestFailed())
            return;
        if (m_x.windowManagerRuns()) {
            x3cos::test::waitUntil([&] { return form.isActiveWindow(); });
            QVERIFY(form.isActiveWindow());
        }
        verifySteady(watch(m_x, id, kNoRefitMs), client);
        QCOMPARE(form.frameGeometry(), laidOutFrame);
    }

    // The program's start (app/main.cpp): the window is made, then the
    // application set up for it. Its icon, all four pictures, is set once,
    // before the window is mapped.
    void iconSentOnceBeforeTheWindowIsMapped()
    {
        const QIcon programIcon = QApplication::windowIcon();
        QApplication::setWindowIcon(QIcon()); // as at the program's start
        PropertyLog log;
        log.names.insert(m_x.atom("_NET_WM_ICON"), QStringLiteral("_NET_WM_ICON"));
        log.names.insert(m_x.atom("X3COS_TEST_MARK"), QStringLiteral("mark"));
        {
            TForm1 form;
            x3cos::setUpApplication(*qApp, form);
            form.show();
            const auto id = static_cast<xcb_window_t>(form.winId());
            x3cos::test::waitUntil([&] { return log.of(id).contains(QStringLiteral("mapped")); });
            // The X server tells in order: once the mark is heard, so is
            // every earlier setting of the icon.
            m_x.setProperty(id, "X3COS_TEST_MARK", XCB_ATOM_CARDINAL, {1});
            x3cos::test::waitUntil([&] { return log.of(id).contains(QStringLiteral("set mark")); });
            const QStringList told = log.of(id);
            QVERIFY2(told.contains(QStringLiteral("set mark")), qPrintable(told.join(QStringLiteral(", "))));
            QVERIFY2(told.count(QStringLiteral("set _NET_WM_ICON")) == 1, qPrintable(told.join(QStringLiteral(", "))));
            QVERIFY2(told.indexOf(QStringLiteral("set _NET_WM_ICON")) < told.indexOf(QStringLiteral("mapped")),
                     qPrintable(told.join(QStringLiteral(", "))));

            // Width, height and that many pixels, for each picture.
            const std::vector<std::uint32_t> icon =
                m_x.property(id, "_NET_WM_ICON", XCB_ATOM_CARDINAL, std::uint32_t{1} << 20);
            QList<QSize> sizes;
            for (std::size_t at = 0; at + 2 <= icon.size(); at += 2 + std::size_t{icon[at]} * icon[at + 1])
                sizes.append(QSize(static_cast<int>(icon[at]), static_cast<int>(icon[at + 1])));
            const QList<QSize> expected{{16, 16}, {32, 32}, {64, 64}, {128, 128}};
            QCOMPARE(sizes, expected);
        }
        QApplication::setWindowIcon(programIcon);
    }

    void aResizedWindowKeepsItsSize()
    {
        TForm1 form;
        form.show();
        const auto id = static_cast<xcb_window_t>(form.winId());
        QVERIFY(shownInPlace(id));
        const QSize users = form.size() - QSize(100, 50);
        m_x.resize(id, users);
        x3cos::test::waitUntil([&] { return form.size() == users; });
        QCOMPARE(form.size(), users);
        // Neither activation nor a frame reported afresh brings the laid-out
        // size back.
        click(id, {20, 20});
        m_x.reportExtents(id, m_x.extents(id) + QMargins(2, 3, 4, 5));
        verifyClientSize(watch(m_x, id, kNoRefitMs), users);
        QCOMPARE(form.size(), users);
    }

    void aMaximisedWindowIsNotRefitted()
    {
        if (!m_x.windowManagerRuns())
            QSKIP("maximising needs a window manager");
        TForm1 form;
        form.show();
        const auto id = static_cast<xcb_window_t>(form.winId());
        QVERIFY(shownInPlace(id));
        const QSize laidOut = m_x.client(id).size();
        m_x.maximise(id, true);
        x3cos::test::waitUntil([&] { return form.isMaximized(); });
        QVERIFY(form.isMaximized());
        x3cos::test::waitUntil([&] { return form.width() > laidOutFrame.width(); });
        QVERIFY(form.width() > laidOutFrame.width());
        m_x.reportExtents(id, m_x.extents(id) + QMargins(2, 3, 4, 5));
        const QSize maximised = m_x.client(id).size();
        verifyClientSize(watch(m_x, id, kNoRefitMs), maximised);
        QVERIFY(form.isMaximized());

        // Restored, to its size before, it is the user's still.
        m_x.maximise(id, false);
        const auto restored = [&] { return !form.isMaximized() && m_x.client(id).size() == laidOut; };
        x3cos::test::waitUntil(restored);
        QVERIFY(restored());
        m_x.reportExtents(id, QMargins(7, 8, 9, 10));
        verifyClientSize(watch(m_x, id, kNoRefitMs), laidOut);
    }

    void unaskedTheFrameIsFittedWhenReported()
    {
        // A window manager that cannot be asked beforehand: the one running
        // says it cannot, for the while. It reports the frame when it takes
        // the window on.
        if (!m_x.windowManagerRuns())
            QSKIP("needs a window manager");
        const xcb_window_t root = m_x.root();
        const auto supported = m_x.property(root, "_NET_SUPPORTED", XCB_ATOM_ATOM);
        auto without = supported;
        std::erase(without, m_x.atom("_NET_REQUEST_FRAME_EXTENTS"));
        QVERIFY(without.size() < supported.size());
        m_x.setProperty(root, "_NET_SUPPORTED", XCB_ATOM_ATOM, without);
        struct Restore {
            Observer& x;
            std::vector<std::uint32_t> supported;
            ~Restore() { x.setProperty(x.root(), "_NET_SUPPORTED", XCB_ATOM_ATOM, supported); }
        } restore{m_x, supported};

        TForm1 form;
        form.show();
        const auto id = static_cast<xcb_window_t>(form.winId());
        const QList<Sample> samples = watch(m_x, id, kNoRefitMs);
        QVERIFY(!samples.isEmpty());
        // The frame's corner is in place from the start, and so are the
        // controls; only the right and bottom edges come in, once.
        QSet<QSize> sizes;
        for (const Sample& s : samples) {
            QVERIFY2(s.outer.topLeft() == laidOutFrame.topLeft(), qPrintable(describe(s)));
            QVERIFY2(s.client.topLeft() == samples.front().client.topLeft(), qPrintable(describe(s)));
            sizes.insert(s.client.size());
        }
        QVERIFY(sizes.size() <= 2);
        QCOMPARE(samples.back().outer, laidOutFrame);
    }

    void aFrameReportedLateIsFittedThen()
    {
        // Played here by the test: a window manager that says it tells the
        // frame beforehand but does not answer. It takes the window on later,
        // putting it into a frame whose corner is where the window asked,
        // and later still changes the frame, keeping its corner.
        if (m_x.windowManagerRuns())
            QSKIP("needs the X server to itself");
        const xcb_window_t root = m_x.root();
        m_x.setProperty(root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {root});
        m_x.setProperty(root, "_NET_SUPPORTED", XCB_ATOM_ATOM,
                        {m_x.atom("_NET_REQUEST_FRAME_EXTENTS"), m_x.atom("_NET_FRAME_EXTENTS")});
        struct Restore {
            Observer& x;
            ~Restore()
            {
                x.deleteProperty(x.root(), "_NET_SUPPORTING_WM_CHECK");
                x.deleteProperty(x.root(), "_NET_SUPPORTED");
            }
        } restore{m_x};

        TForm1 form;
        form.show();
        const auto id = static_cast<xcb_window_t>(form.winId());
        x3cos::test::waitUntil([&] { return m_x.viewable(id); });
        QVERIFY(m_x.viewable(id));
        QCOMPARE(m_x.client(id), laidOutFrame);

        const QMargins frame(3, 21, 5, 7);
        m_x.move(id, laidOutFrame.topLeft() + QPoint(frame.left(), frame.top()));
        m_x.reportExtents(id, frame);
        x3cos::test::waitUntil([&] { return m_x.client(id) == laidOutFrame.marginsRemoved(frame); });
        QCOMPARE(m_x.client(id), laidOutFrame.marginsRemoved(frame));

        // The user has moved it; then the frame changes.
        const QPoint corner(300, 200);
        const QPoint moved = corner + QPoint(frame.left(), frame.top());
        m_x.move(id, moved);
        x3cos::test::waitUntil([&] { return form.geometry().topLeft() == moved; });
        QCOMPARE(form.geometry().topLeft(), moved);
        const QMargins thinner(1, 20, 1, 5);
        m_x.move(id, corner + QPoint(thinner.left(), thinner.top()));
        m_x.reportExtents(id, thinner);
        x3cos::test::waitUntil([&] { return m_x.outer(id) == QRect(corner, laidOutFrame.size()); });
        QCOMPARE(m_x.outer(id), QRect(corner, laidOutFrame.size()));
    }

private:
    // On the screen, with the laid-out outer frame. (While a window manager
    // takes the window on, the window is for a moment in a frame not yet
    // placed, and not mapped.)
    bool shownInPlace(xcb_window_t window)
    {
        const auto inPlace = [&] { return m_x.viewable(window) && m_x.outer(window) == laidOutFrame; };
        x3cos::test::waitUntil(inPlace);
        return inPlace();
    }

    Observer m_x;
};

QTEST_MAIN(TForm1WmTest)
#include "tform1_wm_test.moc"
