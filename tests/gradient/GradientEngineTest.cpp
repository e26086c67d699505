/*
 * Checks the gradient engine against worked numbers: colour ramps, half-to-even rounding that
 * refuses overflow, angle normalisation, translation of system colours, the choice of sweep edge,
 * and the exact lines drawn on a RecordingSurface. The failure cases check how errors from the
 * surface turn into warning boxes recorded by RecordingMessages. Errors in the drawing step are
 * captioned GradientRect and repeat at most kAttemptsPerStep times. Errors in Draw itself have an
 * empty caption. Draw must lock and unlock the surface exactly once, whether or not it draws.
 */
#include "gradient/GradientEngine.h"
#include "display/SystemColours.h"

#include "RecordingMessages.h"
#include "RecordingSurface.h"
#include "report/Error.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using gradient::GradientEngine;
using gradient::PointL;
using gradient::SweepEdge;
using Line = RecordingSurface::Line;

namespace {

// A black to white engine at the given angle; the worked sweeps below depend on these two ends.
GradientEngine BlackToWhite(float angle)
{
    GradientEngine engine;
    engine.SetColor1(0);
    engine.SetColor2(Grey(255));
    engine.SetAngle(angle);
    return engine;
}

// The ramp starts with leftover values so the test shows BlendColors replaces its content instead
// of appending. The returned count must equal the final size.
std::vector<qint32> Blend(qint32 c1, qint32 c2, qint32 steps)
{
    std::vector<qint32> ramp{123, 456, 789};  // stale content must go
    const qint32 count = GradientEngine::BlendColors(c1, c2, steps, ramp);
    EXPECT_EQ(count, qint32(ramp.size()));
    return ramp;
}

}  // namespace

TEST(GradientEngine, StartsWithItsOwnDefaults)
{
    const GradientEngine engine;
    EXPECT_EQ(engine.Color1(), Rgb(208, 255, 255));
    EXPECT_EQ(engine.Color2(), Rgb(0, 0, 64));
    EXPECT_EQ(engine.Angle(), 315.0f);
}

