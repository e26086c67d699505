#include "card/SheetPage.h"

#include "card/CardTemplate.h"
#include "card/SheetRenderer.h"
#include "display/Units.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <cstring>

namespace card {

QPageSize SheetPageSize()
{
    return QPageSize(QSizeF(double(kSheetWidthTwips) / display::kTwipsPerInch, double(kSheetHeightTwips) / display::kTwipsPerInch),
                     QPageSize::Inch, QStringLiteral("Card sheet"), QPageSize::ExactMatch);
}

QPageSize SheetPage::PageSize(int) const
{
    return SheetPageSize();
}

const SheetContent& SheetPage::Content() const
{
    static const SheetContent kEmpty;
    return m_content ? *m_content : kEmpty;
}

void SheetPage::PaintCards(QPainter& painter, const SheetContent& content, int count) const
{
    // White paper, then copies 0 .. count - 1 in their places, in the
    // renderer's own pixels.
    const int rendererDpi = m_renderer.Dpi();
    painter.fillRect(QRect(QPoint(0, 0), m_renderer.Size()), Qt::white);
    SheetRenderer::CardPaint how;
    how.sunkenEdge = true;
    how.outline = true;
    for (int k = 0; k < count; ++k) {
        painter.save();
        painter.translate(QPoint(display::TwipsToPixels(kCardPlacements[k].left, rendererDpi),
                                 display::TwipsToPixels(kCardPlacements[k].top, rendererDpi)));
        how.copy = k;
        m_renderer.RenderCard(painter, content, how);
        painter.restore();
    }
}

void SheetPage::PaintPage(int, QPainter& painter)
{
    const SheetContent& content = Content();
    const int rendererDpi = m_renderer.Dpi();
    painter.save();
    // Painter units are 1/96 inch; the renderer paints in its own pixels.
    const qreal scale = double(display::kDefaultDpi) / rendererDpi;
    painter.scale(scale, scale);
    // The sheet as Render() paints it, card by card through RenderCard, so
    // that the six cards share one picture of each gradient strip instead
    // of drawing every strip line by line into the document.
    PaintCards(painter, content, kCardCount);
    painter.restore();
}

const QImage& SheetPage::PageImage(int, int dpi)
{
    const SheetContent& content = Content();
    if (dpi == m_renderer.Dpi())
        return m_renderer.RenderImage(content);
    const QSize size = SheetPixelSize(dpi);
    if (m_scaled.size() != size) {
        m_scaled = QImage(size, QImage::Format_RGB32);
        const int dotsPerMeter = display::DotsPerMetre(dpi);
        m_scaled.setDotsPerMeterX(dotsPerMeter);
        m_scaled.setDotsPerMeterY(dotsPerMeter);
    }
    const int rendererDpi = m_renderer.Dpi();
    const qreal scale = double(dpi) / rendererDpi;
    QPainter painter(&m_scaled);
    painter.scale(scale, scale);
    // Where every card lands on whole device pixels (96, 120, 144, 300, 600
    // dpi ...), the cards painted once are copied to the other places: the
    // picture is the same, painted at a third of the cost. Copy 0 has its
    // own stacking order and is always painted.
    std::array<QPoint, kCardCount> origins;
    bool whole = true;
    for (int k = 0; k < kCardCount; ++k) {
        const QPoint layout(display::TwipsToPixels(kCardPlacements[k].left, rendererDpi),
                            display::TwipsToPixels(kCardPlacements[k].top, rendererDpi));
        whole = whole && (qint64(layout.x()) * dpi) % rendererDpi == 0 && (qint64(layout.y()) * dpi) % rendererDpi == 0;
        origins[k] = QPoint(int(qint64(layout.x()) * dpi / rendererDpi), int(qint64(layout.y()) * dpi / rendererDpi));
    }
    if (!whole) {
        m_renderer.Render(painter, content);
        return m_scaled;
    }
    PaintCards(painter, content, 2);
    painter.end();
    // The card's device pixels, partly covered edge rows included.
    const QSize card(int(std::ceil(m_renderer.CardSize().width() * scale)),
                     int(std::ceil(m_renderer.CardSize().height() * scale)));
    const qsizetype stride = m_scaled.bytesPerLine();
    uchar* bits = m_scaled.bits();
    for (int k = 2; k < kCardCount; ++k) {
        const QRect target = QRect(origins[k], card).intersected(m_scaled.rect());
        for (int y = 0; y < target.height(); ++y) {
            std::memcpy(bits + (origins[k].y() + y) * stride + origins[k].x() * 4,
                        bits + (origins[1].y() + y) * stride + origins[1].x() * 4, size_t(target.width()) * 4);
        }
    }
    return m_scaled;
}

}  // namespace card
