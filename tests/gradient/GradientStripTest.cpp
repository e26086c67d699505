/*
 * Checks GradientStrip: its defaults, how it writes and reads a PropertyBag, which setters notify
 * the container and which ask for a redraw, how heights snap in twips, and which pixels Paint
 * touches. Painting is checked on a canvas pre-filled with kUnder, so any pixel still in that
 * colour was not drawn. Swept runs GradientEngine alone over a PainterSurface and gives the
 * reference for the strip's gradient row. Several checks show that the drawing surface begins one
 * row above the strip rectangle, so the strip's first row is the surface's second.
 */
#include "gradient/GradientEngine.h"
#include "gradient/GradientStrip.h"
#include "gradient/PainterSurface.h"

#include "RecordingMessages.h"
#include "RecordingSurface.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

using gradient::GradientStrip;
using gradient::PropertyBag;

namespace {

// Every canvas starts in this colour, so a pixel that still equals it after painting proves the
// strip did not draw there.
constexpr QRgb kUnder = 0xFF405060;  // what lies beneath the strip

QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kUnder);
    return image;
}

// Paints the strip at stripRect, given in canvas pixels, on a fresh canvas of the given size.
QImage Painted(const GradientStrip& strip, const QSize& canvas, const QRect& stripRect)
{
    QImage image = Canvas(canvas.width(), canvas.height());
    QPainter painter(&image);
    strip.Paint(painter, stripRect);
    return image;
}

// A strip built with this font reports it back from Font(), and reading a bag that has no Font
// entry falls back to it.
QFont ContainerFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    return font;
}

// The red channel stands for the grey level, because the sweeps compared with it are grey.
int Level(QRgb pixel)
{
    return qRed(pixel);
}

// A width x height client area swept by the engine alone.
QImage Swept(int width, int height, qint32 color1, qint32 color2, float angle)
{
    QImage image = Canvas(width, height);
    QPainter painter(&image);
    gradient::GradientEngine engine;
    engine.SetColor1(color1);
    engine.SetColor2(color2);
    engine.SetAngle(angle);
    // The surface covers the whole image, so row 1 of the result is what the strip should show in
    // its first row.
    gradient::PainterSurface surface(painter, image.rect());
    engine.Draw(surface);
    return image;
}

}  // namespace

// Color2's default 16777215 is Grey(255) in the packing RecordingSurface uses (level + level * 256
// + level * 65536), and 4815 x 1080 twips is 321 x 72 pixels at 15 twips a pixel.
TEST(GradientStrip, NewStripHasTheControlDefaults)
{
    const GradientStrip strip(ContainerFont());
    EXPECT_EQ(strip.Color1(), 0);
    EXPECT_EQ(strip.Color2(), 16777215);
    EXPECT_EQ(strip.Angle(), 1);
    EXPECT_EQ(strip.Alignment(), GradientStrip::kLeftJustify);
    EXPECT_TRUE(strip.Caption().isEmpty());
    EXPECT_EQ(strip.Font(), ContainerFont());
    EXPECT_EQ(strip.ForeColor(), display::SystemColour(18));
    EXPECT_EQ(strip.WidthTwips(), 4815);
    EXPECT_EQ(strip.HeightTwips(), 1080);
    // PropertyKeys fixes the order in which WriteProperties lists keys, and the next test relies
    // on that order.
    EXPECT_EQ(GradientStrip::PropertyKeys(),
              QStringList({"Color1", "Color2", "Angle", "Alignment", "Caption", "Font", "ForeColor"}));
}

