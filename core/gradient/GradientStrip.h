#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace gradient {

// A thin decorative strip painted with a two-colour gradient.
// Colours use the 32-bit encoding red + 256 * green + 65536 * blue; a value
// with the top bit set names a system colour.
class GradientStrip {
public:
    GradientStrip();

    qint32 Color1() const { return m_color1; }
    void SetColor1(qint32 colour) { m_color1 = colour; }
    qint32 Color2() const { return m_color2; }
    void SetColor2(qint32 colour) { m_color2 = colour; }
    qint16 Angle() const { return m_angle; }
    void SetAngle(qint16 degrees) { m_angle = degrees; }

    // Paints the strip whose own rectangle, in the painter's pixel
    // coordinates, is `stripRect`.
    void Paint(QPainter& painter, const QRect& stripRect) const;

private:
    qint32 m_color1 = 0;
    qint32 m_color2 = 16777215;
    qint16 m_angle = 1;
};

}  // namespace gradient
