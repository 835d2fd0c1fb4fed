// SPDX-License-Identifier: MIT
#include "labelcolour.h"

#include <cmath>

namespace x3cos {

namespace {

constexpr std::uint32_t white = 0xFFFFFF;
// Carries its alpha byte because it is returned as 0xAARRGGBB, where 0x000000 would be fully
// transparent.
constexpr std::uint32_t opaqueBlack = 0xFF000000u;

// One 8-bit sRGB channel, linearised.
double linear(std::uint32_t channel) noexcept
{
    const double c = static_cast<double>(channel & 0xFFu) / 255.0;
    // Channels 0 to 10 take the straight part (10 / 255 = 0.0392), 11 and up the power.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(std::uint32_t rgb) noexcept
{
    // The shifts leave higher bits in place; linear() masks them off, alpha included.
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

double contrastRatio(std::uint32_t a, std::uint32_t b) noexcept
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The 0.05 also keeps the divisor above zero for black: 1.05 / 0.05 = 21 against white.
    return la >= lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

std::uint32_t overWhite(std::uint32_t argb) noexcept
{
    const std::uint32_t alpha = argb >> 24;
    std::uint32_t rgb = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const std::uint32_t channel = (argb >> shift) & 0xFFu;
        // channel * alpha + 255 * (255 - alpha), divided by 255 and rounded
        const std::uint32_t shown = (channel * alpha + 255 * (255 - alpha) + 127) / 255;
        // At most 255, so it can't spill into the next channel; black at alpha 0x80 gives 32512 /
        // 255 = 127.
        rgb |= shown << shift;
    }
    return rgb;
}

std::uint32_t tickLabelColour(std::uint32_t windowText) noexcept
{
    // Contrast is judged on the blended colour, but the original is returned, alpha intact. Alpha
    // 0 blends to white, ratio 1, hence black.
    return contrastRatio(overWhite(windowText), white) >= readableTextContrast ? windowText : opaqueBlack;
}

} // namespace x3cos
