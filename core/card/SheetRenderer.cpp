#include "card/SheetRenderer.h"

#include "card/CardFonts.h"
#include "card/CardTemplate.h"
#include "output/PdfText.h"
#include "gradient/GradientStrip.h"
#include "display/SystemColours.h"
#include "display/Units.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>
#include <optional>

namespace card {

QSize SheetPixelSize(int dpi)
{
    return QSize(TwipsToPixels(kSheetWidthTwips, dpi), TwipsToPixels(kSheetHeightTwips, dpi));
}

namespace {

QColor ColourOf(qint32 colour)
{
    return display::ToQColor(colour);
}

// A label too long for the card is shrunk down to this share of its design
// size before it is cut (or, the name, set on two lines). Each of the two
// lines of a name goes down to the same share of the largest size two lines
// fit the name's box in.
constexpr double kSmallestShare = 0.7;

// Right-to-left lines of a left-aligned label end where the text column
// ends, all of them at one edge: with a photo in the logo box this far
// before the box; without one where the strip under the name ends, as far in
// as the name starts after the strip's start.
constexpr int kColumnGapTwips = 90;

// Lines keep this far inside the card's outline (the six-card sheet's cut
// line): no glyph touches it.
constexpr int kOutlineGapTwips = 45;

// A dotted border is three pixels on, three off, like a one-pixel GDI dot pen.
constexpr qreal kDotLength = 3;

// Slack around a text's line box when deciding whether two elements can
// touch: glyphs may reach a little outside their advance and line height.
constexpr int kInkSlack = 2;

QRect PixelRect(const Element& e, int dpi)
{
    return QRect(TwipsToPixels(e.left, dpi), TwipsToPixels(e.top, dpi),
                 TwipsToPixels(e.width, dpi), TwipsToPixels(e.height, dpi));
}

bool VisibleIn(const Element& e, const SheetContent& c)
{
    return e.shown == nullptr || c.*e.shown;
}

void DrawSunkenEdge(QPainter& p, int w, int h)
{
    if (w < 2 * kCardEdgePixels || h < 2 * kCardEdgePixels)
        return;
    const QColor shadow = ColourOf(display::SystemColour(display::kColourButtonShadow));
    const QColor highlight = ColourOf(display::SystemColour(display::kColourButtonHighlight));
    const QColor darkShadow = ColourOf(display::SystemColour(display::kColor3DDarkShadow));
    const QColor light = ColourOf(display::SystemColour(display::kColor3DLight));
    // Outer ring, then inner ring; the lower-right lines own the corners.
    p.fillRect(0, 0, w - 1, 1, shadow);
    p.fillRect(0, 0, 1, h - 1, shadow);
    p.fillRect(0, h - 1, w, 1, highlight);
    p.fillRect(w - 1, 0, 1, h, highlight);
    p.fillRect(1, 1, w - 3, 1, darkShadow);
    p.fillRect(1, 1, 1, h - 3, darkShadow);
    p.fillRect(1, h - 2, w - 2, 1, light);
    p.fillRect(w - 2, 1, 1, h - 2, light);
}

void DrawDottedRect(QPainter& p, const QRect& r, const QColor& colour)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QPen pen(colour, 1);
    pen.setDashPattern({kDotLength, kDotLength});
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // An aliased one-pixel outline of QRect(x, y, w - 1, h - 1) covers
    // exactly the w x h pixels of r.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

}  // namespace

// The layout of one card for one content: every element's place in pixels
// inside the card's inner area, what it shows and whether it is visible.
// The same layout serves all six copies.
class SheetRenderer::Impl {
public:
    explicit Impl(int dpi);

    void Layout(const SheetContent& content);
    CardCheck Check(const SheetContent& content) const;
    // Paints one card with its top-left outer corner at the painter's
    // origin; without `edge`, only its face, with the face's corner there.
    // With `print`, gradient strips are drawn from pictures painted once per
    // renderer, so that on PDF pages and printers every card shares one
    // picture of each strip instead of embedding its own.
    void PaintCard(QPainter& p, int copy, bool edge = true, bool outline = true, bool print = false) const;
    // True when the stacking order of copy 0 can change pixels: two elements
    // of the reordered group paint where the other paints.
    bool CopyZeroDiffers() const;

    void RenderSheetImage();
    const QImage& Sheet() const { return m_sheet; }

    QSize CardSize() const { return m_cardSize; }
    QSize FaceSize() const { return m_innerRect.size(); }
    void SetMarkArea(const QRect& area);
    QRect MarkArea() const { return m_markArea; }
    void SetRowSpread(double spread);
    double RowSpread() const { return m_rowSpread; }
    QRect ContentBox();
    QRect DesignRect(ElementId id) const { return m_designRects[static_cast<int>(id)]; }
    QPoint CardOrigin(int copy) const { return m_cardOrigins[copy]; }

    // A label's font at one pixel size, with its metrics.
    struct SizedFont {
        QFont font;
        QFontMetrics metrics;
    };

    struct Placed {
        bool visible = false;
        QRect rect;             // pixels, card inner area coordinates
        QRect textBox;          // labels: from the first line's ascent to the last one's descent
        QString text;           // labels: the text asked for
        QStringList lines;      // labels: the lines drawn, cut to fit when `clipped`
        QList<int> lineWidths;  // advance of each line
        const SizedFont* font = nullptr;  // labels: the size drawn in
        bool shrunk = false;    // drawn smaller than designed, to fit the card
        bool clipped = false;   // cut at a character boundary even at the smallest size
        // Set on two lines to fit, each in its own size: lineFonts.
        bool wrapped = false;
        std::array<const SizedFont*, 2> lineFonts{};
        // Left-aligned labels: bit n set when line n is right-to-left; such
        // a line ends at rtlRight (or starts at the label's left when longer).
        quint64 rtlLines = 0;
        int rtlRight = 0;
        // Labels: each line laid out ahead for a PDF page, or none.
        std::vector<std::shared_ptr<const output::ShapedAhead>> ahead;
    };

    // The layout made by the last Layout, its fonts given by size; and
    // such a layout taken over, as if Layout(content) had made it.
    void ExportLayout(CardLayout& layout, int pdfDpi) const;
    void ImportLayout(const SheetContent& content, const CardLayout& layout);

private:

