#pragma once

// Sample sheet content and pictures shared by the card tests and the
// benchmarks (header only, so the benchmarks need no test library).

#include "card/SheetContent.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

namespace samples {

// The content the batch places for a full contact: every caption set, the
// logo placeholder and frame hidden, the photo holder shown (no photo).
inline card::SheetContent Contact()
{
    card::SheetContent c;
    c.name = QStringLiteral("Ann Example");
    c.organisation = QStringLiteral("Example Trading Ltd");
    c.address1 = QStringLiteral("1 High Street");
    c.address2 = QStringLiteral("Floor 2");
    c.address3 = QStringLiteral("Springfield, IL");
    c.address4 = QStringLiteral("United States");
    c.address5 = QStringLiteral("62701");
    c.email = QStringLiteral("ann@example.com");
    c.phone = QStringLiteral("+1 555 0100");
    c.web = QStringLiteral("www.example.com");
    c.fullPhotoVisible = false;
    c.photoVisible = true;
    c.logoPlaceholderVisible = false;
    c.logoFrameVisible = false;
    return c;
}

// A picture whose every pixel differs from its neighbours, in `format`.
inline QImage Pattern(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 37 % 256, y * 59 % 256, (x + y) * 11 % 256));
    }
    return image.convertToFormat(format);
}

// The bytes of the file at `path`, or nothing.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace samples
