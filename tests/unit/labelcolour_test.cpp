// SPDX-License-Identifier: MIT
#include "labelcolour.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>

namespace x3cos {
namespace {

constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t opaqueBlack = 0xFF000000u;

struct Case {
    const char* what;
    std::uint32_t windowText;  // 0xAARRGGBB
    double contrastWithWhite;  // WCAG 2.1, of the colour as it shows on white, to 4 decimals
    std::uint32_t label;       // 0xAARRGGBB
};

// Window-text colours of the themes the program meets, and the edges of the
// rule: from 4.5 : 1 against white the colour is kept, below it black is used.
const Case cases[] = {
    {"black (Qt's default palette, Windows)", 0xFF000000u, 21.0, 0xFF000000u},
    {"GNOME's light Adwaita", 0xFF2E3436u, 12.6458, 0xFF2E3436u},
    {"dark blue", 0xFF00008Bu, 15.2970, 0xFF00008Bu},
    {"pure blue, dark for its brightness", 0xFF0000FFu, 8.5925, 0xFF0000FFu},
    {"green", 0xFF008000u, 5.1374, 0xFF008000u},
    {"the lightest grey that still reads", 0xFF767676u, 4.5422, 0xFF767676u},
    {"one step lighter", 0xFF777777u, 4.4781, opaqueBlack},
    {"mid grey", 0xFF808080u, 3.9494, opaqueBlack},
    {"pure red", 0xFFFF0000u, 3.9985, opaqueBlack},
    {"near white (GTK's Adwaita:dark)", 0xFFF0F0F0u, 1.1396, opaqueBlack},
    {"near white (the Adwaita-Dark style)", 0xFFEEEEECu, 1.1617, opaqueBlack},
    {"white", 0xFFFFFFFFu, 1.0, opaqueBlack},
    // Judged as they show on white; kept with their alpha.
    {"80 % black, #333333 on white", 0xCC000000u, 12.6347, 0xCC000000u},
    {"half dark blue, #7F7FC5 on white", 0x8000008Bu, 3.6557, opaqueBlack},
    {"transparent", 0x00000000u, 1.0, opaqueBlack},
};

TEST(LabelColourTest, WindowTextKeptWhereItReadsOnWhiteElseBlack)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t shown = overWhite(c.windowText);
        EXPECT_NEAR(contrastRatio(shown, white), c.contrastWithWhite, 5e-5);
        EXPECT_DOUBLE_EQ(contrastRatio(white, shown), contrastRatio(shown, white));
        const std::uint32_t label = tickLabelColour(c.windowText);
        EXPECT_EQ(label, c.label) << std::hex << label;
        // Whatever the theme, the labels read on their boxes.
        EXPECT_GE(contrastRatio(overWhite(label), white), readableTextContrast);
    }
}

TEST(LabelColourTest, LuminanceWeighsGreenMostAndBlueLeast)
{
    EXPECT_DOUBLE_EQ(relativeLuminance(black), 0.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(white), 1.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(0xFF123456u), relativeLuminance(0x123456));
    EXPECT_NEAR(relativeLuminance(0xFF0000), 0.2126, 1e-12);
    EXPECT_NEAR(relativeLuminance(0x00FF00), 0.7152, 1e-12);
    EXPECT_NEAR(relativeLuminance(0x0000FF), 0.0722, 1e-12);
    // The dark end of a channel is linear, the rest a power curve.
    EXPECT_NEAR(relativeLuminance(0x0A0A0A), 10.0 / 255 / 12.92, 1e-12);
    EXPECT_NEAR(relativeLuminance(0x808080), 0.21586, 1e-5);
}

TEST(LabelColourTest, ColourOverWhite)
{
    struct Blend {
        std::uint32_t argb;
        std::uint32_t shown;
    };
    for (const Blend& b : {Blend{0xFF2E3436u, 0x2E3436}, Blend{0x00123456u, 0xFFFFFF}, Blend{0x80000000u, 0x7F7F7F},
                           Blend{0x8000008Bu, 0x7F7FC5}, Blend{0x01FF0000u, 0xFFFEFE}})
        EXPECT_EQ(overWhite(b.argb), b.shown) << std::hex << b.argb;
}

} // namespace
} // namespace x3cos