    // Places the elements, the face and the lines beside the logo box for
    // the current row spread; the mark area becomes the whole face.
    void PlaceElements();
    const SizedFont& FontAt(int element, int pixelSize);
    void LayoutLabel(const Element& e, const QString& text, Placed& out);
    void FitLabel(const Element& e, Placed& out);
    bool WrapLabel(const Element& e, int room, Placed& out);
    // Where a right-aligned label's lines end: its design right edge, or the
    // mark area's when that is nearer.
    int RightEdge(const Element& e) const
    {
        return std::min(TwipsToPixels(e.left + e.width, m_dpi), TextArea().right() + 1);
    }
    // Where line `n` of a placed label starts.
    int LineX(const Element& e, const Placed& placed, qsizetype n) const;
    void PaintElement(QPainter& p, const Element& e, const Placed& placed, bool outline, bool print) const;
    void PaintLabel(QPainter& p, const Element& e, const Placed& placed) const;
    void PaintCardImage(QImage& image, int copy) const;
    // Scales the photo for the logo box when first painted there: PDF
    // pages and printers draw it from DevicePhoto instead, and never need
    // it.
    void ScalePhoto(const QImage& photo, QSize size) const;
    // The photo for a logo box covering `device` pixels: its centred part
    // with the box's proportions, at most `device` pixels large.
    const QImage& DevicePhoto(QSize device) const;
    void BlitCard(const QImage& card, int copy);
    void CopyCardBlock(int fromCopy, int toCopy);

    int m_dpi;
    QSize m_cardSize;
    QRect m_innerRect;  // in card coordinates
    QRect m_markArea;   // in face coordinates; see SheetRenderer::SetMarkArea
    double m_rowSpread = 1;  // see SheetRenderer::SetRowSpread
    std::array<QPoint, kCardCount> m_cardOrigins;
    std::array<QRect, kElementCount> m_designRects;
    std::array<int, kElementCount> m_designPixels{};
    std::array<int, kElementCount> m_designAscent{};
    std::array<int, kElementCount> m_lineHeight{};
    // Where right-to-left lines of left-aligned labels end (kColumnGapTwips):
    // with a photo in the logo box, and without one.
    std::array<int, kElementCount> m_columnRight{};
    std::array<int, kElementCount> m_columnRightWithoutPhoto{};
    bool m_photoShown = false;  // the card being laid out shows a photo
    // The part of the mark area lines are fitted to: inside the outline by
    // kOutlineGapTwips.
    QRect TextArea() const;
    // The name's two lines: the largest size two lines fit its box in, and
    // their baselines below the box's top.
    int m_twoLinePixels = 0;
    int m_twoLineHeight = 0;
    std::array<int, 2> m_twoLineBaselines{};
    // Labels' fonts by pixel size; map nodes stay put, so Placed can point
    // into them.
    std::array<std::map<int, SizedFont>, kElementCount> m_fonts;
    std::array<std::optional<gradient::GradientStrip>, kElementCount> m_strips;
    const QImage& StripImage(int element, QSize size) const;
    mutable std::array<QImage, kElementCount> m_stripImages;

    std::array<Placed, kElementCount> m_placed;
    QImage m_photo;          // the content's photo (shared, not copied)
    mutable QImage m_scaledPhoto;  // the photo scaled to cover the logo box
    mutable QRect m_photoPart;     // its centred part the size of the box: what shows
    mutable QSize m_scaledFor;     // the box m_scaledPhoto was made for
    mutable qint64 m_scaledKey = 0;
    mutable QImage m_devicePhoto;  // the same for a scaled painter
    mutable qint64 m_deviceKey = 0;
    mutable QSize m_deviceFor;

