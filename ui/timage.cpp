// SPDX-License-Identifier: MIT
#include "timage.h"

#include "accessiblerole.h"
#include "exception.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace x3cos {

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    // To a screen reader the control is an image (not an empty filler).
    installAccessibleRole<TImage, QAccessible::Graphic>();
}

int TImage::bitmapScale() const
{
    // A fractional ratio would put some logical pixels on more device
    // pixels than others; such a screen gets the logical-size bitmap.
    const qreal ratio = devicePixelRatioF();
    return ratio > 1 && std::floor(ratio) == ratio ? static_cast<int>(ratio) : 1;
}

QImage TImage::createBitmap() const
{
    const int scale = bitmapScale();
    QImage created(size() * scale, QImage::Format_RGB32);
    if (!created.isNull())
        created.setDevicePixelRatio(scale);
    return created;
}

namespace {

// Rows [from, to) of a 32-bit bitmap made white, as QImage::fill(Qt::white)
// makes them.
void whitenRows(QImage& image, int from, int to)
{
    if (from >= to)
        return;
    const qsizetype bytesPerLine = image.bytesPerLine();
    uchar* const bits = image.bits();
    std::fill_n(reinterpret_cast<QRgb*>(bits + from * bytesPerLine), (to - from) * bytesPerLine / 4, qRgb(255, 255, 255));
}

} // namespace

QImage& TImage::bitmap()
{
    if (m_picture.isNull()) {
        QImage prepared = std::exchange(m_prepared, QImage());
        const int whiteRows = std::exchange(m_preparedRows, 0);
        const int scale = bitmapScale();
        if (!prepared.isNull() && prepared.size() == size() * scale && prepared.devicePixelRatio() == scale) {
            whitenRows(prepared, whiteRows, prepared.height());
            m_picture = std::move(prepared);
        } else {
            prepared = QImage(); // not held while its replacement is made
            m_picture = createBitmap();
            if (m_picture.isNull())
                throw EOutOfResources();
            m_picture.fill(Qt::white);
        }
    }
    return m_picture;
}

void TImage::prepareBitmap(qsizetype bytes)
{
    if (!m_picture.isNull() || !m_prepared.isNull())
        return;
    m_prepared = createBitmap();
    if (m_prepared.isNull())
        return;
    m_preparedRows = static_cast<int>(std::min<qsizetype>(m_prepared.height(), bytes / m_prepared.bytesPerLine()));
    whitenRows(m_prepared, 0, m_preparedRows);
    // The bitmap's paint engine, which the image keeps: made once, now.
    QPainter(&m_prepared).end();
}

const SurfaceFont& TImage::surfaceFont(const QImage& image)
{
    if (!m_surfaceFont || !m_surfaceFont->fits(image))
        m_surfaceFont.emplace(image);
    return *m_surfaceFont;
}

void TImage::paintEvent(QPaintEvent* event)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect whole(QPoint(0, 0), m_picture.deviceIndependentSize().toSize());
    const qreal scale = m_picture.devicePixelRatio();
    if (devicePixelRatioF() != scale) {
        // Shown enlarged: drawn whole, the painter keeps to the region.
        painter.drawImage(whole, m_picture);
        return;
    }
    // Pixel for pixel: only the parts of the picture the region asks for
    // are copied.
    for (const QRect& region : event->region()) {
        const QRect part = region & whole;
        if (!part.isEmpty())
            painter.drawImage(part, m_picture, QRectF(QPointF(part.topLeft()) * scale, QSizeF(part.size()) * scale));
    }
}

} // namespace x3cos
