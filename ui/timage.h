// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

namespace x3cos {

// An image control: shows its picture unscaled from its top-left corner, in
// logical pixels. On a screen whose device pixel ratio is a whole number n the
// picture is made at the screen's resolution, n device pixels to a logical
// one, and shown pixel for pixel; at a fractional ratio it is made at the
// control's logical size and shown enlarged without smoothing, so it keeps its
// pixel geometry. Until it has a picture it paints nothing and the window's
// background shows through.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    bool hasPicture() const noexcept { return !m_picture.isNull(); }
    const QImage& picture() const noexcept { return m_picture; }

    // The bitmap to draw on; on first use it is created at the control's
    // current size (times the whole device pixel ratio, see above) with every
    // pixel white. Throws EOutOfResources when it cannot be created.
    QImage& bitmap();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace x3cos
