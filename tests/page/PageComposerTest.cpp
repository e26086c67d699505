#include "page/PageComposer.h"
#include "page/Stock.h"

#include "card/SheetRenderer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace page {
namespace {

// Resolution the page tests render at: 0.0635 mm per pixel, fine enough to
// check positions to 0.1 mm.
constexpr int kTestDpi = 400;
constexpr double kMmPerPixel = kMmPerInch / kTestDpi;

const Stock& StockNamed(const char* name)
{
    const Stock* stock = FindStock(QString::fromLatin1(name));
    EXPECT_NE(stock, nullptr) << name;
    return stock ? *stock : DefaultStock();
}

// A card with nothing on it but its design: what shows of it is the cut
// outline (when drawn) and the two gradient strips.
card::SheetContent Blank()
{
    card::SheetContent c;
    c.name = c.organisation = c.address1 = c.address2 = c.address3 = c.address4 = c.address5 = QString();
    c.email = c.phone = c.web = QString();
    c.logoPlaceholderVisible = false;
    c.logoFrameVisible = false;
    return c;
}

bool IsInk(QRgb pixel)
{
    return qGray(pixel) < 224;
}

// The bounding box, in page millimetres, of the ink inside `area` (page
// millimetres), or nothing when there is none.
std::optional<QRectF> InkBox(const QImage& image, const QRectF& area)
{
    const QRect pixels = QRect(int(std::floor(area.left() / kMmPerPixel)), int(std::floor(area.top() / kMmPerPixel)),
                               int(std::ceil(area.width() / kMmPerPixel)), int(std::ceil(area.height() / kMmPerPixel)))
                             .intersected(image.rect());
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (IsInk(line[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (left == INT_MAX)
        return std::nullopt;
    // Pixel edges, not centres.
    return QRectF(left * kMmPerPixel, top * kMmPerPixel, (right - left + 1) * kMmPerPixel,
                  (bottom - top + 1) * kMmPerPixel);
}

// Renders the cards at `positions` (others empty).
QImage RenderPositions(PageComposer& composer, const std::vector<int>& positions, const card::SheetContent& content)
{
    std::vector<const card::SheetContent*> cards(composer.PageStock().CardCount(), nullptr);
    for (int i : positions)
        cards[i] = &content;
    return composer.RenderPage(cards, kTestDpi);
}

void ExpectNear(const QRectF& actual, const QRectF& expected, double tolerance)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.right(), expected.right(), tolerance);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), tolerance);
}

// On perforated stock the design's cut outline fills the card's width (the
// design is wider in proportion than either stock's card) and sits centred
// on its height; checked for every position, on a checkerboard so that
// neighbours never touch, with the page calibration applied on top.
TEST(PageComposer, CardsSitOnTheStocksGridWithinATenthOfAMillimetre)
{
    struct Case {
        const char* name;
        const char* stock;
        Calibration calibration;
    };
    const Case cases[] = {
        {"letter-10", "letter-10", {}},
        {"a4-10", "a4-10", {}},
        {"a4-10, moved 2 mm right and 1.5 mm up", "a4-10", {2, -1.5, 100}},
        {"letter-10 at 98 %", "letter-10", {0, 0, 98}},
    };
    const card::SheetContent blank = Blank();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Stock& stock = StockNamed(c.stock);
        PageStyle style;
        style.outline = true;
        style.calibration = c.calibration;
        PageComposer composer(stock, style);
        const double scale = c.calibration.scalePercent / 100;
        const QPointF offset(c.calibration.offsetX, c.calibration.offsetY);
        for (int parity = 0; parity < 2; ++parity) {
            std::vector<int> positions;
            for (int i = 0; i < stock.CardCount(); ++i) {
                if ((i % stock.columns + i / stock.columns) % 2 == parity)
                    positions.push_back(i);
            }
            const QImage page = RenderPositions(composer, positions, blank);
            for (int i : positions) {
                SCOPED_TRACE(i);
                const QRectF card = stock.CardRect(i);
                const double designHeight = card.width() * 2835.0 / 5115.0;
                const QRectF expected(card.left(), card.center().y() - designHeight / 2, card.width(), designHeight);
                const QRectF onPage(expected.topLeft() * scale + offset, expected.size() * scale);
                const std::optional<QRectF> ink = InkBox(page, onPage.adjusted(-1, -1, 1, 1));
                ASSERT_TRUE(ink.has_value());
                ExpectNear(*ink, onPage, 0.1);
                ExpectNear(composer.OutlineRect(i), expected, 0.1);
            }
        }
    }
}

TEST(PageComposer, OutlineIsOffOnStockUnlessAskedFor)
{
    const Stock& stock = StockNamed("a4-10");
    const card::SheetContent blank = Blank();
    const QRectF card = stock.CardRect(0);
    // A band across the card's left edge, clear of the gradient strips.
    const QRectF edge(card.left() - 0.5, card.top() + 20, 1.5, 15);
    PageComposer plain(stock, PageStyle{});
    EXPECT_FALSE(InkBox(RenderPositions(plain, {0}, blank), edge).has_value());
    PageStyle outlined;
    outlined.outline = true;
    PageComposer withOutline(stock, outlined);
    EXPECT_TRUE(InkBox(RenderPositions(withOutline, {0}, blank), edge).has_value());
}