    QImage m_sheet;          // BGR888, white between the cards
    QImage m_card;           // RGB32 scratch card
};

SheetRenderer::Impl::Impl(int dpi) : m_dpi(dpi)
{
    for (int k = 0; k < kCardCount; ++k) {
        m_cardOrigins[k] = QPoint(TwipsToPixels(kCardPlacements[k].left, dpi),
                                  TwipsToPixels(kCardPlacements[k].top, dpi));
    }
    for (const Element& e : Elements()) {
        const int i = static_cast<int>(e.id);
        if (e.kind == ElementKind::Label) {
            m_designPixels[i] = display::CentipointsToPixels(e.font.centipoints, dpi);
            m_designAscent[i] = DesignAscent(e.font, dpi);
            m_lineHeight[i] = DesignLineHeight(e.font, dpi);
            FontAt(i, m_designPixels[i]);
        }
        if (e.kind == ElementKind::GradientLine) {
            gradient::GradientStrip& strip = m_strips[i].emplace();
            strip.SetFont(CardFont(e.font, dpi));
            strip.Resize(e.width, e.height, dpi);
            if (e.gradColour1)
                strip.SetColor1(*e.gradColour1);
            if (e.gradColour2)
                strip.SetColor2(*e.gradColour2);
        }
    }
    PlaceElements();
}

namespace {

// Boxes taller than the tallest line (the name's) span several rows: they
// stretch when the rows are spread.
bool StretchesWithRows(const Element& e)
{
    return e.kind != ElementKind::Label && e.kind != ElementKind::GradientLine
        && e.height > ElementFor(ElementId::Name).height;
}

}  // namespace

void SheetRenderer::Impl::PlaceElements()
{
    // At a spread of 1 every value is the design's own, to the pixel: the
    // six-card sheet stays as it is.
    const auto spread = [&](int y) {
        return m_rowSpread == 1 ? y : static_cast<int>(std::lround(y * m_rowSpread));
    };
    const int faceHeight = TwipsToPixels(kCardHeightTwips, m_dpi) - 2 * kCardEdgePixels;
    m_cardSize = QSize(TwipsToPixels(kCardWidthTwips, m_dpi), spread(faceHeight) + 2 * kCardEdgePixels);
    m_innerRect = QRect(kCardEdgePixels, kCardEdgePixels, m_cardSize.width() - 2 * kCardEdgePixels,
                        m_cardSize.height() - 2 * kCardEdgePixels);
    m_markArea = QRect(QPoint(0, 0), m_innerRect.size());
    for (const Element& e : Elements()) {
        QRect r = PixelRect(e, m_dpi);
        const int top = spread(r.top());
        const int bottom = StretchesWithRows(e) ? spread(r.top() + r.height()) : top + r.height();
        m_designRects[static_cast<int>(e.id)] = QRect(r.left(), top, r.width(), bottom - top);
    }
    for (const Element& e : Elements()) {
        const int i = static_cast<int>(e.id);
        if (e.kind != ElementKind::Label || e.align != TextAlign::Left)
            continue;
        const Element& logo = ElementFor(ElementId::LogoFrame);
        const Element& strip = ElementFor(ElementId::UpperStrip);
        m_columnRight[i] = TwipsToPixels(logo.left - kColumnGapTwips, m_dpi);
        m_columnRightWithoutPhoto[i] = TwipsToPixels(strip.left + strip.width - std::max(0, e.left - strip.left), m_dpi);
    }
    // Two lines of the name in the box from its top down to the strip under
    // it, both lines' boxes as tall as the design font's at their size.
    const FontSpec& nameFont = ElementFor(ElementId::Name).font;
    const int name = static_cast<int>(ElementId::Name);
    const int box = m_designRects[static_cast<int>(ElementId::UpperStrip)].top() - m_designRects[name].top();
    int size = m_designPixels[name];
    while (size > 1 && 2 * DesignLineHeightAtPixels(nameFont, size) > box)
        --size;
    m_twoLinePixels = size;
    const int ascent = DesignAscentAtPixels(nameFont, size);
    const int lineHeight = DesignLineHeightAtPixels(nameFont, size);
    m_twoLineHeight = 2 * lineHeight;
    m_twoLineBaselines = {ascent, lineHeight + ascent};
}

void SheetRenderer::Impl::SetRowSpread(double spread)
{
    const double value = std::isfinite(spread) ? std::max(1.0, spread) : 1.0;
    if (value == m_rowSpread)
        return;
    m_rowSpread = value;
    PlaceElements();
}

QRect SheetRenderer::Impl::ContentBox()
{
    QRect box;
    for (const Element& e : Elements()) {
        const int i = static_cast<int>(e.id);
        const QRect& r = m_designRects[i];
        switch (e.kind) {
        case ElementKind::Label: {
            // The lines that show a contact's fields (not the logo box's
            // placeholder caption), capitals to descenders on the design's
            // baseline at the design size: a line's letters, not its box.
            if (!e.text)
                break;
            const QFontMetrics& fm = FontAt(i, m_designPixels[i]).metrics;
            const int baseline = r.top() + m_designAscent[i];
            int left = r.left();
            int right = r.left() + 1;
            if (e.align == TextAlign::Right) {
                left = TwipsToPixels(e.left + e.width, m_dpi) - 1;
                right = left + 1;
            } else if (e.align == TextAlign::Centre) {
                right = r.left() + r.width();
            }
            box |= QRect(QPoint(left, baseline - fm.capHeight()), QPoint(right - 1, baseline + fm.descent() - 1));
            break;
        }
        case ElementKind::GradientLine:
        case ElementKind::Image:
            box |= r;
            break;
        case ElementKind::Shape:
        case ElementKind::PictureBox:
            // The outline (the six-card sheet's cut line), the logo box's
            // placeholder frame (shown on the blank design only), white
            // boxes, and the natural-size photo inside the logo box.
            break;
        }
    }
    return box;
}

const SheetRenderer::Impl::SizedFont& SheetRenderer::Impl::FontAt(int element, int pixelSize)
{
    auto& sizes = m_fonts[element];
    auto it = sizes.find(pixelSize);
    if (it == sizes.end()) {
        const QFont font = CardFontAtPixels(Elements()[element].font, pixelSize);
        it = sizes.emplace(pixelSize, SizedFont{font, QFontMetrics(font)}).first;
    }
    return it->second;
}

namespace {

// The lines a label shows for `text`. Line breaks (CR LF, LF, CR, and the
// line and paragraph separators U+2028 and U+2029) end a line; any other
// control character (a tab, a vertical tab, a form feed ...) shows as one
// space. Drawn as they are, a tab would jump to a tab stop of the paint
// device (80 of its pixels at 96 dpi, 1000 layout pixels on a 1200-dpi PDF
// page: off the card) and the rest would be boxes; every format and the
// layout now see the same plain line.
QStringList CardLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n' || u == 0x2028 || u == 0x2029) {
            if (u == '\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            lines.append(line);
            line.clear();
        } else if (c.category() == QChar::Other_Control) {
            line.append(QLatin1Char(' '));
        } else {
            line.append(c);
        }
    }
    lines.append(line);
    return lines;
}

// How far a line reaches towards the edge it grows to: its advance plus
// whatever its outermost glyph's ink sticks out beyond it. The outermost
// glyph is the line's last character towards the right, its first towards
// the left; the other way round for a right-to-left line.
int InkExtent(const QString& line, const QFontMetrics& fm, TextAlign align)
{
    if (line.isEmpty())
        return 0;
    int extent = fm.horizontalAdvance(line);
    const bool reversed = line.isRightToLeft();
    if (align == TextAlign::Right) {
        const QChar outer = reversed ? line.back() : line.front();
        if (!outer.isSurrogate())
            extent += std::max(0, -fm.leftBearing(outer));
    } else {
        const QChar outer = reversed ? line.front() : line.back();
        if (!outer.isSurrogate())
            extent += std::max(0, -fm.rightBearing(outer));
    }
    return extent;
}

int WidestInk(const QStringList& lines, const QFontMetrics& fm, TextAlign align)
{
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, InkExtent(line, fm, align));
    return widest;
}

// The longest part of `line` that ends (left-aligned) or starts
// (right-aligned) at a character boundary and fits into `room` pixels.
QString CutToFit(const QString& line, const QFontMetrics& fm, TextAlign align, int room)
{
    std::vector<qsizetype> bounds;  // grapheme boundaries, 0 and size() included
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        bounds.push_back(at);
    const bool keepStart = align != TextAlign::Right;
    const auto piece = [&](size_t k) {
        // k graphemes kept
        return keepStart ? line.first(bounds[k]) : line.sliced(bounds[bounds.size() - 1 - k]);
    };
    size_t low = 0;                  // fits
    size_t high = bounds.size() - 1;  // the whole line, known not to fit
    while (high - low > 1) {
        const size_t mid = low + (high - low) / 2;
        if (InkExtent(piece(mid), fm, align) <= room)
            low = mid;
        else
            high = mid;
    }
    return piece(low);
}

