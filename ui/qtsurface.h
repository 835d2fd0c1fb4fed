// SPDX-License-Identifier: MIT
#pragma once

#include "surface.h"
#include "surfacefont.h"

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRawFont>
#include <QRegion>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace x3cos {

// A Surface over a QImage of 32 bits per pixel (Format_RGB32 in the window),
// typically the bitmap behind an image widget. Pixels and lines are written
// straight into the image, clipped to it and without antialiasing; texts are
// drawn by a QPainter that stays open on the image for the surface's whole
// lifetime, in the window font with plain (non-antialiased) glyphs.
//
// Coordinates are the image's logical pixels. On an image made for a
// high-density screen (a whole-number device pixel ratio n above 1) each
// pixel, and each pixel of a line, is a block of n x n device pixels, so the
// drawing has the same pixels as at ratio 1, only larger; texts are drawn at
// the device resolution, as sharp as the window's own text.
//
// The surface has the image to itself while it lives: destroy it before
// showing, copying or otherwise touching the image (its painter ends then).
class QtSurface : public Surface {
public:
    // Whether the surface keeps account of the pixels it changes, for
    // changedRegion(); a picture that is shown whole afterwards needs none.
    enum class Changes : std::uint8_t { Kept, NotKept };

    // Throws EOutOfResources for a null image, EInvalidOperation for an image
    // that cannot be painted on (not 32 bits per pixel, a device pixel ratio
    // that is not a whole number, or already in use by another painter).
    explicit QtSurface(QImage& image, Changes changes = Changes::Kept);
    // The same, in fonts made before for an image like this one (they are
    // made again for this image when they do not fit it).
    QtSurface(QImage& image, const SurfaceFont& fonts, Changes changes = Changes::Kept);
    ~QtSurface() override;

    QtSurface(const QtSurface&) = delete;
    QtSurface& operator=(const QtSurface&) = delete;

    void setPixel(int x, int y, std::uint32_t rgb) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void textOut(int x, int y, std::string_view text) override;

    // The font texts are drawn in.
    const QFont& font() const noexcept { return m_fonts.font(); }

    // The part of the image, in logical pixels, whose pixels the drawing so
    // far may have changed (it holds every one that did): the boxes of the
    // texts with a line's height of margin around them, and the pixels and
    // line pixels that were set to another colour outside those; the whole
    // image once more of those pixels changed than it keeps account of.
    // Drawing again what the image already shows changes nothing but texts.
    // With Changes::NotKept, the whole image.
    QRegion changedRegion() const;

private:
    QtSurface(QImage& image, const SurfaceFont* fonts, Changes changes);

    void plot(long long x, long long y, QRgb colour);
    void changed(long long x, long long y);
    // Sets a text glyph after glyph, without kerning or other shaping, and
    // gives its advance width; nothing when the font lacks one of its glyphs.
    std::optional<int> layOutGlyphByGlyph(const QString& text, QGlyphRun& run) const;

    QImage& m_image;
    QPainter m_painter;
    SurfaceFont m_fonts;
    uchar* m_bits = nullptr;
    qsizetype m_bytesPerLine = 0;
    int m_scale = 1; // device pixels per logical pixel, across and down
    int m_width = 0; // in logical pixels
    int m_height = 0;
    int m_penX = 0;
    int m_penY = 0;
    // The pixels that plot() set to another colour, up to a bound.
    static constexpr std::size_t changedPixelsKept = 4096;
    std::vector<QPoint> m_changedPixels;
    bool m_allChanged = false;
    QRegion m_textRegion;
};

} // namespace x3cos
