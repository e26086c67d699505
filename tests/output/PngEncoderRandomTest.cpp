#include "output/PngEncoder.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace output {
namespace {

// Pictures built from what the encoder looks for (runs, repeated rows,
// repeated blocks) mixed with what defeats it (noise), at random sizes and
// positions: every one must read back pixel for pixel. The seed is fixed so
// a failure names the picture that shows it.
QImage RandomPicture(QRandomGenerator& random, bool wide)
{
    // Wide pictures have rows longer than the encoder's copy window.
    const int width = 1 + random.bounded(wide ? 12000 : 700);
    const int height = 1 + random.bounded(wide ? 12 : 120);
    QImage image(width, height, QImage::Format_RGB32);
    const QRgb palette[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 30, 60), qRgb(255, 255, 254)};
    image.fill(palette[random.bounded(4)]);
    QPainter p(&image);
    const int shapes = random.bounded(30);
    for (int i = 0; i < shapes; ++i) {
        const QRect r(random.bounded(width), random.bounded(height), 1 + random.bounded(width),
                      1 + random.bounded(height));
        switch (random.bounded(3)) {
        case 0:
            p.fillRect(r, QColor(palette[random.bounded(4)]));
            break;
        case 1: {
            // A patch of noise.
            QImage patch(r.size(), QImage::Format_RGB32);
            for (int y = 0; y < patch.height(); ++y) {
                for (int x = 0; x < patch.width(); ++x)
                    patch.setPixel(x, y, random.generate() | 0xFF000000u);
            }
            p.drawImage(r.topLeft(), patch);
            break;
        }
        default: {
            // A block of the picture copied elsewhere, as cards are.
            const QImage block = image.copy(r);
            p.drawImage(QPoint(random.bounded(width), random.bounded(height)), block);
            break;
        }
        }
    }
    p.end();
    return image;
}

TEST(PngEncoderTest, RandomPicturesReadBackExactly)
{
    QRandomGenerator random(20261213);
    QByteArray png;
    for (int n = 0; n < 150; ++n) {
        const QImage image = RandomPicture(random, n % 10 == 0);
        SCOPED_TRACE(testing::Message() << "picture " << n << ", " << image.width() << " x " << image.height());
        EncodePng(image, png);
        QImage back;
        ASSERT_TRUE(back.loadFromData(png, "PNG"));
        ASSERT_TRUE(back.convertToFormat(QImage::Format_RGB32) == image);
    }
}

}  // namespace
}  // namespace output