// Each case changes a fresh strip, writes it, then reads the bag into a second strip built with
// another font. All seven properties matching proves that a property left out of the bag is
// exactly one still at its default.
TEST(GradientStrip, WritesOnlyWhatDiffersFromTheDefaultsInKeyOrder)
{
    const QFont container = ContainerFont();
    QFont bold = container;
    bold.setBold(true);
    const struct {
        const char* name;
        std::function<void(GradientStrip&)> change;
        QStringList keys;
    } cases[] = {
        {"a new strip writes nothing", [](GradientStrip&) {}, {}},
        {"the card's second strip", [](GradientStrip& s) { s.SetColor1(16777215); s.SetColor2(0); },
         {"Color1", "Color2"}},
        {"set back to the default", [](GradientStrip& s) { s.SetAngle(5); s.SetAngle(1); }, {}},
        {"everything, set in reverse order",
         [&](GradientStrip& s) {
             // The setters run from the last key to the first, yet the expected list follows
             // PropertyKeys, so the write order does not depend on the order of setting.
             s.SetForeColor(255);
             s.SetFont(bold);
             s.SetCaption("Hi");
             s.SetAlignment(GradientStrip::kCenter);
             s.SetAngle(90);
             s.SetColor2(1);
             s.SetColor1(2);
         },
         {"Color1", "Color2", "Angle", "Alignment", "Caption", "Font", "ForeColor"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GradientStrip strip(container);
        c.change(strip);
        PropertyBag bag;
        strip.WriteProperties(bag, container);
        // Setting Angle to 5 and back to 1 writes nothing, because only the current value is
        // compared with the default, not whether it was ever changed.
        EXPECT_EQ(bag.Keys(), c.keys);

        // It is built with QFont("Other"), so a missing Font entry must come from the container
        // argument to ReadProperties and not from the constructor.
        GradientStrip reread(QFont("Other"));
        reread.ReadProperties(bag, container);
        EXPECT_EQ(reread.Color1(), strip.Color1());
        EXPECT_EQ(reread.Color2(), strip.Color2());
        EXPECT_EQ(reread.Angle(), strip.Angle());
        EXPECT_EQ(reread.Alignment(), strip.Alignment());
        EXPECT_EQ(reread.Caption(), strip.Caption());
        EXPECT_EQ(reread.Font(), strip.Font());
        EXPECT_EQ(reread.ForeColor(), strip.ForeColor());
    }
}

TEST(GradientStrip, ReadsMissingAndUnusableValuesAsDefaults)
{
    PropertyBag bag;
    bag.WriteProperty("Color1", 16777215);
    bag.WriteProperty("Color2", 0);
    bag.WriteProperty("Alignment", 7);          // no such alignment
    bag.WriteProperty("ForeColor", "not a colour");

    // The strip holds Angle 45 and a caption. Their keys are absent from the bag, so
    // ReadProperties must reset them to the defaults rather than keep the old values.
    GradientStrip strip;
    strip.SetAngle(45);
    strip.SetCaption("old");
    // Both handlers count into one counter, and reading a bag must raise neither.
    int notified = 0;
    strip.SetPropertyChangedHandler([&](const QString&) { ++notified; });
    strip.SetRedrawHandler([&] { ++notified; });
    strip.ReadProperties(bag, ContainerFont());
    EXPECT_EQ(strip.Color1(), 16777215);
    EXPECT_EQ(strip.Color2(), 0);
    // Angle has no entry, so it returns to 1 rather than staying at 45.
    EXPECT_EQ(strip.Angle(), 1);
    EXPECT_EQ(strip.Alignment(), GradientStrip::kLeftJustify);
    EXPECT_TRUE(strip.Caption().isEmpty());
    EXPECT_EQ(strip.Font(), ContainerFont());
    EXPECT_EQ(strip.ForeColor(), display::SystemColour(18));
    EXPECT_EQ(notified, 0);

    PropertyBag outOfRange;
    outOfRange.WriteProperty("Angle", 40000);
    // This value lies above the signed 32-bit range. The strip still reads it, as the
    // SystemColour(18) the check below expects, rather than falling back to the default 0.
    outOfRange.WriteProperty("Color1", qint64(0x80000012u));  // a system colour written unsigned
    strip.ReadProperties(outOfRange, ContainerFont());
    // 40000 read from a bag falls back to 1, whereas 400 given to SetAngle is stored as is.
    EXPECT_EQ(strip.Angle(), 1);
    EXPECT_EQ(strip.Color1(), display::SystemColour(18));
}

// Each case runs one setter on a fresh strip. Only Color1, Color2, Angle and Resize raise the
// redraw handler. Every property setter except the refused alignment names its property once, and
// Resize and InitProperties name none.
TEST(GradientStrip, OnlyGradientPropertiesAskForARedraw)
{
    const struct {
        const char* name;
        std::function<void(GradientStrip&)> set;
        QStringList notified;
        int redraws;
    } cases[] = {
        {"Color1", [](GradientStrip& s) { s.SetColor1(5); }, {"Color1"}, 1},
        {"Color2", [](GradientStrip& s) { s.SetColor2(5); }, {"Color2"}, 1},
        {"Angle", [](GradientStrip& s) { s.SetAngle(400); }, {"Angle"}, 1},
        {"Alignment", [](GradientStrip& s) { s.SetAlignment(GradientStrip::kCenter); }, {"Alignment"}, 0},
        {"an invalid alignment is refused", [](GradientStrip& s) { EXPECT_FALSE(s.SetAlignment(3)); }, {}, 0},
        {"Caption", [](GradientStrip& s) { s.SetCaption("text"); }, {"Caption"}, 0},
        {"Font", [](GradientStrip& s) { s.SetFont(QFont("Tahoma")); }, {"Font"}, 0},
        {"ForeColor", [](GradientStrip& s) { s.SetForeColor(255); }, {"ForeColor"}, 0},
        {"Resize", [](GradientStrip& s) { s.Resize(4155, 30); }, {}, 1},
        {"InitProperties", [](GradientStrip& s) { s.InitProperties(); }, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GradientStrip strip;
        QStringList notified;
        int redraws = 0;
        strip.SetPropertyChangedHandler([&](const QString& name) {
            notified.append(name);
            EXPECT_EQ(redraws, 0);  // the container hears first, then the redraw
        });
        strip.SetRedrawHandler([&] { ++redraws; });
        c.set(strip);
        EXPECT_EQ(notified, c.notified);
        EXPECT_EQ(redraws, c.redraws);
    }
}

TEST(GradientStrip, AngleIsStoredAsGivenAndPaintedNormalised)
{
    GradientStrip strip;
    strip.SetAngle(400);
    EXPECT_EQ(strip.Angle(), 400);
    GradientStrip forty;
    forty.SetAngle(40);
    const QRect rect(0, 1, 60, 30);
    // 400 and 40 give identical pixels, so painting reduces the angle by a full turn while Angle()
    // keeps 400. The rect starts at y = 1 so the surface row above it still lies on the 32-row
    // canvas.
    EXPECT_EQ(Painted(strip, QSize(60, 32), rect), Painted(forty, QSize(60, 32), rect));
}

// Heights are judged in whole pixels at the given dpi, with 1440 twips to the inch: 15 twips a
// pixel at 96 and 12 at 120. Anything that rounds below two pixels becomes 30 twips, negatives
// such as -45 included, and the width is never touched.
TEST(GradientStrip, HeightUnderTwoPixelsSnapsToThirtyTwips)
{
    const struct {
        int heightTwips;
        int dpi;
        int expectedTwips;
    } cases[] = {
        {0, 96, 30},  {10, 96, 30},  {22, 96, 30},   // 1.47 pixels rounds to 1
        {23, 96, 23}, {30, 96, 30},  {-45, 96, 30},  // 1.53 rounds to 2
        {18, 120, 18},                               // 1.5 pixels at 120 dpi: the even 2
        {6, 120, 30},                                // 0.5 pixels: the even 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heightTwips << " twips at " << c.dpi);
        GradientStrip strip;
        strip.Resize(4155, c.heightTwips, c.dpi);
        EXPECT_EQ(strip.WidthTwips(), 4155);
        EXPECT_EQ(strip.HeightTwips(), c.expectedTwips);
    }
    GradientStrip card;
    card.Resize(4155, 30);
    // Without a dpi the strip uses 96: 4155 / 15 = 277 and 30 / 15 = 2.
    EXPECT_EQ(card.WidthInPixels(), 277);
    EXPECT_EQ(card.HeightInPixels(), 2);
    EXPECT_EQ(card.WidthInPixels(120), 346);  // 346.25
    EXPECT_EQ(card.HeightInPixels(120), 2);   // 2.5 goes to the even 2
}

// For the card's 277 x 2 strip, the rows and columns bordering it stay untouched and the second
// row is plain white. The first row equals the sweep's second row, rising in grey from left to
// right for the default colours and falling for the swapped ones.
TEST(GradientStrip, TwoPixelStripShowsTheGradientInItsFirstRowOnly)
{
    // The card's strips: 277 x 2 at (16, 36) on a sheet.
    const QRect rect(16, 36, 277, 2);
    GradientStrip first;
    GradientStrip second;
    second.SetColor1(16777215);
    second.SetColor2(0);
    const QImage a = Painted(first, QSize(320, 60), rect);
    const QImage b = Painted(second, QSize(320, 60), rect);

    // Rows 35 and 38 lie just above and below the strip. Row 35 belongs to the surface but not to
    // the strip, so nothing may be painted there either.
    for (int y : {0, 35, 38, 59}) {
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(a.pixel(x, y), kUnder) << "nothing outside the strip: " << x << ", " << y;
    }
    for (int y = 35; y <= 38; ++y) {
        ASSERT_EQ(a.pixel(15, y), kUnder);
        ASSERT_EQ(a.pixel(293, y), kUnder);
    }
    for (int x = 16; x < 293; ++x)
        ASSERT_EQ(a.pixel(x, 37), qRgb(255, 255, 255)) << "second row shows the white face: " << x;

    // Row 36 is the surface's second row: exactly what the sweep paints
    // there, from nearly black at the left to nearly white at the right, and
    // the other strip the opposite way.
    const QImage sweep = Swept(277, 2, 0, 16777215, 1);
    EXPECT_EQ(a.copy(16, 36, 277, 1), sweep.copy(0, 1, 277, 1));
    EXPECT_LT(Level(a.pixel(16, 36)), 8);
    EXPECT_GT(Level(b.pixel(16, 36)), 247);
    EXPECT_GT(Level(a.pixel(292, 36)), 240);
    EXPECT_LT(Level(b.pixel(292, 36)), 15);
    // From the second column on, each pixel is grey, no darker than its left neighbour in a and no
    // lighter in b. ASSERT stops at the first break.
    for (int x = 17; x < 293; ++x) {
        const QRgb pixel = a.pixel(x, 36);
        ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
        ASSERT_GE(Level(pixel), Level(a.pixel(x - 1, 36))) << x;
        ASSERT_LE(Level(b.pixel(x, 36)), Level(b.pixel(x - 1, 36))) << x;
    }
}

// The same strip is painted at (200, 500) on a full sheet and through a painter translated by
// (-150, -480), which puts it at (50, 20) on a small preview. Four rows, from one above to one
// below, must match, so translation changes neither the gradient nor the clipping.
TEST(GradientStrip, SheetAndPreviewGetTheSamePixels)
{
    GradientStrip strip;
    strip.SetColor1(display::SystemColour(15));
    strip.SetAngle(30);
    const QImage sheet = Painted(strip, QSize(720, 633), QRect(200, 500, 221, 2));
    QImage preview = Canvas(300, 50);
    {
        QPainter painter(&preview);
        painter.translate(-150, -480);
        strip.Paint(painter, QRect(200, 500, 221, 2));
    }
    EXPECT_EQ(sheet.copy(200, 499, 221, 4), preview.copy(50, 19, 221, 4));
}

TEST(GradientStrip, CaptionSitsThreePixelsInAndCentredOnTheSurface)
{
    GradientStrip strip(ContainerFont());
    const QRect rect(10, 20, 200, 41);
    QImage image = Canvas(240, 80);
    // The box for an empty caption supplies the top and a width to compare with once text is set.
    const QRect empty = strip.CaptionRect(rect, &image);

    int redraws = 0;
    strip.SetRedrawHandler([&] { ++redraws; });
    strip.SetCaption("Caption text");
    EXPECT_EQ(redraws, 0);
    const QRect box = strip.CaptionRect(rect, &image);
    // 13 is the strip's left edge at x = 10 plus three pixels.
    EXPECT_EQ(box.left(), 13);
    EXPECT_EQ(box.top(), empty.top());
    EXPECT_GT(box.width(), empty.width());
    // Centred on the surface, which starts one row above the strip.
    EXPECT_LE(std::abs((box.top() - 19) - (59 - box.bottom())), 1);

    // The box is the same for kCenter as for kLeftJustify, so alignment does not move CaptionRect.
    strip.SetAlignment(GradientStrip::kCenter);
    EXPECT_EQ(strip.CaptionRect(rect, &image), box);

    // The canvas is painted with and without the caption. Every differing pixel must lie inside
    // box, and more than 20 must differ, so the text really showed.
    GradientStrip plain(ContainerFont());
    const QImage without = Painted(plain, image.size(), rect);
    const QImage with = Painted(strip, image.size(), rect);
    int changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) {
                ++changed;
                ASSERT_TRUE(box.contains(x, y)) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(changed, 20);
}

TEST(GradientStrip, EngineFailuresDoNotReachThePainter)
{
    // A strip too small for a sweep paints its white face and reports nothing.
    RecordingMessages messages;
    GradientStrip strip;
    // On a 1 x 1 strip at (2, 2) the pixel is white and its right neighbour untouched, while
    // messages records no boxes, so the sweep that cannot run leaves only the white face.
    const QImage image = Painted(strip, QSize(10, 10), QRect(2, 2, 1, 1));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(3, 2), kUnder);
    EXPECT_TRUE(messages.Boxes().isEmpty());
}
