// SPDX-License-Identifier: MIT
#pragma once

// Helpers for the window tests: read and close the modal error box from a
// timer, so that a test never blocks on it, and fail on any Qt warning.

#include "application.h"
#include "tform1.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <utility>
#include <memory>

namespace x3cos::test {

// A window at 96 pixels per inch whose regional decimal separator the test
// sets. The window takes a new one only when told the settings changed.
class SeparatorForm : public TForm1 {
public:
    explicit SeparatorForm(const QString& point = QStringLiteral("."))
        : SeparatorForm(std::make_shared<QString>(point))
    {
    }

    void setPoint(const QString& point) { *m_point = point; }

    void announceChange()
    {
        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(this, &change);
    }

private:
    explicit SeparatorForm(const std::shared_ptr<QString>& point)
        : TForm1(nullptr, 96, [point] { return *point; }), m_point(point)
    {
    }

    std::shared_ptr<QString> m_point;
};

struct BoxSeen {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QList<QAbstractButton*>::size_type buttons = 0;
    QMessageBox::StandardButtons standardButtons;
    bool mouseGrabbedWhileShown = false;
    bool windowsBehindDisabled = false;
};

// Runs an action that may open the error box; records and closes the box.
inline BoxSeen withErrorBox(const std::function<void()>& action)
{
    BoxSeen seen;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        seen.buttons = box->buttons().size();
        seen.standardButtons = box->standardButtons();
        seen.mouseGrabbedWhileShown = QWidget::mouseGrabber() != nullptr;
        seen.windowsBehindDisabled = box->windowModality() == Qt::ApplicationModal;
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    action();
    QCoreApplication::processEvents();
    return seen;
}

// Lets events through until the condition holds, five seconds at most; the
// test then checks, and reports, what it finds. (Qt Test's QTRY_ macros do
// the same but narrow their timeout inside the macro, which -Wconversion
// reports in our code with newer Qt releases.)
template <typename Condition>
void waitUntil(Condition condition)
{
    static_cast<void>(QTest::qWaitFor(condition));
}

// The one handler of Qt's messages in the tests. Every warning Qt prints is
// recorded, and the tests check that none was, but for the messages that
// start with one of `ignored` (facts of the platform or of the machine's
// fonts, not of the program). While a MessageCatcher lives, every message
// goes to it instead.
struct QtMessages {
    QStringList warnings;
    QStringList ignored{
        // The offscreen test platform says this of every window with a
        // layout; it is about the platform, not the program.
        QStringLiteral("This plugin does not support propagateSizeHints()")};
    QStringList* caught = nullptr;
};

inline QtMessages& qtMessages()
{
    static QtMessages messages;
    return messages;
}

inline void handleQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    QtMessages& messages = qtMessages();
    if (messages.caught) {
        messages.caught->append(message);
        return;
    }
    for (const QString& ignored : messages.ignored)
        if (message.trimmed().startsWith(ignored))
            return;
    if (type != QtDebugMsg && type != QtInfoMsg) {
        fprintf(stderr, "Qt message: %s\n", qPrintable(message));
        messages.warnings.append(message);
    }
}

// From now on Qt's warnings are recorded, but for those that start with one
// of alsoIgnored.
inline void recordQtWarnings(const QStringList& alsoIgnored = {})
{
    qtMessages().ignored += alsoIgnored;
    qInstallMessageHandler(handleQtMessage);
}

// Collects every Qt message sent while it lives.
class MessageCatcher {
public:
    MessageCatcher() : m_previous(qInstallMessageHandler(handleQtMessage)), m_outer(qtMessages().caught)
    {
        qtMessages().caught = &m_caught;
    }
    ~MessageCatcher()
    {
        qtMessages().caught = m_outer;
        qInstallMessageHandler(m_previous);
    }
    MessageCatcher(const MessageCatcher&) = delete;
    MessageCatcher& operator=(const MessageCatcher&) = delete;

    const QStringList& caught() const { return m_caught; }

private:
    QtMessageHandler m_previous;
    QStringList* m_outer;
    QStringList m_caught;
};

// The start of a window test program: Qt's warnings recorded, and the
// application set up as the program sets it up.
inline void startWindowTests()
{
    recordQtWarnings();
    x3cos::setUpApplication(*qApp);
}

// After each test function: no Qt warning since the last check.
inline void expectNoQtWarnings()
{
    const QStringList warnings = std::exchange(qtMessages().warnings, {});
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

} // namespace x3cos::test
