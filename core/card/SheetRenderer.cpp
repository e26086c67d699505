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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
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
    // Paints one card with its top-left outer corner at the painter's
    // origin; without `edge`, only its face, with the face's corner there.
    void PaintCard(QPainter& p, int copy, bool edge = true, bool outline = true) const;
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
    struct Placed {
        bool visible = false;
        QRect rect;             // pixels, card inner area coordinates
        QString text;           // labels
        QStringList lines;      // labels whose text holds line breaks
        int singleWidth = 0;    // for `text` on one line
        QList<int> lineWidths;  // for `lines`
    };

    void LayoutLabel(const Element& e, const QString& text, Placed& out) const;
    void PaintElement(QPainter& p, const Element& e, const Placed& placed, bool outline) const;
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
    std::array<std::optional<QFont>, kElementCount> m_fonts;
    std::array<std::optional<QFontMetrics>, kElementCount> m_metrics;
    std::array<std::optional<gradient::GradientStrip>, kElementCount> m_strips;
public:
    // While set, cards are painted for print: gradient strips are drawn from
    // pictures painted once per renderer, so that on PDF pages and printers
    // every card shares one picture of each strip instead of embedding its
    // own.
    bool m_printing = false;
private:
    const QImage& StripImage(int element, QSize size) const;
    mutable std::array<QImage, kElementCount> m_stripImages;

    std::array<Placed, kElementCount> m_placed;
    QImage m_photo;          // the content's photo (shared, not copied)
    QImage m_scaledPhoto;    // the photo stretched over the logo box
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
            m_fonts[i] = CardFont(e.font, dpi);
            m_metrics[i].emplace(*m_fonts[i]);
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

void SheetRenderer::Impl::LayoutLabel(const Element& e, const QString& text, Placed& out) const
{
    const int i = static_cast<int>(e.id);
    const QFontMetrics& fm = *m_metrics[i];
    out.text = text;
    out.lines.clear();
    out.lineWidths.clear();
    int width = 0;
    int lineCount = 1;
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        // A caption with line breaks shows one line per part, as a label does.
        QString normalised = text;
        normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        out.lines = normalised.split(QLatin1Char('\n'));
        for (const QString& line : std::as_const(out.lines)) {
            const int w = fm.horizontalAdvance(line);
            out.lineWidths.append(w);
            width = std::max(width, w);
        }
        lineCount = static_cast<int>(out.lines.size());
    } else {
        width = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
        out.singleWidth = width;
    }

    const QRect& design = m_designRects[i];
    if (!e.autoSize) {
        out.rect = design;
        return;
    }
    // An auto-sized label takes the size of its text. A right-aligned one
    // keeps its right edge where the design puts it and grows to the left.
    const int height = lineCount * fm.height();
    const int left = e.align == TextAlign::Right
                         ? TwipsToPixels(e.left + e.width, m_dpi) - width
                         : design.left();
    out.rect = QRect(left, design.top(), width, height);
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

void SheetRenderer::Impl::ScalePhoto(const QImage& photo, QSize size)
{
    if (m_scaledKey == photo.cacheKey() && m_scaledPhoto.size() == size)
        return;
    // Scaling once here, with area averaging, looks better than letting the
    // painter sample a large photo down, and serves all six copies.
    m_scaledPhoto = photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
                QRect r = placed.rect.adjusted(-kInkSlack, -kInkSlack, kInkSlack, kInkSlack);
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
    const int i = static_cast<int>(e.id);
    const QFontMetrics& fm = *m_metrics[i];
    const QRect& r = placed.rect;
    p.setFont(*m_fonts[i]);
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
    if (placed.lines.isEmpty()) {
        p.drawText(QPoint(lineX(placed.singleWidth), r.top() + fm.ascent()), placed.text);
    } else {
        for (qsizetype n = 0; n < placed.lines.size(); ++n) {
            const int baseline = r.top() + static_cast<int>(n) * fm.height() + fm.ascent();
            p.drawText(QPoint(lineX(placed.lineWidths[n]), baseline), placed.lines[n]);
        }
    }
    if (clip)
        p.restore();
}

void SheetRenderer::Impl::PaintElement(QPainter& p, const Element& e, const Placed& placed, bool outline) const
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
        if (m_printing)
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
            p.drawImage(r, m_scaledPhoto);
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

void SheetRenderer::Impl::PaintCard(QPainter& p, int copy, bool edge, bool outline) const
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
            PaintElement(p, Elements()[i], m_placed[i], outline);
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
    m_impl->m_printing = true;
    m_impl->PaintCard(painter, std::clamp(how.copy, 0, kCardCount - 1), how.sunkenEdge, how.outline);
    m_impl->m_printing = false;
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
