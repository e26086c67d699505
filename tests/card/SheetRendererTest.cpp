#include "card/CardTemplate.h"
#include "card/SheetRenderer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <thread>
#include <vector>

namespace card {
namespace {

// The content the batch places: every caption set, the logo placeholder
// hidden, the photo holder shown.
SheetContent Contact()
{
    SheetContent c;
    c.name = QStringLiteral("Ann Example");
    c.organisation = QStringLiteral("Example Trading Ltd");
    c.address1 = QStringLiteral("1 High Street");
    c.address2 = QStringLiteral("Floor 2");
    c.address3 = QStringLiteral("Springfield, IL");
    c.address4 = QStringLiteral("United States");
    c.address5 = QStringLiteral("62701");
    c.email = QStringLiteral("ann@example.com");
    c.phone = QStringLiteral("+1 555 0100");
    c.web = QStringLiteral("www.example.com");
    c.fullPhotoVisible = false;
    c.photoVisible = true;
    c.logoPlaceholderVisible = false;
    c.logoFrameVisible = false;
    return c;
}

QImage Solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The sheet-pixel rectangle of an element's design box in card `copy`.
QRect SheetRect(int copy, ElementId id, int dpi = 96)
{
    const Element& e = ElementFor(id);
    const QPoint origin(TwipsToPixels(kCardPlacements[copy].left, dpi) + kCardEdgePixels,
                        TwipsToPixels(kCardPlacements[copy].top, dpi) + kCardEdgePixels);
    return QRect(origin.x() + TwipsToPixels(e.left, dpi), origin.y() + TwipsToPixels(e.top, dpi),
                 TwipsToPixels(e.width, dpi), TwipsToPixels(e.height, dpi));
}

QRect CardRect(int copy, int dpi = 96)
{
    return QRect(TwipsToPixels(kCardPlacements[copy].left, dpi), TwipsToPixels(kCardPlacements[copy].top, dpi),
                 TwipsToPixels(kCardWidthTwips, dpi), TwipsToPixels(kCardHeightTwips, dpi));
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& match)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

bool IsDark(QRgb p)
{
    return qGray(p) < 128;
}

bool IsWhite(QRgb p)
{
    return (p & 0xFFFFFF) == 0xFFFFFF;
}

TEST(SheetRendererTest, SizeFollowsTheResolution)
{
    struct Case {
        int dpi;
        QSize size;
    };
    for (const Case& c : {Case{96, {720, 633}}, Case{120, {900, 791}}, Case{144, {1080, 950}}}) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(SheetPixelSize(c.dpi), c.size);
        SheetRenderer renderer(c.dpi);
        const QImage& image = renderer.RenderImage(Contact());
        EXPECT_EQ(image.size(), c.size);
        // The cards reach the right and bottom edges exactly.
        EXPECT_EQ(CardRect(5, c.dpi).right(), c.size.width() - 1);
        EXPECT_EQ(CardRect(5, c.dpi).bottom(), c.size.height() - 1);
    }
}

TEST(SheetRendererTest, TwipsRoundHalvesToEven)
{
    EXPECT_EQ(TwipsToPixels(30, 120), 2);   // 2.5
    EXPECT_EQ(TwipsToPixels(42, 120), 4);   // 3.5
    EXPECT_EQ(TwipsToPixels(9495, 120), 791);  // 791.25
    EXPECT_EQ(TwipsToPixels(1635, 96), 109);
    EXPECT_EQ(TwipsToPixels(1575, 96), 105);
}

void ExpectCopiesIdentical(const QImage& image, int first, int dpi = 96)
{
    const QRect reference = CardRect(first, dpi);
    const QImage card = image.copy(reference);
    for (int k = first; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(image.copy(CardRect(k, dpi)) == card);
    }
}

TEST(SheetRendererTest, SixCopiesAreIdenticalWhenTextsStayClearOfTheLogo)
{
    SheetContent content = Contact();
    content.photo = Solid({60, 40}, Qt::blue);
    for (int dpi : {96, 120}) {
        SCOPED_TRACE(dpi);
        SheetRenderer renderer(dpi);
        ExpectCopiesIdentical(renderer.RenderImage(content), 0, dpi);
    }
    SheetRenderer renderer(96);
    ExpectCopiesIdentical(renderer.RenderImage(SheetContent::Design()), 0);
}

TEST(SheetRendererTest, PaintingAndImageGiveTheSamePixels)
{
    SheetContent overlapping = Contact();
    overlapping.photo = Solid({30, 30}, Qt::blue);
    overlapping.address1 = QStringLiteral("A street name long enough to run under the photo and on");
    const SheetContent contents[] = {Contact(), overlapping, SheetContent::Design()};
    SheetRenderer renderer(96);
    for (const SheetContent& content : contents) {
        QImage painted(renderer.Size(), QImage::Format_RGB32);
        painted.fill(Qt::red);
        QPainter painter(&painted);
        renderer.Render(painter, content);
        painter.end();
        EXPECT_TRUE(painted.convertToFormat(QImage::Format_BGR888) == renderer.RenderImage(content));
    }
}

TEST(SheetRendererTest, TheNameShowsOnEveryCard)
{
    SheetRenderer renderer(96);
    SheetContent named = Contact();
    SheetContent unnamed = Contact();
    unnamed.name = QStringLiteral(" ");
    const QImage withName = renderer.RenderImage(named).copy();
    const QImage& withoutName = renderer.RenderImage(unnamed);
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect area = SheetRect(k, ElementId::Name);
        EXPECT_GT(CountPixels(withName, area, IsDark), 40);
        EXPECT_EQ(CountPixels(withoutName, area, IsDark), 0);
    }
}

