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
void drawGraph(Surface& surface, const LabelText& labelText);

// The texts drawGraph writes (the tick labels), in the order it writes them.
std::vector<std::string> graphTexts(const LabelText& labelText);

} // namespace x3cos
