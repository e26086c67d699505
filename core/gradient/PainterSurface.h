#pragma once

#include "gradient/DrawingSurface.h"

#include <QImage>
#include <QRect>

class QPainter;

namespace gradient {

// A drawing surface on a QPainter: a client area placed at `client` in the
// painter's logical coordinates, with the surface's pixel (0, 0) at
// client.topLeft(). Lines are unantialiased, one pixel wide, and clipped to
// the client area and, when given, to `visible` (where the surface shows
// through its parent).
//
// Line pixels follow ForEachLinePixel exactly. They are gathered in a small
// image covering only the visible part of the client area and handed to the
// painter in one drawImage when the surface is unlocked, flushed or
// destroyed: no per-line pen changes, and the same pixels whether the
// painter is a sheet image or a preview window. Pixels no line touched keep
// what the painter had there.
class PainterSurface final : public DrawingSurface {
public:
    PainterSurface(QPainter& painter, const QRect& client);
    PainterSurface(QPainter& painter, const QRect& client, const QRect& visible);
    ~PainterSurface() override;
    PainterSurface(const PainterSurface&) = delete;
    PainterSurface& operator=(const PainterSurface&) = delete;

    std::optional<QSize> ClientSize() override { return m_clientSize; }
    void MoveTo(const PointL& to) override { m_position = to; }
    void LineTo(const PointL& to, qint32 colour) override;
    void Unlock() noexcept override { Flush(); }

    // Paints the lines drawn so far.
    void Flush() noexcept;

private:
    QPainter& m_painter;
    QPoint m_origin;    // painter position of surface pixel (0, 0)
    QSize m_clientSize;
    QRect m_target;     // visible part of the client area, surface pixels
    QImage m_buffer;    // m_target's pixels; transparent where no line drew
    QRgb* m_bits = nullptr;
    qsizetype m_stride = 0;  // in pixels
    PointL m_position;
    bool m_dirty = false;
};

}  // namespace gradient
