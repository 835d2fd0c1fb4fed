// SPDX-License-Identifier: MIT
#include "surfacefont.h"

#include "windowfont.h"

#include <QGuiApplication>

namespace x3cos {

namespace {

// Plain black-and-white glyphs: the bitmap only ever holds black and white.
QFont plainWindowFont(int dpiY)
{
    QFont font = windowFont(fontPixelSize(dpiY));
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

// Members initialise in the order the class declares them, and that order matters: the font is
// built from m_dpiY, and the metrics and raw font from m_font, so moving one ahead of its source
// would read it uninitialised.
SurfaceFont::SurfaceFont(const QImage& image)
    : m_applicationFont(QGuiApplication::font())
    , m_dpiY(image.logicalDpiY())
    , m_devicePixelRatio(image.devicePixelRatio())
    , m_font(plainWindowFont(m_dpiY))
    , m_metrics(m_font, &image)
    , m_rawFont(QRawFont::fromFont(m_font))
{
}

bool SurfaceFont::fits(const QImage& image) const
{
    // The application font is asked for afresh here, so changing it after construction makes this
    // false even for the same image.
    return image.logicalDpiY() == m_dpiY && image.devicePixelRatio() == m_devicePixelRatio &&
           QGuiApplication::font() == m_applicationFont;
}

} // namespace x3cos
