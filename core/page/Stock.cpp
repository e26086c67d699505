/*
 * Holds the three built-in stocks in one static table and works out any stock's geometry from its
 * fields: card rectangles in reading order, the front and back halves of folded labels, fold lines
 * and the page size. It also builds the texts people read, in the stock's own unit. Lookup by name
 * tries the built-in names first, in any case, and only then the installed catalogue, which
 * InstalledStocks reads on its first call. StockSlug turns typed names into one comparable form,
 * which SuggestStocks then ranks for UnknownStockMessage.
 */
#include "page/Stock.h"

#include "page/StockDatabase.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace page {
namespace {

// The six-card sheet's layout is kept in twips (1440 per inch).
constexpr double Twips(int twips)
{
    // Twips(10800) is 10800 / 1440 = 7.5 inches, returned as millimetres like every other stock
    // length.
    return twips * kMmPerInch / display::kTwipsPerInch;
}

// Every built-in stock carries "card" and the business-card category so category filters find it;
// brand, fold, cards and corners keep their defaults, so each is a plain grid.
Stock BuiltIn(const char* name, const char* paper, QPageSize::PageSizeId pageId, QSizeF page, QSizeF card,
              int columns, int rows, QPointF first, QSizeF pitch, StockUnit unit, bool screenSheet)
{
    Stock stock;
    stock.name = QString::fromLatin1(name);
    stock.paper = QString::fromLatin1(paper);
    stock.pageId = pageId;
    stock.pageWidth = page.width();
    stock.pageHeight = page.height();
    stock.cardWidth = card.width();
    stock.cardHeight = card.height();
    stock.columns = columns;
    stock.rows = rows;
    stock.left = first.x();
    stock.top = first.y();
    stock.columnPitch = pitch.width();
    stock.rowPitch = pitch.height();
    stock.unit = unit;
    stock.screenSheet = screenSheet;
    stock.categories = {QStringLiteral("card"), QString::fromLatin1(kBusinessCardCategory)};
    return stock;
}

// Built once and never moved, so the pointers FindStock returns and the span Stocks returns stay
// valid; the first entry is what DefaultStock returns.
const std::array<Stock, 3>& BuiltInStocks()
{
    // clang-format off
    static const std::array<Stock, 3> stocks{{
        // name        paper              page id             page width, height           card width, height          cols rows first card                     column, row pitch             unit                   screen
        BuiltIn("sheet",     "six-card sheet", QPageSize::Custom, {Twips(10800), Twips(9495)}, {Twips(5285), Twips(3015)}, 2, 3, {0, 0},                        {Twips(5520), Twips(3240)}, StockUnit::Millimetre, true),
        BuiltIn("letter-10", "US Letter",      QPageSize::Letter, {Inches(8.5), Inches(11)},   {Inches(3.5), Inches(2)},   2, 5, {Inches(0.75), Inches(0.5)}, {Inches(3.5), Inches(2)},   StockUnit::Inch,       false),
        BuiltIn("a4-10",     "A4",             QPageSize::A4,     {210, 297},                  {85, 54},                   2, 5, {15, 13.5},                    {95, 54},                   StockUnit::Millimetre, false),
    }};
    // clang-format on
    return stocks;
}

// A length as a ruler reads it: to 0.1 mm, or to 0.01 in (twips give the
// six-card sheet lengths like 97.3667 mm that no one measures).
QString Length(double mm, StockUnit unit)
{
    // A 3.5 in card, held in millimetres, is divided back to 3.5 in, rounded to hundredths and
    // printed with 'g', so "3.5" has no trailing zeros.
    const double steps = unit == StockUnit::Inch ? 100 : 10;
    const double value = unit == StockUnit::Inch ? mm / kMmPerInch : mm;
    return QString::number(std::round(value * steps) / steps, 'g', 6);
}

QString UnitSuffix(StockUnit unit)
{
    return unit == StockUnit::Inch ? QStringLiteral(" in") : QStringLiteral(" mm");
}

// The number of single-character edits that turn `a` into `b`.
// Typing mistakes between `a` and `b`: characters left out, added, changed,
// and two neighbours swapped ("8317" for "8371") counted as one.
int EditDistance(const QString& a, const QString& b)
{
    // One row per character of `a`, one column per character of `b` plus the empty prefix; the
    // first row is the cost of building each prefix of `b` from nothing.
    const qsizetype width = b.size() + 1;
    // Three rows of the table: two above the current one.
    std::vector<int> before(width), above(width), row(width);
    for (qsizetype j = 0; j < width; ++j)
        above[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j < width; ++j) {
            row[j] = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // The swap case reads the row two above: "8317" against "8371" ends with 1 instead of
            // the 2 that two changes would cost.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // The two swaps rotate the buffers: `above` gets the row just filled, `before` the one
        // above it, and the old `before` is reused as scratch for the next row.
        std::swap(before, above);
        std::swap(above, row);
    }
    // When `a` is empty the loop never runs, and the initial row gives b.size().
    return above[b.size()];
}

}  // namespace

