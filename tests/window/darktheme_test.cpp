// SPDX-License-Identifier: MIT
// The window under a real dark desktop theme, on Xvfb, read back from the X
// server's screen: GTK's Adwaita:dark through Qt's GTK platform theme
// (QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark) or the Adwaita-Dark Qt
// style (QT_STYLE_OVERRIDE=Adwaita-Dark), as the test command sets.

#include "knowngraph.h"
#include "labelcolour.h"
#include "qtsurface.h"
#include "tform1.h"
#include "timage.h"
#include "uitesting.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using x3cos::TForm1;

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

std::uint32_t rgbOf(QRgb pixel)
{
    return pixel & 0xFFFFFFu;
}

// What the X server shows of a window, in its own coordinates.
QImage screenshot(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Shows a window as its user has it: active, with the keyboard focus.
bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The screenshot once the screen shows the window as Qt paints it now; a null
// image if it never does.
QImage shownOnScreen(QWidget& window)
{
    const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage shot;
    x3cos::test::waitUntil([&] { return (shot = screenshot(&window)) == painted; });
    return shot == painted ? shot : QImage();
}

// How well a text in a rectangle of a screenshot reads: the contrast with
// the rectangle's commonest colour (its background) that the text's core
// reaches, wherever its edges are smoothed: the least contrast among the
// kStroke pixels furthest from the background, so that a stray pixel (a
// frame's corner) does not pass for a text.
constexpr int kStroke = 12;

double textContrast(const QImage& shot, const QRect& rect)
{
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    std::vector<double> contrasts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            contrasts.push_back(x3cos::contrastRatio(rgbOf(shot.pixel(x, y)), rgbOf(background)));
    if (contrasts.size() < kStroke)
        return 1;
    std::nth_element(contrasts.begin(), contrasts.begin() + (kStroke - 1), contrasts.end(), std::greater<>());
    return contrasts[kStroke - 1];
}

// A control's text area in the window's coordinates, inside its frame.
QRect textArea(const QWidget* control, const QWidget* window)
{
    const QRect inside = control->rect().adjusted(3, 3, -3, -3);
    return QRect(control->mapTo(window, inside.topLeft()), inside.size());
}

} // namespace

class DarkThemeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        x3cos::test::recordQtWarnings();
        // Without its theme this test shows nothing: fail loudly.
        const QColor windowText = QGuiApplication::palette().color(QPalette::WindowText);
        QVERIFY2(x3cos::contrastRatio(rgbOf(windowText.rgb()), white) < x3cos::readableTextContrast,
                 qPrintable(QStringLiteral("no dark theme in effect (window text %1); needs qt6-gtk-platformtheme "
                                           "and gnome-themes-extra, or adwaita-qt6")
                                .arg(windowText.name())));
    }
    void cleanup() { x3cos::test::expectNoQtWarnings(); }

    void graphLabelsReadOnScreen();
    void controlsReadOnScreen();
    void errorBoxReadsOnScreen();
};

void DarkThemeTest::graphLabelsReadOnScreen()
{
    TForm1 form(nullptr, 96);
    QVERIFY(showActive(form));
    form.Button1->click();
    const QImage shot = shownOnScreen(form);
    QVERIFY(!shot.isNull());
    const QImage& picture = form.Image1->picture();
    const QRect image(form.Image1->mapTo(&form, QPoint(0, 0)), picture.size());
    QVERIFY(shot.copy(image) == picture);
    const x3cos::test::KnownGraph known;

    QImage scratch(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(x3cos::QtSurface(scratch).font());
    struct Label {
        QPoint topLeft;
        const char* text;
    };
    for (const Label& label : {Label{{100, 200}, "-1"}, Label{{200, 200}, "0"}, Label{{300, 200}, "1"},
                               Label{{400, 200}, "2"}, Label{{195, 300}, "-5"}, Label{{195, 100}, "5"},
                               Label{{195, 0}, "10"}}) {
        const QRect box =
            QRect(label.topLeft, QSize(metrics.horizontalAdvance(QString::fromUtf8(label.text)), metrics.height())) &
            QRect(QPoint(0, 0), picture.size());
        // The glyphs' pixels: what is not white, but for the lines drawn
        // over the label (the tick up at row 200 through the 0).
        int glyphPixels = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const std::uint32_t pixel = rgbOf(shot.pixel(image.topLeft() + QPoint(x, y)));
                if (pixel == white || known.lineAt(x, y))
                    continue;
                ++glyphPixels;
                if (x3cos::contrastRatio(pixel, white) < x3cos::readableTextContrast)
                    QFAIL(qPrintable(QStringLiteral("label %1: (%2, %3) shows %4, unreadable on white")
                                         .arg(QString::fromUtf8(label.text))
                                         .arg(x)
                                         .arg(y)
                                         .arg(pixel, 6, 16, QChar(u'0'))));
            }
        }
        // A digit or a minus sign of the 8-point font has 4 pixels at least.
        const int least = 4 * static_cast<int>(std::strlen(label.text));
        QVERIFY2(glyphPixels >= least, qPrintable(QStringLiteral("label %1: %2 pixels of text, not %3")
                                                      .arg(QString::fromUtf8(label.text))
                                                      .arg(glyphPixels)
                                                      .arg(least)));
    }
    // The lines and the curve as drawn in any theme.
    const QString wrong = known.differences(picture);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void DarkThemeTest::controlsReadOnScreen()
{
    TForm1 form(nullptr, 96);
    QVERIFY(showActive(form));
    form.Edit1->setText(QStringLiteral("0"));
    form.Edit2->setText(QStringLiteral("1"));
    form.Edit3->setText(QStringLiteral("0.0001"));
    form.Button2->click();
    QCOMPARE(form.Label1->text(), QStringLiteral("0.86541748046875"));
    const QImage shot = shownOnScreen(form);
    QVERIFY(!shot.isNull());
    // The theme's own colours.
    QCOMPARE(QColor(shot.pixel(4, 4)), form.palette().color(QPalette::Button));
    const QList<QWidget*> controls{form.Label1, form.Label2, form.Label3, form.Label4, form.Label5, form.Edit1,
                                   form.Edit2,  form.Edit3,  form.Button1, form.Button2};
    for (QWidget* control : controls) {
        QRect area = textArea(control, &form);
        if (qobject_cast<QLabel*>(control))
            area = QRect(control->mapTo(&form, QPoint(0, 0)), control->size());
        const double contrast = textContrast(shot, area);
        QVERIFY2(contrast >= x3cos::readableTextContrast,
                 qPrintable(QStringLiteral("%1 reads at %2 : 1").arg(control->objectName()).arg(contrast, 0, 'f', 2)));
    }
}

void DarkThemeTest::errorBoxReadsOnScreen()
{
    TForm1 form(nullptr, 96);
    QVERIFY(showActive(form));
    double contrast = 0;
    QString seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow())
            return;
        poll.stop();
        auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const QImage shot = shownOnScreen(*box);
        if (text && !shot.isNull()) {
            contrast = textContrast(shot, QRect(text->mapTo(box, QPoint(0, 0)), text->size()));
            seen = text->text();
        }
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    form.Button2->click(); // the fields still hold their names
    QCOMPARE(seen, QStringLiteral("'Edit1' is not a valid floating point value."));
    QVERIFY2(contrast >= x3cos::readableTextContrast, qPrintable(QString::number(contrast, 'f', 2)));
}

QTEST_MAIN(DarkThemeTest)
#include "darktheme_test.moc"
