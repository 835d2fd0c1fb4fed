// SPDX-License-Identifier: MIT
#include "timage.h"

#include "accessiblerole.h"
#include "exception.h"

#include <QAccessible>
#include <QPainter>

#include <cmath>

namespace x3cos {

TImage::TImage(QWidget* parent) : QWidget(parent)
{
    // To a screen reader the control is an image (not an empty filler).
    installAccessibleRole<TImage, QAccessible::Graphic>();
}

QImage& TImage::bitmap()
{
    if (m_picture.isNull()) {
        // A fractional ratio would put some logical pixels on more device
        // pixels than others; such a screen gets the logical-size bitmap.
        const qreal ratio = devicePixelRatioF();
        const int scale = ratio > 1 && std::floor(ratio) == ratio ? static_cast<int>(ratio) : 1;
        QImage created(size() * scale, QImage::Format_RGB32);
        if (created.isNull())
            throw EOutOfResources();
        created.setDevicePixelRatio(scale);
        created.fill(Qt::white);
        m_picture = std::move(created);
    }
    return m_picture;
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
