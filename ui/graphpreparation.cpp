// SPDX-License-Identifier: MIT
#include "graphpreparation.h"

#include "qtsurface.h"
#include "singlepagefaults.h"
#include "surface.h"
#include "timage.h"

#include <QAccessible>
#include <QImage>
#include <QSize>
#include <QTimer>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace x3cos {

namespace {

// Room for any one tick label, in logical pixels.
constexpr QSize sampleSize(64, 32);

// A small white image made as the bitmap is (format, density and ratio), so
// that a surface over it draws in the same font engine with the same glyphs.
QImage sampleImage(int scale)
{
    QImage image(sampleSize * scale, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    return image;
}

// Draws nothing: the graph drawn on it computes what the graph on the bitmap
// computes, the curve's cosines at the same arguments among it.
class BlankSurface : public Surface {
public:
    void setPixel(int, int, std::uint32_t) override {}
    void moveTo(int, int) override {}
    void lineTo(int, int) override {}
    void textOut(int, int, std::string_view) override {}
};

// Where this code of the program is mapped (the program's file, or the
// library this is linked into).
const void* ownCode()
{
    return reinterpret_cast<const void*>(&sampleImage);
}

// Where the C library's cosine, which the curve calls, is mapped.
const void* cosineCode()
{
    double (*const cosine)(double) = &std::cos;
    return reinterpret_cast<const void*>(cosine);
}

} // namespace

GraphPreparation::GraphPreparation(TImage& image, LabelText labelText, QSize viewSize, QObject* parent)
    : QObject(parent), m_image(image), m_labelText(std::move(labelText)), m_viewSize(viewSize)
{
}

void GraphPreparation::start()
{
    if (started())
        return;
    m_step = Step::Bitmap;
    QTimer::singleShot(settleTime, this, &GraphPreparation::runStep);
}

void GraphPreparation::queueNextStep()
{
    QTimer::singleShot(0, this, &GraphPreparation::runStep);
}

void GraphPreparation::runStep()
{
    if (m_step != Step::Finished && !m_image.isVisible()) {
        // Closed or hidden before it was needed: nothing to hold for it.
        m_step = Step::Finished;
        return;
    }
    try {
        switch (m_step) {
        case Step::Bitmap:
            m_image.prepareBitmap(bitmapLimit);
            m_step = Step::Font;
            break;
        case Step::Font: {
            const SinglePageFaults codePages = SinglePageFaults::ofFileAt(ownCode());
            const SinglePageFaults fontPages = SinglePageFaults::ofMappedFonts();
            QImage sample = sampleImage(m_image.bitmapScale());
            const QtSurface surface(sample, m_image.surfaceFont(sample));
            m_step = Step::Glyphs;
            break;
        }
        case Step::Glyphs: {
            const SinglePageFaults codePages = SinglePageFaults::ofFileAt(ownCode());
            const SinglePageFaults fontPages = SinglePageFaults::ofMappedFonts();
            QImage sample = sampleImage(m_image.bitmapScale());
            QtSurface surface(sample, m_image.surfaceFont(sample));
            for (const std::string& text : graphTexts(m_labelText))
                surface.textOut(0, 0, text); // each whole on the sample
            // The image's accessibility interface, which the click asks for
            // when it describes the graph.
            QAccessible::queryAccessibleInterface(&m_image);
            m_step = Step::Cosine;
            break;
        }
        case Step::Cosine: {
            const SinglePageFaults codePages = SinglePageFaults::ofFileAt(ownCode());
            const SinglePageFaults cosinePages = SinglePageFaults::ofFileAt(cosineCode());
            BlankSurface blank;
            drawGraph(blank, m_labelText);
            m_view = graphView(m_viewSize.width(), m_viewSize.height());
            m_step = Step::Finished;
            emit viewReady();
            break;
        }
        case Step::NotStarted:
        case Step::Finished:
            return;
        }
    } catch (...) {
        // Whatever could not be made ahead, the click makes (and reports).
        m_step = Step::Finished;
        return;
    }
    if (m_step != Step::Finished)
        queueNextStep();
}

} // namespace x3cos
