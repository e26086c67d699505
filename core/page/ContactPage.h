#pragma once

#include "card/SheetContent.h"
#include "output/SheetWriter.h"

#include <QImage>
#include <QPageSize>

namespace page {

class PageComposer;

// One contact's page for output::WritePages: every card position of the
// composer's stock shows the same content, the composer paints it. On the
// six-card sheet at its renderer's own resolution (96 dpi) the picture is
// the card renderer's own sheet picture, byte for byte; at any other
// resolution, and on PDF, it is the same design scaled (a 300-dpi sheet is
// the 96-dpi sheet at 3.125 times the size, its text and lines drawn sharp
// at that size), not laid out anew. Where every card lands on whole device
// pixels, a card painted once is copied to the other places.
//
// Holds references to the composer and the content, and its own picture
// buffer, reused from page to page.
class ContactPage final : public output::PageSource {
public:
    explicit ContactPage(PageComposer& composer) : m_composer(composer) {}

    // The content painted next; must outlive the painting.
    void SetContent(const card::SheetContent& content) { m_content = &content; }

    int PageCount() const override { return 1; }
    QPageSize PageSize(int index) const override;
    void PaintPage(int index, QPainter& painter) override;
    const QImage& PageImage(int index, int dpi) override;

private:
    // The content set last; an empty one before any is set.
    const card::SheetContent& Content() const;

    PageComposer& m_composer;
    const card::SheetContent* m_content = nullptr;
    QImage m_picture;
};

}  // namespace page