// `line` cut after its last whole word that fits `room` pixels with an
// ellipsis after it, as design texts are cut; at a character boundary
// when the words that fit fill less than half the room (scripts written
// without spaces), and without an ellipsis when not even one fits.
QString CutWithEllipsis(const QString& line, const QFontMetrics& fm, TextAlign align, int room)
{
    const QString ellipsis(QChar(0x2026));
    const QString plain = line.trimmed();
    std::vector<qsizetype> bounds;  // grapheme boundaries, 0 and size() included
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, plain);
    for (qsizetype at = 0; at >= 0; at = finder.toNextBoundary())
        bounds.push_back(at);
    const auto fits = [&](qsizetype length) {
        return InkExtent(plain.first(length).trimmed() + ellipsis, fm, align) <= room;
    };
    size_t low = 0;
    size_t high = bounds.size() - 1;
    while (high - low > 1) {
        const size_t mid = low + (high - low) / 2;
        if (fits(bounds[mid]))
            low = mid;
        else
            high = mid;
    }
    QString cut = plain.first(bounds[low]);
    const bool endsAWord = cut.size() < plain.size() && plain.at(cut.size()).isSpace();
    const qsizetype space = cut.lastIndexOf(QLatin1Char(' '));
    if (!endsAWord && space > 0 && 2 * fm.horizontalAdvance(cut.left(space)) >= room)
        cut = cut.left(space);
    while (!cut.isEmpty() && (cut.back().isSpace() || cut.back().isPunct()) && cut.back() != QLatin1Char(')'))
        cut.chop(1);
    return cut.isEmpty() || !fits(cut.size()) ? CutToFit(line, fm, align, room) : cut + ellipsis;
}

}  // namespace

// A label that would run past the mark area (past its right edge, or for a
// right-aligned one past its left edge) is drawn in the largest smaller size
// of its font that fits, down to kSmallestShare of the design size; beyond
// that the name is set on two lines (WrapLabel) and other lines are cut at a
// character boundary, as is the name when two lines do not fit either. A
// label that fits is left exactly as designed.
void SheetRenderer::Impl::FitLabel(const Element& e, Placed& out)
{
    const int i = static_cast<int>(e.id);
    const QRect& design = m_designRects[i];
    const QRect area = TextArea();
    const int room = e.align == TextAlign::Right ? RightEdge(e) - area.left() : area.right() + 1 - design.left();
    const int designPixels = m_designPixels[i];
    // The advances are known; only a line that comes close to the edge needs
    // its outermost glyph's ink looked at.
    const int widestAdvance = out.lineWidths.isEmpty() ? 0 : *std::max_element(out.lineWidths.begin(), out.lineWidths.end());
    if (widestAdvance + designPixels / 2 <= room || room <= 0)
        return;
    const int widest = WidestInk(out.lines, out.font->metrics, e.align);
    if (widest <= room)
        return;
    const int smallest = std::min(designPixels, static_cast<int>(std::ceil(designPixels * kSmallestShare)));
    const auto fits = [&](int size) { return WidestInk(out.lines, FontAt(i, size).metrics, e.align) <= room; };
    // The advance shrinks about in proportion to the size: start there.
    int size = std::clamp(static_cast<int>(std::floor(double(designPixels) * room / widest)), smallest,
                          designPixels - 1);
    while (size > smallest && !fits(size))
        --size;
    while (size + 1 < designPixels && fits(size + 1))
        ++size;
    out.font = &FontAt(i, size);
    out.shrunk = size < designPixels;
    if (fits(size))
        return;
    if (e.id == ElementId::Name && WrapLabel(e, room, out))
        return;
    for (QString& line : out.lines) {
        if (InkExtent(line, out.font->metrics, e.align) > room) {
            line = CutWithEllipsis(line, out.font->metrics, e.align, room);
            out.clipped = true;
        }
    }
}

namespace {

// A space a line may break at: not a no-break space.
bool IsBreakingSpace(QChar c)
{
    switch (c.unicode()) {
    case 0x00A0:
    case 0x2007:
    case 0x202F:
        return false;
    default:
        return c.isSpace();
    }
}

}  // namespace

