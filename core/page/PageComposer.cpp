#include "page/PageComposer.h"

#include "page/QrCode.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace page {
namespace {

// Marks shorter than this are left out: a margin or gutter too narrow to
// hold a visible mark gets none.
constexpr double kShortestMark = 1;
constexpr double kEpsilon = 1e-6;

// A stretch of the page along one axis that no card covers, and whether a
// card edge bounds it at its start and at its end.
struct FreeBand {
    double from;
    double to;
    bool cardBefore;
    bool cardAfter;
};

// The free bands along one axis for `count` cards of `size` every `pitch`
// from `first`, on a page of `length`.
std::vector<FreeBand> FreeBands(double first, double size, double pitch, int count, double length)
{
    std::vector<FreeBand> bands;
    bands.push_back({0, first, false, true});
    for (int i = 0; i + 1 < count; ++i) {
        const double end = first + i * pitch + size;
        bands.push_back({end, first + (i + 1) * pitch, true, true});
    }
    bands.push_back({first + (count - 1) * pitch + size, length, true, false});
    std::vector<FreeBand> usable;
    for (FreeBand band : bands) {
        band.from = std::max(band.from, 0.0);
        band.to = std::min(band.to, length);
        if (band.to - band.from > kEpsilon)
            usable.push_back(band);
    }
    return usable;
}

// The card edges along one axis, each once.
std::vector<double> Edges(double first, double size, double pitch, int count)
{
    std::vector<double> edges;
    for (int i = 0; i < count; ++i) {
        edges.push_back(first + i * pitch);
        edges.push_back(first + i * pitch + size);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end(), [](double a, double b) { return std::abs(a - b) < kEpsilon; }),
                edges.end());
    return edges;
}

// The stretches of a band that marks occupy: one beside each card edge that
// bounds it, `gap` away from it, each at most kCropMarkLength long and
// at most half the band when a card bounds both ends.
std::vector<std::pair<double, double>> MarkSpans(const FreeBand& band, double gap)
{
    std::vector<std::pair<double, double>> spans;
    const double middle = (band.from + band.to) / 2;
    if (band.cardBefore) {
        const double from = band.from + gap;
        double to = std::min(from + kCropMarkLength, band.cardAfter ? middle : band.to);
        if (to - from >= kShortestMark)
            spans.emplace_back(from, to);
    }
    if (band.cardAfter) {
        const double to = band.to - gap;
        double from = std::max(to - kCropMarkLength, band.cardBefore ? middle : band.from);
        if (to - from >= kShortestMark)
            spans.emplace_back(from, to);
    }
    return spans;
}

// The crop marks of cards in no one grid: at each corner of each card, a
// mark continuing each of its two edges outwards, kept where it touches no
// card (nor comes within kCropMarkGap of one) and lies on the page.
QList<QLineF> ScatteredCropMarks(const Stock& stock)
{
    QList<QLineF> marks;
    const QRectF page(QPointF(0, 0), stock.PageSizeMm());
    const auto clear = [&](const QLineF& mark) {
        // The line itself (QRectF finds no overlap with a rectangle of no
        // width, so the ranges are compared).
        const QRectF extent = QRectF(mark.p1(), mark.p2()).normalized();
        const double half = kCropMarkWidth / 2;  // what the pen covers
        if (!page.contains(extent.adjusted(-half, -half, half, half)))
            return false;
        const double keep = kCropMarkGap - kEpsilon;
        for (int i = 0; i < stock.CardCount(); ++i) {
            const QRectF near = stock.CardRect(i).adjusted(-keep, -keep, keep, keep);
            if (extent.left() <= near.right() && extent.right() >= near.left() && extent.top() <= near.bottom()
                && extent.bottom() >= near.top())
                return false;
        }
        return !marks.contains(mark);
    };
    for (int i = 0; i < stock.CardCount(); ++i) {
        const QRectF card = stock.CardRect(i);
        for (const double x : {card.left(), card.right()}) {
            for (const QLineF mark :
                 {QLineF(x, card.top() - kCropMarkGap - kCropMarkLength, x, card.top() - kCropMarkGap),
                  QLineF(x, card.bottom() + kCropMarkGap, x, card.bottom() + kCropMarkGap + kCropMarkLength)}) {
                if (clear(mark))
                    marks.append(mark);
            }
        }
        for (const double y : {card.top(), card.bottom()}) {
            for (const QLineF mark :
                 {QLineF(card.left() - kCropMarkGap - kCropMarkLength, y, card.left() - kCropMarkGap, y),
                  QLineF(card.right() + kCropMarkGap, y, card.right() + kCropMarkGap + kCropMarkLength, y)}) {
                if (clear(mark))
                    marks.append(mark);
            }
        }
    }
    return marks;
}

}  // namespace

