// SPDX-License-Identifier: MIT
#pragma once

#include "graph.h"

#include <QObject>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <optional>

namespace x3cos {

class TImage;

// What the first graph click would pay for and no later click does, done
// ahead while the window is idle (from settleTime after its first frame on),
// in steps of one turn of the event loop each, so that a click that comes
// meanwhile waits for one step at most:
//  1. the image's bitmap begun: created and its top rows made white (their
//     memory touched), bitmapLimit bytes at most (the click does the rest),
//     and its paint engine made;
//  2. the graph's font (plain glyphs, fully hinted: a font engine of its own)
//     set up, by a QtSurface over a small image made the way the bitmap is
//     (format, density, device pixel ratio), in the fonts the image keeps
//     for its surfaces (TImage::surfaceFont), which are made then;
//  3. the graph's tick labels drawn once on that small image, so that the
//     font engine renders and keeps their glyphs, and the image's
//     accessibility interface made;
//  4. the graph drawn on a surface that draws nothing, so that the C
//     library's cosine has been called at the curve's arguments, and what a
//     picture of viewSize shows of the graph worked out (graphView), for the
//     click's description of it (viewReady()).
// Steps 2 to 4 read this program's code, steps 2 and 3 the pages of the
// font files already mapped (step 2's own font may be mapped only by it, and
// is then read as usual) and step 4 the cosine's code and tables in the C
// library, each page mapped alone (SinglePageFaults): the few pages they
// use, not the 64 KiB around each that Linux would map.
// Nothing of it shows: the image still has no picture, the window's pixels
// and accessibility stay as they are, and the graph drawn later is the same.
// A step that fails leaves its work to the click.
class GraphPreparation : public QObject {
    Q_OBJECT

public:
    // The most of the bitmap made ahead: 464 KiB, 290 of the 313 rows at 96
    // pixels per inch. With the font engine, the pages its first use
    // touches and the cosine's, the window then holds less than 0.6 MB more
    // while idle (about 0.56 to 0.58 MB).
    static constexpr qsizetype bitmapLimit = qsizetype{464} * 1024;

    // How long the first step waits: the window system's own work around a
    // new window's first frame (its exposure, the frame taken to the screen)
    // goes first, so the memory the window holds at that frame stays as it
    // was; no user clicks that soon.
    static constexpr std::chrono::milliseconds settleTime{50};

    GraphPreparation(TImage& image, LabelText labelText, QSize viewSize, QObject* parent = nullptr);

    // Queues the first step, settleTime from now; only the first call does
    // anything.
    void start();
    bool started() const noexcept { return m_step != Step::NotStarted; }
    bool finished() const noexcept { return m_step == Step::Finished; }
    // graphView(viewSize.width(), viewSize.height()) once step 4 has run;
    // nothing before or when it failed.
    const std::optional<GraphView>& view() const noexcept { return m_view; }

signals:
    // Sent by step 4 once view() has it, still within that step: what the
    // window makes of it ahead (the graph's description) is made then too.
    void viewReady();

private:
    enum class Step : std::uint8_t { NotStarted, Bitmap, Font, Glyphs, Cosine, Finished };

    void queueNextStep();
    void runStep();

    TImage& m_image;
    LabelText m_labelText;
    QSize m_viewSize;
    std::optional<GraphView> m_view;
    Step m_step = Step::NotStarted;
};

} // namespace x3cos
