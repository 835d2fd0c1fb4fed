// SPDX-License-Identifier: MIT
#include "exception.h"
#include "graph.h"
#include "labelcolour.h"
#include "numbertext.h"
#include "qtsurface.h"
#include "surfacefont.h"
#include "timage.h"
#include "uitesting.h"
#include "windowfont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPainter>
#include <QRegion>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

using x3cos::QtSurface;

namespace {

constexpr QRgb white = 0xFFFFFFFFu;
constexpr QRgb black = 0xFF000000u;

// The window's bitmap: a white RGB32 image of the image widget's size, in
// logical pixels, made for a screen of `ratio` device pixels to one.
QImage whiteBitmap(int width = 409, int height = 313, int ratio = 1)
{
    QImage image(width * ratio, height * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(white);
    return image;
}

// Every pixel as an n x n block.
QImage enlarged(const QImage& image, int n)
{
    QImage big(image.size() * n, image.format());
    for (int y = 0; y < big.height(); ++y) {
        for (int x = 0; x < big.width(); ++x)
            big.setPixel(x, y, image.pixel(x / n, y / n));
    }
    big.setDevicePixelRatio(n);
    return big;
}

// The graph's tick labels: where each one's box starts, and its text.
struct TickLabel {
    QPoint topLeft;
    const char* text;
    int whiteFrom; // where its top row turns white, after any later tick
};
constexpr TickLabel tickLabels[] = {
    {{100, 200}, "-1", 0}, {{200, 200}, "0", 5}, {{300, 200}, "1", 0}, {{400, 200}, "2", 0},
    {{195, 300}, "-5", 0}, {{195, 100}, "5", 0}, {{195, 0}, "10", 0},
};

QRect boxOf(const TickLabel& label, const QFontMetrics& metrics)
{
    return QRect(label.topLeft, QSize(metrics.horizontalAdvance(QString::fromUtf8(label.text)), metrics.height()));
}

void drawGraphOn(QImage& image)
{
    const x3cos::NumberText numberText(U'.');
    QtSurface surface(image);
    x3cos::drawGraph(surface, [&](x3cos::Extended value) { return numberText.write(value); });
}

using x3cos::test::MessageCatcher;

// The first pixel of a rectangle that is not `colour`, as "(x, y)", or empty.
QString firstOtherThan(const QImage& image, const QRect& rect, QRgb colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != colour)
                return QStringLiteral("(%1, %2)").arg(x).arg(y);
        }
    }
    return {};
}

// Sets the application's palette, as a theme does, for its lifetime.
class ThemePalette {
public:
    explicit ThemePalette(const QPalette& palette) : m_previous(QGuiApplication::palette())
    {
        QGuiApplication::setPalette(palette);
    }
    ~ThemePalette() { QGuiApplication::setPalette(m_previous); }
    ThemePalette(const ThemePalette&) = delete;
    ThemePalette& operator=(const ThemePalette&) = delete;

private:
    QPalette m_previous;
};

// The default palette with another window-text colour.
QPalette withWindowText(QRgb windowText)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(windowText));
    return palette;
}

// A dark theme's palette: light text on dark grounds (GTK's Adwaita:dark).
QPalette darkPalette()
{
    QPalette palette(QColor(0x32, 0x32, 0x32)); // buttons and window
    palette.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::ButtonText, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::Text, QColor(0xF0, 0xF0, 0xF0));
    palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    return palette;
}

} // namespace

