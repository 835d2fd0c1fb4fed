// SPDX-License-Identifier: MIT
// The window on the offscreen platform: layout, scaling, scrolling, the root
// search wired to Button2, the error box and the decimal separator.

#include "announcer.h"
#include "application.h"
#include "errordisplay.h"
#include "graph.h"
#include "graphpreparation.h"
#include "numbertext.h"
#include "qtsurface.h"
#include "tform1.h"
#include "timage.h"
#include "uitesting.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using x3cos::TForm1;
using x3cos::test::BoxSeen;
using x3cos::test::SeparatorForm;
using x3cos::test::waitUntil;
using x3cos::test::withErrorBox;

namespace {

// The window's controls as its design gives them, in the order the window
// declares them: place on a 96 pixels-per-inch screen and initial text.
// Labels size themselves to their text from their left edge.
struct Place {
    const char* name;
    QRect rect;
    const char* text;
};

constexpr Place designedPlaces[] = {
    {"Button1", {280, 408, 201, 57}, "Button1"},
    {"Image1", {72, 32, 409, 313}, ""},
    {"Edit1", {648, 32, 81, 21}, "Edit1"},
    {"Edit2", {648, 72, 81, 21}, "Edit2"},
    {"Edit3", {648, 112, 81, 21}, "Edit3"},
    {"Label1", {648, 152, 32, 13}, "Label1"},
    {"Label2", {576, 32, 32, 13}, "Label2"},
    {"Label3", {576, 72, 32, 13}, "Label3"},
    {"Label4", {576, 112, 32, 13}, "Label4"},
    {"Label5", {576, 152, 32, 13}, "Label5"},
    {"Button2", {568, 408, 153, 49}, "Button2"},
};

// The window's control fields, in their declared order.
QList<QWidget*> fieldsOf(const TForm1& form)
{
    return {form.Button1, form.Image1, form.Edit1,  form.Edit2,  form.Edit3,  form.Label1,
            form.Label2,  form.Label3, form.Label4, form.Label5, form.Button2};
}

QString textOf(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* button = qobject_cast<const QPushButton*>(control))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return {};
}

// A text of an object as a screen reader reads it, from its accessible
// interface.
QString accessibleText(QObject* object, QAccessible::Text text)
{
    QAccessibleInterface* const interface = QAccessible::queryAccessibleInterface(object);
    return interface ? interface->text(text) : QStringLiteral("(no accessible interface)");
}

void enter(TForm1& form, const QString& a, const QString& b, const QString& t)
{
    form.Edit1->setText(a);
    form.Edit2->setText(b);
    form.Edit3->setText(t);
}

} // namespace

class TForm1Test : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { x3cos::test::startWindowTests(); }
    void cleanup() { x3cos::test::expectNoQtWarnings(); }

    void layout_data();
    void layout();
    void window();
    void scalesForALargerFont_data();
    void scalesForALargerFont();
    void scrollBarsWhenSmaller();
    void extentFollowsLabel1();
    void accessibility();

    void root_data();
    void root();
    void errorBox_data();
    void errorBox();
    void errorKeepsLabel1AndStoredState();
    void rootAgainWithTheSameResult();
    void rootAgainFitsLabel1AfterItsSizeChanges();
    void announcedToAScreenReaderOnly();
    void fieldsReadAgainOnlyWhenChanged();
    void rootFromLongFields();
    void outerFrameAtItsLaidOutPlace();
    void separatorFromRegionalSettings();
    void locale_change_applies_from_next_click();
    void graphFirstClickCreatesTheBitmap();
    void graphSecondClickAndRootSearchLeaveThePicture();
    void graphWithoutABitmapShowsTheError();
    void graphShownUnscaledFromTheCorner();
    void graphPreparedWhenIdleAfterTheFirstFrame();
    void graphAfterTheImageIsResizedWhileIdle();
    void graphNotPreparedForAWindowHiddenBeforeIdle();
    void graphDescriptionWithTheViewMadeAhead();
    void graphDescriptionBeforeThePreparationFinished();
    void boxText_data();
    void boxText();
    void applicationTitle_data();
    void applicationTitle();
    void windowIconSizes();

private:
    // Cases that need settings of their own, run by TForm1SettingsTest.
    friend class TForm1SettingsTest;
    void separatorOfTheUsersLocale();
    void graphOnAHighDensityScreen();
    void graphOnAFractionalDensityScreen();
};

void TForm1Test::layout_data()
{
    QTest::addColumn<int>("field");
    for (int i = 0; i < int(std::size(designedPlaces)); ++i)
        QTest::newRow(designedPlaces[i].name) << i;
}

void TForm1Test::layout()
{
    QFETCH(int, field);
    const Place& place = designedPlaces[field];
    TForm1 form(nullptr, 96);
    const QWidget* control = fieldsOf(form).at(field);
    QCOMPARE(control->objectName(), QString::fromUtf8(place.name));
    QCOMPARE(textOf(control), QString::fromUtf8(place.text));
    if (qobject_cast<const QLabel*>(control)) {
        QCOMPARE(control->pos(), place.rect.topLeft());
        QCOMPARE(control->size(), control->sizeHint());
        QCOMPARE(control->height(), place.rect.height());
    } else {
        QCOMPARE(control->geometry(), place.rect);
    }
}