// The expected ramps show the rule. There are steps entries, and entry i below the last lies
// i/steps of the way per channel, rounded half to even; the last entry is exactly c2. For example,
// six steps from black to white give 42.5 → 42, 85, 127.5 → 128, 170, then 255. Steps of 1 or less
// give just the two ends.
TEST(GradientEngine, BlendColorsDividesBySteps)
{
    const struct {
        const char* name;
        qint32 c1, c2, steps;
        std::vector<qint32> expected;
    } cases[] = {
        {"black to white: 63.75 rounds up, 127.5 to the even 128", 0, Grey(255), 4,
         {0, Grey(64), Grey(128), Grey(255)}},
        {"white to black", Grey(255), 0, 4, {Grey(255), Grey(191), Grey(128), 0}},
        {"red to blue: the fourth entry is 3/5 of the way", Rgb(255, 0, 0), Rgb(0, 0, 255), 5,
         {Rgb(255, 0, 0), Rgb(204, 0, 51), Rgb(153, 0, 102), Rgb(102, 0, 153), Rgb(0, 0, 255)}},
        {"six steps of 42.5", 0, Grey(255), 6, {0, Grey(42), Grey(85), Grey(128), Grey(170), Grey(255)}},
        {"steps 1 gives the two ends", Rgb(1, 2, 3), Rgb(4, 5, 6), 1, {Rgb(1, 2, 3), Rgb(4, 5, 6)}},
        {"steps 0 gives the two ends", Rgb(1, 2, 3), Rgb(4, 5, 6), 0, {Rgb(1, 2, 3), Rgb(4, 5, 6)}},
        {"negative steps give the two ends", 7, 9, -5, {7, 9}},
        {"ends keep their top byte, the interior drops it", qint32(0x7F000000), qint32(0x7F0000FF), 3,
         {qint32(0x7F000000), 0x55, qint32(0x7F0000FF)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Blend(c.c1, c.c2, c.steps), c.expected);
    }
}

// 2147483646.5 lies between two values and goes to the even 2147483646. 2147483647.5 would round
// to 2147483648, which is past qint32, so it throws. NaN throws too.
TEST(GradientEngine, NearestRoundsHalvesToEvenAndRefusesOverflow)
{
    const struct {
        double value;
        qint32 expected;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {0.49999, 0},
                 {2147483646.5, 2147483646}, {-2147483648.5, std::numeric_limits<qint32>::min()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(gradient::Nearest(c.value), c.expected);
    }
    EXPECT_THROW(gradient::Nearest(2147483647.5), report::Error);
    EXPECT_THROW(gradient::Nearest(-2147483649.0), report::Error);
    EXPECT_THROW(gradient::Nearest(std::numeric_limits<double>::quiet_NaN()), report::Error);
}

// A divisor of zero gives 0 instead of an infinity, even when the zero is negative.
TEST(GradientEngine, SafeDivideGivesZeroForZeroDivisor)
{
    EXPECT_EQ(gradient::SafeDivide(255, 4), 63.75);
    EXPECT_EQ(gradient::SafeDivide(255, 0), 0.0);
    EXPECT_EQ(gradient::SafeDivide(-3, -0.0), 0.0);
}

// Screen y grows downwards, so a quarter turn counter-clockwise moves (5,2), to the right of
// (2,2), to (2,-1) above it.
TEST(GradientEngine, RotatePointTurnsCounterClockwiseOnScreen)
{
    const gradient::PointF centre{2, 2};
    gradient::PointF point{5, 2};  // right of the centre
    gradient::RotatePoint(centre, point, 90);
    EXPECT_NEAR(point.X, 2, 1e-5);
    EXPECT_NEAR(point.Y, -1, 1e-5);  // above it: y grows downwards
}

// Angles land in [0, 360), e.g. -0.5 gives 359.5 and 720.5 gives 0.5.
TEST(GradientEngine, AngleIsNormalisedIntoOneTurn)
{
    const struct {
        float set;
        float expected;
    } cases[] = {{-90, 270}, {450, 90}, {360, 0}, {720.5f, 0.5f}, {0, 0}, {-0.5f, 359.5f}, {400, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        GradientEngine engine;
        engine.SetAngle(c.set);
        EXPECT_EQ(engine.Angle(), c.expected);
    }
}

// Both setters translate a system colour when it is assigned, so the getters return plain RGB.
// Indexes 0 to 24 are translated and index 25 stays as it was. A top byte without its top bit is
// taken as a plain colour.
TEST(GradientEngine, SystemColoursAreTranslatedOnceAtAssignment)
{
    const struct {
        const char* name;
        qint32 set;
        qint32 expected;
    } cases[] = {
        {"button face", display::SystemColour(15), Rgb(240, 240, 240)},
        {"window", display::SystemColour(5), Rgb(255, 255, 255)},
        {"window text", display::SystemColour(8), 0},
        {"button text", display::SystemColour(18), 0},
        {"index 0 (the most negative value)", std::numeric_limits<qint32>::min(), Rgb(200, 200, 200)},
        {"index 24, the last one", display::SystemColour(24), Rgb(255, 255, 225)},
        {"index 25 is kept as it is", display::SystemColour(25), display::SystemColour(25)},
        {"a plain colour is kept", Rgb(1, 2, 3), Rgb(1, 2, 3)},
        {"a top byte without the top bit is kept", qint32(0x7F000000), qint32(0x7F000000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GradientEngine engine;
        engine.SetColor1(c.set);
        engine.SetColor2(c.set);
        EXPECT_EQ(engine.Color1(), c.expected);
        EXPECT_EQ(engine.Color2(), c.expected);
    }
}

// The cases sit on and just past 90, 180 and 270. Each boundary angle belongs to the range below
// it: 90 still starts on the left or bottom, and 90.5 steep starts on the right.
TEST(GradientEngine, SweepStartsAtTheEdgeTheTableNames)
{
    const struct {
        float angle;
        bool steep;
        SweepEdge expected;
    } cases[] = {
        {0, true, SweepEdge::Left},     {0, false, SweepEdge::Bottom},
        {90, true, SweepEdge::Left},    {90, false, SweepEdge::Bottom},
        {90.5f, true, SweepEdge::Right}, {180, true, SweepEdge::Right},
        {180, false, SweepEdge::Bottom}, {180.5f, false, SweepEdge::Top},
        {270, true, SweepEdge::Right},  {270, false, SweepEdge::Top},
        {270.5f, true, SweepEdge::Left}, {360, false, SweepEdge::Top},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << (c.steep ? " steep" : " flat"));
        EXPECT_EQ(gradient::SweepStartEdge(c.angle, c.steep), c.expected);
    }
}

// On a square, 0 and 180 degrees give a steep sweep and 90 and 270 a flat one. The edge matches
// the table in SweepStartEdge for each.
TEST(GradientEngine, RightAnglesSweepFromTheOppositeEdge)
{
    const struct {
        float angle;
        bool steep;
        SweepEdge edge;
    } cases[] = {{0, true, SweepEdge::Left},
                 {90, false, SweepEdge::Bottom},
                 {180, true, SweepEdge::Right},
                 {270, false, SweepEdge::Top}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const gradient::SweepPlan plan = gradient::PlanSweep(4, 4, c.angle);
        EXPECT_EQ(plan.steep, c.steep);
        EXPECT_EQ(plan.edge, c.edge);
    }
}

// The worked sweeps: every line with its end points and colour, and the
// result, twice the number of lines.
TEST(GradientEngine, DrawGradientSweepsTheWorkedExamples)
{
    struct Example {
        const char* name;
        int width, height;
        float angle;
        std::vector<Line> lines;
    };
    std::vector<Example> examples;
    {
        // There are six lines from y = 4 up to y = -1, each running from x = 6 to x = -2, past
        // both sides of the 4-wide area. The greys are the six-step ramp from the BlendColors
        // test.
        Example e{"4 x 4 at 90: horizontal lines from the bottom up", 4, 4, 90, {}};
        const int greys[] = {0, 42, 85, 128, 170, 255};
        for (int i = 0; i < 6; ++i)
            e.lines.push_back({{6, 4 - i}, {-2, 4 - i}, Grey(greys[i])});
        examples.push_back(e);
    }
    {
        // Twelve steps of 21.25 give 3 × 21.25 = 63.75 → 64. Lines at x = 10 and 11 fall outside
        // the 10-pixel width.
        Example e{"10 x 2 at 1: vertical lines from the left, the last one outside", 10, 2, 1, {}};
        const int greys[] = {0, 21, 42, 64, 85, 106, 128, 149, 170, 191, 212, 255};
        for (int x = 0; x < 12; ++x)
            e.lines.push_back({{x, 9}, {x, -7}, Grey(greys[x])});
        examples.push_back(e);
    }
    {
        // Steps are 25.5 each: 25.5 → 26, 76.5 → 76, 127.5 → 128, 178.5 → 178. The ramp has 10
        // entries, but the 19 points pair into only 9 lines, so 255 is never drawn.
        Example e{"5 x 3 at 60: flat, from the bottom; odd list, white never drawn", 5, 3, 60, {}};
        const int greys[] = {0, 26, 51, 76, 102, 128, 153, 178, 204};
        for (int i = 0; i < 9; ++i)
            e.lines.push_back({{6, 8 - i}, {-2, 3 - i}, Grey(greys[i])});
        examples.push_back(e);
    }
    for (const Example& e : examples) {
        SCOPED_TRACE(e.name);
        RecordingMessages messages;
        RecordingSurface surface(QSize(e.width, e.height));
        GradientEngine engine = BlackToWhite(e.angle);
        // The result is the number of points used, two for each line.
        EXPECT_EQ(engine.DrawGradient(surface, e.width, e.height), qint32(2 * e.lines.size()));
        EXPECT_EQ(surface.lines, e.lines);
        EXPECT_TRUE(messages.Boxes().isEmpty());
    }
}

// The last of the 19 points has x = 6 like every line start and y = 8 − 9 = -1, so it begins a
// line with no end point.
TEST(GradientEngine, OddPointListEndsOnAStartPoint)
{
    // 5 x 3 at 60 makes 19 points; the ramp has nearest(9.5) = 10 entries.
    const gradient::SweepPlan plan = gradient::PlanSweep(5, 3, 60);
    EXPECT_FALSE(plan.steep);
    EXPECT_EQ(plan.edge, SweepEdge::Bottom);
    std::vector<PointL> points;
    gradient::BuildSweepPoints(plan, 5, 3, points);
    ASSERT_EQ(points.size(), 19u);
    EXPECT_EQ(points.back(), (PointL{6, -1}));
}

// 277 × 2 at 1 degree gives 286 lines, so the result is 2 × 286 = 572. The ramp still starts at
// black and ends at white.
TEST(GradientEngine, StripSizedSweepTakes286Lines)
{
    RecordingSurface surface(QSize(277, 2));
    GradientEngine engine = BlackToWhite(1);
    EXPECT_EQ(engine.DrawGradient(surface, 277, 2), 572);
    ASSERT_EQ(surface.lines.size(), 286u);
    EXPECT_EQ(surface.lines.front().colour, 0);
    EXPECT_EQ(surface.lines.back().colour, Grey(255));
}

// Both sides must be at least 2. Nothing is reported when the area is too small, yet the surface
// is still locked and unlocked once.
TEST(GradientEngine, DrawNeedsAClientAreaOfAtLeastTwoByTwo)
{
    const struct {
        const char* name;
        std::optional<QSize> size;
        bool drawn;
    } cases[] = {
        {"size unknown", std::nullopt, false}, {"empty", QSize(0, 0), false},
        {"one pixel wide", QSize(1, 50), false}, {"one pixel high", QSize(50, 1), false},
        {"negative", QSize(-5, 10), false},    {"two by two", QSize(2, 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        RecordingSurface surface(c.size);
        GradientEngine engine;
        EXPECT_EQ(engine.Draw(surface), c.drawn);
        EXPECT_EQ(!surface.lines.empty(), c.drawn);
        EXPECT_EQ(surface.locks, 1);
        EXPECT_EQ(surface.unlocks, 1);
        EXPECT_TRUE(messages.Boxes().isEmpty());
    }
}

// The fourth line, index 3, throws once and is drawn again from (3,9). That makes 13 attempts for
// 12 lines, with the exception's text in one warning.
TEST(GradientEngine, ALineThatFailsOnceIsReportedAndDrawnAgain)
{
    RecordingMessages messages;
    RecordingSurface surface(QSize(10, 2));
    bool failed = false;
    surface.failLineTo = [&](int line) {
        if (line == 3 && !failed) {
            failed = true;
            throw std::runtime_error("pen refused");
        }
    };
    GradientEngine engine = BlackToWhite(1);
    EXPECT_TRUE(engine.Draw(surface));
    EXPECT_EQ(surface.lines.size(), 12u);
    EXPECT_EQ(surface.lineAttempts, 13);
    EXPECT_EQ(surface.lines[3].from, (PointL{3, 9}));  // the same line again
    ASSERT_EQ(messages.Boxes().size(), 1);
    EXPECT_EQ(messages.Boxes()[0].text, "pen refused");
    EXPECT_EQ(messages.Boxes()[0].caption, "GradientRect");
    EXPECT_EQ(messages.Boxes()[0].icon, report::MessageIcon::Warning);
}

TEST(GradientEngine, AStepThatKeepsFailingGivesUpWithZero)
{
    RecordingMessages messages;
    RecordingSurface surface(QSize(10, 2));
    surface.failLineTo = [](int line) {
        if (line == 2)
            throw report::Error(5, "surface", "Invalid procedure call or argument");
    };
    GradientEngine engine = BlackToWhite(1);
    EXPECT_EQ(engine.DrawGradient(surface, 10, 2), 0);
    EXPECT_EQ(surface.lines.size(), 2u);
    ASSERT_EQ(messages.Boxes().size(), GradientEngine::kAttemptsPerStep);
    for (const auto& box : messages.Boxes()) {
        EXPECT_EQ(box.text, "Invalid procedure call or argument");
        EXPECT_EQ(box.caption, "GradientRect");
    }

    // Through Draw: the engine absorbed the failure, so no second report.
    messages.Clear();
    surface.lines.clear();
    EXPECT_FALSE(engine.Draw(surface));
    EXPECT_EQ(messages.Boxes().size(), GradientEngine::kAttemptsPerStep);
    EXPECT_EQ(surface.unlocks, 1);
}

// Two oversized areas: width and height at the qint32 maximum report Overflow, and 600000 × 2
// reports Out of memory. Each is reported once for each attempt, with nothing drawn.
TEST(GradientEngine, HugeAreasAreReportedNotAttempted)
{
    const struct {
        const char* name;
        qint32 width, height;
        QString message;
    } cases[] = {
        {"coordinates beyond 32 bits", std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::max(),
         "Overflow"},
        {"more lines than memory allows", 600000, 2, "Out of memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMessages messages;
        RecordingSurface surface;
        GradientEngine engine = BlackToWhite(1);
        EXPECT_EQ(engine.DrawGradient(surface, c.width, c.height), 0);
        EXPECT_TRUE(surface.lines.empty());
        ASSERT_EQ(messages.Boxes().size(), GradientEngine::kAttemptsPerStep);
        EXPECT_EQ(messages.Boxes()[0].text, c.message);
        EXPECT_EQ(messages.Boxes()[0].caption, "GradientRect");
    }
}

// ClientSize throws inside Draw itself, so Draw returns false after one warning with an empty
// caption. It still unlocks the surface once.
TEST(GradientEngine, DrawReportsAFailingSurfaceUnderTheApplicationTitle)
{
    RecordingMessages messages;
    RecordingSurface surface(QSize(10, 2));
    surface.failClientSize = [] { throw std::runtime_error("window gone"); };
    GradientEngine engine;
    EXPECT_FALSE(engine.Draw(surface));
    EXPECT_TRUE(surface.lines.empty());
    EXPECT_EQ(surface.unlocks, 1);
    ASSERT_EQ(messages.Boxes().size(), 1);
    EXPECT_EQ(messages.Boxes()[0].text, "window gone");
    EXPECT_TRUE(messages.Boxes()[0].caption.isEmpty());  // the application title
    EXPECT_EQ(messages.Boxes()[0].icon, report::MessageIcon::Warning);
}
