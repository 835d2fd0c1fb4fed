// SPDX-License-Identifier: MIT
#include "graph.h"
#include "numbertext.h"
#include "studiedfunction.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace x3cos {
namespace {

struct Point {
    int x;
    int y;
    bool operator==(const Point&) const = default;
};

void PrintTo(const Point& point, std::ostream* out)
{
    *out << '(' << point.x << ", " << point.y << ')';
}

enum class Kind : std::uint8_t { Pixel, Move, Line, Text };

struct Call {
    Kind kind;
    int x;
    int y;
    std::uint32_t rgb = 0;
    std::string text = {};
    bool operator==(const Call&) const = default;
};

void PrintTo(const Call& call, std::ostream* out)
{
    static constexpr const char* names[] = {"setPixel", "moveTo", "lineTo", "textOut"};
    *out << names[static_cast<int>(call.kind)] << '(' << call.x << ", " << call.y;
    if (call.kind == Kind::Pixel)
        *out << ", 0x" << std::hex << call.rgb << std::dec;
    if (call.kind == Kind::Text)
        *out << ", \"" << call.text << '"';
    *out << ')';
}

Call moveTo(int x, int y) { return {Kind::Move, x, y}; }
Call lineTo(int x, int y) { return {Kind::Line, x, y}; }
Call textOut(int x, int y, std::string text) { return {Kind::Text, x, y, 0, std::move(text)}; }

class RecordingSurface : public Surface {
public:
    std::vector<Call> calls;

    void setPixel(int x, int y, std::uint32_t rgb) override { calls.push_back({Kind::Pixel, x, y, rgb}); }
    void moveTo(int x, int y) override { calls.push_back({Kind::Move, x, y}); }
    void lineTo(int x, int y) override { calls.push_back({Kind::Line, x, y}); }
    void textOut(int x, int y, std::string_view text) override
    {
        calls.push_back({Kind::Text, x, y, 0, std::string(text)});
    }
};

struct Drawing {
    std::vector<Call> calls;
    std::vector<Extended> labelValues;

    // The leading run of setPixel calls.
    std::vector<Point> curve() const
    {
        std::vector<Point> points;
        for (const Call& call : calls) {
            if (call.kind != Kind::Pixel)
                break;
            points.push_back({call.x, call.y});
        }
        return points;
    }

