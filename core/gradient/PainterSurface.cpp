/*
 * Collects line pixels in a transparent buffer image and paints them onto the painter with one
 * drawImage when Flush runs, which Unlock and the destructor both call. The buffer is created on
 * the first line drawn into a non-empty target and covers only that target. LineTo sets the dirty
 * flag that Flush checks and clears.
 */
#include "gradient/PainterSurface.h"

#include "gradient/LinePixels.h"

#include <QPainter>

#include <new>

namespace gradient {

PainterSurface::PainterSurface(QPainter& painter, const QRect& client)
    : m_painter(painter),
      m_origin(client.topLeft()),
      m_clientSize(client.size()),
      m_target(QPoint(0, 0), client.size())
{
}

PainterSurface::PainterSurface(QPainter& painter, const QRect& client, const QRect& visible)
    : PainterSurface(painter, client)
{
    // Client and visible are both in painter coordinates, and the shift by -origin puts the target
    // in surface pixels: client (10,10,100,50) with visible (0,0,60,30) gives (0,0,50,20).
    m_target = (client & visible).translated(-m_origin);
}

PainterSurface::~PainterSurface()
{
    Flush();
}

void PainterSurface::LineTo(const PointL& to, qint32 colour)
{
    const PointL from = m_position;
    // The pen moves even when nothing is drawn, so the next line starts here.
    m_position = to;
    if (m_target.isEmpty())
        return;
    if (!m_bits) {
        m_buffer = QImage(m_target.size(), QImage::Format_ARGB32_Premultiplied);
        if (m_buffer.isNull())
            throw std::bad_alloc();
        m_buffer.fill(Qt::transparent);
        m_bits = reinterpret_cast<QRgb*>(m_buffer.bits());
        m_stride = m_buffer.bytesPerLine() / qsizetype(sizeof(QRgb));
    }
    // Red is the low byte of colour, then green, then blue; qRgb makes the pixel opaque.
    const QRgb pixel = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    QRgb* const bits = m_bits;
    const qsizetype stride = m_stride;
    const int left = m_target.left();
    const int top = m_target.top();
    ForEachLinePixel(from, to, m_target, [=](int x, int y) {
        // ForEachLinePixel keeps x and y inside m_target, so this offset stays inside the buffer.
        bits[(y - top) * stride + (x - left)] = pixel;
    });
    m_dirty = true;
}

void PainterSurface::Flush() noexcept
{
    if (!m_dirty)
        return;
    m_dirty = false;
    const QPainter::CompositionMode mode = m_painter.compositionMode();
    if (mode != QPainter::CompositionMode_SourceOver)
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Source-over lets the buffer's transparent pixels keep what the painter had; any other mode
    // in use is restored afterwards.
    m_painter.drawImage(m_origin + m_target.topLeft(), m_buffer);
    if (mode != QPainter::CompositionMode_SourceOver)
        m_painter.setCompositionMode(mode);
}

}  // namespace gradient
