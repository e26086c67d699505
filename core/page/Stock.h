#pragma once

#include "display/Units.h"

#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <span>

// Card stock: the paper the cards are printed on, held as data so that a new
// stock is one row of the table in Stock.cpp. All lengths are millimetres.
namespace page {

inline constexpr double kMmPerInch = display::kMillimetresPerInch;

constexpr double Inches(double inches)
{
    return inches * kMmPerInch;
}

// How a stock's geometry is told to people: in the unit its makers use.
enum class StockUnit { Millimetre, Inch };

struct Stock {
    const char* name;         // what --stock takes
    const char* paper;        // the paper's common name, e.g. "US Letter"
    QPageSize::PageSizeId pageId;  // Custom when no standard size matches
    double pageWidth;
    double pageHeight;
    double cardWidth;
    double cardHeight;
    int columns;
    int rows;
    double left;           // first card's left edge from the page's left
    double top;            // first card's top edge from the page's top
    double columnPitch;    // from one column's left edge to the next one's
    double rowPitch;       // from one row's top edge to the next one's
    StockUnit unit;
    // The six-card sheet itself: its cards are the on-screen card containers
    // at their own size, sunken edge and dotted outline included, rather
    // than the design fitted into a perforated card.
    bool screenSheet;

    int CardCount() const { return columns * rows; }
    // Card `index` in reading order (left to right, then down).
    QRectF CardRect(int index) const;
    QSizeF PageSizeMm() const { return QSizeF(pageWidth, pageHeight); }
    QPageSize PageSize() const;
    // One line for --stock list: name, paper and geometry.
    QString Describe() const;
};

// Every stock, the default ("sheet") first.
std::span<const Stock> Stocks();
const Stock& DefaultStock();
// The stock called `name` (exact, case-insensitive), or nullptr.
const Stock* FindStock(const QString& name);
QStringList StockNames();

}  // namespace page
