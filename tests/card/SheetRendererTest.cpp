/*
 * Tests SheetRenderer, which lays six copies of a card onto one sheet at a given dpi. It can
 * produce the sheet as an image through RenderImage, paint it through a painter with Render or
 * RenderCard, and report how each label was fitted through Check. The helpers turn design boxes in
 * twips into sheet-pixel rectangles and then count or locate ink inside them. The tests compare
 * the copies with each other, the painter path with the image path, and the pixels with the
 * LabelCheck results. The mark area set on a renderer stays in force until it is set again with an
 * empty rect. Tests take a copy() of any result they still need after the same renderer renders
 * again.
 */
#include "card/CardFonts.h"
#include "card/CardTemplate.h"
#include "card/SheetRenderer.h"

#include "SampleSheets.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <thread>
#include <vector>

namespace card {
namespace {

// The content the batch places: every caption set, the logo placeholder
// hidden, the photo holder shown.
using samples::Contact;

// A one-colour image used as a photo, so that its pixels can be found by their exact colour.
QImage Solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The sheet-pixel rectangle of an element's design box in card `copy`.
QRect SheetRect(int copy, ElementId id, int dpi = 96)
{
    // The element's offsets are counted from a point kCardEdgePixels inside the card's placement,
    // not from the card's own corner. Each term is rounded on its own, so 1635 twips at 96 dpi
    // become 1635 * 96 / 1440 = 109 pixels.
    const Element& e = ElementFor(id);
    const QPoint origin(TwipsToPixels(kCardPlacements[copy].left, dpi) + kCardEdgePixels,
                        TwipsToPixels(kCardPlacements[copy].top, dpi) + kCardEdgePixels);
    return QRect(origin.x() + TwipsToPixels(e.left, dpi), origin.y() + TwipsToPixels(e.top, dpi),
                 TwipsToPixels(e.width, dpi), TwipsToPixels(e.height, dpi));
}

QRect CardRect(int copy, int dpi = 96)
{
    // The whole card, edge included, unlike SheetRect, which starts kCardEdgePixels further in.
    return QRect(TwipsToPixels(kCardPlacements[copy].left, dpi), TwipsToPixels(kCardPlacements[copy].top, dpi),
                 TwipsToPixels(kCardWidthTwips, dpi), TwipsToPixels(kCardHeightTwips, dpi));
}

int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& match)
{
    // Both bounds are inclusive, because QRect's right() and bottom() are left + width - 1. The
    // area must lie inside the image.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

bool IsDark(QRgb p)
{
    // Mid-grey threshold: an antialiased edge pixel counts as ink only when it is more dark than
    // light.
    return qGray(p) < 128;
}

bool IsWhite(QRgb p)
{
    // The alpha byte is masked off, so only the colour channels decide.
    return (p & 0xFFFFFF) == 0xFFFFFF;
}

TEST(SheetRendererTest, SizeFollowsTheResolution)
{
    struct Case {
        int dpi;
        QSize size;
    };
    // The sheet is 9495 twips tall, which is 633 pixels at 96 dpi. At 120 dpi that gives 791.25,
    // so 791, and at 144 dpi it gives 949.5, so 950 (rounded half to even). The widths scale the
    // same way: 720, 900 and 1080.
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
    // 30 twips at 120 dpi is exactly 2.5 pixels and rounds down to the even 2, while 42 twips is
    // 3.5 and rounds up to the even 4.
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
    // Every copy from `first` on is compared with copy `first` by QImage equality, pixel for
    // pixel. Copies before `first` are not checked.
    for (int k = first; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(image.copy(CardRect(k, dpi)) == card);
    }
}

// The sheet's image makes copies 2 to 5 by copying the pixels of copy 1, so
// comparing its copies proves nothing about how each copy is painted. The
// painter path paints every copy on its own: compare those, and check that
// the image agrees with them.
void ExpectPaintedCopiesIdentical(SheetRenderer& renderer, const SheetContent& content, int first)
{
    QImage painted(renderer.Size(), QImage::Format_RGB32);
    // The red fill makes any pixel the painter leaves uncovered show up and break equality with
    // the sheet's image.
    painted.fill(Qt::red);
    QPainter painter(&painted);
    renderer.Render(painter, content);
    painter.end();
    {
        SCOPED_TRACE("each copy painted on its own");
        ExpectCopiesIdentical(painted, first, renderer.Dpi());
    }
    SCOPED_TRACE("the sheet's image");
    const QImage& image = renderer.RenderImage(content);
    // The image path yields 24-bit BGR. QImage equality also requires the same format, so the
    // painted RGB32 sheet is converted first.
    EXPECT_TRUE(painted.convertToFormat(QImage::Format_BGR888) == image);
    ExpectCopiesIdentical(image, first, renderer.Dpi());
}

TEST(SheetRendererTest, SixCopiesAreIdenticalWhenTextsStayClearOfTheLogo)
{
    // A solid photo keeps the logo box identical from copy to copy. The test runs at two
    // resolutions, then on the design sheet with its placeholder.
    SheetContent content = Contact();
    content.photo = Solid({60, 40}, Qt::blue);
    for (int dpi : {96, 120}) {
        SCOPED_TRACE(dpi);
        SheetRenderer renderer(dpi);
        ExpectPaintedCopiesIdentical(renderer, content, 0);
    }
    SheetRenderer renderer(96);
    ExpectPaintedCopiesIdentical(renderer, SheetContent::Design(), 0);
}

TEST(SheetRendererTest, PaintingAndImageGiveTheSamePixels)
{
    SheetContent overlapping = Contact();
    overlapping.photo = Solid({30, 30}, Qt::blue);
    overlapping.address1 = QStringLiteral("A street name long enough to run under the photo and on");
    // The overlapping content is the case where copy 0 is painted apart from the rest, so the two
    // paths must agree there too.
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
    // A single space gives no ink, so the name box must come out without a dark pixel while every
    // other element stays the same.
    unnamed.name = QStringLiteral(" ");
    // copy() because rendering `unnamed` reuses the same renderer.
    const QImage withName = renderer.RenderImage(named).copy();
    const QImage& withoutName = renderer.RenderImage(unnamed);
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect area = SheetRect(k, ElementId::Name);
        EXPECT_GT(CountPixels(withName, area, IsDark), 40);
        EXPECT_EQ(CountPixels(withoutName, area, IsDark), 0);
    }
}

TEST(SheetRendererTest, PhotoFillsEveryLogoBox)
{
    SheetContent content = Contact();
    // A wide photo fills the box all the same: what overflows is cut off.
    content.photo = Solid({300, 40}, Qt::red);
    SheetRenderer renderer(96);
    const QImage& image = renderer.RenderImage(content);
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect box = SheetRect(k, ElementId::LogoPhoto);
        EXPECT_EQ(box.size(), QSize(109, 105));
        // Every pixel of the 109 x 105 box must be pure red, with no border or gap left.
        EXPECT_EQ(CountPixels(image, box, [](QRgb p) { return (p & 0xFFFFFF) == 0xFF0000; }), 109 * 105);
        // Nothing outside the box is red.
        EXPECT_FALSE(image.pixel(box.left() - 1, box.top()) == qRgb(255, 0, 0));
        EXPECT_FALSE(image.pixel(box.right() + 1, box.bottom()) == qRgb(255, 0, 0));
    }
}

