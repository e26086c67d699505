/*
 * Checks the built-in stocks: that their PDF pages have their paper's size in points, that their
 * card grids lie where the makers state, and how Describe words them. PdfMediaBox paints one empty
 * page through PageComposer into an in-memory QPdfWriter and reads back the size the PDF declares.
 */
#include "page/PageComposer.h"
#include "page/Stock.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace page {
namespace {

// The page box a PDF of one page of `stock` declares, in points.
QSizeF PdfMediaBox(const Stock& stock)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(stock.PageSize());
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        PageComposer composer(stock, PageStyle{});
        composer.PaintPage(painter, {});
    }
    const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const QRegularExpressionMatch match = box.match(QString::fromLatin1(buffer.data()));
    // If no MediaBox is found, the empty size returned makes the comparison fail.
    if (!match.hasMatch())
        return {};
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

TEST(Stock, PagesAreTheirPapersExactSizeInPoints)
{
    struct Case {
        const char* stock;
        QSizeF points;
    };
    // A4 is 595.28 x 841.89 pt; PDF page boxes hold it as whole points.
    // The six-card sheet is 7.5 x 6.59375 in.
    const Case cases[] = {
        {"letter-10", {612, 792}},
        {"a4-10", {595, 842}},
        {"sheet", {540, 475}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        const Stock* stock = FindStock(QString::fromLatin1(c.stock));
        ASSERT_NE(stock, nullptr);
        // sizePoints gives whole points, which is why A4 is 595 x 842.
        EXPECT_EQ(stock->PageSize().sizePoints(), c.points.toSize());
        EXPECT_EQ(PdfMediaBox(*stock), c.points);
    }
}

TEST(Stock, CardGridsAreTheStockMakersGrids)
{
    const Stock* letter = FindStock(QStringLiteral("letter-10"));
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->CardCount(), 10);
    // 3.5 x 2 in cards, first at 0.75 in / 0.5 in, no gutters.
    EXPECT_EQ(letter->CardRect(0), QRectF(19.05, 12.7, 88.9, 50.8));
    EXPECT_EQ(letter->CardRect(1), QRectF(107.95, 12.7, 88.9, 50.8));
    EXPECT_EQ(letter->CardRect(9), QRectF(107.95, 215.9, 88.9, 50.8));

    const Stock* a4 = FindStock(QStringLiteral("A4-10"));
    ASSERT_NE(a4, nullptr);
    EXPECT_EQ(a4->CardCount(), 10);
    EXPECT_EQ(a4->CardRect(0), QRectF(15, 13.5, 85, 54));
    // Card 3 is in the second column of the second row: 15 + 95 = 110 and 13.5 + 54 = 67.5.
    EXPECT_EQ(a4->CardRect(3), QRectF(110, 67.5, 85, 54));
    EXPECT_EQ(a4->CardRect(8), QRectF(15, 229.5, 85, 54));

    // The six-card sheet: its cards where the on-screen sheet has them.
    const Stock& sheet = DefaultStock();
    EXPECT_EQ(sheet.name, QStringLiteral("sheet"));
    EXPECT_EQ(sheet.CardCount(), 6);
    // The sheet's positions are in twips, 1440 to the inch.
    EXPECT_NEAR(sheet.CardRect(5).left(), 5520 * 25.4 / 1440, 1e-9);
    EXPECT_NEAR(sheet.CardRect(5).top(), 6480 * 25.4 / 1440, 1e-9);

    EXPECT_EQ(FindStock(QStringLiteral("letter")), nullptr);
    // Only the three built-in stocks are listed, in this order.
    EXPECT_EQ(StockNames(), QStringList({"sheet", "letter-10", "a4-10"}));
}

TEST(Stock, DescriptionsGiveTheGeometryInTheStocksOwnUnit)
{
    // A stock laid out in inches is described in inches, and trailing zeros are dropped.
    EXPECT_EQ(FindStock(QStringLiteral("letter-10"))->Describe(),
              QStringLiteral("letter-10: US Letter, 8.5 x 11 in, 10 cards (2 columns x 5 rows) of 3.5 x 2 in, "
                             "first card 0.75 in from the left and 0.5 in from the top, no gutters"));
    // The six-card sheet, laid out in twips, to 0.1 mm.
    EXPECT_EQ(FindStock(QStringLiteral("sheet"))->Describe(),
              QStringLiteral("sheet: six-card sheet, 190.5 x 167.5 mm, 6 cards (2 columns x 3 rows) of 93.2 x 53.2 mm, "
                             "first card 0 mm from the left and 0 mm from the top, columns 97.4 mm apart, "
                             "rows 57.2 mm apart"));
    EXPECT_EQ(FindStock(QStringLiteral("a4-10"))->Describe(),
              QStringLiteral("a4-10: A4, 210 x 297 mm, 10 cards (2 columns x 5 rows) of 85 x 54 mm, "
                             "first card 15 mm from the left and 13.5 mm from the top, columns 95 mm apart, "
                             "rows 54 mm apart"));
}

}  // namespace
}  // namespace page
