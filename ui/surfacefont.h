// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRawFont>

namespace x3cos {

// The font a QtSurface draws its texts in on an image, with its metrics on
// that image and its raw font (for texts set glyph by glyph), made once and
// kept for later surfaces: finding the raw font lays out a text, which the
// first surface over a bitmap would otherwise pay for.
//
// What they are made of: the window font at the pixel size of the image's
// vertical resolution (which takes the application's font for what the
// window font leaves open), and that resolution for the metrics. The image's
// device pixel ratio is kept as well, so that an image made for another
// screen gets fonts of its own. fits() tells whether they are still those of
// an image; a surface over an image they do not fit makes its own.
class SurfaceFont {
public:
    explicit SurfaceFont(const QImage& image);

    bool fits(const QImage& image) const;

    const QFont& font() const noexcept { return m_font; }
    const QFontMetrics& metrics() const noexcept { return m_metrics; }
    const QRawFont& rawFont() const noexcept { return m_rawFont; }

private:
    QFont m_applicationFont;
    int m_dpiY;
    qreal m_devicePixelRatio;
    QFont m_font;
    QFontMetrics m_metrics;
    QRawFont m_rawFont;
};

} // namespace x3cos
