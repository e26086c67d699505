#include "page/ContactPage.h"

#include "display/Units.h"
#include "page/PageComposer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace page {
namespace {

// `value` when it is a whole number (to rounding), else nothing.
std::optional<int> Whole(double value)
{
    const double rounded = std::round(value);
    if (std::abs(value - rounded) > 1e-6)
        return std::nullopt;
    return static_cast<int>(rounded);
}

}  // namespace

QPageSize ContactPage::PageSize(int) const
{
    return m_composer.PageStock().PageSize();
}

const card::SheetContent& ContactPage::Content() const
{
    static const card::SheetContent kEmpty;
    return m_content ? *m_content : kEmpty;
}

void ContactPage::PaintPage(int, QPainter& painter)
{
    const std::vector<const card::SheetContent*> cards(m_composer.PageStock().CardCount(), &Content());
    m_composer.PaintPageAt(painter, cards, display::kDefaultDpi, display::kDefaultDpi);
}

const QImage& ContactPage::PageImage(int, int dpi)
{
    const card::SheetContent& content = Content();
    const Stock& stock = m_composer.PageStock();
    card::SheetRenderer& renderer = m_composer.CardRenderer();
    // The six-card sheet at its own resolution is the renderer's picture.
    if (stock.screenSheet && dpi == renderer.Dpi())
        return renderer.RenderImage(content);

    const QSize size = m_composer.PagePixels(dpi);
    if (m_picture.size() != size) {
        m_picture = QImage(size, QImage::Format_RGB32);
        const int dotsPerMeter = display::DotsPerMetre(dpi);
        m_picture.setDotsPerMeterX(dotsPerMeter);
        m_picture.setDotsPerMeterY(dotsPerMeter);
    }
    m_picture.fill(Qt::white);
    const int count = stock.CardCount();
    std::vector<const card::SheetContent*> cards(count, &content);

    // Where every card lands on whole device pixels (96, 120, 144, 300, 600
    // dpi ... on the sheet), the cards painted once are copied to the other
    // places: the picture is the same, painted at a fraction of the cost.
    // The sheet's first card has its own stacking order and is always
    // painted; on stock every card is alike.
    const int painted = stock.screenSheet ? 2 : 1;
    std::vector<QPoint> origins(count);
    bool whole = stock.screenSheet && !m_composer.Style().design && count > painted;
    for (int k = 0; k < count && whole; ++k) {
        const QPointF at = stock.CardRect(k).topLeft() * (dpi / kMmPerInch);
        const std::optional<int> x = Whole(at.x());
        const std::optional<int> y = Whole(at.y());
        whole = x && y;
        if (whole)
            origins[k] = QPoint(*x, *y);
    }
    if (whole)
        std::fill(cards.begin() + painted, cards.end(), nullptr);
    {
        QPainter painter(&m_picture);
        m_composer.PaintPageAt(painter, cards, dpi, dpi);
    }
    if (!whole)
        return m_picture;
    // The card's device pixels, partly covered edge rows included.
    const double scale = double(dpi) / renderer.Dpi();
    const QSize card(int(std::ceil(renderer.CardSize().width() * scale)),
                     int(std::ceil(renderer.CardSize().height() * scale)));
    const int source = painted - 1;
    const qsizetype stride = m_picture.bytesPerLine();
    uchar* bits = m_picture.bits();
    for (int k = painted; k < count; ++k) {
        const QRect target = QRect(origins[k], card).intersected(m_picture.rect());
        for (int y = 0; y < target.height(); ++y) {
            std::memcpy(bits + (origins[k].y() + y) * stride + origins[k].x() * 4,
                        bits + (origins[source].y() + y) * stride + origins[source].x() * 4,
                        size_t(target.width()) * 4);
        }
    }
    return m_picture;
}

}  // namespace page