QRectF Stock::CardRect(int index) const
{
    // A card list is bounds-checked and gives a null rectangle when out of range; a grid computes
    // any index without a check.
    if (!IsGrid())
        return index >= 0 && index < cards.size() ? cards[index] : QRectF();
    // With 2 columns, index 3 is column 1, row 1.
    const int column = index % columns;
    const int row = index / columns;
    return QRectF(left + column * columnPitch, top + row * rowPitch, cardWidth, cardHeight);
}

QSizeF Stock::FaceSize() const
{
    switch (fold) {
    case Fold::Vertical: return QSizeF(cardWidth / 2, cardHeight);
    case Fold::Horizontal: return QSizeF(cardWidth, cardHeight / 2);
    case Fold::None: break;
    }
    return QSizeF(cardWidth, cardHeight);
}

QRectF Stock::FaceRect(int index) const
{
    const QRectF label = CardRect(index);
    // A null card stays null instead of gaining a face size at the origin.
    return label.isNull() ? label : QRectF(label.topLeft(), FaceSize());
}

QRectF Stock::FoldedBackRect(int index) const
{
    const QRectF label = CardRect(index);
    switch (fold) {
    // The back is the half the front does not cover: right for a vertical fold, bottom for a
    // horizontal one.
    case Fold::Vertical: return QRectF(label.left() + label.width() / 2, label.top(), label.width() / 2, label.height());
    case Fold::Horizontal: return QRectF(label.left(), label.top() + label.height() / 2, label.width(), label.height() / 2);
    case Fold::None: break;
    }
    return QRectF();
}

QLineF Stock::FoldLine(int index) const
{
    const QRectF label = CardRect(index);
    const QPointF centre = label.center();
    switch (fold) {
    case Fold::Vertical: return QLineF(centre.x(), label.top(), centre.x(), label.bottom());
    case Fold::Horizontal: return QLineF(label.left(), centre.y(), label.right(), centre.y());
    case Fold::None: break;
    }
    return QLineF();
}

Stock PrintShopPage(const QSizeF& cardMm, double bleedMm, bool slug)
{
    Stock page;
    // For an 85 x 54 card with 3 mm bleed and a slug, the margin is 3 + 7 = 10, giving a 105 x 74
    // page with the card at (10, 10).
    const double margin = bleedMm + (slug ? kPrintShopSlug : 0);
    page.name = QStringLiteral("print-shop");
    page.description = QStringLiteral("One card a page, with bleed, for a print shop");
    page.categories = {QLatin1String(kBusinessCardCategory)};
    page.paper = QStringLiteral("Print shop");
    page.pageWidth = cardMm.width() + 2 * margin;
    page.pageHeight = cardMm.height() + 2 * margin;
    page.cardWidth = cardMm.width();
    page.cardHeight = cardMm.height();
    page.columns = 1;
    page.rows = 1;
    page.left = margin;
    page.top = margin;
    // The pitches equal the card size, so Describe reports no gutters.
    page.columnPitch = cardMm.width();
    page.rowPitch = cardMm.height();
    page.printShop = true;
    page.bleed = bleedMm;
    return page;
}

QPageSize Stock::PageSize() const
{
    if (pageId != QPageSize::Custom)
        return QPageSize(pageId);
    // ExactMatch keeps the stock's own size instead of letting Qt snap it to a nearby standard
    // size, and `paper` becomes the page size's name.
    return QPageSize(PageSizeMm(), QPageSize::Millimeter, paper, QPageSize::ExactMatch);
}

bool Stock::InCategory(const QString& category) const
{
    return categories.contains(category, Qt::CaseInsensitive);
}

QString Stock::Title() const
{
    // Built-in stocks have no brand and show their name; others show "Brand part".
    return brand.isEmpty() ? name : brand + u' ' + part;
}

QString Stock::CardSizeText() const
{
    const QSizeF face = FaceSize();
    return QStringLiteral("%1 x %2%3%4")
        .arg(Length(face.width(), unit), Length(face.height(), unit), UnitSuffix(unit),
             IsFolded() ? QStringLiteral(" folded") : QString());
}

QString Stock::FoldText() const
{
    if (!IsFolded())
        return QString();
    const QSizeF face = FaceSize();
    return QStringLiteral(", each folded in half into a card of %1 x %2%3 (its %4 half the front)")
        .arg(Length(face.width(), unit), Length(face.height(), unit), UnitSuffix(unit),
             fold == Fold::Vertical ? QStringLiteral("left") : QStringLiteral("top"));
}

