#pragma once

// A photo that shows at a glance whether it kept its proportions: a red disc
// on a light blue ground. Stretched, the disc becomes an ellipse; cropped
// rather than squeezed, the ground still covers the whole box it is drawn
// in. Header only, for the card, page and print tests.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <climits>

namespace samples {

// `size` pixels of light blue ground with a red disc in its centre, its
// diameter 80 % of the shorter side.
inline QImage DiscPhoto(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(150, 190, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0));
    const double radius = 0.4 * std::min(size.width(), size.height());
    painter.drawEllipse(QPointF(size.width() / 2.0, size.height() / 2.0), radius, radius);
    return image;
}

// The photo as PNG bytes, for a vCard's PHOTO line.
inline QByteArray DiscPhotoPng(QSize size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DiscPhoto(size).save(&buffer, "PNG");
    return bytes;
}

inline bool IsDisc(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90;
}

// The ground, or the disc: anything of the photo, not white paper or black
// text.
inline bool IsPhoto(QRgb p)
{
    return IsDisc(p) || (qBlue(p) > 220 && qRed(p) < 200 && qGreen(p) < 230);
}

// The bounding box of the pixels of `area` that `match`; empty when none.
// `image` is Format_RGB32 or Format_ARGB32.
inline QRect Extent(const QImage& image, const QRect& area, bool (*match)(QRgb))
{
    const QRect pixels = area.intersected(image.rect());
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (match(line[x])) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return left == INT_MAX ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace samples