// A one-line name too wide for the card even at its smallest size is set on
// two lines, broken at a space, in its box: from its top down to the strip
// under it. Each line is drawn in the largest size that fits the room, at
// most the largest size two lines fit the box in and at least kSmallestShare
// of it, on the baselines of two lines of that size. Of the breaks that
// work, the one whose smaller line is largest wins, then the one whose
// lines are the most even. False, and `out` untouched, when no break works.
bool SheetRenderer::Impl::WrapLabel(const Element& e, int room, Placed& out)
{
    if (out.lines.size() != 1)
        return false;
    const QString text = out.lines.front();
    const int i = static_cast<int>(e.id);
    const int largest = m_twoLinePixels;
    const int smallest = std::max(1, static_cast<int>(std::ceil(largest * kSmallestShare)));
    if (largest < 1 || room <= 0)
        return false;
    // Two lines of the smallest size hold a little less than twice the room:
    // a longer text needs no breaks tried (and a huge one costs nothing).
    const QFontMetrics& narrowest = FontAt(i, smallest).metrics;
    if (narrowest.horizontalAdvance(text) > 2 * room + narrowest.horizontalAdvance(QLatin1Char(' ')))
        return false;
    // The largest size from `smallest` to `largest` that `line` fits the
    // room in, or 0.
    const auto sizeFor = [&](const QString& line) {
        const int full = InkExtent(line, FontAt(i, largest).metrics, e.align);
        if (full <= room)
            return largest;
        int size = std::clamp(static_cast<int>(std::floor(double(largest) * room / full)), smallest, largest - 1);
        while (size < largest - 1 && InkExtent(line, FontAt(i, size + 1).metrics, e.align) <= room)
            ++size;
        while (size >= smallest && InkExtent(line, FontAt(i, size).metrics, e.align) > room)
            --size;
        return size >= smallest ? size : 0;
    };
    struct Break {
        QString first, second;
        int firstSize = 0, secondSize = 0;
        int widest = 0;
    };
    std::optional<Break> best;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!IsBreakingSpace(text[at]) || (at > 0 && IsBreakingSpace(text[at - 1])))
            continue;
        Break candidate{text.first(at).trimmed(), text.sliced(at + 1).trimmed()};
        if (candidate.first.isEmpty() || candidate.second.isEmpty())
            continue;
        candidate.firstSize = sizeFor(candidate.first);
        if (!candidate.firstSize)
            break;  // later breaks only make the first line longer
        candidate.secondSize = sizeFor(candidate.second);
        if (!candidate.secondSize)
            continue;
        candidate.widest = std::max(FontAt(i, candidate.firstSize).metrics.horizontalAdvance(candidate.first),
                                    FontAt(i, candidate.secondSize).metrics.horizontalAdvance(candidate.second));
        const int smaller = std::min(candidate.firstSize, candidate.secondSize);
        const int bestSmaller = best ? std::min(best->firstSize, best->secondSize) : 0;
        if (!best || smaller > bestSmaller || (smaller == bestSmaller && candidate.widest < best->widest))
            best = std::move(candidate);
    }
    if (!best)
        return false;
    out.lines = {best->first, best->second};
    out.lineFonts = {&FontAt(i, best->firstSize), &FontAt(i, best->secondSize)};
    out.font = out.lineFonts[best->firstSize >= best->secondSize ? 0 : 1];
    out.wrapped = true;
    out.shrunk = true;
    out.clipped = false;
    return true;
}

void SheetRenderer::Impl::LayoutLabel(const Element& e, const QString& text, Placed& out)
{
    const int i = static_cast<int>(e.id);
    out.text = text;
    out.font = &FontAt(i, m_designPixels[i]);
    out.shrunk = false;
    out.clipped = false;
    out.wrapped = false;
    out.rtlLines = 0;
    out.lineWidths.clear();
    out.lines = CardLines(text);

    int width = 0;
    const auto measure = [&] {
        out.lineWidths.clear();
        width = 0;
        for (qsizetype n = 0; n < out.lines.size(); ++n) {
            const QString& line = out.lines[n];
            const QFontMetrics& metrics = out.wrapped ? out.lineFonts[n]->metrics : out.font->metrics;
            const int w = line.isEmpty() ? 0 : metrics.horizontalAdvance(line);
            out.lineWidths.append(w);
            width = std::max(width, w);
        }
    };
    measure();
    const QRect& design = m_designRects[i];
    if (!e.autoSize) {
        out.rect = design;
    } else if (!text.isEmpty()) {
        FitLabel(e, out);
        if (out.shrunk || out.clipped)
            measure();
    }
    // Where the face drawn puts its letters: the line box can be taller (the
    // design font's), and neighbouring lines' boxes may touch where no ink does.
    const QFontMetrics& fm = out.font->metrics;
    const auto textBox = [&](const QRect& box) {
        if (out.wrapped) {
            const QFontMetrics& first = out.lineFonts[0]->metrics;
            const QFontMetrics& second = out.lineFonts[1]->metrics;
            const int top = box.top() + m_twoLineBaselines[0] - first.ascent();
            const int bottom = box.top() + m_twoLineBaselines[1] + second.descent();
            return QRect(box.left(), top, box.width(), bottom - top);
        }
        const int top = box.top() + m_designAscent[i] - fm.ascent();
        const int bottom = box.top() + (static_cast<int>(out.lines.size()) - 1) * m_lineHeight[i] + m_designAscent[i]
                           + fm.descent();
        return QRect(box.left(), top, box.width(), bottom - top);
    };
    if (!e.autoSize) {
        out.textBox = textBox(out.rect);
        return;
    }
    // An auto-sized label takes the size of its text. A right-aligned one
    // keeps its right edge where the design puts it and grows to the left.
    // Lines are as tall as the design font's, whatever face draws them.
    const int height = out.wrapped ? m_twoLineHeight : static_cast<int>(out.lines.size()) * m_lineHeight[i];
    const int left = e.align == TextAlign::Right ? RightEdge(e) - width : design.left();
    int right = left + width;
    if (e.align == TextAlign::Left) {
        // Right-to-left lines (their first strong character is) end where
        // the text column ends; see LineX.
        const qsizetype count = std::min<qsizetype>(out.lines.size(), 64);
        for (qsizetype n = 0; n < count; ++n) {
            if (out.lines[n].isRightToLeft())
                out.rtlLines |= quint64(1) << n;
        }
        if (out.rtlLines) {
            const int column = m_photoShown ? m_columnRight[i] : m_columnRightWithoutPhoto[i];
            out.rtlRight = std::min(column, TextArea().right() + 1);
            right = std::max(right, out.rtlRight);
        }
    }
    out.rect = QRect(left, design.top(), right - left, height);
    out.textBox = textBox(out.rect);
}

int SheetRenderer::Impl::LineX(const Element& e, const Placed& placed, qsizetype n) const
{
    const QRect& r = placed.rect;
    const int lineWidth = placed.lineWidths[n];
    switch (e.align) {
    case TextAlign::Right: return r.left() + r.width() - lineWidth;
    case TextAlign::Centre: return r.left() + (r.width() - lineWidth) / 2;
    case TextAlign::Left: break;
    }
    // A right-to-left line ends at the column's end, or starts at the
    // label's left edge when it is longer than the column.
    if (n < 64 && (placed.rtlLines >> n) & 1)
        return std::max(r.left(), placed.rtlRight - lineWidth);
    return r.left();
}

void SheetRenderer::Impl::Layout(const SheetContent& content)
{
    m_photo = content.photo;
    m_photoShown = !content.photo.isNull() && content.photoVisible;
    for (const Element& e : Elements()) {
        Placed& placed = m_placed[static_cast<int>(e.id)];
        placed.visible = VisibleIn(e, content);
        placed.rect = m_designRects[static_cast<int>(e.id)];
        placed.ahead.clear();
        if (e.kind == ElementKind::Label) {
            LayoutLabel(e, e.text ? content.*e.text : QString::fromUtf8(e.caption), placed);
        }
    }
}

