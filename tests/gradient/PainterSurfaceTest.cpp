/*
 * Checks ForEachLinePixel, which visits the pixels of a line clipped to a rectangle, and
 * PainterSurface, which draws lines into a QPainter within a client rectangle and an optional
 * visible rectangle. The line walk is compared with ReferencePixels on hand-picked lines, on
 * twenty thousand random ones and on endpoints whose spans exceed 32 bits. The surface checks
 * paint a known sweep or single lines onto images pre-filled with a marker colour and compare
 * exact pixels.
 */
#include "gradient/GradientEngine.h"
#include "gradient/LinePixels.h"
#include "gradient/PainterSurface.h"

#include "RecordingSurface.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <random>
#include <set>
#include <utility>
#include <vector>

using gradient::PointL;

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// Collects pixels in visiting order, so the comparisons cover order as well as the set of pixels.
Pixels LinePixels(PointL from, PointL to, const QRect& clip)
{
    Pixels pixels;
    gradient::ForEachLinePixel(from, to, clip, [&](int x, int y) { pixels.emplace_back(x, y); });
    return pixels;
}

// Walks the whole line step by step and keeps what lies in the clip.
Pixels ReferencePixels(PointL from, PointL to, const QRect& clip)
{
    Pixels pixels;
    // The differences are taken in 64 bits, so lines between far-apart coordinates do not
    // overflow.
    const qint64 dx = qint64(to.X) - from.X, dy = qint64(to.Y) - from.Y;
    // Equal spans count as x-major, so a 45-degree line steps along x.
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // d is the number of steps along the major axis and a is the span along the minor one.
    const qint64 d = std::llabs(xMajor ? dx : dy), a = std::llabs(xMajor ? dy : dx);
    // k runs from 0 to d - 1, so the start is visited and the end point is not, and a zero-length
    // line visits nothing.
    for (qint64 k = 0; k < d; ++k) {
        // This rounds k * a / d to nearest with halves going up, away from the start. For (0, 0)
        // to (4, 1), d = 4 and a = 1, giving (0 + 4) / 8 = 0, (2 + 4) / 8 = 0, (4 + 4) / 8 = 1 and
        // (6 + 4) / 8 = 1.
        const qint64 offset = (2 * k * a + d) / (2 * d);
        const qint64 major = k * ((xMajor ? dx : dy) > 0 ? 1 : -1);
        // The minor sign can use >= 0 because offset is zero whenever that span is zero.
        const qint64 minor = offset * ((xMajor ? dy : dx) >= 0 ? 1 : -1);
        const int x = int(from.X + (xMajor ? major : minor));
        const int y = int(from.Y + (xMajor ? minor : major));
        // Clipping only filters the full walk, which makes this the slow definition the real
        // function has to match.
        if (clip.contains(x, y))
            pixels.emplace_back(x, y);
    }
    return pixels;
}

QImage Filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The black-to-white sweep at angle 1, as on a card's strip, over `client`.
void PaintStripSweep(QPainter& painter, const QRect& client)
{
    gradient::GradientEngine engine;
    engine.SetColor1(0);
    // Grey(255) is the strip's default Color2, 16777215.
    engine.SetColor2(Grey(255));
    engine.SetAngle(1);
    gradient::PainterSurface surface(painter, client);
    // A false result from Draw fails the calling test here.
    EXPECT_TRUE(engine.Draw(surface));
}

}  // namespace

