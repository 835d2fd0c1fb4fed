// SPDX-License-Identifier: MIT
#include "timage.h"

#include "accessiblerole.h"
#include "exception.h"

#include <QAccessible>
#include <QPainter>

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

QImage TImage::makeBitmap() const
{
    const int scale = bitmapScale();
    QImage created(size() * scale, QImage::Format_RGB32);
    if (created.isNull())
        return created;
    created.setDevicePixelRatio(scale);
    created.fill(Qt::white);
    return created;
}

QImage& TImage::bitmap()
{
    if (m_picture.isNull()) {
        QImage prepared = std::exchange(m_prepared, QImage());
        const int scale = bitmapScale();
        if (!prepared.isNull() && prepared.size() == size() * scale && prepared.devicePixelRatio() == scale)
            m_picture = std::move(prepared);
        else
            m_picture = makeBitmap();
        if (m_picture.isNull())
            throw EOutOfResources();
    }
    return m_picture;
}

void TImage::prepareBitmap()
{
    if (m_picture.isNull() && m_prepared.isNull())
        m_prepared = makeBitmap();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(QPoint(0, 0), m_picture.deviceIndependentSize().toSize()), m_picture);
}

} // namespace x3cos
