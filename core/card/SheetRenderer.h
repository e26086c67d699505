#pragma once

#include "card/BmpWriter.h"
#include "card/OutputPath.h"
#include "card/SheetContent.h"

#include <QImage>
#include <QSize>

class QPainter;

namespace card {

// Twips to pixels at `dpi`: 1440 twips per inch, rounded to nearest with
// halves to the even neighbour.
int TwipsToPixels(int twips, int dpi);

// Pixel size of the sheet at `dpi`: 10800 x 9495 twips, so 720 x 633 at
// 96 dpi and 900 x 791 at 120 dpi.
QSize SheetPixelSize(int dpi = 96);

// Paints the sheet of six identical business cards.
//
// One renderer serves one thread; it keeps its buffers between sheets so a
// batch does not pay for fresh memory on every sheet. Text rendering needs a
// QGuiApplication to exist.
class SheetRenderer {
public:
    explicit SheetRenderer(int dpi = 96);
    ~SheetRenderer();
    SheetRenderer(const SheetRenderer&) = delete;
    SheetRenderer& operator=(const SheetRenderer&) = delete;

    int Dpi() const { return m_dpi; }
    QSize Size() const { return SheetPixelSize(m_dpi); }

    // Paints the whole sheet with its top-left corner at the painter's
    // origin, in pixels at this renderer's dpi. Used by the preview window.
    void Render(QPainter& painter, const SheetContent& content);

    // Renders into the renderer's own image (RGB32, exactly Size()) and
    // returns it. The reference stays valid until the next call; the buffer
    // is reused across calls.
    const QImage& RenderImage(const SheetContent& content);

private:
    int m_dpi;
    QImage m_sheet;
    QImage m_card;
};

}  // namespace card