TEST(SheetRendererTest, PortraitPhotoKeepsItsProportions)
{
    // A 3:4 phone portrait with a round face: stretched over the box it
    // would come out 1.37 times too wide.
    QImage photo(90, 120, QImage::Format_RGB32);
    photo.fill(Qt::white);
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(45, 60), 30, 30);
    }
    SheetContent content = Contact();
    content.photo = photo;
    SheetRenderer renderer(96);
    const QImage& image = renderer.RenderImage(content);
    const QRect box = SheetRect(1, ElementId::LogoPhoto);
    // The bounds start inverted, with left at the box's right and so on, so the first dark pixel
    // sets them all. If nothing is dark, the width comes out negative and the test fails.
    int left = box.right(), right = box.left(), top = box.bottom(), bottom = box.top();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (IsDark(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    // Scaled by 109 / 90 to cover the box: a disc of about 73 pixels, centred.
    EXPECT_NEAR(width, 73, 2);
    EXPECT_NEAR(height, width, 1);
    // A tolerance of 1.5 pixels allows for rounding of the scaled photo's offset on either side.
    EXPECT_NEAR((left + right) / 2.0, box.left() + box.width() / 2.0, 1.5);
    EXPECT_NEAR((top + bottom) / 2.0, box.top() + box.height() / 2.0, 1.5);
}

TEST(SheetRendererTest, HiddenPlaceholderLeavesAnEmptyLogoBox)
{
    SheetRenderer renderer(96);
    const QImage& contact = renderer.RenderImage(Contact());
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect frame = SheetRect(k, ElementId::LogoFrame);
        // In the placed contact the placeholder is hidden, so every pixel of the frame box is
        // white.
        EXPECT_EQ(CountPixels(contact, frame, IsWhite), frame.width() * frame.height());
    }
    // The design shows the caption and the dotted frame there.
    const QImage& design = renderer.RenderImage(SheetContent::Design());
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect frame = SheetRect(k, ElementId::LogoFrame);
        // The non-white count in the 2-pixel rim is the frame's count minus its inset's count. It
        // has to exceed one row's width for the dotted frame to be drawn.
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
        // A 13-pixel-high strip across the box at the address line's height.
        const QRect crossing(box.left(), address1.top(), box.width(), 13);
        const int notBlue = CountPixels(image, crossing, [](QRgb p) { return (p & 0xFFFFFF) != 0x0000FF; });
        if (k == 0) {
            // In copy 0 the photo is painted over the text, so the strip stays solid blue. In the
            // other copies the text lies on top and leaves more than 20 non-blue pixels.
            EXPECT_EQ(notBlue, 0);
        } else {
            EXPECT_GT(notBlue, 20);
        }
    }
    // Copies 1 to 5 stay alike.
    ExpectPaintedCopiesIdentical(renderer, content, 1);
}

