#pragma once

#include "gradient/DrawingSurface.h"

#include <QtGlobal>

#include <cstddef>
#include <vector>

namespace gradient {

// A geometry point in device pixels (x to the right, y downwards).
struct PointF {
    float X = 0;
    float Y = 0;
};

// The integer nearest to `value`, halves to the even neighbour. Throws
// report::Error "Overflow" when the result does not fit 32 bits (or for NaN).
qint32 Nearest(double value);

// a / b, or 0 when b is 0.
double SafeDivide(double a, double b);

// Turns `point` about `centre` by `angle` degrees; on the screen (y down) a
// positive angle turns counter-clockwise. Single precision where the
// engine's arithmetic has always been single precision, so that every sweep
// lands on the same pixels.
void RotatePoint(const PointF& centre, PointF& point, float angle);

// `degrees` brought into [0, 360) as v - 360 * floor(v / 360), then narrowed
// to single precision (a tiny negative angle may therefore come out as 360).
float NormalizeAngle(double degrees);

// The edge of the client area where the sweep of lines starts.
enum class SweepEdge { Left, Right, Bottom, Top };

// The start edge for a normalised `angle` and the slope of the lines:
//   angle 0 to 90:          steep -> Left,  flat -> Bottom
//   above 90 up to 180:     steep -> Right, flat -> Bottom
//   above 180 up to 270:    steep -> Right, flat -> Top
//   any other (270 to 360]: steep -> Left,  flat -> Top
SweepEdge SweepStartEdge(float angle, bool steep);

// The geometry of one sweep over a width x height client area.
struct SweepPlan {
    PointF p0;           // first line, before the offset moves it to the edge
    PointF p1;
    bool steep = false;  // |p0.Y - p1.Y| >= |p0.X - p1.X|
    SweepEdge edge = SweepEdge::Left;
    PointF offset;       // moves the first line onto the start edge
    qint16 stepX = 0;    // one pixel along the sweep; exactly one is non-zero
    qint16 stepY = 0;
};

// The first line is perpendicular to the gradient direction `angle`, passes
// through the centre (floor(width / 2), floor(height / 2)) and is longer than
// the client area's diagonal.
SweepPlan PlanSweep(qint32 width, qint32 height, float angle);

// Fills `points` with the sweep's line end points: entries 2k and 2k + 1 are
// the start and end of line k. Each point is the one two places before plus
// the step; the list ends as soon as its two newest points both lie beyond
// the far edge, so it may end on a start point without its end (an odd
// length). Throws report::Error on a coordinate overflow, or "Out of memory"
// when the list would exceed kMaxSweepPoints.
void BuildSweepPoints(const SweepPlan& plan, qint32 width, qint32 height, std::vector<PointL>& points);

// Bounds that keep absurd client sizes from exhausting memory: the engine
// reports "Out of memory" instead of trying. A sweep makes about two points
// per pixel of its longer side (plus the lines' slant), so these allow sides
// of about 400,000 pixels, far beyond any real surface.
inline constexpr std::size_t kMaxSweepPoints = std::size_t(1) << 20;
inline constexpr qint32 kMaxRampEntries = qint32(1) << 19;

// Paints a two-colour linear gradient over a surface's whole client area by
// sweeping parallel one-pixel lines across it, one pixel apart, each in the
// next colour of a ramp from Color1 to Color2. The lines are perpendicular
// to Angle and reach beyond the client area; the surface clips them.
//
// An engine holds only its three properties; each Draw is independent.
class GradientEngine {
public:
    static constexpr qint32 kDefaultColor1 = 16777168;  // RGB(208, 255, 255)
    static constexpr qint32 kDefaultColor2 = 4194304;   // RGB(0, 0, 64)
    static constexpr float kDefaultAngle = 315.0f;

    // A failing step of DrawGradient is reported and attempted again, up to
    // this many attempts in all; then the drawing is given up with result 0.
    // Every failure shows its own message, so a step that always fails shows
    // two.
    static constexpr int kAttemptsPerStep = 2;

    qint32 Color1() const { return m_colour1; }
    // Stores `colour`; a system colour value is replaced by the colour it
    // names now (later changes of the scheme are not followed).
    void SetColor1(qint32 colour);
    qint32 Color2() const { return m_colour2; }
    void SetColor2(qint32 colour);

    // Degrees, counter-clockwise from left-to-right: 0 runs from Color1 at
    // the left to Color2 at the right, 90 from bottom to top.
    float Angle() const { return m_angle; }
    void SetAngle(float degrees) { m_angle = NormalizeAngle(degrees); }

    // Paints the gradient over the surface's client area between Lock and
    // Unlock. Returns true when at least one line was drawn. A client area
    // that cannot be measured or is under 2 x 2 pixels draws nothing and is
    // no failure. Any other failure is shown in a warning box captioned with
    // the application title and gives false; Unlock runs in every case.
    bool Draw(DrawingSurface& surface);

    // Draws the sweep over a width x height client area and returns twice
    // the number of lines drawn, or 0 when a step kept failing. Failures are
    // shown in warning boxes captioned "GradientRect" (see kAttemptsPerStep).
    qint32 DrawGradient(DrawingSurface& surface, qint32 width, qint32 height);

    // Resizes `ramp` to `steps` entries (at least 2) and fills it: ramp[0] is
    // c1 and the last entry c2, both unchanged; entry i blends the channels
    // (top byte dropped) at i / steps of the way, so the interior stops short
    // of c2. Returns the number of entries.
    static qint32 BlendColors(qint32 c1, qint32 c2, qint32 steps, std::vector<qint32>& ramp);

private:
    qint32 m_colour1 = kDefaultColor1;
    qint32 m_colour2 = kDefaultColor2;
    float m_angle = kDefaultAngle;
};

}  // namespace gradient
