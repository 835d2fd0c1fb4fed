// SPDX-License-Identifier: MIT
#pragma once

#include "extended.h"

#include <functional>
#include <string>
#include <vector>

namespace x3cos {

class Surface;

// Writes a tick label's number as text (the window passes its number text).
using LabelText = std::function<std::string(Extended)>;

// Draws the curve of x^3 - cos x, the two axes, their ticks and tick labels.
// The curve's points left of column 0 or above row 0 of every surface (x up
// to -2.005, and from 2.29 on) are not drawn.
void drawGraph(Surface& surface, const LabelText& labelText);

// What a picture of width x height pixels shows of the graph (for telling it
// in words): the x where the curve enters it and where it leaves it, the x
// near which it crosses zero, each to a hundredth, and the values of the
// tick labels in it, in the order drawGraph writes them (up: without the
// origin's 0, which is written once, on the axis across).
struct GraphView {
    double curveFromX = 0;
    double curveToX = 0;
    double zeroNearX = 0;
    std::vector<Extended> ticksAcross;
    std::vector<Extended> ticksUp;
};
GraphView graphView(int width, int height);

// The texts drawGraph writes (the tick labels), in the order it writes them.
std::vector<std::string> graphTexts(const LabelText& labelText);

} // namespace x3cos
