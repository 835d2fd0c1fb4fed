// SPDX-License-Identifier: MIT
#pragma once

#include "surfacefont.h"

#include <QImage>
#include <QWidget>

#include <optional>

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
    // pixel white, or the one prepareBitmap() began is finished when it still
    // has that size. Throws EOutOfResources when it cannot be created.
    QImage& bitmap();

    // Device pixels per logical pixel, across and down, of a bitmap made now.
    int bitmapScale() const;
    // Begins the bitmap ahead of its first use, without showing it (the
    // control still has no picture): the bitmap is created and as many of its
    // rows as fit in `bytes`, from the top, made white, their memory touched;
    // bitmap() makes the others white. Nothing when there is a bitmap already
    // or one cannot be made.
    void prepareBitmap(qsizetype bytes);
    bool hasPreparedBitmap() const noexcept { return !m_prepared.isNull(); }
    // The rows of the prepared bitmap made white so far.
    int preparedRows() const noexcept { return m_preparedRows; }

    // The fonts a surface over an image like the bitmap draws in, made on
    // first use and again when they no longer fit the image (another
    // resolution or device pixel ratio, another application font).
    const SurfaceFont& surfaceFont(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A bitmap at the control's size, its pixels not yet set; a null image
    // when none can be made.
    QImage createBitmap() const;

    QImage m_picture;
    QImage m_prepared;
    int m_preparedRows = 0;
    std::optional<SurfaceFont> m_surfaceFont;
};

} // namespace x3cos
