// SPDX-License-Identifier: MIT
#include "qtsurface.h"
#include "labelcolour.h"

#include "exception.h"

#include <QGuiApplication>
#include <QPalette>

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace x3cos {

namespace {

constexpr QRgb opaqueBlack = 0xFF000000u;

QImage& drawableImage(QImage& image)
{
    if (image.isNull())
        throw EOutOfResources();
    return image;
}

bool hasPixelsOf32Bits(const QImage& image) noexcept
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

// The position across a line that goes `across` pixels sideways over `along`
// steps (0 < along, across <= along): at step k it lies k * across / along
// pixels off the start, rounded to nearest with halves away from the start,
// that is (2 k across + along) div (2 along). Kept as that quotient and its
// remainder, exactly, for any int coordinates.
class AcrossStepper {
public:
    AcrossStepper(unsigned long long k, unsigned long long across, unsigned long long along) noexcept
        : m_across(across)
        , m_along(along)
    {
        // k * across stays below 2^64; 2 k across + along may not.
        const unsigned long long product = k * across;
        const unsigned long long rest = 2 * (product % along) + along;
        m_offset = product / along + rest / (2 * along);
        m_remainder = rest % (2 * along);
    }

    unsigned long long offset() const noexcept { return m_offset; }

    void step() noexcept
    {
        m_remainder += 2 * m_across;
        if (m_remainder >= 2 * m_along) {
            m_remainder -= 2 * m_along;
            ++m_offset;
        }
    }

private:
    unsigned long long m_across;
    unsigned long long m_along;
    unsigned long long m_offset;
    unsigned long long m_remainder;
};

// Texts of digits and signs alone, such as the graph's tick labels. The
// window font has no kerning or other shaping among these characters, so they
// are set glyph by glyph, which skips the text layout that otherwise costs
// most of a label's drawing.
bool isDigitsAndSigns(const QString& text) noexcept
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!(c >= u'0' && c <= u'9') && c != u'-' && c != u'+')
            return false;
    }
    return true;
}

// Device pixels per logical pixel of an image: its device pixel ratio, which
// must be a whole number; 0 when it is not.
int wholeRatio(const QImage& image) noexcept
{
    const qreal ratio = image.devicePixelRatio();
    const int whole = qRound(ratio);
    return whole >= 1 && ratio == whole ? whole : 0;
}

} // namespace

QtSurface::QtSurface(QImage& image, Changes changes) : QtSurface(image, nullptr, changes) {}

QtSurface::QtSurface(QImage& image, const SurfaceFont& fonts, Changes changes) : QtSurface(image, &fonts, changes) {}

QtSurface::QtSurface(QImage& image, const SurfaceFont* fonts, Changes changes)
    : m_image(drawableImage(image))
    , m_fonts(fonts != nullptr && fonts->fits(image) ? *fonts : SurfaceFont(image))
    , m_scale(wholeRatio(image))
    , m_allChanged(changes == Changes::NotKept)
{
    if (!hasPixelsOf32Bits(m_image) || m_scale == 0 || !m_painter.begin(&m_image))
        throw EInvalidOperation();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, false);
    // Texts in the system window-text colour, unless a dark theme makes it too
    // light to read on the white box: black then.
    const QRgb windowText = QGuiApplication::palette().color(QPalette::WindowText).rgba();
    m_painter.setPen(QColor::fromRgba(tickLabelColour(windowText)));
    m_painter.setFont(m_fonts.font());
    // The painter has the image to itself from now on, so its pixels stay
    // where they are until it ends.
    m_bits = m_image.bits();
    m_bytesPerLine = m_image.bytesPerLine();
    m_width = m_image.width() / m_scale;
    m_height = m_image.height() / m_scale;
}

QtSurface::~QtSurface()
{
    if (m_painter.isActive())
        m_painter.end();
}

void QtSurface::plot(long long x, long long y, QRgb colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    if (m_scale == 1) {
        QRgb& pixel = reinterpret_cast<QRgb*>(m_bits + y * m_bytesPerLine)[x];
        if (pixel != colour) {
            pixel = colour;
            changed(x, y);
        }
        return;
    }
    // A block of device pixels, of which a text drawn at the device's
    // resolution may have set only some.
    bool same = true;
    for (long long row = y * m_scale; row < (y + 1) * m_scale; ++row) {
        QRgb* const first = reinterpret_cast<QRgb*>(m_bits + row * m_bytesPerLine) + x * m_scale;
        same = same && std::all_of(first, first + m_scale, [colour](QRgb pixel) { return pixel == colour; });
        std::fill_n(first, m_scale, colour);
    }
    if (!same)
        changed(x, y);
}

