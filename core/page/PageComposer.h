#pragma once

#include "card/SheetContent.h"
#include "card/SheetRenderer.h"
#include "design/CardDesign.h"
#include "page/DesignRenderer.h"
#include "page/PageStyle.h"
#include "page/Stock.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QTransform>

#include <memory>
#include <span>

class QPainter;

namespace page {

// Crop marks: their length, the gap they keep from the card edge they
// mark, and their line width, in millimetres.
inline constexpr double kCropMarkLength = 5;
inline constexpr double kCropMarkGap = 1;
inline constexpr double kCropMarkWidth = 0.2;

// The crop marks of `stock` in page millimetres: at every card edge, in the
// margins and gutters only. Each mark keeps kCropMarkGap from the card it
// marks (from its bleed on a print shop's page) and lies wholly outside
// every card. Cards in no one grid get marks
// at their corners where those touch no other card.
QList<QLineF> CropMarks(const Stock& stock);

// The cut line drawn with PageStyle::outline on stock: as wide as a crop
// mark, centred on the card's edge (rounded as the stock's corners are),
// dashes and gaps this long.
inline constexpr double kCutLineDash = 0.5;

// On stock, everything a card shows (texts, photo, strips) keeps at least
// this far inside its cut line, so that a cut a little off the line slices
// nothing: lines are fitted to the card less this margin (drawn smaller,
// the name set on two lines, cut) and what still reaches further is
// clipped. Millimetres.
inline constexpr double kSafeMargin = 1.5;

// On stock the classic card's content keeps at least this far from the
// card's edge (a little more than kSafeMargin, so that its letters are
// drawn whole): it is drawn smaller where it would come closer.
// Millimetres.
inline constexpr double kContentMargin = 2;

// The classic card's rows are spread apart at most this much to fill a card
// taller in proportion than its design (SheetRenderer::SetRowSpread);
// beyond it the content sits centred with more room above and below.
inline constexpr double kMostRowSpread = 1.25;

// The fold of a folded stock's labels, drawn with the cut lines: a dotted
// line this light (grey level) with dots and gaps this long, in
// millimetres, as wide as a crop mark.
inline constexpr int kFoldLineGrey = 160;
inline constexpr double kFoldLineDot = 0.3;

// The resolution the card design is laid out at for vector output (PDF,
// printing): the photo and the gradient strips are images at this
// resolution; text stays vector at any resolution.
inline constexpr int kVectorRenderDpi = 300;

// Composes pages of business cards on a stock: every card position shows
// one contact's card, or is left empty.
//
// On perforated stock the classic card is drawn with balanced margins: its
// content (SheetRenderer::ContentBox) is scaled with one uniform scale, at
// most the one that fits the design's cut outline into the stock's card and
// small enough to keep kContentMargin from every edge, and centred on the
// card; on a card taller in proportion than the design its rows are spread
// (up to kMostRowSpread) so that the space above and below the content is
// as wide as at its sides. Its marks are kept kSafeMargin inside the card
// (see CardRenderer), the on-screen sunken edge and the design's outline are
// not painted, and the cut line, when asked for, is drawn on the card's
// edge. On the six-card sheet the cards are the on-screen cards at their own
// size.
//
// On a folded stock (Stock::fold) the card is drawn on the label's front
// half, nothing across the fold; the cut line and crop marks follow the
// whole label, and the cut line comes with a light dotted line on the fold.
// The card's back is the label's other half on the same page
// (BackCardRect): a run with backs paints them there, after the fronts, on
// the front page (BacksOnFrontPage).
//
// Painting works on any painter in real units: the painter's origin must be
// the page's top-left corner and its units the device's pixels (its
// logicalDpiX/Y), as for a fresh painter on a QImage with its dots per metre
// set, a QPdfWriter, or a full-page QPrinter.
//
// A composer belongs to one thread at a time; it keeps its renderer's
// buffers from page to page. A QGuiApplication must exist (text).
class PageComposer {
public:
    PageComposer(const Stock& stock, const PageStyle& style, int renderDpi = kVectorRenderDpi);

    const Stock& PageStock() const { return m_stock; }
    const PageStyle& Style() const { return m_style; }

    // The map from page millimetres to device pixels at `dpiX` x `dpiY`.
    // (A printer's correction is the sink's: output::PageSink.)
    QTransform PageTransform(double dpiX, double dpiY) const;
    // Where the cut outline lands on the page (millimetres, before
    // calibration) for card position `index`: on stock the card's own edge,
    // on the six-card sheet the design's outline.
    QRectF OutlineRect(int index) const;