class QtSurfaceTest : public QObject {
    Q_OBJECT

private slots:
    void fontPixelSizeIsEightPoints_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("72 DPI") << 72 << 8;
        QTest::newRow("96 DPI") << 96 << 11;
        QTest::newRow("120 DPI") << 120 << 13;
        QTest::newRow("144 DPI") << 144 << 16;
    }

    void fontPixelSizeIsEightPoints()
    {
        QFETCH(int, dpi);
        QFETCH(int, pixelSize);
        QCOMPARE(x3cos::fontPixelSize(dpi), pixelSize);
    }

    void fallbackFontIsThirteenPixelsHigh()
    {
        if (QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif")))
            QSKIP("MS Sans Serif is installed; the fallback is not used");
        const QFont font = x3cos::windowFont(11);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(QFontMetrics(font).height(), 13);
    }

    void surfaceFontFollowsTheBitmapResolution()
    {
        QImage image = whiteBitmap();
        QCOMPARE(image.logicalDpiY(), 96);
        QCOMPARE(QtSurface(image).font().pixelSize(), 11);
        QVERIFY(QtSurface(image).font().styleStrategy() & QFont::NoAntialias);
        image.setDotsPerMeterY(4724); // 120 DPI
        QCOMPARE(QtSurface(image).font().pixelSize(), 13);
    }

    // The fonts the image control keeps for its surfaces are those of the
    // image they are asked for: made again for another resolution, another
    // device pixel ratio or another application font.
    void keptFontsFollowTheImage()
    {
        x3cos::TImage control;
        QImage image = whiteBitmap(64, 32);
        QCOMPARE(control.surfaceFont(image).font().pixelSize(), 11);
        QVERIFY(control.surfaceFont(image).font().styleStrategy() & QFont::NoAntialias);
        QCOMPARE(control.surfaceFont(image).font().hintingPreference(), QFont::PreferFullHinting);
        QVERIFY(control.surfaceFont(image).fits(image));
        QVERIFY(control.surfaceFont(image).rawFont().isValid());
        QCOMPARE(control.surfaceFont(image).rawFont().pixelSize(), 11.0);

        QImage denser = whiteBitmap(64, 32);
        denser.setDotsPerMeterY(4724); // 120 DPI
        QVERIFY(!control.surfaceFont(image).fits(denser));
        QCOMPARE(control.surfaceFont(denser).font().pixelSize(), 13);
        QCOMPARE(control.surfaceFont(denser).rawFont().pixelSize(), 13.0);
        QCOMPARE(control.surfaceFont(denser).metrics().height(), QFontMetrics(QtSurface(denser).font(), &denser).height());

        const QImage doubled = whiteBitmap(64, 32, 2);
        QVERIFY(!control.surfaceFont(image).fits(doubled));
        QVERIFY(control.surfaceFont(doubled).fits(doubled));
        QCOMPARE(control.surfaceFont(doubled).font().pixelSize(), 11);

        const QFont application = QGuiApplication::font();
        QFont bold = application;
        bold.setBold(true);
        const x3cos::SurfaceFont& kept = control.surfaceFont(doubled);
        QGuiApplication::setFont(bold);
        const bool fitsAfterTheChange = kept.fits(doubled);
        const bool boldAfterTheChange = control.surfaceFont(doubled).font().bold();
        QGuiApplication::setFont(application);
        QVERIFY(!fitsAfterTheChange);
        QVERIFY(boldAfterTheChange);
        QVERIFY(!kept.fits(doubled));
        QVERIFY(!control.surfaceFont(doubled).font().bold());
    }

    // A surface in kept fonts draws the graph as one that makes its own;
    // given fonts that do not fit its image, it makes its own.
    void surfaceInKeptFontsDrawsTheSame_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::addColumn<int>("fontsDpi");
        QTest::newRow("ratio 1") << 1 << 96;
        QTest::newRow("ratio 2") << 2 << 96;
        QTest::newRow("ratio 1, fonts of 120 DPI") << 1 << 120;
    }

    void surfaceInKeptFontsDrawsTheSame()
    {
        QFETCH(int, ratio);
        QFETCH(int, fontsDpi);
        QImage sample = whiteBitmap(64, 32, ratio);
        sample.setDotsPerMeterY(qRound(fontsDpi / 0.0254));
        const x3cos::SurfaceFont fonts(sample);
        QCOMPARE(fonts.font().pixelSize(), x3cos::fontPixelSize(fontsDpi));
        const x3cos::NumberText numberText(U'.');
        const auto labelText = [&numberText](x3cos::Extended value) { return numberText.write(value); };
        QImage kept = whiteBitmap(409, 313, ratio);
        QImage own = whiteBitmap(409, 313, ratio);
        for (int round = 0; round < 2; ++round) {
            {
                QtSurface surface(kept, fonts);
                QCOMPARE(surface.font().pixelSize(), 11);
                x3cos::drawGraph(surface, labelText);
            }
            {
                QtSurface surface(own);
                x3cos::drawGraph(surface, labelText);
            }
            QCOMPARE(kept, own);
        }
        // The labels are there: "-1" starts black within its box.
        QVERIFY(kept != whiteBitmap(409, 313, ratio));
    }

    void numberTextsLookAsLaidOutText_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::newRow("ratio 1") << 1;
        QTest::newRow("ratio 2") << 2;
    }

    void numberTextsLookAsLaidOutText()
    {
        QFETCH(int, ratio);
        // Digits and signs are set glyph by glyph; they must come out exactly
        // as the font's own text layout puts them, box included.
        const QString characters = QStringLiteral("0123456789-+");
        QStringList texts = {QStringLiteral("-1"), QStringLiteral("10"), QStringLiteral("-5"),
                             QStringLiteral("1234567890"), QStringLiteral("Wo 0.5")};
        for (const QChar first : characters) {
            for (const QChar second : characters)
                texts.append(QString(first) + second);
        }
        for (const QString& text : texts) {
            QImage drawn = whiteBitmap(120, 20, ratio);
            drawn.fill(0xFF808080u);
            QImage expected = drawn.copy();
            {
                QtSurface surface(drawn);
                surface.textOut(3, 4, text.toStdString());
                QPainter painter(&expected);
                painter.setFont(surface.font());
                painter.setPen(Qt::black);
                const QFontMetrics metrics(surface.font(), &expected);
                painter.fillRect(QRect(3, 4, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
                painter.drawText(3, 4 + metrics.ascent(), text);
            }
            QVERIFY2(drawn == expected, qPrintable(text));
        }
    }

    void lineIsSteppedPixelByPixelWithoutItsEndPoint_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::newRow("right, (10, 5) stays white") << QPoint(0, 5) << QPoint(10, 5);
        QTest::newRow("left") << QPoint(10, 5) << QPoint(0, 5);
        QTest::newRow("down") << QPoint(7, 1) << QPoint(7, 9);
        QTest::newRow("up") << QPoint(7, 9) << QPoint(7, 1);
        QTest::newRow("diagonal") << QPoint(2, 2) << QPoint(12, 12);
        QTest::newRow("steep") << QPoint(20, 1) << QPoint(15, 18);
        QTest::newRow("shallow") << QPoint(30, 3) << QPoint(3, 14);
        QTest::newRow("halves") << QPoint(0, 0) << QPoint(8, 4);
        QTest::newRow("halves, backwards") << QPoint(38, 19) << QPoint(30, 15);
        QTest::newRow("one pixel") << QPoint(4, 4) << QPoint(5, 4);
        QTest::newRow("no length") << QPoint(4, 4) << QPoint(4, 4);
        QTest::newRow("comes in from the left") << QPoint(-17, -3) << QPoint(30, 15);
        QTest::newRow("comes in from below") << QPoint(45, 33) << QPoint(10, 2);
        QTest::newRow("goes out to the right") << QPoint(35, 5) << QPoint(60, 17);
        QTest::newRow("passes the image by") << QPoint(-10, -10) << QPoint(-1, 30);
    }

    void lineIsSteppedPixelByPixelWithoutItsEndPoint()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QImage image = whiteBitmap(40, 20);
        QImage dense = whiteBitmap(40, 20, 2);
        for (QImage* drawn : {&image, &dense}) {
            QtSurface surface(*drawn);
            surface.moveTo(from.x(), from.y());
            surface.lineTo(to.x(), to.y());
        }

        // One pixel per step along the longer extent, the end point left out;
        // across, the nearest pixel to the ideal line, halves away from the
        // start.
        QImage expected = whiteBitmap(40, 20);
        const int dx = to.x() - from.x();
        const int dy = to.y() - from.y();
        const int along = std::max(std::abs(dx), std::abs(dy));
        const int across = std::min(std::abs(dx), std::abs(dy));
        for (int k = 0; k < along; ++k) {
            const int offset = (2 * k * across + along) / (2 * along);
            const int stepX = std::abs(dx) >= std::abs(dy) ? k : offset;
            const int stepY = std::abs(dx) >= std::abs(dy) ? offset : k;
            const QPoint p(from.x() + (dx < 0 ? -stepX : stepX), from.y() + (dy < 0 ? -stepY : stepY));
            if (expected.rect().contains(p))
                expected.setPixel(p, black);
        }
        QVERIFY(image == expected);
        // On a high-density bitmap every pixel of the line is a 2 x 2 block.
        QVERIFY(dense == enlarged(expected, 2));
    }

    void drawingOffTheBitmapIsClippedSilently()
    {
        QImage image = whiteBitmap();
        QImage expected = whiteBitmap();
        MessageCatcher messages;
        {
            QtSurface surface(image);
            for (const QPoint& p : {QPoint(-1, 0), QPoint(0, -1), QPoint(409, 0), QPoint(0, 313), QPoint(409, 312),
                                    QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX)})
                surface.setPixel(p.x(), p.y(), 0x000000);
            surface.moveTo(-100, 3);
            surface.lineTo(600, 3);
            surface.moveTo(INT_MIN, 7);
            surface.lineTo(INT_MAX, 7);
            surface.moveTo(11, INT_MAX);
            surface.lineTo(11, INT_MIN);
            surface.moveTo(INT_MIN, INT_MIN);
            surface.lineTo(INT_MAX, INT_MAX);
            surface.moveTo(-50, -50);
            surface.lineTo(-10, 1000);
        }
        for (int x = 0; x < 409; ++x) {
            expected.setPixel(x, 3, black);
            expected.setPixel(x, 7, black);
        }
        for (int i = 0; i < 313; ++i) {
            expected.setPixel(11, i, black);
            expected.setPixel(i, i, black);
        }
        QVERIFY(image == expected);

        {
            QtSurface surface(image);
            surface.textOut(-5, 305, "10");
            surface.textOut(405, 310, "-1");
            surface.textOut(INT_MIN, INT_MAX, "5");
        }
        QCOMPARE(messages.caught(), QStringList());
        QVERIFY(!firstOtherThan(image, QRect(0, 305, 9, 8), white).isEmpty());
    }

    void graphLandsOnTheBitmap()
    {
        QImage image = whiteBitmap();
        {
            MessageCatcher messages;
            drawGraphOn(image);
            QCOMPARE(messages.caught(), QStringList());
        }

        // Curve points, painted before the axes.
        for (const QPoint& p : {QPoint(20, 312), QPoint(201, 220), QPoint(408, 9)})
            QVERIFY2(image.pixel(p) == black, qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));

        // Axes and ticks up to the label boxes that cover them.
        const QRect blackSpans[] = {
            QRect(0, 200, 100, 1),   // axis across, up to the box of "-1"
            QRect(100, 190, 1, 10),  // tick at -1, above its box
            QRect(200, 13, 1, 87),   // axis up, between the boxes of "10" and "5"
            QRect(200, 113, 1, 87),  // ... of "5" and the origin's "0"
            QRect(200, 213, 1, 87),  // ... of "0" and "-5"
            QRect(195, 200, 10, 1),  // origin's tick up, drawn over the box of "0"
        };
        for (const QRect& span : blackSpans)
            QCOMPARE(firstOtherThan(image, span, black), QString());

        // Label boxes: white, with black glyphs inside.
        const QFont font = QtSurface(image).font();
        const QFontMetrics metrics(font, &image);
        for (const TickLabel& label : tickLabels) {
            const QRect inImage = boxOf(label, metrics) & image.rect();
            QVERIFY2(inImage.width() > 0, label.text);
            // The top row is above the glyphs: the box itself shows there.
            const QRect topRow(inImage.left() + label.whiteFrom, inImage.top(), inImage.width() - label.whiteFrom, 1);
            QVERIFY(topRow.width() > 0);
            QCOMPARE(firstOtherThan(image, topRow, white), QString());
            QVERIFY2(!firstOtherThan(image, inImage, white).isEmpty(), label.text);
        }

        // No antialiasing anywhere.
        QString grey;
        for (int y = 0; y < image.height() && grey.isEmpty(); ++y) {
            for (int x = 0; x < image.width() && grey.isEmpty(); ++x) {
                if (image.pixel(x, y) != black && image.pixel(x, y) != white)
                    grey = QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(image.pixel(x, y), 8, 16);
            }
        }
        QCOMPARE(grey, QString());

        // Drawing again, as a second click does, changes nothing.
        const QImage first = image.copy();
        drawGraphOn(image);
        QVERIFY(image == first);
    }

    // What a drawing may have changed: every pixel that did change lies in
    // it, and a graph drawn again over itself gives only its labels' boxes.
    void changedRegionHoldsEveryChangedPixel_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
    }

    void changedRegionHoldsEveryChangedPixel()
    {
        QFETCH(int, ratio);
        const x3cos::NumberText numberText(U'.');
        auto plain = [&](x3cos::Extended value) { return numberText.write(value); };
        auto longer = [&](x3cos::Extended value) { return numberText.write(value) + "0.5"; };
        auto draw = [](QImage& image, const x3cos::LabelText& labels) {
            QtSurface surface(image);
            x3cos::drawGraph(surface, labels);
            return surface.changedRegion();
        };
        auto everyChangeIn = [](const QImage& before, const QImage& after, const QRegion& region, int scale) {
            for (int y = 0; y < after.height(); ++y) {
                for (int x = 0; x < after.width(); ++x) {
                    if (before.pixel(x, y) != after.pixel(x, y) && !region.contains(QPoint(x / scale, y / scale)))
                        return QStringLiteral("device pixel (%1, %2) changed outside").arg(x).arg(y);
                }
            }
            return QString();
        };
        QImage image = whiteBitmap(409, 313, ratio);
        const QRect whole(0, 0, 409, 313);
        const QImage blank = image.copy();
        const QRegion first = draw(image, plain);
        QCOMPARE(everyChangeIn(blank, image, first, ratio), QString());

        // Again: the labels' boxes with a line's margin, no curve or axis pixel.
        QImage before = image.copy();
        const QRegion again = draw(image, plain);
        QVERIFY(image == before);
        const QFontMetrics metrics(QtSurface(image).font(), &image);
        const int h = metrics.height();
        QRegion boxes;
        for (const TickLabel& label : tickLabels)
            boxes += boxOf(label, metrics).adjusted(-h, -h, h, h) & whole;
        QCOMPARE(again, boxes);
        for (const QPoint& p : {QPoint(20, 312), QPoint(408, 9), QPoint(50, 200), QPoint(200, 150)})
            QVERIFY2(!again.contains(p), qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));

        // Other labels, wider: what they change lies in the region.
        const QRegion wider = draw(image, longer);
        QVERIFY(image != before);
        QCOMPARE(everyChangeIn(before, image, wider, ratio), QString());

        // Back to the plain labels, and one pixel outside every box, set to
        // another colour and then to the one it has.
        before = image.copy();
        QRegion back;
        {
            QtSurface surface(image);
            x3cos::drawGraph(surface, plain);
            surface.setPixel(50, 250, 0x000000);
            surface.setPixel(50, 260, 0xFFFFFF);
            back = surface.changedRegion();
        }
        QCOMPARE(everyChangeIn(before, image, back, ratio), QString());
        QVERIFY(back.contains(QPoint(50, 250)));
        QVERIFY(!back.contains(QPoint(50, 260)));

        // More changed pixels than are kept account of: the whole image.
        QImage many = whiteBitmap(409, 313, ratio);
        QtSurface surface(many);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 409; ++x)
                surface.setPixel(x, y, 0x000000);
        }
        QCOMPARE(surface.changedRegion(), QRegion(whole));

        // No account kept: the whole image, on a fresh bitmap and over the
        // graph itself, with the same pixels as with the account kept.
        QImage kept = whiteBitmap(409, 313, ratio);
        draw(kept, plain);
        QImage unkept = whiteBitmap(409, 313, ratio);
        for (int pass = 0; pass < 2; ++pass) {
            QtSurface unkeptSurface(unkept, QtSurface::Changes::NotKept);
            x3cos::drawGraph(unkeptSurface, plain);
            QCOMPARE(unkeptSurface.changedRegion(), QRegion(whole));
        }
        QCOMPARE(unkept, kept);
    }

    void graphOnAHighDensityBitmap_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::newRow("ratio 2") << 2;
        QTest::newRow("ratio 3") << 3;
    }

    void graphOnAHighDensityBitmap()
    {
        // At n device pixels to one, the curve, axes and ticks are those of
        // ratio 1 with every pixel an n x n block; only the tick labels'
        // glyphs are drawn at the device resolution.
        QFETCH(int, ratio);
        QImage plain = whiteBitmap();
        drawGraphOn(plain);
        QImage dense = whiteBitmap(409, 313, ratio);
        {
            MessageCatcher messages;
            drawGraphOn(dense);
            QCOMPARE(messages.caught(), QStringList());
        }
        QCOMPARE(dense.size(), QSize(409, 313) * ratio);
        QCOMPARE(dense.deviceIndependentSize(), QSizeF(409, 313));

        const QFontMetrics metrics(QtSurface(plain).font(), &plain);
        QRegion labels;
        for (const TickLabel& label : tickLabels)
            labels += boxOf(label, metrics);
        const QImage blocks = enlarged(plain, ratio);
        for (int y = 0; y < dense.height(); ++y) {
            for (int x = 0; x < dense.width(); ++x) {
                if (!labels.contains(QPoint(x / ratio, y / ratio)) && dense.pixel(x, y) != blocks.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) differs").arg(x).arg(y)));
            }
        }

        for (const TickLabel& label : tickLabels) {
            const QRect box = boxOf(label, metrics) & plain.rect();
            const QRect deviceBox(box.topLeft() * ratio, box.size() * ratio);
            // The box is white on its top row, and its glyphs are black and
            // white only (not antialiased) ...
            const QRect topRow(deviceBox.left() + label.whiteFrom * ratio, deviceBox.top(),
                               deviceBox.width() - label.whiteFrom * ratio, ratio);
            QCOMPARE(firstOtherThan(dense, topRow, white), QString());
            int blockEdges = 0;
            for (int y = deviceBox.top(); y <= deviceBox.bottom(); ++y) {
                for (int x = deviceBox.left(); x <= deviceBox.right(); ++x) {
                    const QRgb pixel = dense.pixel(x, y);
                    QVERIFY2(pixel == black || pixel == white, label.text);
                    // ... with edges inside the blocks of logical pixels:
                    // finer than ratio 1 doubled.
                    if (x % ratio != 0 && pixel != dense.pixel(x - 1, y))
                        ++blockEdges;
                    if (y % ratio != 0 && pixel != dense.pixel(x, y - 1))
                        ++blockEdges;
                }
            }
            QVERIFY2(blockEdges > 0, label.text);
        }

        const QImage first = dense.copy();
        drawGraphOn(dense);
        QVERIFY(dense == first);
    }

    void labelsInWindowTextWhereItReadsOnWhite_data()
    {
        QTest::addColumn<QRgb>("windowText");
        QTest::addColumn<QRgb>("drawnIn");
        // Light themes: the window-text colour, as it always was.
        QTest::newRow("Qt's default, black") << 0xFF000000u << 0xFF000000u;
        QTest::newRow("GNOME's light Adwaita") << 0xFF2E3436u << 0xFF2E3436u;
        QTest::newRow("dark blue") << 0xFF00008Bu << 0xFF00008Bu;
        // Too light for the white box: black, the pen's colour.
        QTest::newRow("mid grey") << 0xFF808080u << 0xFF000000u;
        QTest::newRow("GTK's Adwaita:dark") << 0xFFF0F0F0u << 0xFF000000u;
        QTest::newRow("white") << 0xFFFFFFFFu << 0xFF000000u;
        // Judged as it shows on white, kept with its alpha.
        QTest::newRow("80 % black") << 0xCC000000u << 0xCC000000u;
        QTest::newRow("half dark blue") << 0x8000008Bu << 0xFF000000u;
    }

    void labelsInWindowTextWhereItReadsOnWhite()
    {
        QFETCH(QRgb, windowText);
        QFETCH(QRgb, drawnIn);
        const ThemePalette theme(withWindowText(windowText));
        for (const QString& text : {QStringLiteral("-1"), QStringLiteral("10"), QStringLiteral("Wo 0.5")}) {
            QImage drawn = whiteBitmap(120, 20);
            drawn.fill(0xFF808080u);
            QImage expected = drawn.copy();
            {
                QtSurface surface(drawn);
                surface.textOut(3, 4, text.toStdString());
                // As texts have always been drawn, in the colour expected.
                QPainter painter(&expected);
                painter.setFont(surface.font());
                painter.setPen(QColor::fromRgba(drawnIn));
                const QFontMetrics metrics(surface.font(), &expected);
                painter.fillRect(QRect(3, 4, metrics.horizontalAdvance(text), metrics.height()), Qt::white);
                painter.drawText(3, 4 + metrics.ascent(), text);
            }
            QVERIFY2(drawn == expected, qPrintable(text));
        }
    }

    void graphLabelsReadUnderADarkPalette_data()
    {
        QTest::addColumn<int>("ratio");
        QTest::newRow("ratio 1") << 1;
        QTest::newRow("ratio 2") << 2;
    }

    void graphLabelsReadUnderADarkPalette()
    {
        QFETCH(int, ratio);
        QImage light = whiteBitmap(409, 313, ratio);
        drawGraphOn(light);
        QImage dark = whiteBitmap(409, 313, ratio);
        {
            const ThemePalette theme(darkPalette());
            QVERIFY(x3cos::contrastRatio(QGuiApplication::palette().color(QPalette::WindowText).rgb(), 0xFFFFFF) < 1.2);
            drawGraphOn(dark);
        }
        QImage plain = whiteBitmap();
        const QFontMetrics metrics(QtSurface(plain).font(), &plain);
        for (const TickLabel& label : tickLabels) {
            const QRect box = boxOf(label, metrics) & plain.rect();
            const QRect deviceBox(box.topLeft() * ratio, box.size() * ratio);
            int glyphPixels = 0;
            for (int y = deviceBox.top(); y <= deviceBox.bottom(); ++y) {
                for (int x = deviceBox.left(); x <= deviceBox.right(); ++x) {
                    const QRgb pixel = dark.pixel(x, y);
                    if (pixel == white)
                        continue;
                    ++glyphPixels;
                    if (x3cos::contrastRatio(pixel, 0xFFFFFF) < x3cos::readableTextContrast)
                        QFAIL(qPrintable(QStringLiteral("label %1: (%2, %3) is %4, unreadable on white")
                                             .arg(QString::fromUtf8(label.text)).arg(x).arg(y).arg(pixel, 8, 16)));
                }
            }
            QVERIFY2(glyphPixels > 0, label.text);
        }
        // The dark theme's graph is the default theme's, pixel for pixel.
        QVERIFY(dark == light);
    }

    void nullBitmapIsOutOfResources()
    {
        QImage image;
        try {
            QtSurface surface(image);
            QFAIL("no exception");
        } catch (const x3cos::EOutOfResources& error) {
            QCOMPARE(std::string(error.what()), std::string("Out of system resources"));
        }
    }

    void bitmapThatCannotBePaintedOnRefusesDrawing_data()
    {
        QTest::addColumn<bool>("otherPainter");
        QTest::addColumn<int>("format");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("in use by another painter") << true << int(QImage::Format_RGB32) << 1.0;
        QTest::newRow("8-bit indexed") << false << int(QImage::Format_Indexed8) << 1.0;
        // Logical pixels would not all be blocks of the same size.
        QTest::newRow("fractional device pixel ratio") << false << int(QImage::Format_RGB32) << 1.5;
    }

    void bitmapThatCannotBePaintedOnRefusesDrawing()
    {
        QFETCH(bool, otherPainter);
        QFETCH(int, format);
        QFETCH(qreal, ratio);
        QImage image(409, 313, static_cast<QImage::Format>(format));
        image.setDevicePixelRatio(ratio);
        QPainter other;
        if (otherPainter) {
            QVERIFY(other.begin(&image));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QPainter::begin: ")));
        }
        try {
            QtSurface surface(image);
            QFAIL("no exception");
        } catch (const x3cos::EInvalidOperation& error) {
            QCOMPARE(std::string(error.what()), std::string("Canvas does not allow drawing"));
        }
    }
};

QTEST_MAIN(QtSurfaceTest)
#include "qtsurface_test.moc"