TEST(PageComposer, CropMarksLieOutsideEveryCardAndMarkEveryEdge)
{
    for (const Stock& stock : Stocks()) {
        SCOPED_TRACE(stock.name);
        const QList<QLineF> marks = CropMarks(stock);
        for (const QLineF& mark : marks) {
            const QRectF extent = QRectF(mark.p1(), mark.p2()).normalized().adjusted(
                -kCropMarkWidth / 2, -kCropMarkWidth / 2, kCropMarkWidth / 2, kCropMarkWidth / 2);
            for (int i = 0; i < stock.CardCount(); ++i)
                EXPECT_FALSE(extent.intersects(stock.CardRect(i))) << "mark over card " << i;
        }
        if (stock.screenSheet)
            continue;  // its cards touch the page's left and top edges
        // Every edge of every card is continued by a mark on its line.
        for (int i = 0; i < stock.CardCount(); ++i) {
            const QRectF card = stock.CardRect(i);
            auto marked = [&](bool vertical, double at) {
                for (const QLineF& m : marks) {
                    if (vertical && m.x1() == m.x2() && std::abs(m.x1() - at) < 1e-6)
                        return true;
                    if (!vertical && m.y1() == m.y2() && std::abs(m.y1() - at) < 1e-6)
                        return true;
                }
                return false;
            };
            EXPECT_TRUE(marked(true, card.left())) << i;
            EXPECT_TRUE(marked(true, card.right())) << i;
            EXPECT_TRUE(marked(false, card.top())) << i;
            EXPECT_TRUE(marked(false, card.bottom())) << i;
        }

        // Drawn: ink in the margins, none on any card even with every card
        // painted and outlined.
        PageStyle style;
        style.cropMarks = true;
        PageComposer composer(stock, style);
        const QImage marksOnly = RenderPositions(composer, {}, Blank());
        for (int i = 0; i < stock.CardCount(); ++i)
            EXPECT_FALSE(InkBox(marksOnly, stock.CardRect(i)).has_value()) << i;
        // Above the first row, clear of the left margin's marks.
        const QRectF topMargin(stock.left - 1, 0, stock.pageWidth - stock.left, stock.top - 0.5);
        const std::optional<QRectF> ink = InkBox(marksOnly, topMargin);
        ASSERT_TRUE(ink.has_value());
        EXPECT_NEAR(ink->left(), stock.left - kCropMarkWidth / 2, 0.1);
        EXPECT_NEAR(ink->bottom(), stock.top - kCropMarkGap, 0.1);
    }
}

TEST(PageComposer, EmptyPositionsStayBlank)
{
    const Stock& stock = StockNamed("letter-10");
    PageStyle style;
    style.outline = true;
    PageComposer composer(stock, style);
    const card::SheetContent blank = Blank();
    const QImage page = RenderPositions(composer, {3, 4, 5, 6, 7, 8, 9}, blank);
    for (int i = 0; i < stock.CardCount(); ++i)
        EXPECT_EQ(InkBox(page, stock.CardRect(i).adjusted(0.2, 0.2, -0.2, -0.2)).has_value(), i >= 3) << i;
}

// The card call paints what the sheet shows of a card, pixel for pixel.
TEST(SheetRendererCard, CardWithItsEdgeIsTheSheetsCard)
{
    card::SheetRenderer renderer(96);
    card::SheetContent content = card::SheetContent::Design();
    const QImage sheet = renderer.RenderImage(content).convertToFormat(QImage::Format_RGB32);
    for (int copy : {0, 1, 4}) {
        SCOPED_TRACE(copy);
        QImage card(renderer.CardSize(), QImage::Format_RGB32);
        card.fill(Qt::red);
        {
            QPainter painter(&card);
            card::SheetRenderer::CardPaint how;
            how.sunkenEdge = true;
            how.copy = copy;
            renderer.RenderCard(painter, content, how);
        }
        const QPoint origin(card::TwipsToPixels(card::kCardPlacements[copy].left, 96),
                            card::TwipsToPixels(card::kCardPlacements[copy].top, 96));
        EXPECT_EQ(card, sheet.copy(QRect(origin, renderer.CardSize())));

        // Without its edge: the face alone, the same pixels as inside the edge.
        QImage face(renderer.CardFaceSize(), QImage::Format_RGB32);
        {
            QPainter painter(&face);
            card::SheetRenderer::CardPaint how;
            how.copy = copy;
            renderer.RenderCard(painter, content, how);
        }
        const QPoint inner(card::kCardEdgePixels, card::kCardEdgePixels);
        EXPECT_EQ(face, sheet.copy(QRect(origin + inner, renderer.CardFaceSize())));
    }
}

}  // namespace
}  // namespace page