void TForm1Test::window()
{
    const QFont desktopFont = QGuiApplication::font();
    TForm1 form(nullptr, 96);
    QCOMPARE(form.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Form1"));
    QCOMPARE(form.geometry(), QRect(192, 114, 783, 540));
    QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
    QCOMPARE(QFontMetrics(form.font()).height(), 13);
    // The fields show the window's font; error boxes and tooltips keep the desktop's.
    QCOMPARE(form.Edit1->font(), form.font());
    QCOMPARE(QGuiApplication::font(), desktopFont);
    QVERIFY(desktopFont != form.font());
    QVERIFY(!form.Image1->hasPicture());
    QCOMPARE(form.controlsExtent(), QSize(729, 465));
}

void TForm1Test::outerFrameAtItsLaidOutPlace()
{
    TForm1 form(nullptr, 96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    x3cos::test::waitUntil([&] { return form.frameGeometry() == QRect(192, 114, 783, 540); });
    QCOMPARE(form.frameGeometry(), QRect(192, 114, 783, 540));
}

void TForm1Test::scalesForALargerFont_data()
{
    QTest::addColumn<int>("ppi");
    QTest::newRow("96") << 96;
    QTest::newRow("120") << 120;
    QTest::newRow("144") << 144;
}

void TForm1Test::scalesForALargerFont()
{
    QFETCH(int, ppi);
    TForm1 form(nullptr, ppi);
    const int pixelSize = qRound(11.0 * ppi / 96);
    QCOMPARE(form.font().pixelSize(), pixelSize);
    const int h = QFontMetrics(form.font()).height();
    auto edge = [h](int v) { return qRound(double(v) * h / 13); };
    const QList<QWidget*> fields = fieldsOf(form);
    for (int i = 0; i < fields.size(); ++i) {
        const QRect r = designedPlaces[i].rect;
        const QRect expected(edge(r.left()), edge(r.top()), edge(r.left() + r.width()) - edge(r.left()),
                             edge(r.top() + r.height()) - edge(r.top()));
        const QWidget* control = fields[i];
        if (qobject_cast<const QLabel*>(control))
            QCOMPARE(control->pos(), expected.topLeft());
        else if (qobject_cast<const QLineEdit*>(control)) // as high as its font needs
            QCOMPARE(control->geometry(), QRect(expected.topLeft(), QSize(expected.width(), h + 8)));
        else
            QCOMPARE(control->geometry(), expected);
    }
    // The window keeps its laid-out place and outer size.
    QCOMPARE(form.geometry(), QRect(192, 114, 783, 540));
    // The bitmap follows the image's size.
    form.Button1->click();
    QCOMPARE(form.Image1->picture().size(), form.Image1->size());
}

void TForm1Test::scrollBarsWhenSmaller()
{
    TForm1 form(nullptr, 96);
    form.show();
    auto* area = form.findChild<QScrollArea*>();
    QVERIFY(area);
    form.resize(800, 600);
    const auto noScrollBars = [&] {
        return !area->horizontalScrollBar()->isVisible() && !area->verticalScrollBar()->isVisible();
    };
    x3cos::test::waitUntil(noScrollBars);
    QVERIFY(noScrollBars());
    const QPoint buttonAt = form.Button2->pos();
    const QSize buttonSize = form.Button2->size();
    form.resize(700, 400);
    x3cos::test::waitUntil([&] { return area->horizontalScrollBar()->isVisible(); });
    QVERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());
    QCOMPARE(form.Button2->pos(), buttonAt);
    QCOMPARE(form.Button2->size(), buttonSize);
    // Scrolling moves all the controls together.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QCOMPARE(form.Button2->mapTo(&form, QPoint(0, 0)).y() - form.Edit1->mapTo(&form, QPoint(0, 0)).y(),
             form.Button2->y() - form.Edit1->y());
    QVERIFY(form.Button2->mapTo(&form, QPoint(0, 0)).y() + form.Button2->height() <= area->viewport()->height());
}

void TForm1Test::extentFollowsLabel1()
{
    TForm1 form(nullptr, 96);
    form.show();
    enter(form, "0", "1", "0.0001");
    form.Button2->click();
    const QString longText = QString(200, QChar(u'8'));
    form.Label1->setText(longText);
    form.Label1->adjustSize();
    QCOMPARE(form.controlsExtent().width(), form.Label1->x() + form.Label1->width());
    auto* area = form.findChild<QScrollArea*>();
    QCOMPARE(area->widget()->width(), form.controlsExtent().width());
}

void TForm1Test::accessibility()
{
    TForm1 form(nullptr, 96);
    QCOMPARE(form.Edit1->accessibleName(), QStringLiteral("Left end of the interval"));
    QCOMPARE(form.Edit2->accessibleName(), QStringLiteral("Right end of the interval"));
    QCOMPARE(form.Edit3->accessibleName(), QStringLiteral("Tolerance"));
    for (QLineEdit* edit : {form.Edit1, form.Edit2, form.Edit3}) {
        QCOMPARE(edit->accessibleDescription(), edit->accessibleName());
        QCOMPARE(edit->toolTip(), edit->accessibleName());
    }
    QCOMPARE(form.Button1->toolTip(), QStringLiteral("Draws the graph of x^3 - cos x"));
    QCOMPARE(form.Button1->accessibleDescription(), QStringLiteral("Draws the graph of x^3 - cos x"));
    QCOMPARE(form.Button2->accessibleDescription(), QStringLiteral("Finds the root between the two ends"));
    QCOMPARE(form.Button2->toolTip(), QStringLiteral("Finds the root between the two ends"));
    QCOMPARE(form.Label1->accessibleDescription(), QStringLiteral("The root found"));
    QCOMPARE(form.Image1->accessibleName(), QStringLiteral("Graph of x^3 - cos x"));
    QCOMPARE(form.Image1->accessibleDescription(), QStringLiteral("Nothing drawn yet; Button1 draws the graph"));
    // Each caption labels its partner.
    QCOMPARE(form.Label2->buddy(), form.Edit1);
    QCOMPARE(form.Label3->buddy(), form.Edit2);
    QCOMPARE(form.Label4->buddy(), form.Edit3);
    QCOMPARE(form.Label5->buddy(), form.Label1);
    // Buttons and labels are read by their visible text.
    QVERIFY(form.Button1->accessibleName().isEmpty());
    QVERIFY(form.Label1->accessibleName().isEmpty());

    enter(form, "0", "1", "0.0001");
    form.Button2->click();
    const QString detail = QStringLiteral("13 halvings; the root lies between 0.8653564453125 and 0.865478515625");
    QCOMPARE(form.Label1->toolTip(), detail);
    QCOMPARE(form.Label1->accessibleDescription(), QStringLiteral("The root found; ") + detail);

    enter(form, "0", "1", "2");
    form.Button2->click();
    QCOMPARE(form.Label1->toolTip(), QStringLiteral("1 halving; the root lies between 0.5 and 1"));

    // Once drawn, the image tells what it shows, with the regional separator.
    x3cos::test::SeparatorForm comma(QStringLiteral(","));
    comma.Button1->click();
    QCOMPARE(comma.Image1->accessibleDescription(),
             QStringLiteral("The curve of x^3 - cos x for x from -1,8 to 2,08, crossing zero near x = 0,87, on axes "
                            "through the origin with ticks across at -1, 0, 1 and 2 and up at -5, 5 and 10"));
}

