#pragma once

#include "card/SheetContent.h"
#include "display/Units.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <memory>

class QPainter;

namespace card {

// Twips to pixels at `dpi`: the same rule the gradient strips use.
using display::TwipsToPixels;

// Pixel size of the sheet at `dpi`: 10800 x 9495 twips, so 720 x 633 at
// 96 dpi and 900 x 791 at 120 dpi.
QSize SheetPixelSize(int dpi = display::kDefaultDpi);

// What the layout made of one card line (a label showing a content field).
struct LabelCheck {
    ElementId id;
    QString text;            // the content's text
    QString shown;           // what is drawn: `text`, or its part that fits when clipped
    int designPixels = 0;    // the design font size, in pixels
    int pixels = 0;          // the size drawn (wrapped: the larger of its two lines' sizes)
    bool shrunk = false;     // drawn smaller than designed to fit the card
    bool clipped = false;    // cut at a character boundary even at the smallest size
    // Set on two lines, broken at a space, to fit (only the name, when even
    // its smallest one-line size is too wide): `shown` is still the whole
    // text, `lines` holds the two lines.
    bool wrapped = false;
    QStringList lines;       // the lines drawn, top to bottom, each as drawn (cut when clipped)
    QList<int> linePixels;   // the size each of `lines` is drawn at, in pixels
    QList<char32_t> missing; // characters no installed font can draw
};

// What the layout made of a content: every card line that shows a content
// field, in element table order, and the photo against the logo box.
struct CardCheck {
    QList<LabelCheck> labels;
    QSize photoSize;         // the content's photo; invalid without one
    QSize logoBox;           // the logo box, in pixels at the renderer's dpi

    // The check of element `id`, or nullptr. The pointer points into this
    // CardCheck, so it is only handed out by a check that outlives the call:
    // Check(content).Label(id) does not compile.
    const LabelCheck* Label(ElementId id) const&;
    const LabelCheck* Label(ElementId id) const&& = delete;
};

// A card laid out for one content (SheetRenderer::LayOut): where each line
// goes, in what size, cut or set on two lines. Painting a card with its
// layout skips measuring its text again, so the layout can be made ahead,
// on another thread, by another renderer of the same dpi and mark area.
class CardLayout;

// Paints the sheet of six business cards (CardTemplate.h) with a contact's
// content.
//
// A renderer belongs to one thread at a time; separate renderers may work on
// separate threads. It keeps its buffers between sheets, so a batch pays for
// fresh memory once, not per sheet. A QGuiApplication must exist (text).
class SheetRenderer {
public:
    explicit SheetRenderer(int dpi = display::kDefaultDpi);
    ~SheetRenderer();
    SheetRenderer(const SheetRenderer&) = delete;
    SheetRenderer& operator=(const SheetRenderer&) = delete;

    int Dpi() const { return m_dpi; }
    QSize Size() const { return SheetPixelSize(m_dpi); }

    // Paints the whole sheet, white background included, with its top-left
    // corner at the painter's origin, one unit per pixel at this renderer's
    // dpi. The painter's state is left as it was. Used by the preview window.
    void Render(QPainter& painter, const SheetContent& content);

    // Renders into the renderer's own image of exactly Size() pixels
    // (Format_BGR888, whose rows are a 24-bit BMP's rows) and returns it.
    // The same pixels as Render(). The reference stays valid, and its pixels
    // unchanged, until the next call; keeping a copy of the image makes the
    // next call allocate a new buffer.
    const QImage& RenderImage(const SheetContent& content);

    // Lays `content` out exactly as painting does and tells what became of
    // each line: shrunk to fit, cut, characters that cannot be drawn.
    CardCheck Check(const SheetContent& content);

    // How RenderCard paints one card.
    struct CardPaint {
        // With the sunken edge the whole card container is painted
        // (CardSize()); without it only the face inside it (CardFaceSize()),
        // as card stock shows it.
        bool sunkenEdge = false;
        // The dotted cut outline; without it the outline element is only its
        // white fill.
        bool outline = true;
        // The stacking order of this copy (0 to 5).
        int copy = 1;
    };

    // Paints one card showing `content` with its top-left corner at the
    // painter's origin, one unit per pixel at this renderer's dpi; callers
    // place and scale it with the painter's transform. Nothing is painted
    // outside the card; the painter's state is left as it was.
    void RenderCard(QPainter& painter, const SheetContent& content, const CardPaint& how);
    // The same with `layout`, made by LayOut for `content` by this renderer
    // or another of the same dpi and mark area (nullptr: laid out here).
    void RenderCard(QPainter& painter, const SheetContent& content, const CardPaint& how, const CardLayout* layout);

    // Lays `content` out as painting does, for painting later with
    // RenderCard, by this renderer or another (see CardLayout). With
    // `pdfDpi`, the lines are also laid out for a PDF page of that
    // resolution (ShapeLineAhead, PdfText.h), which a worker thread does
    // for the thread that paints the page.
    std::shared_ptr<const CardLayout> LayOut(const SheetContent& content, int pdfDpi = 0);

    // The card container and its face in pixels at this renderer's dpi.
    QSize CardSize() const;
    QSize CardFaceSize() const;
    // The cut outline (the card outline element) in the face's coordinates.
    QRect CutOutline() const;

    // The part of the card face that the card's marks (texts, photo,
    // strips, outline) stay inside, in the face's coordinates: every line is
    // fitted against its edges, and kept a little inside the card's outline
    // (drawn smaller, set on two lines or cut after a word with an ellipsis
    // as the line needs) and everything painted on the face but its white fill
    // is clipped to it. By default, and for an empty `area`, the whole face,
    // as the six-card sheet shows it; card stock sets the part a safe
    // distance inside its cut line (PageComposer). Applies from the next
    // call that lays a card out (painting, RenderImage, Check).
    void SetMarkArea(const QRect& area);
    QRect MarkArea() const;

    // Spreads the card's rows apart: every element's top moves to `spread`
    // times its distance from the face's top, the face grows as tall, and
    // the boxes taller than a line of text (the logo box, its photos, the
    // outline) stretch with the rows; lines of text and the strips keep
    // their size. Text is never stretched. 1, the default, is the card as
    // designed (the six-card sheet); card stock whose cards are taller in
    // proportion than the design spreads the rows to the card's height
    // (PageComposer). Values below 1 are taken as 1. Applies from the next
    // call that lays a card out. It makes the mark area the whole face
    // again: set the mark area after it.
    void SetRowSpread(double spread);
    double RowSpread() const;

    // The box a contact's card takes when every line holds text, in the
    // face's coordinates at the current row spread: from the top of the
    // name's capitals to the bottom of the web address's descenders, from
    // the upper strip's start to the web address's right edge; the strips
    // and the logo box's photo included. Lines are measured at their design
    // sizes and the box does not depend on any content, so that every card
    // of a stock sits alike.
    QRect ContentBox() const;

private:
    friend class CardLayout;
    class Impl;
    int m_dpi;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace card
