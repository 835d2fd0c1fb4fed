// SPDX-License-Identifier: MIT
// Focus and keys, on a real X server: the first focus, Tab order, arrows on
// the buttons, Enter and Space, and the selection of a field's text.

#include "application.h"
#include "tform1.h"
#include "timage.h"
#include "uitesting.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <utility>

using x3cos::TForm1;

// Drives one freshly built form per test with simulated keys and mouse clicks, then compares the
// focus widget, the fields' text and cursor, and the buttons' click signals with what is expected.
// Qt Test runs init() and cleanup() around every test function and every data row, so no focus,
// text or scroll position carries over. The `_data` slots build the tables that the slots of the
// same name fetch row by row. Tests that need the error box leave the fields at their initial
// texts, which are not numbers, and let Button2 fail on them.
class TForm1KeysTest : public QObject {
    Q_OBJECT

private:
    // Owned by the test: created in init(), deleted in cleanup(), null in between.
    TForm1* m_form = nullptr;

    // Sends the key to whatever holds the focus once `start` has asked for it, and returns the
    // holder afterwards. This relies on init() having made the window active, since
    // QApplication::focusWidget() is null while no window of the application is.
    QWidget* focusAfter(QWidget* start, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        start->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return QApplication::focusWidget();
    }

    QWidget* byName(const QString& name) { return m_form->findChild<QWidget*>(name); }

private slots:
    void initTestCase() { x3cos::test::startWindowTests(); }