TEST(SheetRendererTest, PhotoIsStretchedOverEveryLogoBox)
{
    SheetContent content = Contact();
    // A wide photo: with the aspect kept it could not fill the box.
    content.photo = Solid({300, 40}, Qt::red);
    SheetRenderer renderer(96);
    const QImage& image = renderer.RenderImage(content);
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect box = SheetRect(k, ElementId::LogoPhoto);
        EXPECT_EQ(box.size(), QSize(109, 105));
        EXPECT_EQ(CountPixels(image, box, [](QRgb p) { return (p & 0xFFFFFF) == 0xFF0000; }), 109 * 105);
        // Nothing outside the box is red.
        EXPECT_FALSE(image.pixel(box.left() - 1, box.top()) == qRgb(255, 0, 0));
        EXPECT_FALSE(image.pixel(box.right() + 1, box.bottom()) == qRgb(255, 0, 0));
    }
}

TEST(SheetRendererTest, HiddenPlaceholderLeavesAnEmptyLogoBox)
{
    SheetRenderer renderer(96);
    const QImage& contact = renderer.RenderImage(Contact());
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect frame = SheetRect(k, ElementId::LogoFrame);
        EXPECT_EQ(CountPixels(contact, frame, IsWhite), frame.width() * frame.height());
    }
    // The design shows the caption and the dotted frame there.
    const QImage& design = renderer.RenderImage(SheetContent::Design());
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect frame = SheetRect(k, ElementId::LogoFrame);
        const QRect inside = frame.adjusted(2, 2, -2, -2);
        const int border = CountPixels(design, frame, [](QRgb p) { return !IsWhite(p); })
                           - CountPixels(design, inside, [](QRgb p) { return !IsWhite(p); });
        EXPECT_GT(border, frame.width());  // the dots of the frame
        EXPECT_GT(CountPixels(design, SheetRect(k, ElementId::LogoCaption), [](QRgb p) { return !IsWhite(p); }),
                  30);  // "Company Logo"
    }
}

TEST(SheetRendererTest, LongTextRunsUnderThePhotoOnlyInCopyZero)
{
    SheetContent content = Contact();
    content.photo = Solid({50, 50}, Qt::blue);
    content.address1 = QStringLiteral("An address line long enough to cross the whole logo box");
    SheetRenderer renderer(96);
    const QImage& image = renderer.RenderImage(content);
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect box = SheetRect(k, ElementId::LogoPhoto);
        const QRect address1 = SheetRect(k, ElementId::Address1);
        const QRect crossing(box.left(), address1.top(), box.width(), 13);
        const int notBlue = CountPixels(image, crossing, [](QRgb p) { return (p & 0xFFFFFF) != 0x0000FF; });
        if (k == 0) {
            EXPECT_EQ(notBlue, 0);
        } else {
            EXPECT_GT(notBlue, 20);
        }
    }
    // Copies 1 to 5 stay alike.
    ExpectCopiesIdentical(image, 1);
}

