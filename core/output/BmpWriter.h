#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace output {

// Writes `image` as a 24-bit Windows BMP (BITMAPINFOHEADER, bottom-up rows
// padded to four bytes) to `path`. The file is written under a temporary
// name in the target folder and renamed over `path`, so an existing file is
// replaced whole or not at all. On failure returns false and sets `*error`
// (when given) to a reason naming the path; nothing is left behind.
// Safe to call from several threads at once.
bool WriteBmp(const QImage& image, const QString& path, QString* error);

// Encodes `image` as a 24-bit BMP into `out`, reusing its storage.
void EncodeBmp(const QImage& image, QByteArray& out);

}  // namespace output