// What one renderer's layout of a card hands to another: the placed
// elements, their fonts by pixel size (each renderer has its own fonts).
class CardLayout {
public:
    std::array<SheetRenderer::Impl::Placed, kElementCount> placed;
    std::array<int, kElementCount> fontPixels{};
    std::array<std::array<int, 2>, kElementCount> lineFontPixels{};
};

void SheetRenderer::Impl::ExportLayout(CardLayout& layout, int pdfDpi) const
{
    for (int i = 0; i < kElementCount; ++i) {
        Placed& placed = layout.placed[i];
        placed = m_placed[i];
        if (pdfDpi > 0 && placed.visible && placed.font && !placed.text.isEmpty()) {
            // As PaintLabel draws them.
            for (qsizetype n = 0; n < placed.lines.size(); ++n) {
                const QFont& font = placed.wrapped ? placed.lineFonts[n]->font : placed.font->font;
                placed.ahead.push_back(placed.lines[n].isEmpty() ? nullptr
                                                                 : output::ShapeLineAhead(font, placed.lines[n], pdfDpi));
            }
        }
        layout.fontPixels[i] = placed.font ? placed.font->font.pixelSize() : 0;
        for (int n = 0; n < 2; ++n)
            layout.lineFontPixels[i][n] = placed.lineFonts[n] ? placed.lineFonts[n]->font.pixelSize() : 0;
        placed.font = nullptr;
        placed.lineFonts = {};
    }
}

void SheetRenderer::Impl::ImportLayout(const SheetContent& content, const CardLayout& layout)
{
    m_photo = content.photo;
    for (int i = 0; i < kElementCount; ++i) {
        Placed& placed = m_placed[i];
        placed = layout.placed[i];
        if (layout.fontPixels[i] > 0)
            placed.font = &FontAt(i, layout.fontPixels[i]);
        for (int n = 0; n < 2; ++n) {
            if (layout.lineFontPixels[i][n] > 0)
                placed.lineFonts[n] = &FontAt(i, layout.lineFontPixels[i][n]);
        }
    }
}

CardCheck SheetRenderer::Impl::Check(const SheetContent& content) const
{
    CardCheck check;
    for (const Element& e : Elements()) {
        const int i = static_cast<int>(e.id);
        const Placed& placed = m_placed[i];
        if (e.kind != ElementKind::Label || !e.text || !placed.visible)
            continue;
        LabelCheck label;
        label.id = e.id;
        label.text = content.*e.text;
        label.shown = placed.clipped ? placed.lines.join(QLatin1Char('\n')) : label.text;
        label.designPixels = m_designPixels[i];
        label.pixels = placed.font->font.pixelSize();
        label.shrunk = placed.shrunk;
        label.clipped = placed.clipped;
        label.wrapped = placed.wrapped;
        label.lines = placed.lines;
        for (qsizetype n = 0; n < placed.lines.size(); ++n)
            label.linePixels.append((placed.wrapped ? placed.lineFonts[n] : placed.font)->font.pixelSize());
        label.missing = MissingCharacters(e.font, label.text);
        check.labels.append(label);
    }
    if (!content.photo.isNull() && content.photoVisible)
        check.photoSize = content.photo.size();
    check.logoBox = m_designRects[static_cast<int>(ElementId::LogoPhoto)].size();
    return check;
}

void SheetRenderer::Impl::ScalePhoto(const QImage& photo, QSize size) const
{
    if (m_scaledKey == photo.cacheKey() && m_scaledFor == size)
        return;
    // The photo keeps its proportions: scaled to cover the whole box and
    // centred, what reaches past the box cut off. Scaling once here, with
    // area averaging, looks better than letting the painter sample a large
    // photo down, and serves all six copies.
    m_scaledPhoto = photo.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    m_photoPart = QRect((m_scaledPhoto.width() - size.width()) / 2, (m_scaledPhoto.height() - size.height()) / 2,
                        size.width(), size.height());
    m_scaledFor = size;
    m_scaledKey = photo.cacheKey();
}

const QImage& SheetRenderer::Impl::DevicePhoto(QSize device) const
{
    if (m_deviceKey == m_photo.cacheKey() && m_deviceFor == device)
        return m_devicePhoto;
    // As on the layout's pixels (ScalePhoto), the photo covers the box with
    // its proportions kept: its centred part with the box's proportions
    // shows. Where the device has more pixels than the photo, that part is
    // taken at the photo's own pixels and the painter enlarges it; the
    // document then holds no more pixels than the photo has.
    const QSize photo = m_photo.size();
    const double cover = std::max(double(device.width()) / photo.width(), double(device.height()) / photo.height());
    if (cover >= 1) {
        // What is cut off is as much on either side (the part's length
        // within a pixel of the box's proportions), or an enlarged photo
        // would sit up to half a photo pixel off the box's centre.
        const auto margin = [](int whole, double wanted) {
            return std::clamp(static_cast<int>(std::lround((whole - wanted) / 2)), 0, (whole - 1) / 2);
        };
        const QPoint cut(margin(photo.width(), device.width() / cover), margin(photo.height(), device.height() / cover));
        const QSize part(photo.width() - 2 * cut.x(), photo.height() - 2 * cut.y());
        m_devicePhoto = part == photo ? m_photo : m_photo.copy(QRect(cut, part));
    } else {
        const QImage scaled = m_photo.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        m_devicePhoto = scaled.copy(QRect(QPoint((scaled.width() - device.width()) / 2,
                                                 (scaled.height() - device.height()) / 2),
                                          device));
    }
    m_deviceKey = m_photo.cacheKey();
    m_deviceFor = device;
    return m_devicePhoto;
}