TEST(SheetRendererTest, CardClipsLongLabelsAndUrlKeepsItsRightEdge)
{
    SheetContent content = Contact();
    const QString longText = QStringLiteral("W").repeated(120);
    content.organisation = longText;
    content.web = longText;
    SheetRenderer renderer(96);
    const QImage reference = renderer.RenderImage(Contact()).copy();
    const QImage& image = renderer.RenderImage(content);
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect card = CardRect(k);
        const QRect inner = card.adjusted(kCardEdgePixels, kCardEdgePixels, -kCardEdgePixels, -kCardEdgePixels);
        const QRect outline = SheetRect(k, ElementId::CardOutline);
        const QRect web = SheetRect(k, ElementId::Web);
        const QRect organisation = SheetRect(k, ElementId::Organisation);
        // organisation grows to the right up to the card's edge, web to the left.
        EXPECT_GT(CountPixels(image, QRect(outline.right() - 10, organisation.top(), 10, 13), IsDark), 0);
        EXPECT_GT(CountPixels(image, QRect(inner.left(), web.top(), 3, 13), IsDark), 0);
        EXPECT_EQ(CountPixels(image, QRect(web.right() + 1, web.top(), outline.right() - web.right() - 1, 13), IsDark),
                  0);
        // The card's edge and everything outside it are untouched.
        for (const QRect& row : {QRect(card.left(), web.top(), card.width(), 13),
                                 QRect(card.left(), organisation.top(), card.width(), 13)}) {
            for (const QRect& edge : {QRect(row.left(), row.top(), kCardEdgePixels, row.height()),
                                      QRect(inner.right() + 1, row.top(), kCardEdgePixels, row.height())}) {
                EXPECT_TRUE(image.copy(edge) == reference.copy(edge));
            }
        }
    }
    // The gaps between the cards stay white.
    const QRect columnGap(CardRect(0).right() + 1, 0, CardRect(1).left() - CardRect(0).right() - 1, 633);
    EXPECT_EQ(CountPixels(image, columnGap, IsWhite), columnGap.width() * columnGap.height());
}

TEST(SheetRendererTest, ShortUrlEndsAtTheDesignRightEdge)
{
    SheetContent content = Contact();
    content.web = QStringLiteral("a.io");
    SheetRenderer renderer(96);
    const QImage& image = renderer.RenderImage(content);
    const QRect web = SheetRect(0, ElementId::Web);
    // The rightmost dark column lies within a glyph's side bearing of the edge.
    int rightmost = -1;
    for (int x = web.left(); x <= web.right() + 5; ++x) {  // short of the outline
        if (CountPixels(image, QRect(x, web.top(), 1, 13), IsDark) > 0)
            rightmost = x;
    }
    EXPECT_LE(rightmost, web.right());
    EXPECT_GE(rightmost, web.right() - 3);
    EXPECT_EQ(CountPixels(image, QRect(web.left(), web.top(), 20, 13), IsDark), 0);
}

TEST(SheetRendererTest, ReusedRendererForgetsThePreviousSheet)
{
    SheetRenderer renderer(96);
    SheetContent first = Contact();
    first.photo = Solid({20, 20}, Qt::green);
    first.address1 = QStringLiteral("An address line long enough to cross the whole logo box");
    renderer.RenderImage(first);
    const QImage second = renderer.RenderImage(Contact()).copy();
    SheetRenderer fresh(96);
    EXPECT_TRUE(second == fresh.RenderImage(Contact()));
}

TEST(SheetRendererTest, RenderersOnSeveralThreadsAgree)
{
    SheetContent content = Contact();
    content.photo = Solid({40, 30}, Qt::darkCyan);
    SheetRenderer mainRenderer(96);
    const QImage expected = mainRenderer.RenderImage(content).copy();
    std::vector<int> mismatches(2, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            SheetRenderer renderer(96);
            for (int i = 0; i < 10; ++i)
                mismatches[t] += renderer.RenderImage(content) == expected ? 0 : 1;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(2, 0));
}

}  // namespace
}  // namespace card