void TForm1Test::root_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("t");
    QTest::addColumn<QString>("shown");
    QTest::newRow("typical") << "0" << "1" << "0.0001" << "0.86541748046875";
    QTest::newRow("wider") << "0" << "2" << "0.001" << "0.8662109375";
    QTest::newRow("tolerance wider than the interval") << "0" << "1" << "2" << "0.75";
    QTest::newRow("reversed ends") << "1" << "0" << "0.1" << "0.8125";
    QTest::newRow("zero tolerance") << "0" << "1" << "0" << "0.865474033101614";
    QTest::newRow("spaces around") << "  0  " << " 1" << "0.0001 " << "0.86541748046875";
}

void TForm1Test::root()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, t);
    QFETCH(QString, shown);
    TForm1 form(nullptr, 96);
    enter(form, a, b, t);
    const BoxSeen box = withErrorBox([&] { form.Button2->click(); });
    QVERIFY2(!box.shown, qPrintable(box.text));
    QCOMPARE(form.Label1->text(), shown);
    // The same entries give the same text again.
    form.Button2->click();
    QCOMPARE(form.Label1->text(), shown);
}

void TForm1Test::errorBox_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("t");
    QTest::addColumn<QString>("message");
    QTest::newRow("initial texts") << "Edit1" << "Edit2" << "Edit3" << "'Edit1' is not a valid floating point value.";
    QTest::newRow("empty") << "" << "1" << "0.1" << "'' is not a valid floating point value.";
    QTest::newRow("three spaces") << "   " << "1" << "0.1" << "'   ' is not a valid floating point value.";
    QTest::newRow("second field") << "0" << "1,5" << "0.1" << "'1,5' is not a valid floating point value.";
    QTest::newRow("third field") << "0" << "1" << "tol" << "'tol' is not a valid floating point value.";
    QTest::newRow("markup shown as it is") << "<b>x</b>" << "1" << "0.1"
                                           << "'<b>x</b>' is not a valid floating point value.";
    QTest::newRow("format directives") << "%s%n%1" << "1" << "0.1" << "'%s%n%1' is not a valid floating point value.";
    QTest::newRow("NUL kept in the message") << QString::fromUtf8("1\0x", 3) << "1" << "0.1"
                                             << QString::fromUtf8("'1\0x' is not a valid floating point value.", 42);
    QTest::newRow("overflow") << "1e400" << "1" << "0.1" << "Floating point overflow.";
    QTest::newRow("overflow before bad text") << "1e400" << "bad" << "0.1" << "Floating point overflow.";
    QTest::newRow("beyond extended") << "1e4999" << "1" << "0.1" << "'1e4999' is not a valid floating point value.";
    QTest::newRow("exponent digit left") << "0" << "1e5000" << "0.1" << "'1e5000' is not a valid floating point value.";
    QTest::newRow("no sign change") << "1" << "2" << "0.01" << "f(x) = x^3 - cos x does not change sign between 1 and 2.";
    QTest::newRow("no sign change, reversed") << "2" << "1" << "0.01"
                                              << "f(x) = x^3 - cos x does not change sign between 1 and 2.";
    QTest::newRow("both negative") << "-1" << "-0.5" << "0.01"
                                   << "f(x) = x^3 - cos x does not change sign between -1 and -0.5.";
    QTest::newRow("one point") << "2" << "2" << "0.1" << "f(x) = x^3 - cos x does not change sign between 2 and 2.";
    QTest::newRow("tiny is zero") << "1e-400" << "1e-999" << "0.1"
                                  << "f(x) = x^3 - cos x does not change sign between 0 and 0.";
}

void TForm1Test::errorBox()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, t);
    QFETCH(QString, message);
    TForm1 form(nullptr, 96);
    form.show();
    enter(form, a, b, t);
    const BoxSeen box = withErrorBox([&] { form.Button2->click(); });
    QVERIFY(box.shown);
    QCOMPARE(box.text, message);
    QCOMPARE(box.title, QStringLiteral("tform1_test"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.format, Qt::PlainText);
    QCOMPARE(box.buttons, 1);
    QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(form.Label1->text(), QStringLiteral("Label1"));
}

void TForm1Test::errorKeepsLabel1AndStoredState()
{
    TForm1 form(nullptr, 96);
    form.show();
    enter(form, "0", "1", "0.0001");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), QStringLiteral("0.86541748046875"));
    form.Edit3->setText("x");
    const BoxSeen box = withErrorBox([&] { form.Button2->click(); });
    QVERIFY(box.shown);
    QCOMPARE(form.Label1->text(), QStringLiteral("0.86541748046875"));
    // The window goes on.
    form.Edit3->setText("0.001");
    form.Edit2->setText("2");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), QStringLiteral("0.8662109375"));
}

