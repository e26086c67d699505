#include "card/SheetRenderer.h"

#include <QPainter>

#include <cmath>

namespace card {

int TwipsToPixels(int twips, int dpi)
{
    return static_cast<int>(std::nearbyint(static_cast<double>(twips) * dpi / 1440.0));
}

QSize SheetPixelSize(int dpi)
{
    return QSize(TwipsToPixels(10800, dpi), TwipsToPixels(9495, dpi));
}

SheetRenderer::SheetRenderer(int dpi) : m_dpi(dpi) {}
SheetRenderer::~SheetRenderer() = default;

void SheetRenderer::Render(QPainter& painter, const SheetContent&)
{
    painter.fillRect(QRect(QPoint(0, 0), Size()), Qt::white);
}

const QImage& SheetRenderer::RenderImage(const SheetContent& content)
{
    if (m_sheet.size() != Size())
        m_sheet = QImage(Size(), QImage::Format_RGB32);
    QPainter painter(&m_sheet);
    Render(painter, content);
    return m_sheet;
}

}  // namespace card
