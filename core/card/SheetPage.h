#pragma once

#include "card/SheetContent.h"
#include "output/SheetWriter.h"

#include <QImage>
#include <QPageSize>

namespace card {

class SheetRenderer;

// The paper of the six-card sheet: 10800 x 9495 twips (7.5 x 6.59375 in).
QPageSize SheetPageSize();

// One contact's six-card sheet as a page for WritePages. At the renderer's
// own resolution (96 dpi) the picture is the renderer's RenderImage, byte
// for byte; at any other resolution, and on PDF, it is the same design
// scaled (a 300-dpi sheet is the 96-dpi sheet at 3.125 times the size, its
// text and lines drawn sharp at that size), not laid out anew.
//
// Holds a reference to the renderer and the content, and its own picture
// buffer, reused from sheet to sheet.
class SheetPage final : public output::PageSource {
public:
    explicit SheetPage(SheetRenderer& renderer) : m_renderer(renderer) {}

    // The content painted next; must outlive the painting.
    void SetContent(const SheetContent& content) { m_content = &content; }

    int PageCount() const override { return 1; }
    QPageSize PageSize(int index) const override;
    void PaintPage(int index, QPainter& painter) override;
    const QImage& PageImage(int index, int dpi) override;

private:
    // The content set last; an empty one before any is set.
    const SheetContent& Content() const;
    // White paper and the first `count` copies painted in their places.
    void PaintCards(QPainter& painter, const SheetContent& content, int count) const;

    SheetRenderer& m_renderer;
    const SheetContent* m_content = nullptr;
    QImage m_scaled;
};

}  // namespace card