// A click whose result is the one Label1 shows leaves its texts as they
// are, and still speaks them; texts changed since by anything else are
// given again.
void TForm1Test::rootAgainWithTheSameResult()
{
    TForm1 form(nullptr, 96);
    auto* announcer = form.findChild<x3cos::Announcer*>();
    QVERIFY(announcer != nullptr);
    const QString rootText = QStringLiteral("0.86541748046875");
    const QString detail = QStringLiteral("13 halvings; the root lies between 0.8653564453125 and 0.865478515625");
    const auto expectShown = [&] {
        QCOMPARE(form.Label1->text(), rootText);
        QCOMPARE(form.Label1->toolTip(), detail);
        QCOMPARE(form.Label1->accessibleDescription(), QStringLiteral("The root found; ") + detail);
        QCOMPARE(accessibleText(announcer, QAccessible::Name), rootText);
        QCOMPARE(accessibleText(announcer, QAccessible::Description), detail);
    };
    enter(form, "0", "1", "0.0001");
    form.Button2->click();
    expectShown();
    const QSize size = form.Label1->size();
    form.Button1->click(); // announces the graph
    QCOMPARE(accessibleText(announcer, QAccessible::Name), QStringLiteral("Graph drawn"));
    form.Button2->click();
    expectShown();
    QCOMPARE(form.Label1->size(), size);
    enter(form, "1", "0", "0.0001"); // the same ends the other way: the same result
    form.Button2->click();
    expectShown();

    form.Label1->setText(QStringLiteral("changed"));
    form.Button2->click();
    expectShown();
    QCOMPARE(form.Label1->size(), size);
    form.Label1->setToolTip(QStringLiteral("changed"));
    form.Button2->click();
    expectShown();
    form.Label1->setAccessibleDescription(QStringLiteral("changed"));
    form.Button2->click();
    expectShown();

    // Another result, then the first again.
    enter(form, "0", "2", "0.001");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), QStringLiteral("0.8662109375"));
    QCOMPARE(accessibleText(announcer, QAccessible::Name), QStringLiteral("0.8662109375"));
    enter(form, "0", "1", "0.0001");
    form.Button2->click();
    expectShown();
    // A search that fails leaves the label; the same search again shows it.
    enter(form, "1", "2", "0.01");
    withErrorBox([&] { form.Button2->click(); });
    enter(form, "0", "1", "0.0001");
    form.Button2->click();
    expectShown();
}

// A field is read again whenever its text changed since the click before,
// however it changed: set, typed, deleted or pasted; and a field whose
// reading failed is read again.
void TForm1Test::fieldsReadAgainOnlyWhenChanged()
{
    TForm1 form(nullptr, 96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString wide = QStringLiteral("0.86541748046875"); // 0, 1, 0.0001
    const QString narrow = QStringLiteral("0.8662109375");   // 0, 2, 0.001
    const QString half = QStringLiteral("0.75");             // 0, 1, 0.5
    const auto typeOver = [](QLineEdit* edit, const char* typed) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), QString::fromUtf8(typed));
    };
    const auto cutAndPaste = [](QLineEdit* edit, const char* pasted) {
        edit->selectAll();
        edit->cut();
        QCOMPARE(edit->text(), QString());
        edit->insert(QString::fromUtf8(pasted));
        QCOMPARE(edit->text(), QString::fromUtf8(pasted));
    };
    enter(form, "0", "1", "0.0001");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), wide);
    form.Button2->click();
    QCOMPARE(form.Label1->text(), wide);

    typeOver(form.Edit3, "0.5");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), half);
    typeOver(form.Edit2, "2");
    typeOver(form.Edit3, "0.001");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), narrow);
    form.Edit2->setText(QStringLiteral("1"));
    form.Edit3->setText(QStringLiteral("0.0001"));
    form.Button2->click();
    QCOMPARE(form.Label1->text(), wide);
    cutAndPaste(form.Edit3, "0.5");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), half);
    cutAndPaste(form.Edit2, "2");
    cutAndPaste(form.Edit3, "0.001");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), narrow);

    // A field that cannot be read is read again, once mended and as it is.
    form.Edit1->setText(QStringLiteral("x"));
    QCOMPARE(withErrorBox([&] { form.Button2->click(); }).text, QStringLiteral("'x' is not a valid floating point value."));
    QCOMPARE(withErrorBox([&] { form.Button2->click(); }).text, QStringLiteral("'x' is not a valid floating point value."));
    form.Edit1->setText(QStringLiteral("0"));
    form.Button2->click();
    QCOMPARE(form.Label1->text(), narrow);
}

namespace {

// What the announcer told assistive technologies, as the accessibility
// update handler sees it: the type of each event.
std::vector<QAccessible::Event> told;

void recordAnnouncer(QAccessibleEvent* event)
{
    if (qobject_cast<x3cos::Announcer*>(event->object()))
        told.push_back(event->type());
}

} // namespace

