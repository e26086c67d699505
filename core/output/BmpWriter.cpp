/*
 * Builds a 24-bit bottom-up BMP in memory and writes it with WriteFileReplacing. EncodeBmp fills
 * the 14-byte file header and the 40-byte info header through little-endian helpers. It then
 * copies rows in reverse order, either straight from BGR888 or by dropping the fourth byte of each
 * 32-bit pixel; other formats are first converted to BGR888. WriteBmp refuses a null image and
 * encodes into a per-thread buffer.
 */
#include "output/BmpWriter.h"

#include "paths/AtomicFile.h"

#include <algorithm>
#include <cstring>

namespace output {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
// Pixel data starts right after both headers, at byte 54.
constexpr int kPixelOffset = kFileHeaderSize + kInfoHeaderSize;

// Writes the low byte first, the order the BMP header fields use.
void Put16(char* at, quint16 v)
{
    at[0] = static_cast<char>(v & 0xFF);
    at[1] = static_cast<char>(v >> 8);
}

void Put32(char* at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void EncodeBmp(const QImage& image, QByteArray& out)
{
    const QImage* source = &image;
    QImage converted;
    const QImage::Format f = image.format();
    // Premultiplied pixels are converted: dropping their alpha as stored
    // would darken every translucent pixel.
    const bool direct = f == QImage::Format_BGR888 || f == QImage::Format_RGB32 || f == QImage::Format_ARGB32;
    if (!direct) {
        converted = image.convertToFormat(QImage::Format_BGR888);
        source = &converted;
    }
    const int w = source->width();
    const int h = source->height();
    const qsizetype rowBytes = static_cast<qsizetype>(w) * 3;
    // Each row is rounded up to a multiple of four bytes: w = 5 gives 15 bytes, padded to 16.
    const qsizetype paddedRow = (rowBytes + 3) & ~qsizetype(3);
    const qsizetype pixelBytes = paddedRow * h;
    // Every byte of out is written below, headers and row padding included, so nothing from an
    // earlier use of the buffer reaches the file.
    out.resize(kPixelOffset + pixelBytes);
    char* d = out.data();

    d[0] = 'B';
    d[1] = 'M';
    Put32(d + 2, static_cast<quint32>(kPixelOffset + pixelBytes));
    Put32(d + 6, 0);
    Put32(d + 10, kPixelOffset);
    Put32(d + 14, kInfoHeaderSize);
    Put32(d + 18, static_cast<quint32>(w));
    Put32(d + 22, static_cast<quint32>(h));  // positive: rows run bottom-up
    Put16(d + 26, 1);                        // planes
    Put16(d + 28, 24);                       // bits per pixel
    Put32(d + 30, 0);                        // BI_RGB, no compression
    Put32(d + 34, static_cast<quint32>(pixelBytes));
    // A negative resolution is clamped to 0 so the unsigned field never wraps.
    Put32(d + 38, static_cast<quint32>(std::max(0, source->dotsPerMeterX())));
    Put32(d + 42, static_cast<quint32>(std::max(0, source->dotsPerMeterY())));
    Put32(d + 46, 0);  // colours used
    Put32(d + 50, 0);  // important colours

    char* pixels = d + kPixelOffset;
    const qsizetype padding = paddedRow - rowBytes;
    for (int y = 0; y < h; ++y) {
        // Source row y goes to file row h - 1 - y because a positive height means bottom-up: the
        // image's top row is stored last.
        char* dst = pixels + static_cast<qsizetype>(h - 1 - y) * paddedRow;
        const uchar* src = source->constScanLine(y);
        if (source->format() == QImage::Format_BGR888) {
            std::memcpy(dst, src, static_cast<size_t>(rowBytes));
        } else {
            // 32-bit pixels are B, G, R, A in memory; alpha is dropped.
            for (int x = 0; x < w; ++x) {
                dst[3 * x] = static_cast<char>(src[4 * x]);
                dst[3 * x + 1] = static_cast<char>(src[4 * x + 1]);
                dst[3 * x + 2] = static_cast<char>(src[4 * x + 2]);
            }
        }
        if (padding)
            std::memset(dst + rowBytes, 0, static_cast<size_t>(padding));
    }
}

bool WriteBmp(const QImage& image, const QString& path, QString* error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("Cannot write \"%1\": there is no picture to write.").arg(path);
        return false;
    }

    // One encoding buffer per thread, reused, so a batch does not touch fresh
    // memory for every sheet.
    thread_local QByteArray buffer;
    // The buffer lives on between calls on the same thread, and EncodeBmp overwrites it in place.
    EncodeBmp(image, buffer);

    return paths::WriteFileReplacing(path, buffer, error);
}

}  // namespace output
