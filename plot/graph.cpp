// SPDX-License-Identifier: MIT
#include "graph.h"
#include "studiedfunction.h"
#include "surface.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>

namespace x3cos {

namespace {

constexpr std::uint32_t black = 0x000000;

// The graph's origin on the surface and its scale: 100 px per unit across,
// 20 px per unit up.
constexpr int originX = 200;
constexpr int originY = 200;
constexpr double pixelsPerUnitX = 100.0;
constexpr double pixelsPerUnitY = 20.0;
// Both axes run from the surface's edge to 500 px, with a tick every 100 px:
// across from 100 to 500 (x = -1 to 3), up from row 300 to row 0 (y = -5 to
// 10). A tick across is 20 px long, one up 10 px, each centred on its axis.
constexpr int axisEnd = 500;
constexpr int tickSpacing = 100;
constexpr int lowestTickUpRow = 300;
constexpr int tickAcrossHalfLength = 10;
constexpr int tickUpHalfLength = 5;

// Rounds to nearest, ties to even (the default rounding mode).
int roundToPixel(double value) noexcept
{
    return static_cast<int>(std::lrint(value));
}

// The lowest cube of x from which on the curve lies above the top row: there
// f(x) = x^3 - cos x >= 12 - 1, 220 px or more above the axis across, which
// is 200 px below the top.
constexpr double cubeAboveTheTop = 12.0;

void drawCurve(Surface& surface)
{
    // x is stepped by accumulating 0.001, so the last pass starts just below
    // 3.0 and plots x of about 3.001: 6001 points from -2.999 on. A point left
    // of the first column or above the top row would be dropped by any
    // surface, so its cosine is not worked out: that is about 1,700 of them.
    double x = -3.0;
    while (x < 3.0) {
        x = x + 0.001;
        const int column = roundToPixel(pixelsPerUnitX * x) + originX;
        if (column < 0 || x * x * x >= cubeAboveTheTop)
            continue;
        const double y = studiedFunctionInDouble(x);
        surface.setPixel(column, originY - roundToPixel(pixelsPerUnitY * y), black);
    }
}

void drawAxes(Surface& surface)
{
    surface.moveTo(0, originY);
    surface.lineTo(axisEnd, originY);
    surface.moveTo(originX, 0);
    surface.lineTo(originX, axisEnd);
}

// The value a tick's label gives: the x of a tick across at column x, the y
// of a tick up at row y.
Extended tickAcrossValue(int x)
{
    return Extended(static_cast<double>(x - originX)) / Extended(pixelsPerUnitX);
}

Extended tickUpValue(int row)
{
    return Extended(static_cast<double>(originY - row)) / Extended(pixelsPerUnitY);
}

void drawTicksAcross(Surface& surface, const LabelText& labelText)
{
    for (int x = tickSpacing; x <= axisEnd; x += tickSpacing) {
        surface.moveTo(x, originY - tickAcrossHalfLength);
        surface.lineTo(x, originY + tickAcrossHalfLength);
        surface.textOut(x, originY, labelText(tickAcrossValue(x)));
    }
}

void drawTicksUp(Surface& surface, const LabelText& labelText)
{
    for (int row = lowestTickUpRow; row >= 0; row -= tickSpacing) {
        surface.moveTo(originX - tickUpHalfLength, row);
        surface.lineTo(originX + tickUpHalfLength, row);
        // The origin's 0 is already written on the axis across.
        if (row != originY)
            surface.textOut(originX - tickUpHalfLength, row, labelText(tickUpValue(row)));
    }
}

// Where the curve, rising between x = from and x = to, reaches the height y:
// by halving, well within the hundredth the view gives.
double curveReaches(double y, double from, double to)
{
    for (int i = 0; i < 40; ++i) {
        const double mid = from + (to - from) / 2;
        if (studiedFunctionInDouble(mid) < y)
            from = mid;
        else
            to = mid;
    }
    return from;
}

double toHundredths(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// Keeps the texts written on it and nothing else.
class TextRecorder : public Surface {
public:
    void setPixel(int, int, std::uint32_t) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void textOut(int, int, std::string_view text) override { m_texts.emplace_back(text); }

    std::vector<std::string> texts() && { return std::move(m_texts); }

private:
    std::vector<std::string> m_texts;
};

} // namespace

void drawGraph(Surface& surface, const LabelText& labelText)
{
    drawCurve(surface);
    drawAxes(surface);
    drawTicksAcross(surface, labelText);
    drawTicksUp(surface, labelText);
}

GraphView graphView(int width, int height)
{
    // The picture's edges in the graph's units: its first and last columns,
    // its bottom and top rows.
    const double left = (0 - originX) / pixelsPerUnitX;
    const double right = (width - 1 - originX) / pixelsPerUnitX;
    const double bottom = (originY - (height - 1)) / pixelsPerUnitY;
    const double top = originY / pixelsPerUnitY;
    GraphView view;
    view.curveFromX = toHundredths(studiedFunctionInDouble(left) < bottom ? curveReaches(bottom, left, right) : left);
    view.curveToX = toHundredths(studiedFunctionInDouble(right) > top ? curveReaches(top, left, right) : right);
    view.zeroNearX = toHundredths(curveReaches(0.0, left, right));
    for (int x = tickSpacing; x <= axisEnd && x < width; x += tickSpacing)
        view.ticksAcross.push_back(tickAcrossValue(x));
    for (int row = lowestTickUpRow; row >= 0; row -= tickSpacing)
        if (row != originY && row < height)
            view.ticksUp.push_back(tickUpValue(row));
    return view;
}

std::vector<std::string> graphTexts(const LabelText& labelText)
{
    // The curve and the axes write no text.
    TextRecorder recorder;
    drawTicksAcross(recorder, labelText);
    drawTicksUp(recorder, labelText);
    return std::move(recorder).texts();
}

} // namespace x3cos