TEST(LinePixels, IncludeTheStartAndLeaveOutTheEnd)
{
    // The clip holds every point of these lines, so only the walking rule is tested.
    const QRect clip(-100, -100, 200, 200);
    const struct {
        const char* name;
        PointL from, to;
        Pixels expected;
    } cases[] = {
        {"to the right", {1, 1}, {4, 1}, {{1, 1}, {2, 1}, {3, 1}}},
        {"to the left", {4, 1}, {1, 1}, {{4, 1}, {3, 1}, {2, 1}}},
        {"upwards", {0, 2}, {0, -1}, {{0, 2}, {0, 1}, {0, 0}}},
        {"diagonal", {0, 0}, {3, -3}, {{0, 0}, {1, -1}, {2, -2}}},
        {"a half rounds away from the start", {0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"the same backwards", {4, 1}, {0, 0}, {{4, 1}, {3, 1}, {2, 0}, {1, 0}}},
        {"steep", {0, 0}, {1, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"to its own start: nothing", {5, 5}, {5, 5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinePixels(c.from, c.to, clip), c.expected);
    }
}

TEST(LinePixels, ClippingKeepsExactlyTheWalkedPixelsInside)
{
    // The fixed seed makes a failure reproducible. Extents from 0 also give empty clips, and
    // corners in -30..30 against coordinates in -40..40 place clips partly on, fully on or off the
    // lines.
    std::mt19937 random(20210831);
    std::uniform_int_distribution<int> coordinate(-40, 40);
    std::uniform_int_distribution<int> corner(-30, 30);
    std::uniform_int_distribution<int> extent(0, 12);
    for (int i = 0; i < 20000; ++i) {
        const PointL from{coordinate(random), coordinate(random)};
        const PointL to{coordinate(random), coordinate(random)};
        const QRect clip(corner(random), corner(random), extent(random), extent(random));
        const Pixels expected = ReferencePixels(from, to, clip);
        const Pixels actual = LinePixels(from, to, clip);
        if (actual != expected) {
            ADD_FAILURE() << "line (" << from.X << ", " << from.Y << ") to (" << to.X << ", " << to.Y
                          << ") clipped to " << clip.x() << ", " << clip.y() << " " << clip.width() << " x "
                          << clip.height();
            // This stops at the first mismatch and reports its line and clip, instead of flooding
            // the log.
            return;
        }
    }
}

TEST(LinePixels, FarEndPointsNeitherOverflowNorWalk)
{
    // Steps one thousand million pixels from the start, the half way point:
    // the row changes exactly at x = 0.
    const Pixels pixels = LinePixels({-1000000000, 0}, {1000000000, 1}, QRect(-2, 0, 5, 2));
    // With dx = 2000000000 and dy = 1, x = 0 is step 1000000000, where the rounded offset is (2e9
    // + 2e9) / 4e9 = 1; at x = -1 it is still 0.
    EXPECT_EQ(pixels, (Pixels{{-2, 0}, {-1, 0}, {0, 1}, {1, 1}, {2, 1}}));

    // From the lowest to the highest qint32 the span is 2^32 - 1 on each axis, beyond qint32, and
    // a step-by-step walk would take over four thousand million steps. The diagonal passes through
    // the origin, so the 3 x 3 clip holds exactly three pixels.
    const qint32 low = std::numeric_limits<qint32>::min(), high = std::numeric_limits<qint32>::max();
    const Pixels corner = LinePixels({low, low}, {high, high}, QRect(-1, -1, 3, 3));
    EXPECT_EQ(corner, (Pixels{{-1, -1}, {0, 0}, {1, 1}}));
}

TEST(PainterSurface, PaintsTheSweepColumnByColumn)
{
    // The 10 x 2 sweep at angle 1 paints column x in ramp colour x.
    QImage image = Filled(10, 2, qRgb(1, 2, 3));
    {
        QPainter painter(&image);
        PaintStripSweep(painter, image.rect());
    }
    // There is one grey per column, rising by 21 or 22 and stopping at 191, short of white, and
    // both rows are the same.
    const int greys[] = {0, 21, 42, 64, 85, 106, 128, 149, 170, 191};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(image.pixel(x, y), qRgb(greys[x], greys[x], greys[x])) << x << ", " << y;
    }
}

TEST(PainterSurface, ClipsToTheClientAreaAndTheVisiblePart)
{
    QImage image = Filled(12, 6, qRgb(9, 9, 9));
    {
        QPainter painter(&image);
        // Source mode writes colours as they are. The check after Flush shows the surface leaves
        // the painter's mode as it found it.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The client area sits at (2, 1) and is 8 x 4, so surface point (x, y) lands on painter (x
        // + 2, y + 1). The visible rectangle keeps painter rows 2 and 3 only.
        gradient::PainterSurface surface(painter, QRect(2, 1, 8, 4), QRect(0, 2, 12, 2));
        EXPECT_EQ(surface.ClientSize(), QSize(8, 4));
        surface.MoveTo({-5, 1});
        surface.LineTo({20, 1}, Rgb(255, 0, 0));  // surface row 1: painter row 2
        surface.LineTo({20, 2}, Rgb(0, 255, 0));  // goes on from the current position
        surface.MoveTo({3, -5});
        surface.LineTo({3, 20}, Rgb(0, 0, 255));  // column 3 (painter 5), rows 1 and 2 shown
        surface.Flush();
        EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Source);
    }
    // Red spans painter x 2..9, the client's width, though the line runs from -5 to 20. Blue
    // covers client rows 0..3, painter rows 1..4, of which only 2 and 3 are visible.
    std::set<std::pair<int, int>> red, blue;
    for (int x = 2; x < 10; ++x)
        red.insert({x, 2});
    blue = {{5, 2}, {5, 3}};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 12; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const QRgb expected = blue.count({x, y}) ? qRgb(0, 0, 255)
                : red.count({x, y})                  ? qRgb(255, 0, 0)
                                                     : qRgb(9, 9, 9);  // the green line lies outside
            EXPECT_EQ(image.pixel(x, y), expected);
        }
    }
}

