// SPDX-License-Identifier: MIT
#pragma once

#include "graph.h"

#include <QImage>
#include <QObject>

#include <cstdint>

namespace x3cos {

class TImage;

// What the first graph click would pay for and no later click does, done
// ahead while the window is idle, in steps of one turn of the event loop
// each, so that a click that comes meanwhile waits for one step at most:
//  1. the image's bitmap made (its memory touched, every pixel white), when
//     it is small enough to hold ahead of need: at most bitmapLimit bytes;
//  2. a QtSurface over it, which sets up the graph's font (plain glyphs,
//     fully hinted: a font engine of its own) and the bitmap's painting;
//  3. the graph's tick labels drawn once in its corner, so that the font
//     engine renders and keeps their glyphs, and the bitmap made white again.
// Without a bitmap made ahead, steps 2 and 3 draw on a small image made as
// the bitmap would be (format, density, device pixel ratio), for the same
// font engine and glyphs. Nothing of it shows: the image still has no
// picture, the window's pixels and accessibility stay as they are, and the
// graph drawn later is the same. A step that fails leaves its work to the
// click.
class GraphPreparation : public QObject {
    Q_OBJECT

public:
    // The largest bitmap made ahead: 512 KiB, the bitmap at 96 pixels per
    // inch and a device pixel ratio of 1.
    static constexpr qsizetype bitmapLimit = 512 * 1024;

    GraphPreparation(TImage& image, LabelText labelText, QObject* parent = nullptr);

    // Queues the first step; only the first call does anything.
    void start();
    bool started() const noexcept { return m_step != Step::NotStarted; }
    bool finished() const noexcept { return m_step == Step::Finished; }

private:
    enum class Step : std::uint8_t { NotStarted, Bitmap, Font, Glyphs, Finished };

    void queueNextStep();
    void runStep();
    // What the steps draw on: the prepared bitmap (made white again after),
    // or else a small image made as the bitmap would be, put in sample.
    QImage& canvas(QImage& sample);

    TImage& m_image;
    LabelText m_labelText;
    Step m_step = Step::NotStarted;
};

} // namespace x3cos