bool SheetRenderer::Impl::CopyZeroDiffers() const
{
    // Collect what each reordered element can paint, clipped to the card.
    struct Extent {
        int owner;
        QRect rect;
    };
    std::array<Extent, 4 * kElementCount> extents;
    int count = 0;
    auto add = [&](int owner, const QRect& r) {
        const QRect clipped = r.intersected(m_markArea);
        if (!clipped.isEmpty())
            extents[count++] = {owner, clipped};
    };
    for (const Element& e : Elements()) {
        const int i = static_cast<int>(e.id);
        const Placed& placed = m_placed[i];
        if (!IsInReorderedGroup(e.id) || !placed.visible)
            continue;
        switch (e.kind) {
        case ElementKind::Label:
            if (!placed.text.isEmpty()) {
                QRect r = placed.textBox.adjusted(-kInkSlack, -kInkSlack, kInkSlack, kInkSlack);
                if (!e.autoSize)
                    r = r.intersected(placed.rect);
                add(i, r);
            }
            break;
        case ElementKind::Image:
            if (!m_photo.isNull())
                add(i, placed.rect);
            break;
        case ElementKind::Shape: {
            const QRect& r = placed.rect;
            if (e.backColour) {
                add(i, r);
            } else {
                add(i, QRect(r.left(), r.top(), r.width(), 1));
                add(i, QRect(r.left(), r.bottom(), r.width(), 1));
                add(i, QRect(r.left(), r.top(), 1, r.height()));
                add(i, QRect(r.right(), r.top(), 1, r.height()));
            }
            break;
        }
        default:
            break;
        }
    }
    for (int a = 0; a < count; ++a) {
        for (int b = a + 1; b < count; ++b) {
            if (extents[a].owner != extents[b].owner && extents[a].rect.intersects(extents[b].rect))
                return true;
        }
    }
    return false;
}

void SheetRenderer::Impl::PaintLabel(QPainter& p, const Element& e, const Placed& placed) const
{
    if (placed.text.isEmpty())
        return;
    const QRect& r = placed.rect;
    p.setFont(placed.font->font);
    p.setPen(ColourOf(e.foreColour));
    const bool clip = !e.autoSize;
    if (clip) {
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
    }
    // Baselines lie where the design font puts them (DesignAscent), also
    // for a label drawn smaller to fit or by a stand-in face with other
    // metrics; a name set on two lines has the baselines of two lines of
    // its two-line size.
    const int i = static_cast<int>(e.id);
    for (qsizetype n = 0; n < placed.lines.size(); ++n) {
        int baseline;
        if (placed.wrapped) {
            p.setFont(placed.lineFonts[n]->font);
            baseline = r.top() + m_twoLineBaselines[n];
        } else {
            baseline = r.top() + static_cast<int>(n) * m_lineHeight[i] + m_designAscent[i];
        }
        output::DrawTextLine(p, QPoint(LineX(e, placed, n), baseline), placed.lines[n],
                     n < static_cast<qsizetype>(placed.ahead.size()) ? placed.ahead[n].get() : nullptr);
    }
    if (clip)
        p.restore();
}

void SheetRenderer::Impl::PaintElement(QPainter& p, const Element& e, const Placed& placed, bool outline,
                                       bool print) const
{
    const QRect& r = placed.rect;
    switch (e.kind) {
    case ElementKind::Shape:
        if (e.backColour)
            p.fillRect(r, ColourOf(*e.backColour));
        if (outline || e.id != ElementId::CardOutline)
            DrawDottedRect(p, r, ColourOf(e.foreColour));
        break;
    case ElementKind::Label:
        PaintLabel(p, e, placed);
        break;
    case ElementKind::GradientLine:
        if (print)
            p.drawImage(r.topLeft(), StripImage(static_cast<int>(e.id), r.size()));
        else
            m_strips[static_cast<int>(e.id)]->Paint(p, r);
        break;
    case ElementKind::PictureBox:
        p.fillRect(r, ColourOf(e.backColour.value_or(0xFFFFFF)));
        if (e.id == ElementId::NaturalPhoto && !m_photo.isNull()) {
            // Shown at its natural size from the top-left corner, cut off by
            // the box.
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
            p.drawImage(r.topLeft(), m_photo);
            p.restore();
        }
        break;
    case ElementKind::Image:
        if (m_photo.isNull())
            break;
        if (const QSize device = p.transform().mapRect(QRectF(r)).size().toSize();
            device.width() > r.width() || device.height() > r.height()) {
            // Drawn larger than the layout's pixels (print resolution, PDF):
            // the photo's part that shows at the device's size, no finer than
            // it was decoded, smoothly enlarged the rest of the way.
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(r), DevicePhoto(device));
            p.restore();
        } else {
            ScalePhoto(m_photo, m_designRects[static_cast<int>(ElementId::LogoPhoto)].size());
            p.drawImage(r, m_scaledPhoto, m_photoPart);
        }
        break;
    }
}

const QImage& SheetRenderer::Impl::StripImage(int element, QSize size) const
{
    QImage& image = m_stripImages[element];
    if (image.size() != size) {
        image = QImage(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        m_strips[element]->Paint(painter, QRect(QPoint(0, 0), size));
    }
    return image;
}

void SheetRenderer::Impl::PaintCard(QPainter& p, int copy, bool edge, bool outline, bool print) const
{
    p.save();
    if (edge) {
        DrawSunkenEdge(p, m_cardSize.width(), m_cardSize.height());
        p.translate(m_innerRect.topLeft());
    }
    const QRect inner(QPoint(0, 0), m_innerRect.size());
    p.setClipRect(inner, Qt::IntersectClip);
    // The card face: plain white over the whole inner area; the marks stay
    // in the mark area.
    p.fillRect(inner, Qt::white);
    if (m_markArea != inner)
        p.setClipRect(m_markArea, Qt::IntersectClip);
    const auto order = StackingOrder(copy);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const int i = static_cast<int>(*it);
        if (m_placed[i].visible)
            PaintElement(p, Elements()[i], m_placed[i], outline, print);
    }
    p.restore();
}

void SheetRenderer::Impl::PaintCardImage(QImage& image, int copy) const
{
    QPainter p(&image);
    PaintCard(p, copy);
}