QList<QLineF> CropMarks(const Stock& stock)
{
    if (!stock.IsGrid())
        return ScatteredCropMarks(stock);
    QList<QLineF> marks;
    // A print shop's marks keep out of the bleed too.
    const double gap = kCropMarkGap + stock.bleed;
    const auto xEdges = Edges(stock.left, stock.cardWidth, stock.columnPitch, stock.columns);
    const auto yEdges = Edges(stock.top, stock.cardHeight, stock.rowPitch, stock.rows);
    // Vertical marks continue the cards' left and right edges into the
    // margins and gutters above and below the rows.
    for (const FreeBand& band : FreeBands(stock.top, stock.cardHeight, stock.rowPitch, stock.rows, stock.pageHeight)) {
        for (const auto& [from, to] : MarkSpans(band, gap)) {
            for (double x : xEdges) {
                if (x > 0 && x < stock.pageWidth)
                    marks.append(QLineF(x, from, x, to));
            }
        }
    }
    // Horizontal marks continue the top and bottom edges beside the columns.
    for (const FreeBand& band :
         FreeBands(stock.left, stock.cardWidth, stock.columnPitch, stock.columns, stock.pageWidth)) {
        for (const auto& [from, to] : MarkSpans(band, gap)) {
            for (double y : yEdges) {
                if (y > 0 && y < stock.pageHeight)
                    marks.append(QLineF(from, y, to, y));
            }
        }
    }
    return marks;
}

PageComposer::PageComposer(const Stock& stock, const PageStyle& style, int renderDpi)
    : m_stock(stock), m_style(style), m_renderDpi(renderDpi > 0 ? renderDpi : kVectorRenderDpi), m_renderer(m_renderDpi)
{
    if (m_style.design) {
        m_designRenderer = std::make_unique<DesignRenderer>(m_style.design);
        const auto& elements = m_style.design->elements;
        m_designDrawsCutLine = std::any_of(elements.begin(), elements.end(), [](const design::Element& e) {
            const design::Rect* rect = e.As<design::Rect>();
            return rect && rect->cut && rect->border;
        });
    }
    if (!m_stock.screenSheet) {
        FitClassicCard();
        m_renderer.SetMarkArea(StockMarkArea());
    }
}

QTransform PageComposer::PageTransform(double dpiX, double dpiY) const
{
    QTransform t;
    t.scale(dpiX / kMmPerInch, dpiY / kMmPerInch);
    return t;
}

QSize PageComposer::PagePixels(int dpi) const
{
    return QSize(static_cast<int>(std::lround(m_stock.pageWidth * dpi / kMmPerInch)),
                 static_cast<int>(std::lround(m_stock.pageHeight * dpi / kMmPerInch)));
}

namespace {

// Millimetres per renderer pixel.
double MmPerPixel(int dpi)
{
    return kMmPerInch / dpi;
}

}  // namespace

void PageComposer::FitClassicCard()
{
    const QSizeF face = m_stock.FaceSize();
    const QRect outline = m_renderer.CutOutline();
    const double mmPerPixel = MmPerPixel(m_renderDpi);
    // The scale the design's own cut outline fits the card at: the text is
    // never drawn larger than that, so lines fit as they always have.
    double scale = std::min(face.width() / outline.width(), face.height() / outline.height());
    if (!std::isfinite(scale) || scale <= 0)
        scale = mmPerPixel;
    // Smaller where the content would come closer to the cut than
    // kContentMargin.
    const QRect content = m_renderer.ContentBox();
    scale = std::min({scale, (face.width() - 2 * kContentMargin) / content.width(),
                      (face.height() - 2 * kContentMargin) / content.height()});
    scale = std::max(scale, 1e-6);
    // The content across the card's width leaves `side` at the left and at
    // the right; a card taller in proportion gets the rows spread so that
    // the space above and below is as wide. The content grows in height in
    // proportion to the spread less one (its rows move, their lines keep
    // their size): two boxes tell the rate.
    const double side = (face.width() - content.width() * scale) / 2;
    const double wanted = (face.height() - 2 * side) / scale;
    if (wanted > content.height()) {
        m_renderer.SetRowSpread(2);
        const int atTwo = m_renderer.ContentBox().height();
        const double perSpread = atTwo - content.height();
        const double spread = perSpread > 0 ? 1 + (wanted - content.height()) / perSpread : 1;
        m_renderer.SetRowSpread(std::min(spread, kMostRowSpread));
    }
    m_mmPerFacePixel = scale;
    m_faceCentre = QRectF(m_renderer.ContentBox()).center();
}

