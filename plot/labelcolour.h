// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace x3cos {

// Colours are sRGB. An opaque colour is 0xRRGGBB (any higher bits are
// ignored); a colour with alpha is 0xAARRGGBB, as the window system gives it,
// alpha 0xFF being opaque.

// The relative luminance of an opaque colour as WCAG 2.1 defines it: 0 for
// black, 1 for white.
double relativeLuminance(std::uint32_t rgb) noexcept;

// The contrast ratio of two opaque colours as WCAG 2.1 defines it, from 1
// (the same luminance) to 21 (black and white), whichever is the lighter.
double contrastRatio(std::uint32_t a, std::uint32_t b) noexcept;

// How a colour with alpha shows on white, as an opaque colour.
std::uint32_t overWhite(std::uint32_t argb) noexcept;

// The least contrast ratio with its background at which text counts as
// readable (WCAG 2.1, level AA, normal text).
inline constexpr double readableTextContrast = 4.5;

// The colour, with alpha, that the graph's tick labels are written in on
// their white boxes: the system's window-text colour as it is, wherever it
// reads on white, and otherwise opaque black, the pen's colour (a dark
// theme's light text would vanish on the boxes).
std::uint32_t tickLabelColour(std::uint32_t windowText) noexcept;

} // namespace x3cos