    void init()
    {
        m_form = new TForm1(nullptr, 96);
        m_form->show();
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form));
    }

    // Runs after a failed test too, so a QCOMPARE that returns early leaks no form. The form is
    // destroyed before the warnings are checked, so its destruction comes under that check as
    // well.
    void cleanup()
    {
        delete m_form;
        m_form = nullptr;
        x3cos::test::expectNoQtWarnings();
    }

    void firstFocusIsButton1()
    {
        QCOMPARE(QApplication::focusWidget(), m_form->Button1);
        // So Enter draws the graph right after start.
        QTest::keyClick(m_form->Button1, Qt::Key_Return);
        QVERIFY(m_form->Image1->hasPicture());
    }

    // Gives 35 rows: three Tab variants from each of the five controls, four arrows from each of
    // the two buttons, and four arrows in each of the three fields.
    void focusMoves_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("to");
        const int none = Qt::NoModifier;
        const QStringList order{"Button1", "Edit1", "Edit2", "Edit3", "Button2"};
        for (int i = 0; i < order.size(); ++i) {
            const QString& next = order[(i + 1) % order.size()];
            // The size is added before the modulo to keep the index from going negative: for i = 0
            // it is (0 + 5 - 1) % 5 = 4, so Button1 is preceded by Button2. In the same way next
            // wraps from index 4 to 0.
            const QString& previous = order[(i + order.size() - 1) % order.size()];
            QTest::addRow("Tab from %s", qPrintable(order[i])) << order[i] << int(Qt::Key_Tab) << none << next;
            // Qt reports Shift+Tab as Key_Backtab with the Shift modifier still set, so the row
            // sends both.
            QTest::addRow("Shift+Tab from %s", qPrintable(order[i]))
                << order[i] << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << previous;
            QTest::addRow("Ctrl+Tab from %s", qPrintable(order[i]))
                << order[i] << int(Qt::Key_Tab) << int(Qt::ControlModifier) << order[i];
        }
        // On a button the arrows walk the same ring as Tab, fields included: Right from Button1
        // goes to Edit1, and Left from Button1 wraps to Button2.
        for (const QString& button : {QStringLiteral("Button1"), QStringLiteral("Button2")}) {
            const qsizetype i = order.indexOf(button);
            const QString& next = order[(i + 1) % order.size()];
            const QString& previous = order[(i + order.size() - 1) % order.size()];
            QTest::addRow("Right from %s", qPrintable(button)) << button << int(Qt::Key_Right) << none << next;
            QTest::addRow("Down from %s", qPrintable(button)) << button << int(Qt::Key_Down) << none << next;
            QTest::addRow("Left from %s", qPrintable(button)) << button << int(Qt::Key_Left) << none << previous;
            QTest::addRow("Up from %s", qPrintable(button)) << button << int(Qt::Key_Up) << none << previous;
        }
        for (const QString& edit : {QStringLiteral("Edit1"), QStringLiteral("Edit2"), QStringLiteral("Edit3")})
            for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
                QTest::addRow("arrow %x in %s", key, qPrintable(edit)) << edit << key << none << edit;
    }

    void focusMoves()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, to);
        QWidget* start = byName(from);
        QVERIFY(start);
        QCOMPARE(focusAfter(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers)), byName(to));
    }

    // With the window scrolled, the arrow keys in a field neither scroll it
    // nor move the focus; Left and Right move the cursor.
    void arrowsStayInAScrolledField()
    {
        // Smaller than the controls' extent in both directions (729 by 465 at 96 pixels per inch),
        // so both scroll bars are needed.
        m_form->resize(500, 300);
        auto* area = m_form->findChild<QScrollArea*>();
        QVERIFY(area);
        x3cos::test::waitUntil([&] { return area->verticalScrollBar()->isVisible(); });
        QVERIFY(area->verticalScrollBar()->isVisible() && area->horizontalScrollBar()->isVisible());
        // Halfway along, so that a scroll in either direction would change the value; at an end,
        // one direction would go unnoticed.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum() / 2);
        const QPoint scrolled(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
        m_form->Edit1->setFocus(Qt::OtherFocusReason);
        m_form->Edit1->setText(QStringLiteral("0.5"));
        // Set after the text, because setText() leaves the cursor at the end. From 1 in "0.5"
        // there is room to move both ways.
        m_form->Edit1->setCursorPosition(1);
        // Each key with the cursor position expected after it, carried on from the key before:
        // Down and Up leave 1, Right makes it 2, Down leaves 2, Left returns to 1.
        const QList<std::pair<Qt::Key, int>> keys{
            {Qt::Key_Down, 1}, {Qt::Key_Up, 1}, {Qt::Key_Right, 2}, {Qt::Key_Down, 2}, {Qt::Key_Left, 1}};
        for (const auto& [key, cursor] : keys) {
            QTest::keyClick(m_form->Edit1, key);
            QCOMPARE(QApplication::focusWidget(), m_form->Edit1);
            QCOMPARE(m_form->Edit1->cursorPosition(), cursor);
            QCOMPARE(QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()), scrolled);
        }
    }

    void keysClick_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicks");
        for (const QString& button : {QStringLiteral("Button1"), QStringLiteral("Button2")}) {
            QTest::addRow("Enter on %s", qPrintable(button)) << button << int(Qt::Key_Return) << 0 << 1;
            // A keypad's Enter arrives with KeypadModifier set, and must click all the same,
            // unlike Enter with Shift, Ctrl or Alt below.
            QTest::addRow("keypad Enter on %s", qPrintable(button))
                << button << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
            QTest::addRow("Space on %s", qPrintable(button)) << button << int(Qt::Key_Space) << 0 << 1;
            QTest::addRow("Shift+Enter on %s", qPrintable(button))
                << button << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0;
            QTest::addRow("Ctrl+Enter on %s", qPrintable(button))
                << button << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
            QTest::addRow("Alt+Enter on %s", qPrintable(button))
                << button << int(Qt::Key_Return) << int(Qt::AltModifier) << 0;
            QTest::addRow("Escape on %s", qPrintable(button)) << button << int(Qt::Key_Escape) << 0 << 0;
        }
        for (const QString& edit : {QStringLiteral("Edit1"), QStringLiteral("Edit3")}) {
            QTest::addRow("Enter in %s", qPrintable(edit)) << edit << int(Qt::Key_Return) << 0 << 0;
            QTest::addRow("Escape in %s", qPrintable(edit)) << edit << int(Qt::Key_Escape) << 0 << 0;
        }
    }

    void keysClick()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, clicks);
        // Valid entries, so a click of Button2 shows no box.
        m_form->Edit1->setText("0");
        m_form->Edit2->setText("1");
        m_form->Edit3->setText("0.0001");
        QSignalSpy clicked1(m_form->Button1, &QPushButton::clicked);
        QSignalSpy clicked2(m_form->Button2, &QPushButton::clicked);
        QWidget* target = byName(focus);
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The sum over both buttons catches a click on the wrong one, which matters most for the
        // rows expecting 0. Where 1 is expected, the next check shows that it came from the
        // focused button, and so that the other had none.
        QCOMPARE(int(clicked1.count() + clicked2.count()), clicks);
        if (clicks)
            QCOMPARE((focus == "Button1" ? clicked1 : clicked2).count(), 1);
    }

    // A field's initial text is its own name, hence the "Edit1" expected here. Typing "0" leaves
    // just "0" because it replaces the selection; with nothing selected it would be added to the
    // old text. That "0" is still there when the arrow key comes back to Edit1 at the end.
    void keyboardFocusSelectsTheText()
    {
        QTest::keyClick(m_form->Button1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_form->Edit1);
        QCOMPARE(m_form->Edit1->selectedText(), QStringLiteral("Edit1"));
        QTest::keyClicks(m_form->Edit1, "0");
        QCOMPARE(m_form->Edit1->text(), QStringLiteral("0"));
        // Backwards too, and by an arrow key from a button.
        m_form->Button2->setFocus();
        QTest::keyClick(m_form->Button2, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(m_form->Edit3->selectedText(), QStringLiteral("Edit3"));
        m_form->Button1->setFocus();
        QTest::keyClick(m_form->Button1, Qt::Key_Right);
        QCOMPARE(m_form->Edit1->selectedText(), QStringLiteral("0"));
    }

    void mouseFocusDoesNotSelect()
    {
        QTest::mouseClick(m_form->Edit2, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QCOMPARE(QApplication::focusWidget(), m_form->Edit2);
        QVERIFY(m_form->Edit2->selectedText().isEmpty());
    }

    void errorBoxReleasesTheMouse()
    {
        // Stands for a button that holds the mouse when its click fails; a grab kept while the box
        // is open would keep mouse events from reaching the box.
        m_form->Button2->grabMouse();
        QCOMPARE(QWidget::mouseGrabber(), m_form->Button2);
        const x3cos::test::BoxSeen box = x3cos::test::withErrorBox([&] { m_form->Button2->click(); });
        QVERIFY(box.shown);
        QVERIFY(!box.mouseGrabbedWhileShown);
        QVERIFY(box.windowsBehindDisabled);
    }

    void errorBoxGivesTheFocusBack()
    {
        m_form->Button2->setFocus();
        const x3cos::test::BoxSeen box =
            x3cos::test::withErrorBox([&] { QTest::keyClick(m_form->Button2, Qt::Key_Return); });
        QVERIFY(box.shown);
        QCOMPARE(box.text, QStringLiteral("'Edit1' is not a valid floating point value."));
        // The focus returns only once the window is active again, which the window system reports
        // through later events, so it is waited for before being compared.
        x3cos::test::waitUntil([&] { return QApplication::focusWidget() == m_form->Button2; });
        QCOMPARE(QApplication::focusWidget(), m_form->Button2);
        QVERIFY(m_form->isEnabled());
    }
};

// Makes a QApplication, which widgets need, before running the slots.
QTEST_MAIN(TForm1KeysTest)
#include "tform1_keys_test.moc"