void SheetRenderer::Impl::BlitCard(const QImage& card, int copy)
{
    const QPoint origin = m_cardOrigins[copy];
    const int w = m_cardSize.width();
    uchar* base = m_sheet.bits();
    const qsizetype stride = m_sheet.bytesPerLine();
    for (int y = 0; y < m_cardSize.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(card.constScanLine(y));
        uchar* dst = base + (origin.y() + y) * stride + origin.x() * 3;
        for (int x = 0; x < w; ++x) {
            const QRgb px = src[x];
            dst[0] = static_cast<uchar>(qBlue(px));
            dst[1] = static_cast<uchar>(qGreen(px));
            dst[2] = static_cast<uchar>(qRed(px));
            dst += 3;
        }
    }
}

void SheetRenderer::Impl::CopyCardBlock(int fromCopy, int toCopy)
{
    const QPoint from = m_cardOrigins[fromCopy];
    const QPoint to = m_cardOrigins[toCopy];
    uchar* base = m_sheet.bits();
    const qsizetype stride = m_sheet.bytesPerLine();
    const size_t rowBytes = static_cast<size_t>(m_cardSize.width()) * 3;
    for (int y = 0; y < m_cardSize.height(); ++y) {
        std::memcpy(base + (to.y() + y) * stride + to.x() * 3,
                    base + (from.y() + y) * stride + from.x() * 3, rowBytes);
    }
}

void SheetRenderer::Impl::RenderSheetImage()
{
    const QSize size = SheetPixelSize(m_dpi);
    if (m_sheet.size() != size || m_sheet.format() != QImage::Format_BGR888) {
        m_sheet = QImage(size, QImage::Format_BGR888);
        const int dotsPerMeter = display::DotsPerMetre(m_dpi);
        m_sheet.setDotsPerMeterX(dotsPerMeter);
        m_sheet.setDotsPerMeterY(dotsPerMeter);
        // Only the cards change from sheet to sheet; the white between them
        // is painted once.
        m_sheet.fill(ColourOf(kSheetBackColour));
    }
    if (m_card.size() != m_cardSize)
        m_card = QImage(m_cardSize, QImage::Format_RGB32);

    // Copies 1 to 5 are always alike; copy 0 differs only when its own
    // stacking order changes what shows.
    PaintCardImage(m_card, 1);
    BlitCard(m_card, 1);
    for (int k = 2; k < kCardCount; ++k)
        CopyCardBlock(1, k);
    if (CopyZeroDiffers()) {
        PaintCardImage(m_card, 0);
        BlitCard(m_card, 0);
    } else {
        CopyCardBlock(1, 0);
    }
}

SheetRenderer::SheetRenderer(int dpi) : m_dpi(dpi), m_impl(std::make_unique<Impl>(dpi)) {}

SheetRenderer::~SheetRenderer() = default;

void SheetRenderer::Render(QPainter& painter, const SheetContent& content)
{
    m_impl->Layout(content);
    painter.save();
    painter.fillRect(QRect(QPoint(0, 0), Size()), ColourOf(kSheetBackColour));
    for (int k = 0; k < kCardCount; ++k) {
        painter.save();
        painter.translate(m_impl->CardOrigin(k));
        painter.setClipRect(QRect(QPoint(0, 0), m_impl->CardSize()), Qt::IntersectClip);
        m_impl->PaintCard(painter, k);
        painter.restore();
    }
    painter.restore();
}

const LabelCheck* CardCheck::Label(ElementId id) const&
{
    for (const LabelCheck& label : labels) {
        if (label.id == id)
            return &label;
    }
    return nullptr;
}

CardCheck SheetRenderer::Check(const SheetContent& content)
{
    m_impl->Layout(content);
    return m_impl->Check(content);
}

const QImage& SheetRenderer::RenderImage(const SheetContent& content)
{
    m_impl->Layout(content);
    m_impl->RenderSheetImage();
    return m_impl->Sheet();
}

void SheetRenderer::RenderCard(QPainter& painter, const SheetContent& content, const CardPaint& how)
{
    RenderCard(painter, content, how, nullptr);
}

std::shared_ptr<const CardLayout> SheetRenderer::LayOut(const SheetContent& content, int pdfDpi)
{
    m_impl->Layout(content);
    auto layout = std::make_shared<CardLayout>();
    m_impl->ExportLayout(*layout, pdfDpi);
    return layout;
}

void SheetRenderer::RenderCard(QPainter& painter, const SheetContent& content, const CardPaint& how,
                               const CardLayout* layout)
{
    if (layout)
        m_impl->ImportLayout(content, *layout);
    else
        m_impl->Layout(content);
    painter.save();
    // Without the edge the card is its face, which PaintCard clips to
    // itself: a second clip of the same rectangle would only lengthen every
    // state change a PDF page writes (each writes the whole clip again).
    if (how.sunkenEdge)
        painter.setClipRect(QRect(QPoint(0, 0), m_impl->CardSize()), Qt::IntersectClip);
    m_impl->PaintCard(painter, std::clamp(how.copy, 0, kCardCount - 1), how.sunkenEdge, how.outline, true);
    painter.restore();
}

QSize SheetRenderer::CardSize() const
{
    return m_impl->CardSize();
}

QSize SheetRenderer::CardFaceSize() const
{
    return m_impl->FaceSize();
}

QRect SheetRenderer::CutOutline() const
{
    return m_impl->DesignRect(ElementId::CardOutline);
}

QRect SheetRenderer::Impl::TextArea() const
{
    const int gap = TwipsToPixels(kOutlineGapTwips, m_dpi);
    return m_markArea.intersected(DesignRect(ElementId::CardOutline).adjusted(gap, gap, -gap, -gap));
}

void SheetRenderer::Impl::SetMarkArea(const QRect& area)
{
    const QRect face(QPoint(0, 0), m_innerRect.size());
    m_markArea = area.isEmpty() ? face : area.intersected(face);
}

void SheetRenderer::SetMarkArea(const QRect& area)
{
    m_impl->SetMarkArea(area);
}

QRect SheetRenderer::MarkArea() const
{
    return m_impl->MarkArea();
}

void SheetRenderer::SetRowSpread(double spread)
{
    m_impl->SetRowSpread(spread);
}

double SheetRenderer::RowSpread() const
{
    return m_impl->RowSpread();
}

QRect SheetRenderer::ContentBox() const
{
    return m_impl->ContentBox();
}

}  // namespace card
