// SPDX-License-Identifier: MIT
#include "timage.h"
#include "qtsurface.h"

#include <QPainter>

namespace x3cos {

TImage::TImage(QWidget* parent) : QWidget(parent)
{
}

QImage& TImage::bitmap()
{
    if (m_picture.isNull()) {
        QImage created(size(), QImage::Format_RGB32);
        if (created.isNull())
            throw EOutOfResources();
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
    painter.drawImage(QRect(QPoint(0, 0), m_picture.size()), m_picture);
}

} // namespace x3cos
