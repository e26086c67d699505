#pragma once

#include <QSize>
#include <QtGlobal>

#include <optional>

namespace gradient {

// An end point of a line as it is drawn, in device pixels (x to the right,
// y downwards).
struct PointL {
    qint32 X = 0;
    qint32 Y = 0;
    friend bool operator==(const PointL&, const PointL&) = default;
};

// What the gradient engine draws into: a client area measured in pixels and
// a current position from which solid lines one pixel wide are drawn.
//
// A line from the current position to `to` covers the pixels from its start
// up to, but not including, its end point, and leaves the current position
// at `to`. Pixels outside the client area are clipped. Any operation may
// throw to report a failure; the engine reports and absorbs it.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    // The client area's size, or nothing when it cannot be measured.
    virtual std::optional<QSize> ClientSize() = 0;

    virtual void MoveTo(const PointL& to) = 0;

    // `colour` is a concrete colour value (red + 256 * green + 65536 * blue;
    // the top byte is ignored).
    virtual void LineTo(const PointL& to, qint32 colour) = 0;

    // Bracket one whole sweep: a surface may hold its output back between
    // them so that the finished gradient shows at once.
    virtual void Lock() {}
    virtual void Unlock() noexcept {}
};

}  // namespace gradient