// Without a screen reader the announcer only keeps each message and its
// detail, which its accessible interface reports: nothing is told or shown.
void TForm1Test::announcedToAScreenReaderOnly()
{
    TForm1 form(nullptr, 96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* announcer = form.findChild<x3cos::Announcer*>();
    QVERIFY(announcer != nullptr);
    QCOMPARE(accessibleText(announcer, QAccessible::Name), QString());
    QCOMPARE(QAccessible::queryAccessibleInterface(announcer)->role(), QAccessible::Notification);
    const QString rootText = QStringLiteral("0.86541748046875");
    const QString detail = QStringLiteral("13 halvings; the root lies between 0.8653564453125 and 0.865478515625");
    enter(form, "0", "1", "0.0001");
    told.clear();
    const struct Restore {
        QAccessible::UpdateHandler before;
        ~Restore() { QAccessible::installUpdateHandler(before); }
    } restore{QAccessible::installUpdateHandler(recordAnnouncer)};
    QVERIFY(!QAccessible::isActive());
    form.Button2->click();
    QCOMPARE(accessibleText(announcer, QAccessible::Name), rootText);
    QCOMPARE(accessibleText(announcer, QAccessible::Description), detail);
    form.Button1->click();
    QCOMPARE(accessibleText(announcer, QAccessible::Name), QStringLiteral("Graph drawn"));
    QCOMPARE(accessibleText(announcer, QAccessible::Description), QString());
    form.Button2->click();
    QCOMPARE(accessibleText(announcer, QAccessible::Name), rootText);
    QVERIFY2(told.empty(), qPrintable(QStringLiteral("%1 events, the first of type %2")
                                          .arg(told.size())
                                          .arg(told.empty() ? 0 : int(told.front()))));
    QVERIFY(announcer->isHidden());
    // With a screen reader (tests/system/accessibility_test.py): each message
    // told as the notification's new name and description, and shown.
}

// A click that leaves Label1's text as it is leaves its size too, unless
// something that sizes the label changed since it was fitted: then the label
// fits its text again, as a new label with the same text, font, style and
// margins does.
void TForm1Test::rootAgainFitsLabel1AfterItsSizeChanges()
{
    for (const bool shown : {true, false}) {
        TForm1 form(nullptr, 96);
        if (shown) {
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
        }
        const auto fitted = [&form](const QString& text) {
            QLabel label(form.Label1->parentWidget());
            label.setTextFormat(Qt::PlainText);
            label.setFont(form.Label1->font());
            label.setStyleSheet(form.Label1->styleSheet());
            label.setContentsMargins(form.Label1->contentsMargins());
            label.setText(text);
            label.adjustSize();
            return label.size();
        };
        const QString rootText = QStringLiteral("0.86541748046875");
        enter(form, "0", "1", "0.0001");
        form.Button2->click();
        QCOMPARE(form.Label1->text(), rootText);
        const QSize size = fitted(rootText);
        QCOMPARE(form.Label1->size(), size);
        form.Button2->click();
        QCOMPARE(form.Label1->size(), size);

        form.Label1->resize(5, 5); // by something else
        form.Button2->click();
        QCOMPARE(form.Label1->size(), size);

        QFont larger = form.Label1->font();
        larger.setPixelSize(larger.pixelSize() * 2);
        form.Label1->setFont(larger);
        form.Button2->click();
        QCOMPARE(form.Label1->size(), fitted(rootText));
        QVERIFY(form.Label1->width() > size.width());
        const QSize large = form.Label1->size();

        form.Label1->setContentsMargins(4, 3, 9, 6);
        form.Button2->click();
        QCOMPARE(form.Label1->size(), fitted(rootText));
        QCOMPARE(form.Label1->size(), large + QSize(13, 9));

        form.Label1->setStyleSheet(QStringLiteral("QLabel { padding: 7px }"));
        form.Button2->click();
        QCOMPARE(form.Label1->size(), fitted(rootText));
        QVERIFY(form.Label1->width() > large.width() + 13);
        const QSize padded = form.Label1->size();

        // A graph click between two root clicks changes nothing of the label.
        form.Button1->click();
        form.Button2->click();
        QCOMPARE(form.Label1->size(), padded);

        // Another result, and the first again: each fitted.
        enter(form, "0", "2", "0.001");
        form.Button2->click();
        QCOMPARE(form.Label1->text(), QStringLiteral("0.8662109375"));
        QCOMPARE(form.Label1->size(), fitted(QStringLiteral("0.8662109375")));
        QVERIFY(form.Label1->width() < padded.width());
        enter(form, "0", "1", "0.0001");
        form.Button2->click();
        QCOMPARE(form.Label1->size(), padded);
    }
}

// Fields longer than a click reads in place are read whole too, at and
// past the length where that stops (84 UTF-16 units: 83, 84 and 85 here), in
// ASCII and in three-byte characters.
void TForm1Test::rootFromLongFields()
{
    TForm1 form(nullptr, 96);
    for (const int zeros : {0, 80, 82, 83, 84, 300}) {
        enter(form, QString(zeros, u'0') + "0", QString(zeros, u'0') + "1", "0.0001" + QString(zeros, u'0'));
        form.Button2->click();
        QCOMPARE(form.Label1->text(), QStringLiteral("0.86541748046875"));
        QCOMPARE(form.Label1->toolTip(),
                 QStringLiteral("13 halvings; the root lies between 0.8653564453125 and 0.865478515625"));
        enter(form, "0", "2", "0.001");
        form.Button2->click();
        QCOMPARE(form.Label1->text(), QStringLiteral("0.8662109375"));
    }
    for (const int length : {82, 83, 84, 100}) {
        const QString typed = "1" + QString(length, QChar(0x20AC)); // euro signs: three bytes each
        enter(form, "0", typed, "0.1");
        const BoxSeen box = withErrorBox([&] { form.Button2->click(); });
        QCOMPARE(box.text, "'" + typed + "' is not a valid floating point value.");
    }
}

void TForm1Test::separatorFromRegionalSettings()
{
    struct Case {
        QString point;
        char32_t used;
    };
    for (const Case& c : {Case{",", U','}, Case{".", U'.'}, Case{"::", U'.'}, Case{"", U'.'},
                          Case{QString::fromUtf8("\u066B"), U'\u066B'}}) {
        SeparatorForm form;
        form.setPoint(c.point);
        form.announceChange();
        QCOMPARE(form.decimalSeparator(), c.used);
    }
}

// The window's own source of the separator, the user's regional settings:
// ctest runs this as tform1_test_german_locale, under LANG=de_DE.UTF-8.
void TForm1Test::separatorOfTheUsersLocale()
{
    QVERIFY2(QLocale::system().decimalPoint() == QStringLiteral(","),
             qPrintable(QStringLiteral("needs a comma-decimal locale: LC_ALL='%1', LANG='%2' give '%3'")
                            .arg(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LANG"),
                                 QLocale::system().decimalPoint())));
    TForm1 form(nullptr, 96);
    QCOMPARE(form.decimalSeparator(), U',');
    enter(form, "0", "1", "0,0001");
    const BoxSeen box = withErrorBox([&] { form.Button2->click(); });
    QVERIFY2(!box.shown, qPrintable(box.text));
    QCOMPARE(form.Label1->text(), QStringLiteral("0,86541748046875"));
}

void TForm1Test::locale_change_applies_from_next_click()
{
    SeparatorForm form;
    form.show();
    enter(form, "0", "1", "0.5");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), QStringLiteral("0.75"));

    form.setPoint(QStringLiteral(","));
    // Nothing changes until the system announces it.
    form.Button2->click();
    QCOMPARE(form.Label1->text(), QStringLiteral("0.75"));

    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&form, &change);
    const BoxSeen refused = withErrorBox([&] { form.Button2->click(); });
    QCOMPARE(refused.text, QStringLiteral("'0.5' is not a valid floating point value."));
    form.Edit3->setText("0,5");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), QStringLiteral("0,75"));
}

namespace {

// The graph as QtSurface draws it on a white bitmap of the image's size (or
// another), `ratio` device pixels to one.
QImage graphDrawnApart(int ratio, QSize size = QSize(409, 313))
{
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    const x3cos::NumberText text(U'.');
    x3cos::QtSurface surface(image);
    x3cos::drawGraph(surface, [&text](x3cos::Extended value) { return text.write(value); });
    return image;
}

} // namespace

