// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

namespace x3cos {

// An image control: shows its picture unscaled from its top-left corner, in
// logical pixels (on a high-density screen without smoothing, so the picture
// keeps its pixel geometry). Until it has a picture it paints nothing and the
// window's background shows through.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    bool hasPicture() const noexcept { return !m_picture.isNull(); }
    const QImage& picture() const noexcept { return m_picture; }

    // The bitmap to draw on; on first use it is created at the control's
    // current size with every pixel white. Throws EOutOfResources when it
    // cannot be created.
    QImage& bitmap();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace x3cos
