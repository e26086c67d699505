#include "page/PageComposer.h"
#include "page/Stock.h"
#include "page/StockDatabase.h"

#include "card/SheetRenderer.h"
#include "output/PageSink.h"

#include "DiscPhoto.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <array>
#include <cmath>
#include <numeric>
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

// The same page as a picture file corrected by `calibration`, decoded.
QImage RenderPositionsCalibrated(PageComposer& composer, const std::vector<int>& positions,
                                 const card::SheetContent& content, const output::Calibration& calibration)
{
    std::vector<const card::SheetContent*> cards(composer.PageStock().CardCount(), nullptr);
    for (int i : positions)
        cards[i] = &content;
    const output::RasterSink sink(output::SheetFormat::Png, kTestDpi, composer.PageStock().PageSizeMm(), calibration);
    const output::EncodedPage page = sink.Render([&](QPainter& painter) { composer.PaintPage(painter, cards); });
    return QImage::fromData(page.bytes).convertToFormat(QImage::Format_RGB32);
}

void ExpectNear(const QRectF& actual, const QRectF& expected, double tolerance)
{
    EXPECT_NEAR(actual.left(), expected.left(), tolerance);
    EXPECT_NEAR(actual.top(), expected.top(), tolerance);
    EXPECT_NEAR(actual.right(), expected.right(), tolerance);
    EXPECT_NEAR(actual.bottom(), expected.bottom(), tolerance);
}

