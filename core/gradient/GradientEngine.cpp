#include "gradient/GradientEngine.h"

#include "display/SystemColours.h"
#include "report/Error.h"
#include "report/ErrorReport.h"
#include "report/Messages.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

// The sweep lands on the same pixels everywhere only if float arithmetic is
// done in float and double in double (no wider intermediates).
static_assert(FLT_EVAL_METHOD == 0, "the gradient engine needs strict float and double arithmetic");

namespace gradient {
namespace {

constexpr int kOverflow = 6;
constexpr int kOutOfMemory = 7;
const char* const kSource = "GradientEngine";
const char* const kDrawGradientCaption = "GradientRect";

// The double nearest to 3.14159265358979 / 180, the factor the engine has
// always used (not the double nearest to pi / 180).
constexpr double kRadiansPerDegree = 0.017453292519943278;

[[noreturn]] void ThrowOverflow()
{
    throw report::Error(kOverflow, QString::fromLatin1(kSource), QStringLiteral("Overflow"));
}

[[noreturn]] void ThrowOutOfMemory()
{
    throw report::Error(kOutOfMemory, QString::fromLatin1(kSource), QStringLiteral("Out of memory"));
}

// std::nearbyint for |value| < 2^51 without a library call: adding and
// taking away 1.5 * 2^52 leaves no fraction bits, so the addition rounds
// to nearest with halves to even (the default rounding mode).
inline double RoundHalfEven(double value)
{
    constexpr double kShift = 6755399441055744.0;
    const double shifted = value + kShift;
    return shifted - kShift;
}

// Runs one step of DrawGradient; a failure is shown and the step attempted
// again, up to kAttemptsPerStep attempts. Returns false when every attempt
// failed.
template <class Step>
bool Attempt(Step&& step)
{
    for (int attempt = 0; attempt < GradientEngine::kAttemptsPerStep; ++attempt) {
        try {
            step();
            return true;
        } catch (...) {
            report::Messages().ShowMessage(report::DescribeCurrentException(),
                                           QString::fromLatin1(kDrawGradientCaption),
                                           report::MessageIcon::Warning);
        }
    }
    return false;
}

}  // namespace

qint32 Nearest(double value)
{
    const double rounded = std::nearbyint(value);
    if (!(rounded >= double(std::numeric_limits<qint32>::min())
          && rounded <= double(std::numeric_limits<qint32>::max())))
        ThrowOverflow();
    return qint32(rounded);
}

double SafeDivide(double a, double b)
{
    return b == 0 ? 0.0 : a / b;
}

void RotatePoint(const PointF& centre, PointF& point, float angle)
{
    const float a = float(double(angle) * kRadiansPerDegree);
    const float dx = point.X - centre.X;
    const float dy = point.Y - centre.Y;
    const double c = std::cos(double(a));
    const double s = std::sin(double(a));
    point.X = float(dx * c + dy * s + centre.X);
    point.Y = float(centre.Y + dy * c - dx * s);
}

float NormalizeAngle(double degrees)
{
    return float(degrees - 360.0 * std::floor(degrees / 360.0));
}

SweepEdge SweepStartEdge(float angle, bool steep)
{
    if (angle >= 0 && angle <= 90)
        return steep ? SweepEdge::Left : SweepEdge::Bottom;
    if (angle > 90 && angle <= 180)
        return steep ? SweepEdge::Right : SweepEdge::Bottom;
    if (angle > 180 && angle <= 270)
        return steep ? SweepEdge::Right : SweepEdge::Top;
    return steep ? SweepEdge::Left : SweepEdge::Top;
}

SweepPlan PlanSweep(qint32 width, qint32 height, float angle)
{
    const PointF centre{float(std::floor(width / 2.0)), float(std::floor(height / 2.0))};
    const double r = double(float(width > height ? width : height));
    const float half = float((std::sqrt(r * r + r * r) + 2.0) / 2.0);

    SweepPlan plan;
    plan.p0 = {centre.X - half, centre.Y};
    plan.p1 = {half + centre.X, centre.Y};
    const float turn = NormalizeAngle(double(angle) + 90.0);
    RotatePoint(centre, plan.p0, turn);
    RotatePoint(centre, plan.p1, turn);

    const float spanY = std::fabs(plan.p0.Y - plan.p1.Y);
    const float spanX = std::fabs(plan.p0.X - plan.p1.X);
    plan.steep = spanY >= spanX;
    plan.edge = SweepStartEdge(angle, plan.steep);

    const float minX = std::min(plan.p0.X, plan.p1.X);
    const float maxX = std::max(plan.p0.X, plan.p1.X);
    const float minY = std::min(plan.p0.Y, plan.p1.Y);
    const float maxY = std::max(plan.p0.Y, plan.p1.Y);
    switch (plan.edge) {
    case SweepEdge::Left:
        plan.offset = {-maxX, 0};
        plan.stepX = 1;
        break;
    case SweepEdge::Right:
        plan.offset = {float(double(width) - minX), 0};
        plan.stepX = -1;
        break;
    case SweepEdge::Bottom:
        plan.offset = {0, float(double(height) - minY)};
        plan.stepY = -1;
        break;
    case SweepEdge::Top:
        plan.offset = {0, -maxY};
        plan.stepY = 1;
        break;
    }
    return plan;
}

void BuildSweepPoints(const SweepPlan& plan, qint32 width, qint32 height, std::vector<PointL>& points)
{
    points.clear();
    // Room for the usual few hundred points; beyond that the vector grows
    // geometrically (growing by a fixed block would copy quadratically).
    points.reserve(1000);
    points.push_back({Nearest(plan.offset.X + plan.p0.X), Nearest(plan.offset.Y + plan.p0.Y)});
    points.push_back({Nearest(plan.offset.X + plan.p1.X), Nearest(plan.offset.Y + plan.p1.Y)});

    // Every point moves one pixel along the sweep axis from the point two
    // places before it; across that axis starts and ends keep their first
    // coordinates. The sweep ends when the two newest points are both beyond
    // the far edge: past the width or height going forwards, below 0 going
    // backwards.
    const bool alongX = plan.stepX != 0;
    const qint64 step = alongX ? plan.stepX : plan.stepY;
    const qint64 limit = step > 0 ? (alongX ? width : height) : 0;
    const auto beyond = [step, limit](qint64 v) { return step > 0 ? v > limit : v < limit; };
    const qint32 across[2] = {alongX ? points[0].Y : points[0].X, alongX ? points[1].Y : points[1].X};
    qint64 older = alongX ? points[0].X : points[0].Y;
    qint64 newer = alongX ? points[1].X : points[1].Y;
    for (std::size_t n = 2;; ++n) {
        if (n >= kMaxSweepPoints)
            ThrowOutOfMemory();
        const qint64 next = older + step;
        if (next < std::numeric_limits<qint32>::min() || next > std::numeric_limits<qint32>::max())
            ThrowOverflow();
        const qint32 other = across[n % 2];
        points.push_back(alongX ? PointL{qint32(next), other} : PointL{other, qint32(next)});
        if (beyond(newer) && beyond(next))
            break;
        older = newer;
        newer = next;
    }
}

void GradientEngine::SetColor1(qint32 colour)
{
    m_colour1 = display::TranslateSystemColour(colour);
}

void GradientEngine::SetColor2(qint32 colour)
{
    m_colour2 = display::TranslateSystemColour(colour);
}

qint32 GradientEngine::BlendColors(qint32 c1, qint32 c2, qint32 steps, std::vector<qint32>& ramp)
{
    if (steps < 2)
        steps = 2;
    if (steps > kMaxRampEntries)
        ThrowOutOfMemory();

    const int r1 = c1 & 0xFF, g1 = (c1 >> 8) & 0xFF, b1 = (c1 >> 16) & 0xFF;
    const int r2 = c2 & 0xFF, g2 = (c2 >> 8) & 0xFF, b2 = (c2 >> 16) & 0xFF;
    const double n = double(float(steps));
    const float dr = float(SafeDivide(double(float(r2 - r1)), n));
    const float dg = float(SafeDivide(double(float(g2 - g1)), n));
    const float db = float(SafeDivide(double(float(b2 - b1)), n));

    ramp.resize(std::size_t(steps));
    ramp.front() = c1;
    ramp.back() = c2;
    // Each channel stays within [0, 255], so the rounding cannot overflow.
    for (qint32 i = 1; i <= steps - 2; ++i) {
        const float fi = float(i);
        const auto red = qint32(RoundHalfEven(double(fi * dr) + r1));
        const auto green = qint32(RoundHalfEven(double(fi * dg) + g1));
        const auto blue = qint32(RoundHalfEven(double(fi * db) + b1));
        ramp[std::size_t(i)] = red + green * 256 + blue * 65536;
    }
    return steps;
}

qint32 GradientEngine::DrawGradient(DrawingSurface& surface, qint32 width, qint32 height)
{
    SweepPlan plan;
    std::vector<PointL> points;
    std::vector<qint32> ramp;
    if (!Attempt([&] { plan = PlanSweep(width, height, m_angle); }))
        return 0;
    if (!Attempt([&] { BuildSweepPoints(plan, width, height, points); }))
        return 0;
    const std::size_t count = points.size();
    if (!Attempt([&] { BlendColors(m_colour1, m_colour2, Nearest(double(count) / 2.0), ramp); }))
        return 0;

    std::size_t k = 0;
    for (; k + 2 <= count; k += 2) {
        if (!Attempt([&] { surface.MoveTo(points[k]); }))
            return 0;
        if (!Attempt([&] { surface.LineTo(points[k + 1], ramp[k / 2]); }))
            return 0;
    }
    return qint32(k);
}

bool GradientEngine::Draw(DrawingSurface& surface)
{
    bool result = false;
    try {
        surface.Lock();
        const std::optional<QSize> client = surface.ClientSize();
        if (client && client->width() > 1 && client->height() > 1)
            result = DrawGradient(surface, client->width(), client->height()) > 0;
    } catch (...) {
        report::Messages().ShowMessage(report::DescribeCurrentException(), QString(),
                                       report::MessageIcon::Warning);
        result = false;
    }
    surface.Unlock();
    return result;
}

}  // namespace gradient
