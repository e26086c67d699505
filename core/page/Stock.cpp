#include "page/Stock.h"

#include <array>
#include <cmath>

namespace page {
namespace {

// The six-card sheet's layout is kept in twips (1440 per inch).
constexpr double Twips(int twips)
{
    return twips * kMmPerInch / display::kTwipsPerInch;
}

// clang-format off
constexpr std::array<Stock, 3> kStocks{{
    // name        paper              page id              page width, height          card width, height         cols rows left          top           column pitch  row pitch      unit                 screen
    {"sheet",     "six-card sheet",  QPageSize::Custom,   Twips(10800), Twips(9495),  Twips(5285), Twips(3015),  2,   3,   0,            0,            Twips(5520),  Twips(3240),  StockUnit::Millimetre, true},
    {"letter-10", "US Letter",       QPageSize::Letter,   Inches(8.5), Inches(11),    Inches(3.5), Inches(2),    2,   5,   Inches(0.75), Inches(0.5),  Inches(3.5),  Inches(2),    StockUnit::Inch,       false},
    {"a4-10",     "A4",              QPageSize::A4,       210,          297,          85,          54,           2,   5,   15,           13.5,         95,           54,           StockUnit::Millimetre, false},
}};
// clang-format on

// A length as a ruler reads it: to 0.1 mm, or to 0.01 in (twips give the
// six-card sheet lengths like 97.3667 mm that no one measures).
QString Length(double mm, StockUnit unit)
{
    const double steps = unit == StockUnit::Inch ? 100 : 10;
    const double value = unit == StockUnit::Inch ? mm / kMmPerInch : mm;
    return QString::number(std::round(value * steps) / steps, 'g', 6);
}

}  // namespace

QRectF Stock::CardRect(int index) const
{
    const int column = index % columns;
    const int row = index / columns;
    return QRectF(left + column * columnPitch, top + row * rowPitch, cardWidth, cardHeight);
}

QPageSize Stock::PageSize() const
{
    if (pageId != QPageSize::Custom)
        return QPageSize(pageId);
    return QPageSize(PageSizeMm(), QPageSize::Millimeter, QString::fromLatin1(paper), QPageSize::ExactMatch);
}

QString Stock::Describe() const
{
    const QString u = unit == StockUnit::Inch ? QStringLiteral(" in") : QStringLiteral(" mm");
    auto len = [&](double mm) { return Length(mm, unit); };
    QString text = QStringLiteral("%1: %2, %3 x %4%5, %6 cards (%7 columns x %8 rows) of %9 x %10%5, "
                                  "first card %11%5 from the left and %12%5 from the top")
                       .arg(QString::fromLatin1(name), QString::fromLatin1(paper), len(pageWidth), len(pageHeight), u)
                       .arg(CardCount())
                       .arg(columns)
                       .arg(rows)
                       .arg(len(cardWidth), len(cardHeight), len(left), len(top));
    const double columnGutter = columnPitch - cardWidth;
    const double rowGutter = rowPitch - cardHeight;
    if (columns > 1 && rows > 1 && columnGutter < 1e-9 && rowGutter < 1e-9) {
        text += QStringLiteral(", no gutters");
    } else {
        if (columns > 1)
            text += QStringLiteral(", columns %1%2 apart").arg(len(columnPitch), u);
        if (rows > 1)
            text += QStringLiteral(", rows %1%2 apart").arg(len(rowPitch), u);
    }
    return text;
}

std::span<const Stock> Stocks()
{
    return kStocks;
}

const Stock& DefaultStock()
{
    return kStocks.front();
}

const Stock* FindStock(const QString& name)
{
    for (const Stock& stock : kStocks) {
        if (name.compare(QLatin1String(stock.name), Qt::CaseInsensitive) == 0)
            return &stock;
    }
    return nullptr;
}

QStringList StockNames()
{
    QStringList names;
    for (const Stock& stock : kStocks)
        names.append(QString::fromLatin1(stock.name));
    return names;
}

}  // namespace page