    // Everything after the curve.
    std::vector<Call> penAndText() const { return {calls.begin() + static_cast<std::ptrdiff_t>(curve().size()), calls.end()}; }
};

Drawing draw(char32_t separator)
{
    Drawing result;
    const NumberText numberText(separator);
    RecordingSurface surface;
    drawGraph(surface, [&](Extended value) {
        result.labelValues.push_back(value);
        return numberText.write(value);
    });
    result.calls = std::move(surface.calls);
    return result;
}

const Drawing& drawing()
{
    static const Drawing drawn = draw(U'.');
    return drawn;
}

// The curve as defined: x stepped by 0.001 from -3 while below 3, f in the
// extended format stored as a double, both scalings exact in extended and
// rounded to nearest even.
std::vector<Point> extendedCurve()
{
    std::vector<Point> points;
    double x = -3.0;
    while (x < 3.0) {
        x = x + 0.001;
        const double y = studiedFunction(x).toDouble();
        points.push_back({static_cast<int>(std::lrint(100.0L * x)) + 200,
                          200 - static_cast<int>(std::lrint(20.0L * y))});
    }
    return points;
}

// Whether a point could lie on some surface: none has a column or a row
// below 0.
bool onSomeSurface(const Point& point)
{
    return point.x >= 0 && point.y >= 0;
}

TEST(GraphTest, CurveComesFirstInBlackAndNothingElseSetsPixels)
{
    // Of the 6001 points, the 995 left of column 0 (x up to -2.005) and the
    // 712 from x = 2.29 on, where f(x) >= x^3 - 1 >= 11, far above row 0, are
    // left out.
    const std::vector<Point> curve = drawing().curve();
    ASSERT_EQ(curve.size(), 4294u);
    for (const Call& call : drawing().calls) {
        if (call.kind == Kind::Pixel) {
            EXPECT_EQ(call.rgb, 0x000000u);
        }
    }
    for (const Call& call : drawing().penAndText())
        EXPECT_NE(call.kind, Kind::Pixel);
}

TEST(GraphTest, CurvePointsLandOnTheirPixels)
{
    struct Expected {
        Point point;
        bool drawn;
    };
    const Expected table[] = {
        {{-100, 720}, false}, // x = -2.999, the first pass
        {{-1, 353}, false},   // x = -2.005
        {{0, 353}, true},     // x = -2.004, the first point drawn
        {{20, 312}, true},    // x = -1.802
        {{201, 220}, true},   // x = 0.015
        {{408, 9}, true},     // x = 2.085
        {{429, -53}, true},   // x = 2.289, the last drawn: x^3 is 11.99
        {{430, -55}, false},  // x = 2.290: x^3 is 12.01
        {{500, -360}, false}, // x = 3.001, the pass that starts just below 3
    };
    const std::vector<Point> defined = extendedCurve();
    const std::vector<Point> curve = drawing().curve();
    for (const Expected& expected : table) {
        SCOPED_TRACE(::testing::PrintToString(expected.point));
        EXPECT_NE(std::find(defined.begin(), defined.end(), expected.point), defined.end());
        EXPECT_EQ(std::find(curve.begin(), curve.end(), expected.point) != curve.end(), expected.drawn);
    }
    EXPECT_EQ(curve.front(), (Point{0, 353}));
    EXPECT_EQ(curve.back(), (Point{429, -53}));
}

TEST(GraphTest, CurveSeenOnAWindowSizedBitmap)
{
    const int width = 409;
    const int height = 313;
    std::vector<Point> visible;
    for (const Point& point : drawing().curve()) {
        if (point.x >= 0 && point.x < width && point.y >= 0 && point.y < height)
            visible.push_back(point);
    }
    ASSERT_EQ(visible.size(), 3888u);
    EXPECT_EQ(visible.front(), (Point{20, 312}));
    EXPECT_EQ(visible.back(), (Point{408, 9}));
}

// The points drawn are the defined curve's, in its order, and only points no
// surface could show are left out.
TEST(GraphTest, DoublePrecisionCurveHitsTheSamePixelsAsExtended)
{
    const std::vector<Point> defined = extendedCurve();
    const std::vector<Point> curve = drawing().curve();
    ASSERT_EQ(defined.size(), 6001u);
    std::size_t next = 0;
    for (std::size_t i = 0; i < defined.size(); ++i) {
        if (next < curve.size() && curve[next] == defined[i])
            ++next;
        else
            EXPECT_FALSE(onSomeSurface(defined[i])) << "point " << i + 1 << " of the curve is not drawn";
    }
    EXPECT_EQ(next, curve.size()) << "a point drawn is not the curve's, or out of order";
}

TEST(GraphTest, AxesTicksAndLabelsInDrawingOrder)
{
    const std::vector<Call> expected = {
        // axes
        moveTo(0, 200), lineTo(500, 200),
        moveTo(200, 0), lineTo(200, 500),
        // ticks across, 100 px per unit
        moveTo(100, 190), lineTo(100, 210), textOut(100, 200, "-1"),
        moveTo(200, 190), lineTo(200, 210), textOut(200, 200, "0"),
        moveTo(300, 190), lineTo(300, 210), textOut(300, 200, "1"),
        moveTo(400, 190), lineTo(400, 210), textOut(400, 200, "2"),
        moveTo(500, 190), lineTo(500, 210), textOut(500, 200, "3"),
        // ticks up, 20 px per unit; the origin has no second label
        moveTo(195, 300), lineTo(205, 300), textOut(195, 300, "-5"),
        moveTo(195, 200), lineTo(205, 200),
        moveTo(195, 100), lineTo(205, 100), textOut(195, 100, "5"),
        moveTo(195, 0), lineTo(205, 0), textOut(195, 0, "10"),
    };
    EXPECT_EQ(drawing().penAndText(), expected);
}

TEST(GraphTest, LabelsAreWrittenFromExactTickValues)
{
    const std::vector<Extended> expected = {Extended(-1.0), Extended(0.0), Extended(1.0), Extended(2.0),
                                            Extended(3.0),  Extended(-5.0), Extended(5.0), Extended(10.0)};
    EXPECT_EQ(drawing().labelValues, expected);
}

TEST(GraphTest, LabelsDoNotDependOnTheDecimalSeparator)
{
    for (const char32_t separator : {U',', U'?'}) {
        SCOPED_TRACE(static_cast<char>(separator));
        EXPECT_EQ(draw(separator).penAndText(), drawing().penAndText());
    }
}

TEST(GraphTest, GraphTextsAreTheTextsTheGraphWrites)
{
    for (const char32_t separator : {U'.', U','}) {
        SCOPED_TRACE(static_cast<char>(separator));
        std::vector<std::string> written;
        const Drawing drawn = draw(separator);
        for (const Call& call : drawn.calls) {
            if (call.kind == Kind::Text)
                written.push_back(call.text);
        }
        const NumberText numberText(separator);
        EXPECT_EQ(graphTexts([&](Extended value) { return numberText.write(value); }), written);
    }
}

TEST(GraphTest, NoLabelBoxCoversTheCurve)
{
    // A label's box is modelled on the widest it gets in the window font:
    // at most 7 px per character (8 pt at 96 DPI) and 13 px high.
    const int maxCharWidth = 7;
    const int boxHeight = 13;
    const std::vector<Point> curve = drawing().curve();
    for (const Call& call : drawing().penAndText()) {
        if (call.kind != Kind::Text)
            continue;
        const int right = call.x + maxCharWidth * static_cast<int>(call.text.size());
        const int bottom = call.y + boxHeight;
        for (const Point& point : curve) {
            EXPECT_FALSE(point.x >= call.x && point.x < right && point.y >= call.y && point.y < bottom)
                << "label \"" << call.text << "\" covers the curve at (" << point.x << ", " << point.y << ')';
        }
    }
}

} // namespace
} // namespace x3cos
