// SPDX-License-Identifier: MIT
#include "windowfont.h"

#include <QFontDatabase>
#include <QString>

#include <algorithm>
#include <cmath>

namespace x3cos {

QFont windowFont(int pixelSize)
{
    // Looking a family up in the font database is slow next to drawing a
    // graph, and the installed fonts do not change while the program runs.
    static const QString family = [] {
        const QString preferred = QStringLiteral("MS Sans Serif");
        return QFontDatabase::hasFamily(preferred) ? preferred : QStringLiteral("DejaVu Sans");
    }();
    QFont font;
    font.setFamily(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

int fontPixelSize(int dotsPerInchY) noexcept
{
    return std::max(1, static_cast<int>(std::lround(8.0 * dotsPerInchY / 72.0)));
}

} // namespace x3cos