// The columns of `row` where `image` differs from `without`, the same sheet
// without the text under test, as [first, last]; {-1, -1} when none.
std::pair<int, int> InkColumns(const QImage& image, const QImage& without, const QRect& row)
{
    int first = -1;
    int last = -1;
    for (int x = row.left(); x <= row.right(); ++x) {
        const QRect column(x, row.top(), 1, row.height());
        // Whole columns are compared with the sheet without the text, so ink of other elements in
        // the row, such as the outline, is ignored.
        if (image.copy(column) != without.copy(column)) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

TEST(SheetRendererTest, LongLinesShrinkThenAreCutWithAnEllipsisLeavingNoInkOnTheOutline)
{
    SheetRenderer renderer(96);
    SheetContent blank = Contact();
    // The organisation and web lines are cleared, so that `without` differs from the test sheets
    // only in those two lines.
    blank.organisation.clear();
    blank.web.clear();
    const QImage without = renderer.RenderImage(blank).copy();
    const struct {
        const char* name;
        QString organisation;
        QString web;
        bool clipped;
    } cases[] = {
        {"a little too long: drawn smaller, whole",
         QStringLiteral("Northwind Traders International Holdings Group Limited, Seattle Branch"),
         QStringLiteral("https://www.northwind-traders-international-holdings.example/contact"), false},
        {"far too long: smallest size, cut", QStringLiteral("W").repeated(120), QStringLiteral("W").repeated(120), true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SheetContent content = Contact();
        content.organisation = test.organisation;
        content.web = test.web;
        const CardCheck check = renderer.Check(content);
        for (ElementId id : {ElementId::Organisation, ElementId::Web}) {
            const LabelCheck* label = check.Label(id);
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->shrunk);
            EXPECT_EQ(label->clipped, test.clipped);
            EXPECT_EQ(label->designPixels, 11);
            // 11 * 0.7 = 7.7, which rounds up to 8, the smallest size allowed. A shrunk label must
            // be below its design size of 11.
            EXPECT_GE(label->pixels, 8);  // 70 % of 11, rounded up
            EXPECT_LT(label->pixels, 11);
            if (test.clipped) {  // its start, then an ellipsis
                ASSERT_TRUE(label->shown.endsWith(QChar(0x2026))) << label->shown.toStdString();
                // Everything before the ellipsis must be whole W's, so the cut falls between
                // letters.
                EXPECT_EQ(label->shown.chopped(1), QStringLiteral("W").repeated(label->shown.size() - 1));
                EXPECT_LT(label->shown.size(), 120);
            } else {
                EXPECT_EQ(label->shown, label->text);
            }
        }
        const QImage& image = renderer.RenderImage(content);
        for (int k = 0; k < kCardCount; ++k) {
            SCOPED_TRACE(k);
            // The card without its edge: the frame in which CutOutline and element boxes are
            // measured.
            const QRect inner = CardRect(k).adjusted(kCardEdgePixels, kCardEdgePixels, -kCardEdgePixels,
                                                     -kCardEdgePixels);
            const QRect organisation = SheetRect(k, ElementId::Organisation);
            const QRect web = SheetRect(k, ElementId::Web);
            // CutOutline is in card-face coordinates. Moving it by the inner corner puts it on the
            // sheet for copy k.
            const QRect outline = renderer.CutOutline().translated(inner.topLeft());
            // The organisation reaches close to the outline on the right,
            // the web address close to it on the left, and no glyph touches
            // it.
            const auto [orgFirst, orgLast] =
                InkColumns(image, without, QRect(inner.left(), organisation.top(), inner.width(), 13));
            const auto [webFirst, webLast] = InkColumns(image, without, QRect(inner.left(), web.top(), inner.width(), 13));
            EXPECT_GE(orgFirst, organisation.left());
            EXPECT_LT(orgFirst, organisation.left() + 3);
            if (test.clipped) {  // cut after the last whole letter that fits
                // When clipped, the organisation ends within 16 pixels of the outline and the web
                // address starts within 16 pixels of it, so the cut keeps as many letters as fit.
                EXPECT_GT(orgLast, outline.right() - 16);
                EXPECT_LT(webFirst, outline.left() + 16);
            }
            // Even then, no glyph comes within one pixel of the outline.
            EXPECT_LT(orgLast, outline.right() - 1);
            EXPECT_GT(webFirst, outline.left() + 1);
            EXPECT_LE(webLast, web.right() + 1);
        }
    }
}

// The rows of `area` holding ink, as runs [first, last] from the top.
std::vector<std::pair<int, int>> InkRowRuns(const QImage& image, const QRect& area)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // A row counts when any pixel across the area is dark.
        if (CountPixels(image, QRect(area.left(), y, area.width(), 1), IsDark) == 0)
            continue;
        // A row right after the last run extends it, and any gap starts a new run: dark rows 5, 6
        // and 8 give [5, 6] and [8, 8].
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

TEST(SheetRendererTest, ALongNameIsDrawnSmallerThenSetOnTwoLinesThenCut)
{
    const QString twoLines = QStringLiteral("Maximilian Alexander Friedrich von Hohenzollern-Sigmaringen");
    const struct {
        const char* name;
        QString text;
        bool shrunk, wrapped, clipped;
    } cases[] = {
        {"fits: as designed", QStringLiteral("Ann Example"), false, false, false},
        {"a little long: smaller, on one line", QStringLiteral("Maximilian Alexander von Hohenzollern"), true, false, false},
        {"too long for one line: two lines", twoLines, true, true, false},
        {"no space to break at: cut", QStringLiteral("W").repeated(60), true, false, true},
        {"too long for two lines: cut", QStringLiteral("Wolfgang ").repeated(20).trimmed(), true, false, true},
    };
    // Running at 300 dpi too checks that the fitting thresholds follow the resolution instead of
    // fixed pixel counts.
    for (int dpi : {96, 300}) {
        SheetRenderer renderer(dpi);
        const CardCheck designed = renderer.Check(Contact());
        // The design size is taken from the unchanged contact at the same dpi, so the limits below
        // scale with it.
        const int designPixels = designed.Label(ElementId::Name)->designPixels;
        for (const auto& test : cases) {
            SCOPED_TRACE(testing::Message() << test.name << " at " << dpi << " dpi");
            SheetContent content = Contact();
            content.name = test.text;
            const CardCheck check = renderer.Check(content);
            const LabelCheck* name = check.Label(ElementId::Name);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->shrunk, test.shrunk);
            EXPECT_EQ(name->wrapped, test.wrapped);
            EXPECT_EQ(name->clipped, test.clipped);
            EXPECT_EQ(name->lines.size(), test.wrapped ? 2 : 1);
            ASSERT_EQ(name->linePixels.size(), name->lines.size());
            if (test.clipped) {  // its start, then an ellipsis
                ASSERT_TRUE(name->shown.endsWith(QChar(0x2026))) << name->shown.toStdString();
                EXPECT_TRUE(test.text.startsWith(name->shown.chopped(1)));
                EXPECT_LT(name->shown.size(), test.text.size());
            } else {
                EXPECT_EQ(name->shown, test.text) << "nothing left out";
            }
            if (test.wrapped) {
                // Broken at a space, both lines smaller than the smallest
                // one-line size, and as large as two lines allow.
                EXPECT_EQ(name->lines.join(u' '), test.text);
                for (int pixels : name->linePixels)
                    EXPECT_LT(pixels, std::ceil(designPixels * 0.7));
                // With a design size of 20, for example, each line must be below ceil(14) = 14 and
                // at least 9 pixels.
                EXPECT_GE(*std::min_element(name->linePixels.begin(), name->linePixels.end()), designPixels * 0.45);
                // `pixels` reports the larger of the two line sizes.
                EXPECT_EQ(name->pixels, *std::max_element(name->linePixels.begin(), name->linePixels.end()));
            }
        }
    }

    // Drawn: two lines of ink inside the name's box, above the strip, and
    // clear of the card's right edge.
    SheetRenderer renderer(96);
    SheetContent content = Contact();
    content.name = twoLines;
    const QImage& image = renderer.RenderImage(content);
    for (int k = 0; k < kCardCount; ++k) {
        SCOPED_TRACE(k);
        const QRect name = SheetRect(k, ElementId::Name);
        const QRect strip = SheetRect(k, ElementId::UpperStrip);
        const QRect inner = CardRect(k).adjusted(kCardEdgePixels, kCardEdgePixels, -kCardEdgePixels, -kCardEdgePixels);
        // Inside the design's dotted outline.
        const QRect above(name.left(), name.top() - 3, inner.right() - 8 - name.left(), strip.top() - name.top() + 3);
        const auto runs = InkRowRuns(image, above);
        // Exactly two runs means two separate lines of ink with a blank row between them.
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_GE(runs.front().first, name.top());
        EXPECT_LT(runs.back().second, strip.top());
    }
}

// The right edge of the text column of a left-aligned label beside the logo
// box, in sheet pixels of copy `copy` at 96 dpi: 90 twips before the frame.
int ColumnRight(int copy)
{
    const QRect frame = SheetRect(copy, ElementId::LogoFrame);
    // 90 twips at 96 dpi is 6 pixels.
    return frame.left() - TwipsToPixels(90, 96);
}

// The first and last columns of `area` holding ink.
std::pair<int, int> InkColumnSpan(const QImage& image, const QRect& area)
{
    int first = -1, last = -1;
    for (int x = area.left(); x <= area.right(); ++x) {
        // A column counts when any of its pixels in the area is dark.
        if (CountPixels(image, QRect(x, area.top(), 1, area.height()), IsDark) > 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

// Right-to-left lines share one right edge: with a photo in the logo box
// the column's end before it, without one the end of the strip under the
// name (as far in as each line starts after the strip's start).
TEST(SheetRendererTest, RightToLeftLinesEndAtOneEdge)
{
    SheetContent content = Contact();
    content.name = QStringLiteral("דוד כהן");
    content.organisation = QStringLiteral("חברת הדוגמה בע\"מ");            // Hebrew
    content.address1 = QStringLiteral("شارع الملك فهد 12");                  // Arabic, digits at its end
    content.address2 = QStringLiteral("12 רחוב הרצל");                      // digits first: still right-to-left
    content.address3 = QStringLiteral("Tel Aviv תל אביב");                   // Latin first: left to right
    content.address4 = QStringLiteral("6100000");                            // no strong letter: left to right
    content.web = QStringLiteral("דוגמה.ישראל");                             // a right-aligned slot stays so
    SheetRenderer renderer(96);
    for (const bool photo : {false, true}) {
        SCOPED_TRACE(photo ? "with a photo" : "without a photo");
        content.photo = photo ? Solid({60, 80}, Qt::blue) : QImage();
        const QImage& image = renderer.RenderImage(content);
        for (int k : {0, 1, 4}) {
            SCOPED_TRACE(k);
            const QRect strip = SheetRect(k, ElementId::UpperStrip);
            const auto edge = [&](ElementId id) {
                const QRect r = SheetRect(k, id);
                // Without a photo, an element indented d pixels past the strip's start ends d
                // pixels before the strip's right end plus one.
                return photo ? ColumnRight(k) : strip.right() + 1 - std::max(0, r.left() - strip.left());
            };
            const auto span = [&](ElementId id) {
                const QRect r = SheetRect(k, id);
                // Not as far as the photo, which is ink too.
                return InkColumnSpan(image, QRect(r.left() - 6, r.top(), edge(id) - r.left() + (photo ? 10 : 36), 13));
            };
            for (ElementId id :
                 {ElementId::Name, ElementId::Organisation, ElementId::Address1, ElementId::Address2}) {
                SCOPED_TRACE(static_cast<int>(id));
                const auto [first, last] = span(id);
                // The ink must end at the edge or at most 4 pixels before it, which allows for the
                // last glyph's side bearing.
                EXPECT_LE(last, edge(id));
                EXPECT_GE(last, edge(id) - 4);
                // Starting more than 20 pixels in shows that the line was aligned right, not left.
                EXPECT_GT(first, SheetRect(k, id).left() + 20) << "not at the left edge";
            }
            for (ElementId id : {ElementId::Address3, ElementId::Address4}) {
                SCOPED_TRACE(static_cast<int>(id));
                const auto [first, last] = span(id);
                // Lines whose first strong letter is Latin, or which have none, start at their
                // box's left edge and end well short of the right edge.
                EXPECT_LE(first, SheetRect(k, id).left() + 2);
                EXPECT_LT(last, edge(id) - 20);
            }
            const QRect web = SheetRect(k, ElementId::Web);
            const auto [webFirst, webLast] =
                InkColumnSpan(image, QRect(web.left() - 60, web.top(), web.width() + 65, 13));
            EXPECT_LE(webLast, web.right());
            EXPECT_GE(webLast, web.right() - 3);
        }
    }
}

TEST(SheetRendererTest, LinesFitTheMarkAreaAndNothingIsPaintedOutsideIt)
{
    SheetRenderer renderer(96);
    const QRect face(QPoint(0, 0), renderer.CardFaceSize());
    // With no area set, the mark area is the whole card face.
    EXPECT_EQ(renderer.MarkArea(), face) << "the whole face by default";
    SheetContent content = Contact();
    content.photo = Solid({80, 80}, Qt::blue);
    content.organisation = QStringLiteral("Northwind Traders International Holdings");
    content.web = QStringLiteral("https://www.northwind-traders.example/contact");
    content.email = QStringLiteral("W").repeated(80);
    const CardCheck whole = renderer.Check(content);
    // Over the whole face neither line needs shrinking, so any shrinking below comes from the
    // narrower area alone.
    ASSERT_FALSE(whole.Label(ElementId::Organisation)->shrunk);
    ASSERT_FALSE(whole.Label(ElementId::Web)->shrunk);

    // Areas that leave the organisation, then the web address, 85 % of the
    // room it takes: each is drawn smaller, whole.
    const QFontMetrics tahoma(CardFont(ElementFor(ElementId::Organisation).font, 96));
    const int orgLeft = TwipsToPixels(ElementFor(ElementId::Organisation).left, 96);
    const int webRight = TwipsToPixels(ElementFor(ElementId::Web).left + ElementFor(ElementId::Web).width, 96);
    const struct {
        const char* name;
        QRect area;
        ElementId shrunk;
    } cases[] = {
        {"narrower on the right",
         QRect(QPoint(0, 10), QPoint(orgLeft + int(0.85 * tahoma.horizontalAdvance(content.organisation)) - 1, face.bottom() - 10)),
         ElementId::Organisation},
        {"narrower on the left",
         QRect(QPoint(webRight - int(0.85 * tahoma.horizontalAdvance(content.web)), 10), QPoint(face.right(), face.bottom() - 10)),
         ElementId::Web},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        renderer.SetMarkArea(test.area);
        EXPECT_EQ(renderer.MarkArea(), test.area);
        const CardCheck check = renderer.Check(content);
        EXPECT_TRUE(check.Label(test.shrunk)->shrunk);
        EXPECT_FALSE(check.Label(test.shrunk)->clipped);
        // Eighty W's cannot fit in either area, so the e-mail line is cut in both cases.
        EXPECT_TRUE(check.Label(ElementId::Email)->clipped);
        QImage card(renderer.CardFaceSize(), QImage::Format_RGB32);
        card.fill(Qt::white);
        {
            QPainter painter(&card);
            SheetRenderer::CardPaint how;
            how.outline = true;  // the design's outline lies outside the area
            renderer.RenderCard(painter, content, how);
        }
        int outside = 0;
        for (int y = 0; y < card.height(); ++y) {
            for (int x = 0; x < card.width(); ++x)
                outside += !test.area.contains(x, y) && !IsWhite(card.pixel(x, y)) ? 1 : 0;
        }
        EXPECT_EQ(outside, 0);
        // The line drawn smaller reaches close to the edge it grows to.
        const QRect row(0, SheetRect(0, test.shrunk).top() - kCardEdgePixels, card.width(), 13);
        const auto [first, last] = InkColumnSpan(card, row);
        if (test.shrunk == ElementId::Web)
            EXPECT_LT(first, test.area.left() + 12);
        else
            EXPECT_GT(last, test.area.right() - 12);
    }

    // An empty rect puts the mark area back to the whole face, and Check then draws the
    // organisation at its design size again.
    renderer.SetMarkArea(QRect());
    EXPECT_EQ(renderer.MarkArea(), face);
    const CardCheck wholeFace = renderer.Check(content);
    EXPECT_FALSE(wholeFace.Label(ElementId::Organisation)->shrunk);
}

TEST(SheetRendererTest, TextsThatFitAreNotTouched)
{
    SheetRenderer renderer(96);
    const CardCheck check = renderer.Check(Contact());
    // The contact fills ten labels, and each is drawn exactly as designed: no shrinking, no cut,
    // and no character without a font.
    EXPECT_EQ(check.labels.size(), 10);
    for (const LabelCheck& label : check.labels) {
        SCOPED_TRACE(label.text.toStdString());
        EXPECT_FALSE(label.shrunk);
        EXPECT_FALSE(label.clipped);
        EXPECT_EQ(label.pixels, label.designPixels);
        EXPECT_EQ(label.shown, label.text);
        EXPECT_TRUE(label.missing.isEmpty());
    }
}

TEST(SheetRendererTest, BaselinesLieWhereTheDesignFontPutsThem)
{
    // Tahoma 8.25 pt at 96 dpi: ascent 11 px, so letters without descenders
    // end on the row just above top + 11, also when a stand-in face with a
    // smaller ascent draws them.
    SheetContent content = Contact();
    content.phone = QStringLiteral("HHHH");
    content.name = QStringLiteral("HHHH");
    SheetRenderer renderer(96);
    const QImage& image = renderer.RenderImage(content);
    const auto lowestInkRow = [&image](const QRect& area) {
        int lowest = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (CountPixels(image, QRect(area.left(), y, area.width(), 1), IsDark) > 0)
                lowest = y;
        }
        return lowest;
    };
    const QRect phone = SheetRect(1, ElementId::Phone);
    // The ascent of 11 puts the baseline at top + 11, so the H's last ink row is top + 10.
    EXPECT_EQ(lowestInkRow(QRect(phone.left(), phone.top(), 60, 16)), phone.top() + 10);
    // Impact 14.25 pt: ascent 19 px.
    const QRect name = SheetRect(1, ElementId::Name);
    EXPECT_EQ(lowestInkRow(QRect(name.left(), name.top(), 80, 23)), name.top() + 18);
}

TEST(SheetRendererTest, KoreanThaiAndOtherScriptsDrawLetters)
{
    SheetContent content = Contact();
    content.name = QStringLiteral("김민준");
    content.organisation = QStringLiteral("สมชาย ใจดี");
    content.address1 = QStringLiteral("田中由紀 张伟");
    content.address2 = QStringLiteral("שלום مرحبا नमस्ते");
    content.address3 = QStringLiteral("😀");
    content.address4 = QStringLiteral("Ünïcødé\u0301 Ελλάδα Россия");
    SheetRenderer renderer(96);
    const CardCheck check = renderer.Check(content);
    for (const LabelCheck& label : check.labels) {
        SCOPED_TRACE(label.text.toStdString());
        // The message prints the first missing code point in hexadecimal.
        EXPECT_TRUE(label.missing.isEmpty()) << "U+" << std::hex << unsigned(label.missing.value(0));
    }
    // A character no font has is found: a private-use code point.
    content.email = QStringLiteral("a\uE000b@x.example");
    const CardCheck withPrivateUse = renderer.Check(content);
    const LabelCheck* email = withPrivateUse.Label(ElementId::Email);
    ASSERT_NE(email, nullptr);
    // A private-use code point is the one character reported as missing, only once and alone.
    EXPECT_EQ(email->missing, QList<char32_t>{0xE000});
    // And the letters show as ink, not as nothing.
    const QImage& image = renderer.RenderImage(content);
    // The box is widened by 40 pixels, because glyphs of other scripts can reach beyond the design
    // box.
    EXPECT_GT(CountPixels(image, SheetRect(1, ElementId::Name).adjusted(0, 0, 40, 0), IsDark), 60);
    EXPECT_GT(CountPixels(image, SheetRect(1, ElementId::Organisation).adjusted(0, 0, 40, 0), IsDark), 40);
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
    // The scan goes up to 5 pixels past the box's right edge, which is still short of the outline,
    // so a line drawn too far right would be seen.
    for (int x = web.left(); x <= web.right() + 5; ++x) {  // short of the outline
        if (CountPixels(image, QRect(x, web.top(), 1, 13), IsDark) > 0)
            rightmost = x;
    }
    EXPECT_LE(rightmost, web.right());
    EXPECT_GE(rightmost, web.right() - 3);
    // No ink in the first 20 pixels shows that the short address was aligned right, not drawn from
    // the left.
    EXPECT_EQ(CountPixels(image, QRect(web.left(), web.top(), 20, 13), IsDark), 0);
}

TEST(SheetRendererTest, ReusedRendererForgetsThePreviousSheet)
{
    SheetRenderer renderer(96);
    SheetContent first = Contact();
    first.photo = Solid({20, 20}, Qt::green);
    // The first sheet has a photo and text running under it, which paints copy 0 on its own. The
    // second sheet must carry none of this over.
    first.address1 = QStringLiteral("An address line long enough to cross the whole logo box");
    renderer.RenderImage(first);
    // copy() keeps the second result, because `fresh` is compared with it.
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
    // Each thread writes only its own counter, and `content` and `expected` are only read, so the
    // threads share nothing they change.
    std::vector<int> mismatches(2, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own renderer. Ten renders apiece must all equal the main
            // thread's sheet.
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