void TForm1Test::graphFirstClickCreatesTheBitmap()
{
    TForm1 form(nullptr, 96);
    QVERIFY(!form.Image1->hasPicture());
    const BoxSeen box = withErrorBox([&] { form.Button1->click(); });
    QVERIFY2(!box.shown, qPrintable(box.text));
    QVERIFY(form.Image1->hasPicture());
    const QImage& picture = form.Image1->picture();
    QCOMPARE(picture.size(), QSize(409, 313));
    // At device pixel ratio 1, as the surface draws it on a plain bitmap.
    QCOMPARE(picture.devicePixelRatio(), 1.0);
    QVERIFY(picture == graphDrawnApart(1));
    const QRgb black = qRgb(0, 0, 0);
    const QRgb white = qRgb(255, 255, 255);
    QCOMPARE(picture.pixel(201, 220), black); // a curve point
    QCOMPARE(picture.pixel(20, 312), black);  // the first visible one
    QCOMPARE(picture.pixel(408, 9), black);   // the last visible one
    QCOMPARE(picture.pixel(200, 50), black);  // the vertical axis
    QCOMPARE(picture.pixel(50, 200), black);  // the horizontal axis
    QCOMPARE(picture.pixel(5, 5), white);
    QCOMPARE(picture.pixel(300, 300), white);
}

void TForm1Test::graphSecondClickAndRootSearchLeaveThePicture()
{
    TForm1 form(nullptr, 96);
    form.Button1->click();
    const QImage first = form.Image1->picture().copy();
    form.Button1->click();
    QCOMPARE(form.Image1->picture(), first);
    enter(form, "0", "1", "0.0001");
    form.Button2->click();
    QCOMPARE(form.Label1->text(), QStringLiteral("0.86541748046875"));
    QCOMPARE(form.Image1->picture(), first);
}

void TForm1Test::graphWithoutABitmapShowsTheError()
{
    TForm1 form(nullptr, 96);
    form.show();
    form.Image1->resize(0, 0); // no bitmap can be made at this size
    const BoxSeen box = withErrorBox([&] { form.Button1->click(); });
    QVERIFY(box.shown);
    QCOMPARE(box.text, QStringLiteral("Out of system resources."));
    QVERIFY(!form.Image1->hasPicture());
}

void TForm1Test::graphShownUnscaledFromTheCorner()
{
    TForm1 form(nullptr, 96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage before = form.Image1->grab().toImage();
    // No picture yet: the window's background shows through.
    QCOMPARE(QColor(before.pixel(100, 100)), form.palette().color(QPalette::Window));
    form.Button1->click();
    const QImage shown = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(409, 313));
    QCOMPARE(shown, form.Image1->picture());
    // A repaint of part of the control (the boxes a later click changed)
    // copies that part of the picture, in place, and nothing else.
    const QRegion part = QRegion(195, 290, 40, 30) + QRegion(0, 0, 12, 9);
    QImage painted(409, 313, QImage::Format_RGB32);
    painted.fill(Qt::gray);
    form.Image1->render(&painted, QPoint(), part);
    for (int y = 0; y < 313; ++y) {
        for (int x = 0; x < 409; ++x) {
            const QRgb expected = part.contains(QPoint(x, y)) ? form.Image1->picture().pixel(x, y) : QColor(Qt::gray).rgb();
            if (painted.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(painted.pixel(x, y), 8, 16)));
        }
    }
}

// Run with QT_SCALE_FACTOR=2 (a test of its own): the bitmap is made at the
// screen's resolution and shown device pixel for device pixel.
void TForm1Test::graphOnAHighDensityScreen()
{
    TForm1 form(nullptr, 96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const qreal ratio = form.devicePixelRatioF();
    QVERIFY2(ratio == 2, qPrintable(QStringLiteral("needs a device pixel ratio of 2: QT_SCALE_FACTOR=%1 gives %2")
                                        .arg(qEnvironmentVariable("QT_SCALE_FACTOR"))
                                        .arg(ratio)));
    form.Button1->click();
    const QImage& picture = form.Image1->picture();
    QCOMPARE(picture.size(), QSize(818, 626));
    QCOMPARE(picture.devicePixelRatio(), 2.0);
    // Curve and axes in 2 x 2 blocks, labels at device resolution: the
    // surface's own test checks those pixels; here the window's are the same.
    QVERIFY(picture == graphDrawnApart(2));
    const QImage shown = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), picture.size());
    QVERIFY(shown == picture);
}

// Run with QT_SCALE_FACTOR=1.25 and 1.5: a fractional ratio keeps the bitmap
// at the image's logical size, shown enlarged to the nearest pixel, so no
// pixel of the curve is lost or blurred.
void TForm1Test::graphOnAFractionalDensityScreen()
{
    TForm1 form(nullptr, 96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const qreal ratio = form.devicePixelRatioF();
    QVERIFY2(ratio != std::floor(ratio),
             qPrintable(QStringLiteral("needs a fractional device pixel ratio: QT_SCALE_FACTOR=%1 gives %2")
                            .arg(qEnvironmentVariable("QT_SCALE_FACTOR"))
                            .arg(ratio)));
    form.Button1->click();
    const QImage& picture = form.Image1->picture();
    QCOMPARE(picture.size(), QSize(409, 313));
    QCOMPARE(picture.devicePixelRatio(), 1.0);
    QVERIFY(picture == graphDrawnApart(1));
    const QImage shown = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), (QSizeF(409, 313) * ratio).toSize());
    // Enlarged to the nearest pixel: each shown pixel is one of the logical
    // pixels next to the one its centre lies in (which one, where a centre
    // falls near a border, differs between Qt releases), never a blend; and
    // every black logical pixel (curve, axes, ticks, digits) is shown, black,
    // within its own place grown by a pixel.
    const auto source = [ratio](int shownAt) { return int(std::floor((shownAt + 0.5) / ratio)); };
    const QRect logical = picture.rect();
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const QPoint from(source(x) + dx, source(y) + dy);
                    found = logical.contains(from) && shown.pixel(x, y) == picture.pixel(from);
                }
            if (!found)
                QFAIL(qPrintable(QStringLiteral("shown pixel %1,%2 is no pixel near %3,%4")
                                     .arg(x).arg(y).arg(source(x)).arg(source(y))));
        }
    }
    const QRect shownRect = shown.rect();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != qRgb(0, 0, 0))
                continue;
            const QRect place = QRect(QPoint(int(std::floor(x * ratio)) - 1, int(std::floor(y * ratio)) - 1),
                                      QPoint(int(std::ceil((x + 1) * ratio)), int(std::ceil((y + 1) * ratio))))
                                    .intersected(shownRect);
            bool shownBlack = false;
            for (int sy = place.top(); sy <= place.bottom() && !shownBlack; ++sy)
                for (int sx = place.left(); sx <= place.right() && !shownBlack; ++sx)
                    shownBlack = shown.pixel(sx, sy) == qRgb(0, 0, 0);
            if (!shownBlack)
                QFAIL(qPrintable(QStringLiteral("logical pixel %1,%2 is not shown").arg(x).arg(y)));
        }
    }
}

