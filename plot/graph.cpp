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

// Rounds to nearest, ties to even (the default rounding mode).
int roundToPixel(double value) noexcept
{
    return static_cast<int>(std::lrint(value));
}

void drawCurve(Surface& surface)
{
    // x is stepped by accumulating 0.001, so the last pass starts just below
    // 3.0 and plots x of about 3.001: 6001 points from -2.999 on.
    double x = -3.0;
    while (x < 3.0) {
        x = x + 0.001;
        const double y = studiedFunctionInDouble(x);
        surface.setPixel(roundToPixel(pixelsPerUnitX * x) + originX,
                         originY - roundToPixel(pixelsPerUnitY * y), black);
    }
}

void drawAxes(Surface& surface)
{
    surface.moveTo(0, originY);
    surface.lineTo(500, originY);
    surface.moveTo(originX, 0);
    surface.lineTo(originX, 500);
}

void drawTicksAcross(Surface& surface, const LabelText& labelText)
{
    for (int i = 100; i <= 500; i += 100) {
        surface.moveTo(i, 190);
        surface.lineTo(i, 210);
        surface.textOut(i, originY, labelText(Extended(static_cast<double>(i - originX)) / Extended(pixelsPerUnitX)));
    }
}

void drawTicksUp(Surface& surface, const LabelText& labelText)
{
    for (int i = 100; i <= 400; i += 100) {
        const int row = 400 - i;
        surface.moveTo(195, row);
        surface.lineTo(205, row);
        // The origin's 0 is already written on the axis across.
        if (i != 200)
            surface.textOut(195, row, labelText(Extended(static_cast<double>(i - 200)) / Extended(pixelsPerUnitY)));
    }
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

std::vector<std::string> graphTexts(const LabelText& labelText)
{
    // The curve and the axes write no text.
    TextRecorder recorder;
    drawTicksAcross(recorder, labelText);
    drawTicksUp(recorder, labelText);
    return std::move(recorder).texts();
}

} // namespace x3cos