    // The renderer the cards are painted with, set up as this composer
    // paints them (its resolution, and on stock the mark area kSafeMargin
    // inside the card): its Check tells what a card on these pages shows.
    card::SheetRenderer& CardRenderer() { return m_renderer; }
    // The renderer of PageStyle::design, or nullptr for the classic card.
    DesignRenderer* CardDesignRenderer() { return m_designRenderer.get(); }
    // Where a card's design is laid out for card position `index`
    // (millimetres on the page): the stock's card, or on the six-card sheet
    // its cut outline.
    QRectF DesignCardRect(int index) const;
    // What a card of PageStyle::design showing `content` becomes on these
    // pages at `dpi` (DesignRenderer::Check, with the page style's front QR
    // code); empty for the classic card.
    DesignCheck CheckDesignCard(const card::SheetContent& content, int dpi);

    // The expensive part of painting a classic card showing `content`, made
    // ahead: its layout (card::CardLayout), which any composer of the same
    // stock and style paints, on any thread. nullptr for a design's card,
    // which is laid out as it is painted.
    // With `pdfDpi`, its lines are laid out for PDF pages of that
    // resolution too (card::SheetRenderer::LayOut).
    std::shared_ptr<const card::CardLayout> LayOutCard(const card::SheetContent& content, int pdfDpi = 0);

    // Paints one front page. `cards[i]` is what card position i shows;
    // nullptr, or a position past the span's end, stays empty. Positions
    // past the stock's card count are ignored. Nothing is painted where no
    // card or mark is, so the page keeps its background.
    // `layouts[i]`, when given and not nullptr, is LayOutCard of cards[i]:
    // the card is painted from it instead of being laid out again.
    void PaintPage(QPainter& painter, std::span<const card::SheetContent* const> cards,
                   std::span<const card::CardLayout* const> layouts = {});
    // The same on a painter whose units are 1/`dpiX` x 1/`dpiY` inch,
    // whatever its device.
    void PaintPageAt(QPainter& painter, std::span<const card::SheetContent* const> cards, double dpiX, double dpiY,
                     std::span<const card::CardLayout* const> layouts = {});

    // The page as an image of the page's size at `dpi`, white background,
    // its dots per metre set to `dpi`. The same as PaintPage.
    QImage RenderPage(std::span<const card::SheetContent* const> cards, int dpi,
                      std::span<const card::CardLayout* const> layouts = {});

    // Where the back of card position `index` lies on the back page: the
    // card mirrored across the page's vertical centre line, as long-edge
    // duplex printing turns the paper (across its horizontal centre line
    // with PageStyle::flipShortEdge). On a folded stock the back is on the
    // front page: the label's other half (Stock::FoldedBackRect).
    QRectF BackCardRect(int index) const;
    // True when the backs are painted on the front page (a folded stock):
    // PaintBackPage then paints onto the page PaintPage painted, and there
    // is no back page.
    bool BacksOnFrontPage() const { return m_stock.IsFolded(); }

    // Paints one back page: on the back of card position i, a QR code of
    // `codes[i]` (bytes, as a reader should hand them on), as large as fits
    // with its quiet zone, centred. nullptr or empty leaves the back blank.
    // Returns how many codes could not be encoded (too long for a QR code).
    // With designBacks (PageStyle) the card's design paints its back there
    // instead, for the contact of `cards[i]`, its QR codes showing codes[i].
    int PaintBackPage(QPainter& painter, std::span<const QByteArray* const> codes,
                      std::span<const card::SheetContent* const> cards = {});
    int PaintBackPageAt(QPainter& painter, std::span<const QByteArray* const> codes, double dpiX, double dpiY,
                        std::span<const card::SheetContent* const> cards = {});
    // The back page as an image at `dpi`, as RenderPage.
    QImage RenderBackPage(std::span<const QByteArray* const> codes, int dpi, int* failed = nullptr,
                          std::span<const card::SheetContent* const> cards = {});

    // Where the design's back of card position `index` is painted: its
    // face (DesignCardRect) behind the front's, as BackCardRect.
    QRectF BackFaceRect(int index) const;

    // Pixel size of the page at `dpi`.
    QSize PagePixels(int dpi) const;

private:
    QImage BlankPage(int dpi) const;
    // How this composer paints a design's cards.
    DesignPaint DesignPaintOf() const;
    // Works out how the classic card's face lands on a stock card
    // (m_mmPerFacePixel, m_faceCentre) and spreads its rows to fit.
    void FitClassicCard();
    // The face pixels that land wholly kSafeMargin or more inside a stock
    // card.
    QRect StockMarkArea() const;
    void PaintCard(QPainter& painter, int index, const card::SheetContent& content, const card::CardLayout* layout);
    void PaintCutLines(QPainter& painter, std::span<const card::SheetContent* const> cards) const;
    void PaintCropMarks(QPainter& painter) const;

    Stock m_stock;
    PageStyle m_style;
    int m_renderDpi;
    card::SheetRenderer m_renderer;
    std::unique_ptr<DesignRenderer> m_designRenderer;
    bool m_designDrawsCutLine = false;  // the design has a cut rectangle with a border
    // On stock: millimetres on the page per pixel of the classic card's
    // face, and the face point drawn on the card's centre.
    double m_mmPerFacePixel = 0;
    QPointF m_faceCentre;
};

}  // namespace page
