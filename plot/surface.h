// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

namespace x3cos {

// A pixel-addressed drawing surface: X to the right, Y downwards, (0, 0) at
// the top-left corner. Whatever falls outside the surface is dropped.
// The pen is solid black, one pixel wide; texts are drawn on an opaque white
// box in the surface's default font.
class Surface {
public:
    virtual ~Surface() = default;

    // Sets one pixel to a colour given as 0xRRGGBB.
    virtual void setPixel(int x, int y, std::uint32_t rgb) = 0;
    // Moves the pen without drawing.
    virtual void moveTo(int x, int y) = 0;
    // Draws a line from the pen to (x, y), leaving (x, y) itself unpainted,
    // and moves the pen there.
    virtual void lineTo(int x, int y) = 0;
    // Writes a UTF-8 text with its top-left corner at (x, y).
    virtual void textOut(int x, int y, std::string_view text) = 0;
};

} // namespace x3cos
