#pragma once

#include "display/Units.h"

#include <QLineF>
#include <QList>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <span>
#include <vector>

// Card stock: the paper the cards are printed on, held as data. Three stocks
// are built in (the table in Stock.cpp); the others are read at run time from
// the label designer's template database and the user's own stock files
// (StockDatabase.h). All lengths are millimetres.
namespace page {

inline constexpr double kMmPerInch = display::kMillimetresPerInch;

constexpr double Inches(double inches)
{
    return inches * kMmPerInch;
}

// How a stock's geometry is told to people: in the unit its makers use.
enum class StockUnit { Millimetre, Inch };

// Where a stock was found.
enum class StockOrigin { BuiltIn, Database, User };

// A label folded in half into one card, along a line through its middle:
// Vertical runs from the label's top to its bottom (two cards side by
// side), Horizontal from its left to its right (two cards one above the
// other).
enum class Fold { None, Vertical, Horizontal };

// The category business-card stocks carry, as the template database names
// it; the built-in stocks carry it too.
inline constexpr const char* kBusinessCardCategory = "business-card";

// The titles of the stocks of one geometry, one list shared by all of them
// (a group may hold thousands), read as a stock's equivalents: the titles
// but its own.
class EquivalentTitles {
public:
    EquivalentTitles() = default;
    EquivalentTitles(QStringList group, QString own) : m_group(std::move(group)), m_own(std::move(own)) {}

    QStringList Others() const
    {
        QStringList others;
        for (const QString& title : m_group) {
            if (title != m_own)
                others.append(title);
        }
        return others;
    }
    bool Contains(const QString& title) const { return title != m_own && m_group.contains(title); }

private:
    QStringList m_group;
    QString m_own;
};

struct Stock {
    QString name;           // what --stock takes: a built-in name, or the slug of brand and part
    QString brand;          // "Avery"; empty for the built-in stocks
    QString part;           // "8371"
    QString description;    // the maker's words: "Business Cards"
    QStringList categories; // the database's category ids: "card", "business-card", "mail", ...
    // Other products sold with the same geometry, as "Brand part" (the
    // database's `equiv` entries and the stock they name).
    EquivalentTitles equivalents;
    QString paper;          // the paper's common name, e.g. "US Letter"
    QPageSize::PageSizeId pageId = QPageSize::Custom;  // Custom when no standard size matches
    double pageWidth = 0;
    double pageHeight = 0;
    double cardWidth = 0;
    double cardHeight = 0;
    // A regular grid of cards (`cards` empty): columns x rows of them.
    int columns = 0;
    int rows = 0;
    double left = 0;         // first card's left edge from the page's left
    double top = 0;          // first card's top edge from the page's top
    double columnPitch = 0;  // from one column's left edge to the next one's
    double rowPitch = 0;     // from one row's top edge to the next one's
    // Cards that lie in no one regular grid (several layouts on one sheet):
    // every card's rectangle in reading order. Empty for a grid.
    QList<QRectF> cards;
    // The radius of the cards' rounded corners; 0 for square corners.
    double cornerRadius = 0;
    // A folded stock's labels are two cards large and folded in half:
    // cardWidth x cardHeight, CardRect and the crop marks are the whole
    // label as it is cut, the card is its front half (FaceRect) and the
    // other half its back (FoldedBackRect). The front is the half the label
    // starts with as the sheet is read, the left one (the top one for a
    // horizontal fold): the other half folds behind it, printed side out.
    Fold fold = Fold::None;
    StockUnit unit = StockUnit::Millimetre;
    // The six-card sheet itself: its cards are the on-screen card containers
    // at their own size, sunken edge and dotted outline included, rather
    // than the design fitted into a perforated card, and card i is the
    // classic design's copy i (the first stacks its marks in an order of its
    // own, card/CardTemplate.h StackingOrder).
    bool screenSheet = false;
    // A print shop's page (PrintShopPage): one card, the page reaching
    // `bleed` millimetres past it on every side, and with crop marks a slug
    // beyond that for them. Its PDF marks the card as the TrimBox and the
    // card with its bleed as the BleedBox; crop marks keep out of the bleed.
    bool printShop = false;
    double bleed = 0;
    StockOrigin origin = StockOrigin::BuiltIn;
    QString file;  // the template file it was read from; empty for the built-in stocks
    int line = 0;  // the line of its template there

    bool IsGrid() const { return cards.isEmpty(); }
    int CardCount() const { return IsGrid() ? columns * rows : static_cast<int>(cards.size()); }
    // Card `index` in reading order (left to right, then down).
    QRectF CardRect(int index) const;
    QSizeF PageSizeMm() const { return QSizeF(pageWidth, pageHeight); }
    bool IsFolded() const { return fold != Fold::None; }
    // The card's front at position `index`: the label, or its front half on
    // a folded stock. Every card is painted there.
    QRectF FaceRect(int index) const;
    // The size of FaceRect.
    QSizeF FaceSize() const;
    // The other half of a folded label: the card's back once folded. Seen
    // after folding it lies mirrored across the fold, the right way round
    // (a folded sheet shows both printed faces unmirrored), so what is
    // printed there is printed as it should read. Empty when not folded.
    QRectF FoldedBackRect(int index) const;
    // Where a folded label is folded; a null line when not folded.
    QLineF FoldLine(int index) const;
    QPageSize PageSize() const;
    bool InCategory(const QString& category) const;
    // How people name it: "Avery 8371", or the built-in name.
    QString Title() const;
    // The card's size in the stock's unit: "3.5 x 2 in", "85 x 54 mm";
    // for a folded stock the size of one half, "85 x 54 mm folded".
    QString CardSizeText() const;
    // One line for --stock list: name, paper and geometry.
    QString Describe() const;

private:
    // ", each folded in half into a card of ..." for Describe; empty when
    // not folded.
    QString FoldText() const;
};

// What a print shop's page adds beyond the bleed for crop marks: room for
// a mark kCropMarkGap from the bleed, kCropMarkLength long, and a millimetre
// to the page's edge. Millimetres.
inline constexpr double kPrintShopSlug = 7;

// A print shop's page for one card of `cardMm` (Stock::printShop): the card
// with `bleedMm` all round, with `slug` (crop marks asked for) grown by
// kPrintShopSlug on every side.
Stock PrintShopPage(const QSizeF& cardMm, double bleedMm, bool slug);

// The three built-in stocks, the default ("sheet") first. They are always
// there, whatever is installed.
std::span<const Stock> Stocks();
const Stock& DefaultStock();
// The stock called `name`, or nullptr: a built-in name (any case) first,
// else a stock of the database or the user's folder by its brand and part
// in any case and spelling ("Avery 8371", "avery-8371", an equivalent's
// part). Reads the database on first use (InstalledStocks()).
const Stock* FindStock(const QString& name);
// The names of the built-in stocks.
QStringList StockNames();

// The slug a stock is chosen by: lower case, every run of characters other
// than letters and digits one "-", none at either end. "Avery 8371" gives
// "avery-8371", "Zweckform 32010" "zweckform-32010".
QString StockSlug(const QString& text);

// Up to `count` known stock names closest to `name`, closest first: names
// that hold what was typed (or its digits, the part number), then names
// (or, for a bare part number, parts) within a few typing mistakes. Empty
// when nothing is close.
QStringList SuggestStocks(const QString& name, int count = 3);

// "unknown stock 'NAME'" with the closest names (or, when none is close,
// the built-in ones), for a usage error.
QString UnknownStockMessage(const QString& name);

}  // namespace page