void QtSurface::changed(long long x, long long y)
{
    if (m_allChanged)
        return;
    if (m_changedPixels.size() == changedPixelsKept) {
        m_allChanged = true;
        m_changedPixels = {};
        return;
    }
    m_changedPixels.emplace_back(static_cast<int>(x), static_cast<int>(y));
}

QRegion QtSurface::changedRegion() const
{
    const QRect image(0, 0, m_width, m_height);
    if (m_allChanged)
        return QRegion(image);
    // A pixel inside a text's box is part of the region already.
    QRect pixels;
    for (const QPoint& pixel : m_changedPixels) {
        if (!m_textRegion.contains(pixel))
            pixels |= QRect(pixel, QSize(1, 1));
    }
    return (m_textRegion | QRegion(pixels)) & image;
}

void QtSurface::setPixel(int x, int y, std::uint32_t rgb)
{
    plot(x, y, opaqueBlack | (rgb & 0xFFFFFFu));
}

void QtSurface::moveTo(int x, int y)
{
    m_penX = x;
    m_penY = y;
}

void QtSurface::lineTo(int x, int y)
{
    const long long startX = m_penX;
    const long long startY = m_penY;
    m_penX = x;
    m_penY = y;

    // Step one pixel at a time along the longer extent ("along"), and round
    // the position across it; the end point is left out.
    const long long dx = x - startX;
    const long long dy = y - startY;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    const long long along = alongX ? std::llabs(dx) : std::llabs(dy);
    const long long across = alongX ? std::llabs(dy) : std::llabs(dx);
    if (along == 0)
        return;
    const long long stepAlong = (alongX ? dx : dy) < 0 ? -1 : 1;
    const long long stepAcross = (alongX ? dy : dx) < 0 ? -1 : 1;
    const long long startAlong = alongX ? startX : startY;
    const long long startAcross = alongX ? startY : startX;

    // Only the steps whose coordinate along lies inside the image are walked.
    const long long extent = alongX ? m_width : m_height;
    long long first = stepAlong > 0 ? -startAlong : startAlong - extent + 1;
    long long last = stepAlong > 0 ? extent - 1 - startAlong : startAlong;
    first = std::max(first, 0LL);
    last = std::min(last, along - 1);

    if (first > last)
        return;
    AcrossStepper stepper(static_cast<unsigned long long>(first), static_cast<unsigned long long>(across),
                          static_cast<unsigned long long>(along));
    for (long long k = first; k <= last; ++k, stepper.step()) {
        const long long a = startAlong + stepAlong * k;
        const long long b = startAcross + stepAcross * static_cast<long long>(stepper.offset());
        if (alongX)
            plot(a, b, opaqueBlack);
        else
            plot(b, a, opaqueBlack);
    }
}

std::optional<int> QtSurface::layOutGlyphByGlyph(const QString& text, QGlyphRun& run) const
{
    if (!m_fonts.rawFont().isValid())
        return std::nullopt;
    const QList<quint32> glyphs = m_fonts.rawFont().glyphIndexesForString(text);
    if (glyphs.size() != text.size() || glyphs.contains(0u))
        return std::nullopt;
    const QList<QPointF> advances = m_fonts.rawFont().advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    positions.reserve(advances.size());
    qreal width = 0;
    for (const QPointF& advance : advances) {
        positions.append(QPointF(width, 0));
        width += advance.x();
    }
    run.setRawFont(m_fonts.rawFont());
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return qRound(width);
}

void QtSurface::textOut(int x, int y, std::string_view text)
{
    const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QGlyphRun run;
    const std::optional<int> plainWidth = isDigitsAndSigns(string) ? layOutGlyphByGlyph(string, run) : std::nullopt;
    const int width = plainWidth ? *plainWidth : m_fonts.metrics().horizontalAdvance(string);
    const int height = m_fonts.metrics().height();

    // A box wholly off the image draws nothing, and leaving it out keeps the
    // box's corners within int; a line's height of margin leaves room for
    // glyphs that overhang their box.
    const long long left = x;
    const long long top = y;
    if (left >= m_width + height || top >= m_height + height || left + width + height <= 0 || top + 2LL * height <= 0)
        return;

    m_textRegion |= QRect(x - height, y - height, width + 2 * height, 3 * height) & QRect(0, 0, m_width, m_height);
    m_painter.fillRect(QRect(x, y, width, height), Qt::white);
    if (plainWidth)
        m_painter.drawGlyphRun(QPointF(x, y + m_fonts.metrics().ascent()), run);
    else
        m_painter.drawText(x, y + m_fonts.metrics().ascent(), string);
}

} // namespace x3cos
