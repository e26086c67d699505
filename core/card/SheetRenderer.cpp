#include "card/SheetRenderer.h"

#include "card/CardFonts.h"
#include "card/CardTemplate.h"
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
// size before it is cut.
constexpr double kSmallestShare = 0.7;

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
    const QColor shadow = ColourOf(display::SystemColour(display::kColorButtonShadow));
    const QColor highlight = ColourOf(display::SystemColour(display::kColorButtonHighlight));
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
    QRect DesignRect(ElementId id) const { return m_designRects[static_cast<int>(id)]; }
    QPoint CardOrigin(int copy) const { return m_cardOrigins[copy]; }

private:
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
    };

    const SizedFont& FontAt(int element, int pixelSize);
    void LayoutLabel(const Element& e, const QString& text, Placed& out);
    void FitLabel(const Element& e, Placed& out);
    void PaintElement(QPainter& p, const Element& e, const Placed& placed, bool outline, bool print) const;
    void PaintLabel(QPainter& p, const Element& e, const Placed& placed) const;
    void PaintCardImage(QImage& image, int copy) const;
    void ScalePhoto(const QImage& photo, QSize size);
    // The photo for a logo box covering `device` pixels.
    const QImage& DevicePhoto(QSize device) const;
    void BlitCard(const QImage& card, int copy);
    void CopyCardBlock(int fromCopy, int toCopy);

    int m_dpi;
    QSize m_cardSize;
    QRect m_innerRect;  // in card coordinates
    std::array<QPoint, kCardCount> m_cardOrigins;
    std::array<QRect, kElementCount> m_designRects;
    std::array<int, kElementCount> m_designPixels{};
    std::array<int, kElementCount> m_designAscent{};
    std::array<int, kElementCount> m_lineHeight{};
    // Labels' fonts by pixel size; map nodes stay put, so Placed can point
    // into them.
    std::array<std::map<int, SizedFont>, kElementCount> m_fonts;
    std::array<std::optional<gradient::GradientStrip>, kElementCount> m_strips;
    const QImage& StripImage(int element, QSize size) const;
    mutable std::array<QImage, kElementCount> m_stripImages;

    std::array<Placed, kElementCount> m_placed;
    QImage m_photo;          // the content's photo (shared, not copied)
    QImage m_scaledPhoto;    // the photo scaled to cover the logo box
    QRect m_photoPart;       // its centred part the size of the box: what shows
    QSize m_scaledFor;       // the box m_scaledPhoto was made for
    qint64 m_scaledKey = 0;
    mutable QImage m_devicePhoto;  // the same for a scaled painter
    mutable qint64 m_deviceKey = 0;

    QImage m_sheet;          // BGR888, white between the cards
    QImage m_card;           // RGB32 scratch card
};