QString Stock::Describe() const
{
    const QString u = UnitSuffix(unit);
    auto len = [&](double mm) { return Length(mm, unit); };
    if (!IsGrid()) {
        return QStringLiteral("%1: %2, %3 x %4%5, %6 cards of %7 x %8%5, not in one grid")
                   .arg(name, paper, len(pageWidth), len(pageHeight), u)
                   .arg(CardCount())
                   .arg(len(cardWidth), len(cardHeight))
            + FoldText();
    }
    QString text = QStringLiteral("%1: %2, %3 x %4%5, %6 cards (%7 columns x %8 rows) of %9 x %10%5, "
                                  "first card %11%5 from the left and %12%5 from the top")
                       .arg(name, paper, len(pageWidth), len(pageHeight), u)
                       .arg(CardCount())
                       .arg(columns)
                       .arg(rows)
                       .arg(len(cardWidth), len(cardHeight), len(left), len(top));
    const double columnGutter = columnPitch - cardWidth;
    const double rowGutter = rowPitch - cardHeight;
    // Pitches no larger than the card mean touching cards; the 1e-9 margin absorbs rounding in the
    // subtraction. A single row or column instead reports only the axis that repeats.
    if (columns > 1 && rows > 1 && columnGutter < 1e-9 && rowGutter < 1e-9) {
        text += QStringLiteral(", no gutters");
    } else {
        if (columns > 1)
            text += QStringLiteral(", columns %1%2 apart").arg(len(columnPitch), u);
        if (rows > 1)
            text += QStringLiteral(", rows %1%2 apart").arg(len(rowPitch), u);
    }
    if (cornerRadius > 0)
        text += QStringLiteral(", corners rounded %1%2").arg(len(cornerRadius), u);
    return text + FoldText();
}

std::span<const Stock> Stocks()
{
    return BuiltInStocks();
}

const Stock& DefaultStock()
{
    return BuiltInStocks().front();
}

const Stock* FindStock(const QString& name)
{
    for (const Stock& stock : BuiltInStocks()) {
        if (name.compare(stock.name, Qt::CaseInsensitive) == 0)
            return &stock;
    }
    // A name with no letters or digits cannot match any catalogue slug, so the database is not
    // read for it.
    if (StockSlug(name).isEmpty())
        return nullptr;
    return InstalledStocks().Find(name);
}

QStringList StockNames()
{
    QStringList names;
    for (const Stock& stock : BuiltInStocks())
        names.append(stock.name);
    return names;
}

QString StockSlug(const QString& text)
{
    QString slug;
    slug.reserve(text.size());
    // A gap only becomes a dash once the next letter or digit arrives and something is already in
    // the slug, so " Avery  8371 " gives "avery-8371" with none at the ends.
    bool gap = false;
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            if (gap && !slug.isEmpty())
                slug += u'-';
            slug += c.toLower();
            gap = false;
        } else {
            gap = true;
        }
    }
    return slug;
}

QStringList SuggestStocks(const QString& name, int count)
{
    const QString typed = StockSlug(name);
    if (typed.isEmpty() || count <= 0)
        return {};
    QString digits;
    for (const QChar c : typed) {
        if (c.isDigit())
            digits += c;
    }
    struct Candidate {
        int rank;  // 0: holds what was typed; 1: holds its part number; 2: a few edits away
        int distance;
        QString name;
    };
    std::vector<Candidate> candidates;
    // Short names allow 2 edits; a 12-character slug allows 3.
    const int allowed = std::max(2, static_cast<int>(typed.size()) / 4);
    // A bare part number ("8317") is also held against each part alone, so
    // that a slip of the fingers in it finds the part ("8371").
    const bool barePart = digits == typed;
    const auto consider = [&](const QString& candidate, const QString& part) {
        const QString slug = StockSlug(candidate);
        int distance = EditDistance(typed, slug);
        if (barePart && !part.isEmpty())
            distance = std::min(distance, EditDistance(typed, StockSlug(part)));
        // Containment wins over everything; a digit run of 3 or more found in the slug comes next;
        // only then does closeness alone count.
        if (slug.contains(typed))
            candidates.push_back({0, distance, candidate});
        else if (digits.size() >= 3 && slug.contains(digits))
            candidates.push_back({1, distance, candidate});
        else if (distance <= allowed)
            candidates.push_back({2, distance, candidate});
    };
    for (const Stock& stock : BuiltInStocks())
        consider(stock.name, stock.part);
    for (const Stock& stock : InstalledStocks().stocks)
        consider(stock.name, stock.part);
    // The stable sort keeps built-in stocks ahead of installed ones, and catalogue order among
    // installed ones, when rank and distance tie.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.rank, a.distance) < std::tie(b.rank, b.distance);
    });
    QStringList names;
    for (const Candidate& candidate : candidates) {
        if (names.size() == count)
            break;
        names.append(candidate.name);
    }
    return names;
}

QString UnknownStockMessage(const QString& name)
{
    const QStringList close = SuggestStocks(name);
    // With nothing close, the built-in names are listed, since they are always present.
    if (close.isEmpty())
        return QStringLiteral("unknown stock '%1' (use %2, or a stock 'quorlin-cli convert --stock list' shows)")
            .arg(name, StockNames().join(QStringLiteral(", ")));
    return QStringLiteral("unknown stock '%1' (did you mean %2? 'quorlin-cli convert --stock list' shows them all)")
        .arg(name, close.join(QStringLiteral(", ")));
}

}  // namespace page