TEST(PainterSurface, DrawsNothingWhereItCannotShow)
{
    QImage image = Filled(8, 8, qRgb(9, 9, 9));
    const QImage before = image;
    {
        QPainter painter(&image);
        // The client is the top half and the visible part the bottom half, and they do not
        // overlap. So even a line across the whole image must leave it as it was.
        gradient::PainterSurface surface(painter, QRect(0, 0, 8, 4), QRect(0, 4, 8, 4));
        surface.MoveTo({-10, -10});
        surface.LineTo({20, 20}, Rgb(255, 0, 0));
    }
    EXPECT_EQ(image, before);
}

TEST(PainterSurface, SamePixelsWhereverTheSurfaceLies)
{
    // The sweep painted at the origin of a 277 x 2 image is the reference for every placement.
    QImage reference = Filled(277, 2, qRgb(7, 7, 7));
    {
        QPainter painter(&reference);
        PaintStripSweep(painter, reference.rect());
    }
    const struct {
        const char* name;
        QSize device;
        QPoint place;
        QPoint translation;
    } cases[] = {
        {"on a sheet", QSize(720, 633), QPoint(16, 36), QPoint()},
        {"near the bottom of a sheet", QSize(720, 633), QPoint(400, 620), QPoint()},
        {"through a translated painter", QSize(400, 300), QPoint(3, 5), QPoint(60, 200)},
        {"partly off the device", QSize(200, 40), QPoint(-50, 10), QPoint()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = Filled(c.device.width(), c.device.height(), qRgb(7, 7, 7));
        {
            QPainter painter(&image);
            painter.translate(c.translation);
            PaintStripSweep(painter, QRect(c.place, QSize(277, 2)));
        }
        // Only the part of the strip on the device is compared. For x = -50 on a 200-wide device,
        // that is device columns 0..149 against reference columns 50..199.
        const QRect onDevice = QRect(c.place + c.translation, QSize(277, 2)) & image.rect();
        const QRect inReference = onDevice.translated(-(c.place + c.translation));
        EXPECT_EQ(image.copy(onDevice), reference.copy(inReference));
    }
}
