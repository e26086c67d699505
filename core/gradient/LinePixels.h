#pragma once

#include "gradient/DrawingSurface.h"

#include <QRect>

#include <algorithm>
#include <cstdlib>

namespace gradient {

namespace detail {

__extension__ using Wide = __int128;

// The first step k >= 0 whose minor offset floor((2ka + d) / 2d) reaches
// `offset` (a > 0).
inline qint64 FirstStepReaching(qint64 offset, qint64 a, qint64 d)
{
    if (offset <= 0)
        return 0;
    constexpr qint64 kNarrow = qint64(1) << 30;  // below it 64 bits suffice
    if (offset < kNarrow && d < kNarrow) {
        const qint64 numerator = 2 * d * offset - d;
        const qint64 k = (numerator + 2 * a - 1) / (2 * a);
        return k > d ? d : k;
    }
    const Wide numerator = Wide(2) * d * offset - d;  // > 0
    const Wide denominator = Wide(2) * a;
    const Wide k = (numerator + denominator - 1) / denominator;
    return k > Wide(d) ? d : qint64(k);
}

}  // namespace detail

// Calls fn(x, y) for every pixel of the line from `from` to `to` that lies
// inside `clip`, in order from the start. The start pixel belongs to the
// line and the end pixel does not; a line to its own start is empty.
//
// The line steps one pixel at a time along its major axis (x when
// |dx| >= |dy|); at step k the minor coordinate is the start's plus
// k * minor / major rounded to nearest, halves away from the start. The
// pixels depend only on the two end points, never on the clip or on where
// the surface lies on a device, so a strip looks the same wherever it is
// painted. Clipping is computed, not stepped through, so a long line costs
// only the pixels that show.
template <class Fn>
void ForEachLinePixel(const PointL& from, const PointL& to, const QRect& clip, Fn&& fn)
{
    const qint64 dx = qint64(to.X) - from.X;
    const qint64 dy = qint64(to.Y) - from.Y;
    if ((dx == 0 && dy == 0) || clip.isEmpty())
        return;

    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const qint64 major0 = xMajor ? from.X : from.Y;
    const qint64 minor0 = xMajor ? from.Y : from.X;
    const qint64 majorDelta = xMajor ? dx : dy;
    const qint64 minorDelta = xMajor ? dy : dx;
    const qint64 d = std::llabs(majorDelta);
    const qint64 a = std::llabs(minorDelta);
    const qint64 majorStep = majorDelta > 0 ? 1 : -1;
    const qint64 minorStep = minorDelta >= 0 ? 1 : -1;
    const qint64 majorLow = xMajor ? clip.left() : clip.top();
    const qint64 majorHigh = xMajor ? clip.right() : clip.bottom();
    const qint64 minorLow = xMajor ? clip.top() : clip.left();
    const qint64 minorHigh = xMajor ? clip.bottom() : clip.right();

    // Steps whose major coordinate lies inside the clip.
    qint64 first = 0;
    qint64 last = d - 1;
    if (majorStep > 0) {
        first = std::max(first, majorLow - major0);
        last = std::min(last, majorHigh - major0);
    } else {
        first = std::max(first, major0 - majorHigh);
        last = std::min(last, major0 - majorLow);
    }

    // Minor offsets (never negative, growing with k) inside the clip.
    const qint64 offsetLow = minorStep > 0 ? minorLow - minor0 : minor0 - minorHigh;
    const qint64 offsetHigh = minorStep > 0 ? minorHigh - minor0 : minor0 - minorLow;
    if (offsetHigh < 0)
        return;
    if (a == 0) {
        if (offsetLow > 0)
            return;
    } else {
        first = std::max(first, detail::FirstStepReaching(offsetLow, a, d));
        last = std::min(last, detail::FirstStepReaching(offsetHigh + 1, a, d) - 1);
    }
    if (first > last)
        return;

    // offset(k) = floor((2ka + d) / 2d), kept incrementally as quotient and
    // remainder; since a <= d one carry per step suffices.
    const qint64 twiceD = 2 * d;
    qint64 offset = 0;
    qint64 remainder = 0;
    if (first < (qint64(1) << 30) && a < (qint64(1) << 31)) {
        const qint64 start = 2 * first * a + d;
        offset = start / twiceD;
        remainder = start % twiceD;
    } else {
        const detail::Wide start = detail::Wide(2) * first * a + d;
        offset = qint64(start / twiceD);
        remainder = qint64(start % twiceD);
    }
    for (qint64 k = first; k <= last; ++k) {
        const qint64 major = major0 + majorStep * k;
        const qint64 minor = minor0 + minorStep * offset;
        if (xMajor)
            fn(int(major), int(minor));
        else
            fn(int(minor), int(major));
        remainder += 2 * a;
        if (remainder >= twiceD) {
            remainder -= twiceD;
            ++offset;
        }
    }
}

}  // namespace gradient