QRect PageComposer::StockMarkArea() const
{
    // The face is painted with the content's centre on the card's centre
    // (PaintCard); face pixel x covers [x, x + 1).
    const QSizeF face = m_stock.FaceSize();
    const double perPixel = m_mmPerFacePixel;
    const double halfWidth = (face.width() / 2 - kSafeMargin) / perPixel;
    const double halfHeight = (face.height() / 2 - kSafeMargin) / perPixel;
    const int left = static_cast<int>(std::ceil(m_faceCentre.x() - halfWidth));
    const int top = static_cast<int>(std::ceil(m_faceCentre.y() - halfHeight));
    const int right = static_cast<int>(std::floor(m_faceCentre.x() + halfWidth));    // exclusive
    const int bottom = static_cast<int>(std::floor(m_faceCentre.y() + halfHeight));  // exclusive
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRectF PageComposer::OutlineRect(int index) const
{
    const QRectF card = m_stock.CardRect(index);
    if (!m_stock.screenSheet)
        return card;
    const QRect outline = m_renderer.CutOutline();
    const double mmPerPixel = MmPerPixel(m_renderDpi);
    const QPointF edge(card::kCardEdgePixels, card::kCardEdgePixels);
    return QRectF(card.topLeft() + (QPointF(outline.topLeft()) + edge) * mmPerPixel,
                  QSizeF(outline.size()) * mmPerPixel);
}

QRectF PageComposer::DesignCardRect(int index) const
{
    return m_stock.screenSheet ? OutlineRect(index) : m_stock.FaceRect(index);
}

std::shared_ptr<const card::CardLayout> PageComposer::LayOutCard(const card::SheetContent& content, int pdfDpi)
{
    if (m_designRenderer)
        return nullptr;
    return m_renderer.LayOut(content, pdfDpi);
}

DesignPaint PageComposer::DesignPaintOf() const
{
    DesignPaint how;
    // The six-card sheet shows its cards' cut lines; stock has them drawn
    // on the card's edge by PaintCutLines.
    how.outline = m_stock.screenSheet;
    how.frontQr = m_style.frontQr;
    how.pictureDpi = m_renderDpi;
    // A print shop's page has room for the bleed around its card: what a
    // design marks as bleeding is drawn on into it.
    how.bleedMm = m_stock.printShop ? m_stock.bleed : 0;
    return how;
}

DesignCheck PageComposer::CheckDesignCard(const card::SheetContent& content, int dpi)
{
    return m_designRenderer ? m_designRenderer->Check(content, DesignCardRect(0).size(), dpi, DesignPaintOf())
                            : DesignCheck();
}

void PageComposer::PaintCard(QPainter& painter, int index, const card::SheetContent& content,
                             const card::CardLayout* layout)
{
    if (m_designRenderer) {
        const DesignPaint how = DesignPaintOf();
        const QRectF card = DesignCardRect(index);
        m_designRenderer->Paint(painter, card, content, how);
        if (m_stock.screenSheet && !m_designDrawsCutLine) {
            // The six-card sheet shows where to cut whatever the design.
            painter.save();
            QPen pen(Qt::black, 0);
            pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(card);
            painter.restore();
        }
        return;
    }
    const QRectF card = m_stock.FaceRect(index);
    const double mmPerPixel = MmPerPixel(m_renderDpi);
    painter.save();
    card::SheetRenderer::CardPaint how;
    // The six-card sheet's cards are the classic design's six copies, the
    // first stacking its marks in an order of its own (StackingOrder); on
    // stock every card is an ordinary copy.
    how.copy = m_stock.screenSheet ? index : 1;
    if (m_stock.screenSheet) {
        how.sunkenEdge = true;
        how.outline = true;
        painter.translate(card.topLeft());
        painter.scale(mmPerPixel, mmPerPixel);
    } else {
        // The cut line is the card's edge, drawn by PaintCutLines.
        how.sunkenEdge = false;
        how.outline = false;
        painter.setClipRect(card, Qt::IntersectClip);
        painter.translate(card.center());
        painter.scale(m_mmPerFacePixel, m_mmPerFacePixel);
        painter.translate(-m_faceCentre);
    }
    m_renderer.RenderCard(painter, content, how, layout);
    painter.restore();
}

void PageComposer::PaintCutLines(QPainter& painter, std::span<const card::SheetContent* const> cards) const
{
    // Drawn after every card, so that a neighbour's white face never covers
    // the half of a line that lies on it. Where cards touch (stock without
    // gutters) two cards draw the same line: every line runs left to right
    // or top to bottom with its dashes counted from the page's edge, so the
    // two lines' dashes coincide instead of filling each other's gaps.
    // Rounded corners: the straight stretches so, and a quarter circle at
    // each corner.
    QPen pen(Qt::black, kCropMarkWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({kCutLineDash / kCropMarkWidth, kCutLineDash / kCropMarkWidth});
    painter.setBrush(Qt::NoBrush);
    const auto line = [&](QPointF from, QPointF to, double start) {
        pen.setDashOffset(start / kCropMarkWidth);
        painter.setPen(pen);
        painter.drawLine(from, to);
    };
    const int count = std::min(static_cast<int>(cards.size()), m_stock.CardCount());
    for (int i = 0; i < count; ++i) {
        if (!cards[i])
            continue;
        const QRectF card = m_stock.CardRect(i);
        const double r = std::min({m_stock.cornerRadius, card.width() / 2, card.height() / 2});
        line(QPointF(card.left() + r, card.top()), QPointF(card.right() - r, card.top()), card.left() + r);
        line(QPointF(card.left() + r, card.bottom()), QPointF(card.right() - r, card.bottom()), card.left() + r);
        line(QPointF(card.left(), card.top() + r), QPointF(card.left(), card.bottom() - r), card.top() + r);
        line(QPointF(card.right(), card.top() + r), QPointF(card.right(), card.bottom() - r), card.top() + r);
        if (r <= 0)
            continue;
        pen.setDashOffset(0);
        painter.setPen(pen);
        const QSizeF corner(2 * r, 2 * r);
        // Angles in 1/16 degree, counter-clockwise from three o'clock.
        painter.drawArc(QRectF(card.topLeft(), corner), 90 * 16, 90 * 16);
        painter.drawArc(QRectF(QPointF(card.right() - 2 * r, card.top()), corner), 0, 90 * 16);
        painter.drawArc(QRectF(QPointF(card.right() - 2 * r, card.bottom() - 2 * r), corner), 270 * 16, 90 * 16);
        painter.drawArc(QRectF(QPointF(card.left(), card.bottom() - 2 * r), corner), 180 * 16, 90 * 16);
    }
    if (!m_stock.IsFolded())
        return;
    // The fold is not cut: a light dotted line shows where it goes.
    QPen fold(QColor(kFoldLineGrey, kFoldLineGrey, kFoldLineGrey), kCropMarkWidth);
    fold.setCapStyle(Qt::FlatCap);
    fold.setDashPattern({kFoldLineDot / kCropMarkWidth, kFoldLineDot / kCropMarkWidth});
    for (int i = 0; i < count; ++i) {
        if (!cards[i])
            continue;
        const QLineF line = m_stock.FoldLine(i);
        // Dots counted from the label's edge, so that every label's fold
        // looks alike.
        fold.setDashOffset(0);
        painter.setPen(fold);
        painter.drawLine(line);
    }
}

void PageComposer::PaintCropMarks(QPainter& painter) const
{
    QPen pen(Qt::black, kCropMarkWidth);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QList<QLineF> marks = CropMarks(m_stock);
    painter.drawLines(marks.constData(), static_cast<int>(marks.size()));
}

void PageComposer::PaintPage(QPainter& painter, std::span<const card::SheetContent* const> cards,
                             std::span<const card::CardLayout* const> layouts)
{
    const QPaintDevice* device = painter.device();
    PaintPageAt(painter, cards, device ? device->logicalDpiX() : display::kDefaultDpi,
                device ? device->logicalDpiY() : display::kDefaultDpi, layouts);
}

void PageComposer::PaintPageAt(QPainter& painter, std::span<const card::SheetContent* const> cards, double dpiX,
                               double dpiY, std::span<const card::CardLayout* const> layouts)
{
    painter.save();
    // Pictures scaled onto stock are smoothed; the six-card sheet is the
    // screen's sheet, scaled as it always was.
    if (!m_stock.screenSheet)
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setTransform(PageTransform(dpiX, dpiY), true);
    const int count = std::min(static_cast<int>(cards.size()), m_stock.CardCount());
    for (int i = 0; i < count; ++i) {
        if (cards[i])
            PaintCard(painter, i, *cards[i], i < static_cast<int>(layouts.size()) ? layouts[i] : nullptr);
    }
    if (m_style.outline && !m_stock.screenSheet)
        PaintCutLines(painter, cards);
    if (m_style.cropMarks)
        PaintCropMarks(painter);
    painter.restore();
}

QRectF PageComposer::BackCardRect(int index) const
{
    if (m_stock.IsFolded())
        return m_stock.FoldedBackRect(index);
    const QRectF front = m_stock.CardRect(index);
    if (m_style.flipShortEdge)
        return QRectF(front.left(), m_stock.pageHeight - front.bottom(), front.width(), front.height());
    return QRectF(m_stock.pageWidth - front.right(), front.top(), front.width(), front.height());
}

QRectF PageComposer::BackFaceRect(int index) const
{
    const QRectF face = DesignCardRect(index);
    if (m_stock.IsFolded())
        return face.translated(BackCardRect(index).topLeft() - m_stock.CardRect(index).topLeft());
    if (m_style.flipShortEdge)
        return QRectF(face.left(), m_stock.pageHeight - face.bottom(), face.width(), face.height());
    return QRectF(m_stock.pageWidth - face.right(), face.top(), face.width(), face.height());
}

int PageComposer::PaintBackPage(QPainter& painter, std::span<const QByteArray* const> codes,
                                std::span<const card::SheetContent* const> cards)
{
    const QPaintDevice* device = painter.device();
    return PaintBackPageAt(painter, codes, device ? device->logicalDpiX() : display::kDefaultDpi,
                           device ? device->logicalDpiY() : display::kDefaultDpi, cards);
}

int PageComposer::PaintBackPageAt(QPainter& painter, std::span<const QByteArray* const> codes, double dpiX, double dpiY,
                                  std::span<const card::SheetContent* const> cards)
{
    int failed = 0;
    painter.save();
    painter.setTransform(PageTransform(dpiX, dpiY), true);
    if (m_style.designBacks && m_designRenderer) {
        DesignPaint how = DesignPaintOf();
        how.face = Face::Back;
        const int count = std::min(static_cast<int>(cards.size()), m_stock.CardCount());
        for (int i = 0; i < count; ++i) {
            if (!cards[i])
                continue;
            // The back's QR code shows the code made for the back.
            card::SheetContent content = *cards[i];
            content.code = i < static_cast<int>(codes.size()) && codes[i] ? *codes[i] : QByteArray();
            m_designRenderer->Paint(painter, BackFaceRect(i), content, how);
        }
        painter.restore();
        return failed;
    }
    const int count = std::min(static_cast<int>(codes.size()), m_stock.CardCount());
    // A page of one contact carries the same code on every card: it is
    // encoded once, not once per card.
    const QByteArray* encoded = nullptr;
    std::optional<QrSymbol> symbol;
    for (int i = 0; i < count; ++i) {
        if (!codes[i] || codes[i]->isEmpty())
            continue;
        if (!encoded || *codes[i] != *encoded) {
            symbol = EncodeQr(*codes[i]);
            encoded = codes[i];
        }
        if (!symbol) {
            ++failed;
            continue;
        }
        PaintQr(painter, *symbol, QrSquare(BackCardRect(i), symbol->size));
    }
    painter.restore();
    return failed;
}

QImage PageComposer::RenderBackPage(std::span<const QByteArray* const> codes, int dpi, int* failed,
                                    std::span<const card::SheetContent* const> cards)
{
    QImage image = BlankPage(dpi);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    const int notEncoded = PaintBackPage(painter, codes, cards);
    if (failed)
        *failed = notEncoded;
    return image;
}

QImage PageComposer::BlankPage(int dpi) const
{
    QImage image(PagePixels(dpi), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int dotsPerMeter = display::DotsPerMetre(dpi);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    return image;
}

QImage PageComposer::RenderPage(std::span<const card::SheetContent* const> cards, int dpi,
                                std::span<const card::CardLayout* const> layouts)
{
    QImage image = BlankPage(dpi);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    PaintPage(painter, cards, layouts);
    return image;
}

}  // namespace page