namespace {

// The graph's description, as its picture at the laid-out size shows it: x
// from -2 to 2.08 across its 409 columns, y from 10 down to -5.6 over its 313
// rows; x^3 - cos x is -5.6 at x = -1.80 and 0 at x = 0.865, and stays below
// 10 (9.49) at the right edge.
QString graphDescriptionIn(QChar point)
{
    return QStringLiteral("The curve of x^3 - cos x for x from -1.8 to 2.08, crossing zero near x = 0.87, on axes "
                          "through the origin with ticks across at -1, 0, 1 and 2 and up at -5, 5 and 10")
        .replace(QLatin1Char('.'), point);
}

} // namespace

// The view of the graph, and its description, made while the window is
// idle: the click then describes the graph as it always did, and a click
// after the separator changed describes it in the new one.
void TForm1Test::graphDescriptionWithTheViewMadeAhead()
{
    SeparatorForm form;
    form.show();
    auto* preparation = form.findChild<x3cos::GraphPreparation*>();
    QVERIFY(preparation);
    QVERIFY(!preparation->view());
    waitUntil([&] { return preparation->finished(); });
    QVERIFY(preparation->finished());
    const std::optional<x3cos::GraphView>& view = preparation->view();
    if (!view)
        QFAIL("the preparation finished without the graph's view");
    const x3cos::GraphView& prepared = *view;
    QCOMPARE(prepared.curveFromX, -1.8);
    QCOMPARE(prepared.curveToX, 2.08);
    QCOMPARE(prepared.zeroNearX, 0.87);
    QCOMPARE(prepared.ticksAcross.size(), std::size_t{4});
    QCOMPARE(prepared.ticksUp.size(), std::size_t{3});
    // Nothing told before the click.
    QCOMPARE(form.Image1->accessibleDescription(), QStringLiteral("Nothing drawn yet; Button1 draws the graph"));

    form.Button1->click();
    QCOMPARE(form.Image1->accessibleDescription(), graphDescriptionIn(u'.'));
    form.Button1->click();
    QCOMPARE(form.Image1->accessibleDescription(), graphDescriptionIn(u'.'));

    form.setPoint(QStringLiteral(","));
    form.announceChange();
    form.Button1->click();
    QCOMPARE(form.Image1->accessibleDescription(), graphDescriptionIn(u','));
    form.setPoint(QStringLiteral("."));
    form.announceChange();
    form.Button1->click();
    QCOMPARE(form.Image1->accessibleDescription(), graphDescriptionIn(u'.'));
}

// A click before the preparation has the view, or in a window that never
// prepared (never shown), describes the graph all the same; the preparation
// finishing afterwards changes nothing of it.
void TForm1Test::graphDescriptionBeforeThePreparationFinished()
{
    {
        TForm1 form(nullptr, 96);
        form.Button1->click();
        QVERIFY(!form.findChild<x3cos::GraphPreparation*>()->started());
        QCOMPARE(form.Image1->accessibleDescription(), graphDescriptionIn(u'.'));
    }
    SeparatorForm form(QStringLiteral(","));
    form.show();
    static_cast<void>(form.grab()); // the first paint starts the preparation
    auto* preparation = form.findChild<x3cos::GraphPreparation*>();
    QVERIFY(preparation->started());
    QVERIFY(!preparation->finished());
    form.Button1->click();
    QCOMPARE(form.Image1->accessibleDescription(), graphDescriptionIn(u','));
    waitUntil([&] { return preparation->finished(); });
    QVERIFY(preparation->finished());
    QCOMPARE(form.Image1->accessibleDescription(), graphDescriptionIn(u','));
    form.setPoint(QStringLiteral("."));
    form.announceChange();
    form.Button1->click();
    QCOMPARE(form.Image1->accessibleDescription(), graphDescriptionIn(u'.'));
}

namespace {

// The lines of /proc/self/maps of the file mapped at `address` (its path),
// as they are: on Linux the preparation leaves the C library's and the
// font's mappings as it found them. Empty elsewhere.
std::vector<std::string> mappingsOfFileAt(const void* address)
{
    std::vector<std::string> lines;
#ifdef __linux__
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return lines;
    std::vector<std::string> all;
    std::string path;
    char line[4096];
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        all.emplace_back(line);
        unsigned long from = 0;
        unsigned long to = 0;
        if (std::sscanf(line, "%lx-%lx", &from, &to) == 2 && from <= at && at < to) {
            const char* slash = std::strchr(line, '/');
            path = slash != nullptr ? slash : "";
        }
    }
    std::fclose(maps);
    for (const std::string& l : all) {
        if (!path.empty() && l.size() >= path.size() && l.compare(l.size() - path.size(), path.size(), path) == 0)
            lines.push_back(l);
    }
#else
    static_cast<void>(address);
#endif
    return lines;
}

const void* cosineAddress()
{
    double (*const cosine)(double) = &std::cos;
    return reinterpret_cast<const void*>(cosine);
}

} // namespace

