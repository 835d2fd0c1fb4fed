// SPDX-License-Identifier: MIT
#pragma once

// The graph that Button1 draws, worked out from its drawing rules alone (none
// of the program's drawing code is used), to check a picture against:
//  - the curve: x from -3 in steps of 0.001 added up in doubles while x < 3,
//    y = x*x*x - cos x in doubles, a black pixel at
//    (round(100x) + 200, 200 - round(20y)), rounding to nearest even;
//  - the axes: row 200 and column 200; the ticks: columns 100, 200, 300, 400
//    (and 500) from row 190 to 209, rows 300, 200, 100 and 0 from column 195
//    to 204;
//  - the tick labels, each on an opaque white box with its top-left corner at
//    (100k, 200) for -1, 0, 1, 2 (and 3) and at (195, 300), (195, 100),
//    (195, 0) for -5, 5 and 10; the origin's 0 is written once.
// Later steps paint over earlier ones. Every other pixel of the 409 x 313
// picture is white. The labels' glyphs are the font's, so inside a generous
// box around each label (8 pixels a character and 3 more across, 16 down)
// only this is checked: the box hides the tick at its corner and holds some
// black (its text). Every pixel outside the boxes is checked.
// (tests/system/graph_pixels.py checks a screenshot by the same rules.)

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cmath>
#include <utility>
#include <vector>

namespace x3cos::test {

class KnownGraph {
public:
    static constexpr int width = 409;
    static constexpr int height = 313;

    KnownGraph() : m_pixels(static_cast<std::size_t>(width) * height, White)
    {
        double x = -3.0;
        while (x < 3.0) {
            x = x + 0.001;
            const double y = x * x * x - std::cos(x);
            set(static_cast<int>(std::lrint(100.0 * x)) + 200, 200 - static_cast<int>(std::lrint(20.0 * y)), Black);
        }
        for (int i = 0; i < 500; ++i) {
            set(i, 200, Black);
            set(200, i, Black);
        }
        for (int i = 100; i <= 500; i += 100) {
            for (int row = 190; row < 210; ++row)
                set(i, row, Black);
            label(i, 200, QString::number((i - 200) / 100), {i, 201}); // hides the tick below the axis
        }
        for (int i = 100; i <= 400; i += 100) {
            const int row = 400 - i;
            for (int column = 195; column < 205; ++column)
                set(column, row, Black);
            if (i != 200)
                label(195, row, QString::number((i - 200) / 20), {196, row}); // hides its tick
        }
    }

    // Whether a line or the curve is drawn, last, at a pixel of the picture.
    bool lineAt(int x, int y) const { return inside(x, y) && at(x, y) == Black; }

    // What differs between a picture and the graph; empty when nothing does.
    QString differences(const QImage& picture) const
    {
        if (picture.width() != width || picture.height() != height)
            return QStringLiteral("the picture is %1 x %2, not %3 x %4")
                .arg(picture.width())
                .arg(picture.height())
                .arg(width)
                .arg(height);
        QStringList found;
        const auto colour = [&picture](int x, int y) { return picture.pixel(x, y) & 0xffffffu; };
        for (const Label& l : m_labels) {
            if (colour(l.hidden.x(), l.hidden.y()) != 0xffffffu)
                found << QStringLiteral("label %1: its box does not hide the tick at (%2, %3)")
                             .arg(l.text)
                             .arg(l.hidden.x())
                             .arg(l.hidden.y());
            int ink = 0;
            for (const QPoint& p : l.box)
                ink += at(p.x(), p.y()) == Covered && colour(p.x(), p.y()) == 0; // not a later tick
            if (ink < 5)
                found << QStringLiteral("label %1: no text").arg(l.text);
        }
        int wrong = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const Pixel expected = at(x, y);
                if (expected == Covered || colour(x, y) == (expected == Black ? 0u : 0xffffffu))
                    continue;
                if (++wrong <= 10)
                    found << QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(colour(x, y), 6, 16, QLatin1Char('0'))
                                 .arg(expected == Black ? QStringLiteral("black") : QStringLiteral("white"));
            }
        }
        if (wrong > 10)
            found << QStringLiteral("... %1 pixels differ in all").arg(wrong);
        return found.join(QLatin1Char('\n'));
    }

private:
    enum Pixel : unsigned char { White, Black, Covered };
    struct Label {
        QString text;
        QPoint hidden;
        std::vector<QPoint> box;
    };

    static bool inside(int x, int y) { return x >= 0 && x < width && y >= 0 && y < height; }
    static std::size_t index(int x, int y)
    {
        return static_cast<std::size_t>(y) * std::size_t{width} + static_cast<std::size_t>(x);
    }
    Pixel at(int x, int y) const { return m_pixels[index(x, y)]; }

    void set(int x, int y, Pixel p)
    {
        if (inside(x, y))
            m_pixels[index(x, y)] = p;
    }

    void label(int left, int top, const QString& text, QPoint hidden)
    {
        if (!inside(left, top))
            return;
        Label l{text, hidden, {}};
        for (int y = top; y < top + 16; ++y) {
            for (int x = left; x < left + 8 * static_cast<int>(text.size()) + 3; ++x) {
                if (inside(x, y)) {
                    set(x, y, Covered);
                    l.box.emplace_back(x, y);
                }
            }
        }
        m_labels.push_back(std::move(l));
    }

    std::vector<Pixel> m_pixels;
    std::vector<Label> m_labels;
};

} // namespace x3cos::test