// Every card of a stock shows its content at the same place on the card:
// where the gradient strips of a card land on any position, calibration
// applied on top, is where they land on the first card of an uncalibrated
// page moved by the grid. (Where on the card the content sits is
// ClassicCardSitsWithBalancedMarginsOnEveryShapeOfCard's business.) The cut
// line drawn is the card's own edge. Checked for every position, on a
// checkerboard so that neighbours never touch.
TEST(PageComposer, CardsSitOnTheStocksGridWithinATenthOfAMillimetre)
{
    struct Case {
        const char* name;
        const char* stock;
        output::Calibration calibration;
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
        // The strips of the first card, uncalibrated.
        PageStyle plain;
        plain.outline = true;
        PageComposer reference(stock, plain);
        const QRectF first = stock.CardRect(0);
        const std::optional<QRectF> strips =
            InkBox(RenderPositions(reference, {0}, blank), first.adjusted(0.5, 0.5, -0.5, -0.5));
        ASSERT_TRUE(strips.has_value());
        // Both strips, most of the card's width apart.
        ASSERT_GT(strips->width(), first.width() * 0.8);
        ASSERT_GT(strips->height(), first.height() * 0.6);

        PageStyle style;
        style.outline = true;
        PageComposer composer(stock, style);
        const double scale = c.calibration.scalePercent / 100;
        const QPointF offset(c.calibration.offsetX, c.calibration.offsetY);
        const auto onPage = [&](const QRectF& r) { return QRectF(r.topLeft() * scale + offset, r.size() * scale); };
        for (int parity = 0; parity < 2; ++parity) {
            std::vector<int> positions;
            for (int i = 0; i < stock.CardCount(); ++i) {
                if ((i % stock.columns + i / stock.columns) % 2 == parity)
                    positions.push_back(i);
            }
            const QImage page = RenderPositionsCalibrated(composer, positions, blank, c.calibration);
            for (int i : positions) {
                SCOPED_TRACE(i);
                const QRectF card = stock.CardRect(i);
                const QRectF expected = strips->translated(card.topLeft() - first.topLeft());
                // Inside the card, clear of the cut line on its edge.
                const std::optional<QRectF> ink = InkBox(page, onPage(card.adjusted(0.5, 0.5, -0.5, -0.5)));
                ASSERT_TRUE(ink.has_value());
                ExpectNear(*ink, onPage(expected), 0.15);

                // The cut line, across the middle 10 mm of each edge (cards
                // touching at a corner draw their lines up to it).
                const double half = kCropMarkWidth / 2;
                const QPointF centre = card.center();
                const struct {
                    QRectF across;
                    double at;
                    bool vertical;
                } edges[] = {
                    {QRectF(card.left() - 0.5, centre.y() - 5, 1, 10), card.left(), true},
                    {QRectF(card.right() - 0.5, centre.y() - 5, 1, 10), card.right(), true},
                    {QRectF(centre.x() - 5, card.top() - 0.5, 10, 1), card.top(), false},
                    {QRectF(centre.x() - 5, card.bottom() - 0.5, 10, 1), card.bottom(), false},
                };
                for (const auto& edge : edges) {
                    const std::optional<QRectF> line = InkBox(page, onPage(edge.across));
                    ASSERT_TRUE(line.has_value());
                    const QRectF expectedLine = edge.vertical ? QRectF(edge.at - half, 0, 2 * half, 1)
                                                              : QRectF(0, edge.at - half, 1, 2 * half);
                    const QRectF mapped = onPage(expectedLine);
                    if (edge.vertical) {
                        EXPECT_NEAR(line->left(), mapped.left(), 0.1);
                        EXPECT_NEAR(line->right(), mapped.right(), 0.1);
                    } else {
                        EXPECT_NEAR(line->top(), mapped.top(), 0.1);
                        EXPECT_NEAR(line->bottom(), mapped.bottom(), 0.1);
                    }
                }
                EXPECT_EQ(composer.OutlineRect(i), card);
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
        SCOPED_TRACE(stock.name.toStdString());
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

// Where the cut line and the crop marks cross a line across a card edge:
// the ink's extent along that line's direction, in page millimetres.
std::pair<double, double> InkAcross(const QImage& page, const QRectF& area, bool vertical)
{
    const std::optional<QRectF> ink = InkBox(page, area);
    if (!ink)
        return {-1, -1};
    return vertical ? std::pair(ink->left(), ink->right()) : std::pair(ink->top(), ink->bottom());
}

// --outline draws the line to cut along: on the card's edges exactly where
// the crop marks point, dashed, as wide as a mark, on every edge.
TEST(PageComposer, TheOutlineIsTheCutLineTheCropMarksPointAt)
{
    for (const char* name : {"letter-10", "a4-10"}) {
        SCOPED_TRACE(name);
        const Stock& stock = StockNamed(name);
        PageStyle style;
        style.outline = true;
        style.cropMarks = true;
        PageComposer composer(stock, style);
        const std::vector<int> all = [&] {
            std::vector<int> positions(stock.CardCount());
            std::iota(positions.begin(), positions.end(), 0);
            return positions;
        }();
        const QImage page = RenderPositions(composer, all, Blank());
        const QRectF first = stock.CardRect(0);
        const QList<QLineF> marks = CropMarks(stock);
        for (const QLineF& mark : marks) {
            const bool vertical = mark.x1() == mark.x2();
            SCOPED_TRACE(testing::Message() << (vertical ? "x = " : "y = ") << (vertical ? mark.x1() : mark.y1()));
            // The mark itself, and the cut line across the middle of the
            // edge it points at, in the first row or column.
            const QRectF markArea = QRectF(mark.p1(), mark.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
            const QRectF lineArea = vertical ? QRectF(mark.x1() - 0.5, first.center().y() - 5, 1, 10)
                                             : QRectF(first.center().x() - 5, mark.y1() - 0.5, 10, 1);
            const auto [markFrom, markTo] = InkAcross(page, markArea, vertical);
            const auto [lineFrom, lineTo] = InkAcross(page, lineArea, vertical);
            ASSERT_GE(markFrom, 0);
            ASSERT_GE(lineFrom, 0) << "no cut line on this edge";
            EXPECT_NEAR(lineFrom, markFrom, kMmPerPixel + 1e-9);
            EXPECT_NEAR(lineTo, markTo, kMmPerPixel + 1e-9);
            const double at = vertical ? mark.x1() : mark.y1();
            EXPECT_NEAR((lineFrom + lineTo) / 2, at, 0.06);
        }
    }
}

// The cards' longest lines: too long for the card, broken or cut.
card::SheetContent LongestLines()
{
    card::SheetContent c = Blank();
    c.name = QStringLiteral("Maximilian Alexander Friedrich von Hohenzollern-Sigmaringen");
    c.organisation = QStringLiteral("Northwind Traders International Holdings Group Limited, Seattle Branch Office");
    const QString street = QStringLiteral("1234 Extraordinarily Long Boulevard Name Northwest, Apartment 5678, Building W");
    c.address1 = c.address2 = c.address3 = c.address4 = c.address5 = street;
    c.phone = QStringLiteral("+1 555 0100 0200 0300 0400 0500 0600 0700 0800 0900 1000 1100 1200");
    c.email = QStringLiteral("ann.marie.lee-henderson.accounts-receivable.wholesale@northwind-traders.example");
    c.web = QStringLiteral("https://www.northwind-traders-international-holdings.example/contact/ann-marie/wholesale");
    c.photoVisible = true;
    c.photo = QImage(300, 200, QImage::Format_RGB32);
    c.photo.fill(QColor(40, 40, 160));
    return c;
}

// Nothing of a card comes within kSafeMargin of its cut, whatever its lines
// hold: every pixel that does not reach into a card's safe area is white.
TEST(PageComposer, NoInkWithinTheSafeMarginOfAnyCut)
{
    constexpr int kDpi = 300;
    constexpr double kMm = kMmPerInch / kDpi;  // per pixel
    for (const char* name : {"letter-10", "a4-10"}) {
        SCOPED_TRACE(name);
        const Stock& stock = StockNamed(name);
        PageComposer composer(stock, PageStyle{});
        const card::SheetContent content = LongestLines();
        const std::vector<const card::SheetContent*> cards(stock.CardCount(), &content);
        const QImage page = composer.RenderPage(cards, kDpi).convertToFormat(QImage::Format_RGB32);
        // Pixels that reach into some card's safe area may hold ink.
        std::vector<uchar> allowed(size_t(page.width()) * page.height(), 0);
        for (int i = 0; i < stock.CardCount(); ++i) {
            const QRectF safe = stock.CardRect(i).adjusted(kSafeMargin, kSafeMargin, -kSafeMargin, -kSafeMargin);
            const int left = int(std::floor(safe.left() / kMm)), right = int(std::ceil(safe.right() / kMm)) - 1;
            const int top = int(std::floor(safe.top() / kMm)), bottom = int(std::ceil(safe.bottom() / kMm)) - 1;
            for (int y = std::max(0, top); y <= std::min(bottom, page.height() - 1); ++y) {
                for (int x = std::max(0, left); x <= std::min(right, page.width() - 1); ++x)
                    allowed[size_t(y) * page.width() + x] = 1;
            }
        }
        int stray = 0;
        QPoint firstStray;
        for (int y = 0; y < page.height(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x) {
                if (!allowed[size_t(y) * page.width() + x] && (line[x] & 0xFFFFFF) != 0xFFFFFF) {
                    if (stray++ == 0)
                        firstStray = QPoint(x, y);
                }
            }
        }
        EXPECT_EQ(stray, 0) << "first at " << firstStray.x() * kMm << ", " << firstStray.y() * kMm << " mm";
        // The lines do reach the safe area's edges: the organisation and
        // the e-mail address its right, the web address its left.
        const QRectF card = stock.CardRect(0);
        const QRectF safe = card.adjusted(kSafeMargin, kSafeMargin, -kSafeMargin, -kSafeMargin);
        EXPECT_TRUE(InkBox(page, QRectF(safe.right() - 1, safe.top(), 1, safe.height())).has_value());
        EXPECT_TRUE(InkBox(page, QRectF(safe.left(), card.center().y(), 1, safe.bottom() - card.center().y())).has_value());
    }
}

// On stock pages the photo covers its box with its proportions kept, at the
// layout's own resolution and above it.
TEST(PageComposer, PhotosStayRoundOnStock)
{
    for (const char* name : {"letter-10", "a4-10"}) {
        const Stock& stock = StockNamed(name);
        PageComposer composer(stock, PageStyle{});
        for (const QSize photo : {QSize(200, 100), QSize(100, 160)}) {
            card::SheetContent content = Blank();
            content.photoVisible = true;
            content.photo = samples::DiscPhoto(photo);
            const std::vector<const card::SheetContent*> cards{&content};
            for (int dpi : {300, 600}) {
                SCOPED_TRACE(testing::Message() << name << ", " << photo.width() << " x " << photo.height()
                                                << " photo at " << dpi << " dpi");
                // The page's first card only, as a page at `dpi` shows it.
                const double perMm = dpi / kMmPerInch;
                const QRectF card = stock.CardRect(0);
                QImage area((card.size() * perMm).toSize(), QImage::Format_RGB32);
                area.fill(Qt::white);
                {
                    QPainter painter(&area);
                    painter.translate(-card.topLeft() * perMm);
                    composer.PaintPageAt(painter, cards, dpi, dpi);
                }
                const QRect disc = samples::Extent(area, area.rect(), samples::IsDisc);
                const QRect ground = samples::Extent(area, area.rect(), samples::IsPhoto);
                ASSERT_FALSE(disc.isEmpty());
                EXPECT_NEAR(disc.height(), disc.width(), 0.02 * disc.width() + 2) << "a round photo stays round";
                // The ground fills the logo box (1635 x 1575 twips, taller
                // where the card's rows are spread).
                const QSize box = composer.CardRenderer().Check(content).logoBox;
                EXPECT_NEAR(double(ground.width()) / ground.height(), double(box.width()) / box.height(), 0.02);
                EXPECT_NEAR(disc.center().x(), ground.center().x(), 2);
                EXPECT_NEAR(disc.center().y(), ground.center().y(), 2);
            }
        }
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

// A card with its lines filled as most contacts fill them: capitals at the
// top, descenders at the bottom.
card::SheetContent FullCard()
{
    card::SheetContent c = Blank();
    c.name = QStringLiteral("Laura Martinez");
    c.organisation = QStringLiteral("Sunrise Dental");
    c.address1 = QStringLiteral("Suite 210");
    c.address2 = QStringLiteral("4501 Spicewood Springs Rd");
    c.address3 = QStringLiteral("Austin, TX 78759");
    c.address4 = QStringLiteral("United States");
    c.phone = QStringLiteral("(512) 555-0142");
    c.email = QStringLiteral("laura@sunrisedental.example");
    c.web = QStringLiteral("http://www.sunrisedental.example");
    return c;
}

// Stocks of tests/data/folded-stocks: Testco 90x50 (A4, ten 90 x 50 mm
// cards), Testco Fold-V (five 170 x 54 mm labels folded down the middle),
// Testco Fold-H (four 3.5 x 4 in labels folded across the middle).
const StockCatalogue& FoldedStocks()
{
    static const StockCatalogue catalogue =
        ReadStockCatalogue({{QStringLiteral(QUORLIN_TEST_DATA_DIR "/folded-stocks")}, {}});
    return catalogue;
}

const Stock& FoldedStock(const char* name)
{
    const Stock* stock = FoldedStocks().Find(QString::fromLatin1(name));
    EXPECT_NE(stock, nullptr) << name;
    return stock ? *stock : DefaultStock();
}

struct Margins {
    double left, top, right, bottom;
};

// The space between the ink of the card at `index` and the edges of
// `face` (page millimetres).
std::optional<Margins> InkMargins(const QImage& page, const QRectF& face)
{
    const std::optional<QRectF> ink = InkBox(page, face);
    if (!ink)
        return std::nullopt;
    return Margins{ink->left() - face.left(), ink->top() - face.top(), face.right() - ink->right(),
                   face.bottom() - ink->bottom()};
}

// The classic card sits on every shape of card with balanced margins: as
// much room above its content as below, as much left as right, none less
// than the content margin less what the letters' outlines round away, and
// the content as large as the card allows: on a card taller in proportion
// than the design (a4-10) its rows spread until the room above and below is
// the room at the sides; on one as wide or wider (letter-10, 90 x 50 mm)
// the content fills the card's height.
TEST(PageComposer, ClassicCardSitsWithBalancedMarginsOnEveryShapeOfCard)
{
    const struct {
        const char* name;
        const Stock& stock;
    } cases[] = {
        {"a4-10: 85 x 54 mm", StockNamed("a4-10")},
        {"letter-10: 3.5 x 2 in", StockNamed("letter-10")},
        {"Testco 90x50", FoldedStock("testco-90x50")},
    };
    const card::SheetContent content = FullCard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageComposer composer(c.stock, PageStyle{});
        const int last = c.stock.CardCount() - 1;
        const QImage page = RenderPositions(composer, {0, last}, content);
        for (const int i : {0, last}) {
            SCOPED_TRACE(i);
            const std::optional<Margins> m = InkMargins(page, c.stock.FaceRect(i));
            ASSERT_TRUE(m.has_value());
            EXPECT_NEAR(m->top, m->bottom, 1.0);
            EXPECT_NEAR(m->left, m->right, 1.0);
            for (const double side : {m->left, m->top, m->right, m->bottom})
                EXPECT_GE(side, kContentMargin - 0.5);
            const double across = (m->left + m->right) / 2;
            const double down = (m->top + m->bottom) / 2;
            EXPECT_LE(std::min(across, down), kContentMargin + 1) << "the content fills the card one way";
            EXPECT_LE(down, across + 1) << "no more room above and below than at the sides";
        }
    }
}

// Stocks read from the test templates: Testco 85x55 (A4, 85 x 55 mm cards
// with 3 mm rounded corners from (15, 20) mm, every 95 x 65 mm) and Testco
// Odd (five 50 x 30 mm cards in no one grid).
const StockCatalogue& TestStocks()
{
    static const StockCatalogue catalogue = ReadStockCatalogue({{QStringLiteral(QUORLIN_TEST_DATA_DIR "/stocks")}, {}});
    return catalogue;
}

TEST(PageComposer, TheCutLineFollowsRoundedCorners)
{
    const Stock* stock = TestStocks().Find(QStringLiteral("testco-85x55"));
    ASSERT_NE(stock, nullptr);
    ASSERT_EQ(stock->cornerRadius, 3);
    PageStyle outlined;
    outlined.outline = true;
    PageComposer composer(*stock, outlined);
    const QImage page = RenderPositions(composer, {0, 7}, Blank());
    for (const int i : {0, 7}) {
        SCOPED_TRACE(i);
        const QRectF card = stock->CardRect(i);
        // The card's corners themselves are cut off...
        for (const QPointF corner : {card.topLeft(), card.topRight(), card.bottomLeft(), card.bottomRight()})
            EXPECT_FALSE(InkBox(page, QRectF(corner - QPointF(0.3, 0.3), QSizeF(0.6, 0.6))).has_value());
        // ...the line bends through the middle of each quarter circle...
        const double in = 3 - 3 / std::sqrt(2.0);
        for (const QPointF bend : {card.topLeft() + QPointF(in, in), card.bottomRight() - QPointF(in, in)})
            EXPECT_TRUE(InkBox(page, QRectF(bend - QPointF(0.75, 0.75), QSizeF(1.5, 1.5))).has_value());
        // ...and runs straight on the edges between them.
        const std::optional<QRectF> top = InkBox(page, QRectF(card.left() + 3.5, card.top() - 0.5, card.width() - 7, 1));
        ASSERT_TRUE(top.has_value());
        EXPECT_NEAR(top->center().y(), card.top(), 0.1);
    }
    // Square corners: the corner is on the line.
    PageComposer square(StockNamed("a4-10"), outlined);
    const QRectF card = StockNamed("a4-10").CardRect(0);
    EXPECT_TRUE(InkBox(RenderPositions(square, {0}, Blank()), QRectF(card.topLeft() - QPointF(0.3, 0.3), QSizeF(0.6, 0.6)))
                    .has_value());
}

TEST(PageComposer, CardsInNoOneGridGetCropMarksAtTheirCorners)
{
    const Stock* stock = TestStocks().Find(QStringLiteral("testco-odd"));
    ASSERT_NE(stock, nullptr);
    ASSERT_FALSE(stock->IsGrid());
    const QList<QLineF> marks = CropMarks(*stock);
    ASSERT_FALSE(marks.isEmpty());
    const QRectF page(QPointF(0, 0), stock->PageSizeMm());
    for (const QLineF& mark : marks) {
        const QRectF extent = QRectF(mark.p1(), mark.p2()).normalized().adjusted(-1e-4, -1e-4, 1e-4, 1e-4);
        EXPECT_TRUE(page.contains(extent));
        for (int i = 0; i < stock->CardCount(); ++i) {
            const QRectF kept = stock->CardRect(i).adjusted(-kCropMarkGap + 1e-3, -kCropMarkGap + 1e-3,
                                                            kCropMarkGap - 1e-3, kCropMarkGap - 1e-3);
            EXPECT_FALSE(extent.intersects(kept)) << "mark near card " << i;
        }
    }
    for (int i = 0; i < stock->CardCount(); ++i) {
        const QRectF card = stock->CardRect(i);
        const auto marked = [&](bool vertical, double at) {
            return std::any_of(marks.begin(), marks.end(), [&](const QLineF& m) {
                return vertical ? m.x1() == m.x2() && std::abs(m.x1() - at) < 1e-6
                                : m.y1() == m.y2() && std::abs(m.y1() - at) < 1e-6;
            });
        };
        EXPECT_TRUE(marked(true, card.left()) && marked(true, card.right()) && marked(false, card.top())
                    && marked(false, card.bottom()))
            << "card " << i;
    }
}

}  // namespace
}  // namespace page
