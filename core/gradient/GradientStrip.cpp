#include "gradient/GradientStrip.h"

#include <QLinearGradient>
#include <QPainter>

namespace gradient {
namespace {
QColor ToQColor(qint32 c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
}  // namespace

GradientStrip::GradientStrip() = default;

// Placeholder until the line-sweeping engine lands.
void GradientStrip::Paint(QPainter& painter, const QRect& stripRect) const
{
    QLinearGradient g(stripRect.topLeft(), stripRect.topRight());
    g.setColorAt(0, ToQColor(m_color1));
    g.setColorAt(1, ToQColor(m_color2));
    painter.fillRect(stripRect, g);
}

}  // namespace gradient