SheetRenderer::Impl::Impl(int dpi) : m_dpi(dpi)
{
    m_cardSize = QSize(TwipsToPixels(kCardWidthTwips, dpi), TwipsToPixels(kCardHeightTwips, dpi));
    m_innerRect = QRect(kCardEdgePixels, kCardEdgePixels, m_cardSize.width() - 2 * kCardEdgePixels,
                        m_cardSize.height() - 2 * kCardEdgePixels);
    for (int k = 0; k < kCardCount; ++k) {
        m_cardOrigins[k] = QPoint(TwipsToPixels(kCardPlacements[k].left, dpi),
                                  TwipsToPixels(kCardPlacements[k].top, dpi));
    }
    for (const Element& e : Elements()) {
        const int i = static_cast<int>(e.id);
        m_designRects[i] = PixelRect(e, dpi);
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

// How far a line reaches towards the edge it grows to: its advance plus
// whatever its outermost glyph's ink sticks out beyond it.
int InkExtent(const QString& line, const QFontMetrics& fm, TextAlign align)
{
    if (line.isEmpty())
        return 0;
    int extent = fm.horizontalAdvance(line);
    if (align == TextAlign::Right) {
        const QChar first = line.front();
        if (!first.isSurrogate())
            extent += std::max(0, -fm.leftBearing(first));
    } else {
        const QChar last = line.back();
        if (!last.isSurrogate())
            extent += std::max(0, -fm.rightBearing(last));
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

}  // namespace

// A label that would run off the card (past its right edge, or for a
// right-aligned one past its left edge) is drawn in the largest smaller size
// of its font that fits, down to kSmallestShare of the design size; beyond
// that its lines are cut at a character boundary. A label that fits is left
// exactly as designed.
void SheetRenderer::Impl::FitLabel(const Element& e, Placed& out)
{
    const int i = static_cast<int>(e.id);
    const QRect& design = m_designRects[i];
    const int room = e.align == TextAlign::Right ? TwipsToPixels(e.left + e.width, m_dpi)
                                                 : m_innerRect.width() - design.left();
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
    for (QString& line : out.lines) {
        if (InkExtent(line, out.font->metrics, e.align) > room) {
            line = CutToFit(line, out.font->metrics, e.align, room);
            out.clipped = true;
        }
    }
}

void SheetRenderer::Impl::LayoutLabel(const Element& e, const QString& text, Placed& out)
{
    const int i = static_cast<int>(e.id);
    out.text = text;
    out.font = &FontAt(i, m_designPixels[i]);
    out.shrunk = false;
    out.clipped = false;
    out.lines.clear();
    out.lineWidths.clear();
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        // A caption with line breaks shows one line per part, as a label does.
        QString normalised = text;
        normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        out.lines = normalised.split(QLatin1Char('\n'));
    } else {
        out.lines.append(text);
    }

    int width = 0;
    const auto measure = [&] {
        out.lineWidths.clear();
        width = 0;
        for (const QString& line : std::as_const(out.lines)) {
            const int w = line.isEmpty() ? 0 : out.font->metrics.horizontalAdvance(line);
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
    const int height = static_cast<int>(out.lines.size()) * m_lineHeight[i];
    const int left = e.align == TextAlign::Right
                         ? TwipsToPixels(e.left + e.width, m_dpi) - width
                         : design.left();
    out.rect = QRect(left, design.top(), width, height);
    out.textBox = textBox(out.rect);
}

void SheetRenderer::Impl::Layout(const SheetContent& content)
{
    m_photo = content.photo;
    for (const Element& e : Elements()) {
        Placed& placed = m_placed[static_cast<int>(e.id)];
        placed.visible = VisibleIn(e, content);
        placed.rect = m_designRects[static_cast<int>(e.id)];
        if (e.kind == ElementKind::Label) {
            LayoutLabel(e, e.text ? content.*e.text : QString::fromUtf8(e.caption), placed);
        }
    }
    const QRect& logo = m_designRects[static_cast<int>(ElementId::LogoPhoto)];
    if (!m_photo.isNull() && content.photoVisible)
        ScalePhoto(m_photo, logo.size());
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
        label.missing = MissingCharacters(e.font, label.text);
        check.labels.append(label);
    }
    if (!content.photo.isNull() && content.photoVisible)
        check.photoSize = content.photo.size();
    check.logoBox = m_designRects[static_cast<int>(ElementId::LogoPhoto)].size();
    return check;
}

void SheetRenderer::Impl::ScalePhoto(const QImage& photo, QSize size)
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
    const QSize size(std::min(device.width(), m_photo.width()), std::min(device.height(), m_photo.height()));
    if (size == m_photo.size())
        return m_photo;
    if (m_deviceKey != m_photo.cacheKey() || m_devicePhoto.size() != size) {
        m_devicePhoto = m_photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_deviceKey = m_photo.cacheKey();
    }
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
    const QRect inner(QPoint(0, 0), m_innerRect.size());
    auto add = [&](int owner, const QRect& r) {
        const QRect clipped = r.intersected(inner);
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
    auto lineX = [&](int lineWidth) {
        switch (e.align) {
        case TextAlign::Right: return r.left() + r.width() - lineWidth;
        case TextAlign::Centre: return r.left() + (r.width() - lineWidth) / 2;
        case TextAlign::Left: break;
        }
        return r.left();
    };
    // Baselines lie where the design font puts them (DesignAscent), also
    // for a label drawn smaller to fit or by a stand-in face with other
    // metrics.
    const int i = static_cast<int>(e.id);
    for (qsizetype n = 0; n < placed.lines.size(); ++n) {
        const int baseline = r.top() + static_cast<int>(n) * m_lineHeight[i] + m_designAscent[i];
        p.drawText(QPoint(lineX(placed.lineWidths[n]), baseline), placed.lines[n]);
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
            // the photo at the device's size, no finer than it was decoded,
            // smoothly stretched the rest of the way.
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(r), DevicePhoto(device));
            p.restore();
        } else {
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
    // The card face: plain white over the whole inner area.
    p.fillRect(inner, Qt::white);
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
    m_impl->Layout(content);
    painter.save();
    const QSize size = how.sunkenEdge ? m_impl->CardSize() : m_impl->FaceSize();
    painter.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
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

}  // namespace card
