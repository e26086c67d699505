#include "card/SheetPage.h"

#include "card/CardTemplate.h"
#include "card/SheetRenderer.h"
#include "display/Units.h"

#include <QPainter>

#include <cmath>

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

void SheetPage::PaintPage(int, QPainter& painter)
{
    static const SheetContent kEmpty;
    painter.save();
    // Painter units are 1/96 inch; the renderer paints in its own pixels.
    const qreal scale = 96.0 / m_renderer.Dpi();
    painter.scale(scale, scale);
    m_renderer.Render(painter, m_content ? *m_content : kEmpty);
    painter.restore();
}

const QImage& SheetPage::PageImage(int, int dpi)
{
    static const SheetContent kEmpty;
    const SheetContent& content = m_content ? *m_content : kEmpty;
    if (dpi == m_renderer.Dpi())
        return m_renderer.RenderImage(content);
    const QSize size = SheetPixelSize(dpi);
    if (m_scaled.size() != size) {
        m_scaled = QImage(size, QImage::Format_RGB32);
        const int dotsPerMeter = display::DotsPerMetre(dpi);
        m_scaled.setDotsPerMeterX(dotsPerMeter);
        m_scaled.setDotsPerMeterY(dotsPerMeter);
    }
    QPainter painter(&m_scaled);
    const qreal scale = double(dpi) / m_renderer.Dpi();
    painter.scale(scale, scale);
    m_renderer.Render(painter, content);
    return m_scaled;
}

}  // namespace card