// Once the window has painted its first frame, and the event loop is idle,
// it prepares what the first graph click would pay for. Nothing of it shows
// (the window's pixels, the image's picture and description), no more of the
// bitmap is made ahead than the limit allows, and the click then draws the
// same graph as ever, on a bitmap white throughout. Also run with
// QT_SCALE_FACTOR=2, whose bitmap is four times as large.
void TForm1Test::graphPreparedWhenIdleAfterTheFirstFrame()
{
    TForm1 form(nullptr, 96);
    auto* preparation = form.findChild<x3cos::GraphPreparation*>();
    QVERIFY(preparation);
    QCoreApplication::processEvents();
    QVERIFY(!preparation->started()); // nothing before the first frame
    const std::vector<std::string> cosineMappings = mappingsOfFileAt(cosineAddress());
#ifdef __linux__
    QVERIFY(!cosineMappings.empty());
#endif
    form.show();
    const QImage before = form.grab().toImage(); // the first paint
    QVERIFY(preparation->started());
    QVERIFY(!preparation->finished()); // not within the frame
    waitUntil([&] { return preparation->finished(); });
    QVERIFY(preparation->finished());
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The C library's mappings whole again, as they were.
    QCOMPARE(mappingsOfFileAt(cosineAddress()), cosineMappings);

    QCOMPARE(form.grab().toImage(), before);
    QVERIFY(!form.Image1->hasPicture());
    QCOMPARE(form.Image1->accessibleDescription(), QStringLiteral("Nothing drawn yet; Button1 draws the graph"));
    const int ratio = form.Image1->bitmapScale();
    const QSize bitmapSize = form.Image1->size() * ratio;
    QVERIFY(form.Image1->hasPreparedBitmap());
    const qsizetype rowBytes = qsizetype{bitmapSize.width()} * 4;
    QCOMPARE(form.Image1->preparedRows(),
             std::min<qsizetype>(bitmapSize.height(), x3cos::GraphPreparation::bitmapLimit / rowBytes));

    const BoxSeen box = withErrorBox([&] { form.Button1->click(); });
    QVERIFY2(!box.shown, qPrintable(box.text));
    QVERIFY(!form.Image1->hasPreparedBitmap()); // handed over, not held twice
    const QImage& picture = form.Image1->picture();
    QCOMPARE(picture.size(), bitmapSize);
    QVERIFY(picture == graphDrawnApart(ratio));
}

// A bitmap made ahead at a size the image no longer has is not used.
void TForm1Test::graphAfterTheImageIsResizedWhileIdle()
{
    TForm1 form(nullptr, 96);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* preparation = form.findChild<x3cos::GraphPreparation*>();
    QVERIFY(preparation);
    waitUntil([&] { return preparation->finished(); });
    QVERIFY(form.Image1->hasPreparedBitmap());
    form.Image1->resize(200, 100);
    form.Button1->click();
    QVERIFY(!form.Image1->hasPreparedBitmap());
    QCOMPARE(form.Image1->picture().size(), QSize(200, 100));
    QVERIFY(form.Image1->picture() == graphDrawnApart(1, QSize(200, 100)));
}

// A window hidden before it is idle holds nothing for a click that may
// never come.
void TForm1Test::graphNotPreparedForAWindowHiddenBeforeIdle()
{
    TForm1 form(nullptr, 96);
    auto* preparation = form.findChild<x3cos::GraphPreparation*>();
    QVERIFY(preparation);
    form.show();
    static_cast<void>(form.grab()); // the first paint
    QVERIFY(preparation->started());
    form.hide();
    waitUntil([&] { return preparation->finished(); });
    QVERIFY(preparation->finished());
    QVERIFY(!form.Image1->hasPreparedBitmap());
}

void TForm1Test::boxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Floating point overflow" << "Floating point overflow.";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("ends in a full stop") << "Done." << "Done.";
    QTest::newRow("ends in a space") << "Trailing " << "Trailing ";
    QTest::newRow("ends in an apostrophe") << "'x'" << "'x'";
    QTest::newRow("ends in a slash") << "a/" << "a/.";
    QTest::newRow("ends in a letter") << "abc" << "abc.";
}

void TForm1Test::boxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(x3cos::ErrorDisplay::boxText(message), shown);
}

void TForm1Test::applicationTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/x3cos" << "x3cos";
    QTest::newRow("capitals") << "/opt/X3COS.EXE" << "X3cos";
    QTest::newRow("first full stop") << "/tmp/My.Tool.bin" << "My";
    QTest::newRow("non-ASCII") << QString::fromUtf8("/tmp/ÄÖÜ") << QString::fromUtf8("Äöü");
}

void TForm1Test::applicationTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(x3cos::applicationTitle(path), title);
}

// The sizes the window manager is given, each the icon's picture: clear in
// the corner outside the rounded square, opaque in the middle.
void TForm1Test::windowIconSizes()
{
    const QIcon icon = qApp->windowIcon();
    const QList<QSize> sizes{{16, 16}, {32, 32}, {64, 64}, {128, 128}};
    QCOMPARE(icon.availableSizes(), sizes);
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size).toImage();
        QCOMPARE(image.size(), size);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
    }
}

// The cases that need settings of their own, which their test commands give
// (ctest: tform1_test_german_locale, tform1_test_high_density,
// tform1_test_density_1.25 and _1.5); each fails when its setting is missing.
class TForm1SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { x3cos::test::startWindowTests(); }
    void cleanup() { x3cos::test::expectNoQtWarnings(); }

    // LANG=de_DE.UTF-8
    void separatorOfTheUsersLocale() { m_cases.separatorOfTheUsersLocale(); }
    // QT_SCALE_FACTOR=2
    void graphOnAHighDensityScreen() { m_cases.graphOnAHighDensityScreen(); }
    void graphPreparedWhenIdleAfterTheFirstFrame() { m_cases.graphPreparedWhenIdleAfterTheFirstFrame(); }
    // QT_SCALE_FACTOR=1.25 or 1.5
    void graphOnAFractionalDensityScreen() { m_cases.graphOnAFractionalDensityScreen(); }

private:
    TForm1Test m_cases;
};

// tform1_test [OPTION...] [FUNCTION...]            the cases for any settings
// tform1_test settings [OPTION...] [FUNCTION...]   TForm1SettingsTest's
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QTEST_SET_MAIN_SOURCE_PATH
    if (argc > 1 && qstrcmp(argv[1], "settings") == 0) {
        argv[1] = argv[0];
        TForm1SettingsTest settings;
        return QTest::qExec(&settings, argc - 1, argv + 1);
    }
    TForm1Test cases;
    return QTest::qExec(&cases, argc, argv);
}

#include "tform1_test.moc"
