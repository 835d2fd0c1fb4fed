// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace x3cos {

// The window's font at a pixel size: "MS Sans Serif" where it is installed,
// otherwise DejaVu Sans (13 px high at pixel size 11), otherwise whatever
// sans-serif face the system offers. The window's controls use it, and
// QtSurface draws its texts in it. Needs a QGuiApplication.
QFont windowFont(int pixelSize);

// The pixel size of an 8 pt font at a vertical resolution (11 at 96 DPI).
int fontPixelSize(int dotsPerInchY) noexcept;

} // namespace x3cos
