/*
 * Writes a sheet of pages as PDF, PNG or BMP. WritePages picks the path. A PDF gets every page,
 * painted through QPainter into a QPdfWriter and then committed through an AtomicFile. PNG and BMP
 * get page 0 only, rendered to an image. PNG is encoded by hand by EncodePng: the chunks, one
 * deflate stream with a simple per-row filter choice, and CRCs from zlib.
 */
#include "card/SheetWriter.h"

#include "card/BmpWriter.h"
#include "paths/AtomicFile.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace card {
namespace {

// Lets a failing path store its reason and return false in one statement; a null `error` just
// drops the reason.
bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// PNG stores every length, size and CRC as big-endian, most significant byte first: 0x0102 gives
// 00 00 01 02.
void PutBig32(uchar* at, quint32 v)
{
    at[0] = static_cast<uchar>(v >> 24);
    at[1] = static_cast<uchar>(v >> 16);
    at[2] = static_cast<uchar>(v >> 8);
    at[3] = static_cast<uchar>(v);
}

// Appends one PNG chunk holding `size` bytes at `data`.
void AppendChunk(QByteArray& out, const char* type, const uchar* data, quint32 size)
{
    // The chunk layout is length, four-byte type, data, then a CRC-32 over type and data but not
    // the length. A zero size needs no data pointer, which is how IEND is written with nullptr.
    uchar head[8];
    PutBig32(head, size);
    std::memcpy(head + 4, type, 4);
    out.append(reinterpret_cast<const char*>(head), 8);
    if (size)
        out.append(reinterpret_cast<const char*>(data), size);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size)
        crc = crc32(crc, data, size);
    uchar tail[4];
    PutBig32(tail, static_cast<quint32>(crc));
    out.append(reinterpret_cast<const char*>(tail), 4);
}

// PNG row filters used: "Up" for a row equal to the one above (all zeros
// then: the white between and around the cards), "Sub" for the others
// (plain runs become zeros, the photo and text stay cheap). Choosing per row
// by comparing with the row above costs almost nothing, unlike trying every
// filter on every row as general encoders do.
constexpr uchar kFilterSub = 1;
constexpr uchar kFilterUp = 2;

// The RGB bytes of row `y` of `image` (BGR888, RGB888, RGB32 or ARGB32).
void RgbRow(const QImage& image, int y, uchar* rgb)
{
    // `rgb` must hold 3 × width bytes. RGB888 is already R,G,B in memory and is copied whole.
    // BGR888 swaps the first and third byte of each pixel.
    const int w = image.width();
    const uchar* src = image.constScanLine(y);
    switch (image.format()) {
    case QImage::Format_RGB888:
        std::memcpy(rgb, src, static_cast<size_t>(w) * 3);
        break;
    case QImage::Format_BGR888:
        for (int x = 0; x < w; ++x) {
            rgb[3 * x] = src[3 * x + 2];
            rgb[3 * x + 1] = src[3 * x + 1];
            rgb[3 * x + 2] = src[3 * x];
        }
        break;
    // RGB32 and ARGB32 are read as QRgb values; the alpha of ARGB32 is dropped, not blended.
    // EncodePng converts every other format first, so only these two formats reach this case.
    default: {
        const QRgb* px = reinterpret_cast<const QRgb*>(src);
        for (int x = 0; x < w; ++x) {
            rgb[3 * x] = static_cast<uchar>(qRed(px[x]));
            rgb[3 * x + 1] = static_cast<uchar>(qGreen(px[x]));
            rgb[3 * x + 2] = static_cast<uchar>(qBlue(px[x]));
        }
        break;
    }
    }
}

bool WritePdf(PageSource& pages, const QString& path, const OutputSettings& settings, QString* error)
{
    // Without a page, QPdfWriter would have no page size to start with, so an empty source fails
    // before the file is opened.
    if (pages.PageCount() < 1)
        return Fail(error, QStringLiteral("Cannot write \"%1\": there is no page to write.").arg(path));
    paths::AtomicFile file(path);
    if (!file.Open(error))
        return false;
    {
        // The inner scope destroys the painter and writer before Commit, so the PDF is fully
        // written to the file before it replaces the target. An early return inside it skips
        // Commit.
        QPdfWriter writer(&file);
        writer.setTitle(settings.title);
        writer.setCreator(CreatorName());
        writer.setResolution(kPdfResolution);
        // The first page's size must be set before painter.begin; margins are zero so the page
        // painter's origin is the sheet's corner.
        writer.setPageLayout(QPageLayout(pages.PageSize(0), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return Fail(error, QStringLiteral("Cannot write \"%1\": the PDF could not be started.").arg(path));
        // Pages paint in units of 1/96 inch, and the writer's device units are kPdfResolution per
        // inch, so each page is scaled by their ratio.
        const qreal scale = kPdfResolution / 96.0;
        for (int i = 0; i < pages.PageCount(); ++i) {
            // Page 0 already has its layout; each later page sets its own size before newPage, so
            // pages of a sheet may differ in size.
            if (i > 0) {
                writer.setPageSize(pages.PageSize(i));
                writer.newPage();
            }
            // save/restore keeps the scale from compounding page after page, and undoes whatever
            // state PaintPage leaves behind.
            painter.save();
            painter.scale(scale, scale);
            pages.PaintPage(i, painter);
            painter.restore();
        }
        painter.end();
    }
    return file.Commit(error);
}

}  // namespace

// The creator name written into PDFs: a fixed program name followed by a version fixed at build
// time.
QString CreatorName()
{
    return QStringLiteral("Quorlin %1").arg(QStringLiteral(QUORLIN_VERSION));
}

void EncodePng(const QImage& image, QByteArray& out)
{
    // `source` points at the caller's image unless a conversion is needed, avoiding a copy for the
    // four formats RgbRow reads directly.
    const QImage* source = &image;
    QImage converted;
    switch (image.format()) {
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        break;
    default:
        // Premultiplied pixels are converted, not stripped of their alpha.
        converted = image.convertToFormat(QImage::Format_RGB888);
        // Any other format, indexed, greyscale or premultiplied included, becomes RGB888 here, so
        // the output is always 8-bit RGB without alpha.
        source = &converted;
        break;
    }
    const int w = source->width();
    const int h = source->height();
    // Each PNG scanline is a filter-type byte followed by these bytes, hence the many `rowBytes +
    // 1` below.
    const size_t rowBytes = static_cast<size_t>(w) * 3;

    // `out` is replaced, not appended to.
    out.clear();
    out.reserve(64 * 1024);
    // The fixed eight-byte PNG file signature that every PNG begins with.
    static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    out.append(kSignature, 8);

    uchar ihdr[13];
    PutBig32(ihdr, static_cast<quint32>(w));
    PutBig32(ihdr + 4, static_cast<quint32>(h));
    ihdr[8] = 8;   // bits per channel
    ihdr[9] = 2;   // truecolour: 24-bit RGB
    ihdr[10] = 0;  // deflate
    ihdr[11] = 0;  // adaptive filtering
    ihdr[12] = 0;  // not interlaced
    AppendChunk(out, "IHDR", ihdr, sizeof ihdr);

    // The resolution chunk is written only when both axes are known, so printing keeps the sheet's
    // physical size; otherwise readers use their default.
    if (source->dotsPerMeterX() > 0 && source->dotsPerMeterY() > 0) {
        uchar phys[9];
        PutBig32(phys, static_cast<quint32>(source->dotsPerMeterX()));
        PutBig32(phys + 4, static_cast<quint32>(source->dotsPerMeterY()));
        phys[8] = 1;  // unit: metre
        AppendChunk(out, "pHYs", phys, sizeof phys);
    }

    // One IDAT chunk: its length and CRC are filled in once the stream ends.
    const qsizetype idatStart = out.size();
    // Four zero bytes hold the place of the IDAT length until the compressed size is known; the
    // CRC is appended after the data.
    out.append("\0\0\0\0IDAT", 8);

    z_stream z{};
    // Level 1 with the run-length strategy: white runs cost almost nothing
    // and the encoder never searches far for matches.
    deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE);
    // Two raw rows are kept so each new row can be compared with the one above; `previous` and
    // `current` swap after each row rather than copying.
    std::vector<uchar> rows(2 * (rowBytes + 1));
    uchar* previous = rows.data();
    uchar* current = rows.data() + rowBytes + 1;
    uchar* filtered = nullptr;
    std::vector<uchar> line(rowBytes + 1);
    // Feeds the filtered row to deflate, growing `out` by at least 64 KiB per round and shrinking
    // it back to the bytes actually produced.
    auto pump = [&](int flush) {
        for (;;) {
            const qsizetype at = out.size();
            const qsizetype room = std::max<qsizetype>(64 * 1024, static_cast<qsizetype>(z.avail_in / 4));
            out.resize(at + room);
            z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
            z.avail_out = static_cast<uInt>(room);
            deflate(&z, flush);
            out.resize(at + room - z.avail_out);
            // A full output buffer may hide pending output, so the loop repeats until deflate
            // leaves room to spare.
            if (z.avail_out != 0 && (flush == Z_NO_FLUSH || z.avail_in == 0))
                break;
        }
    };
    for (int y = 0; y < h; ++y) {
        RgbRow(*source, y, current + 1);
        // Row 0 has no row above, so it always takes Sub.
        if (y > 0 && std::memcmp(current + 1, previous + 1, rowBytes) == 0) {
            line[0] = kFilterUp;
            std::memset(line.data() + 1, 0, rowBytes);
        } else {
            // Each byte minus the same channel of the pixel to its left; the first pixel has no
            // left neighbour and is kept raw. Pixels (10,20,30),(12,22,33) give 10,20,30,2,2,3.
            line[0] = kFilterSub;
            const uchar* raw = current + 1;
            uchar* dst = line.data() + 1;
            const size_t first = std::min<size_t>(3, rowBytes);
            std::memcpy(dst, raw, first);
            for (size_t i = 3; i < rowBytes; ++i)
                dst[i] = static_cast<uchar>(raw[i] - raw[i - 3]);
        }
        filtered = line.data();
        z.next_in = filtered;
        z.avail_in = static_cast<uInt>(rowBytes + 1);
        pump(Z_NO_FLUSH);
        // The row just read becomes `previous` for the next comparison; the old buffer is
        // overwritten next.
        std::swap(previous, current);
    }
    // With no input left, Z_FINISH is repeated with fresh 64 KiB of room until deflate reports the
    // end of the stream.
    z.next_in = nullptr;
    z.avail_in = 0;
    for (;;) {
        const qsizetype at = out.size();
        out.resize(at + 64 * 1024);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
        z.avail_out = 64 * 1024;
        const int status = deflate(&z, Z_FINISH);
        out.resize(at + 64 * 1024 - z.avail_out);
        if (status == Z_STREAM_END)
            break;
    }
    deflateEnd(&z);

    // The data length excludes the 8-byte length-and-type head of the IDAT chunk.
    const qsizetype dataSize = out.size() - idatStart - 8;
    uchar* idat = reinterpret_cast<uchar*>(out.data() + idatStart);
    PutBig32(idat, static_cast<quint32>(dataSize));
    // The CRC starts at the type bytes, 4 past the chunk start, and covers type plus data, as
    // AppendChunk does.
    const uLong crc = crc32(0, idat + 4, static_cast<uInt>(dataSize + 4));
    uchar tail[4];
    PutBig32(tail, static_cast<quint32>(crc));
    out.append(reinterpret_cast<const char*>(tail), 4);
    AppendChunk(out, "IEND", nullptr, 0);
}

bool WriteImage(const QImage& image, const QString& path, SheetFormat format, QString* error)
{
    // BMP is handed to WriteBmp. A PDF request fails because a single image carries no page
    // sequence; only PNG continues here.
    if (format == SheetFormat::Bmp)
        return WriteBmp(image, path, error);
    if (format != SheetFormat::Png)
        return Fail(error, QStringLiteral("Cannot write \"%1\": a PDF is not written from a picture.").arg(path));
    if (image.isNull())
        return Fail(error, QStringLiteral("Cannot write \"%1\": there is no picture to write.").arg(path));
    // One encoding buffer per thread, reused.
    thread_local QByteArray buffer;
    // The buffer is per thread, so concurrent writers on different threads never share it;
    // EncodePng clears it each call.
    EncodePng(image, buffer);
    return paths::WriteFileReplacing(path, buffer, error);
}

bool WritePages(PageSource& pages, const QString& path, const OutputSettings& settings, QString* error)
{
    // Only PDF writes every page. PNG and BMP write page 0 alone, rendered at the requested dpi,
    // or 96 when dpi is zero or negative.
    if (settings.format == SheetFormat::Pdf)
        return WritePdf(pages, path, settings, error);
    if (pages.PageCount() < 1)
        return Fail(error, QStringLiteral("Cannot write \"%1\": there is no page to write.").arg(path));
    return WriteImage(pages.PageImage(0, settings.dpi > 0 ? settings.dpi : 96), path, settings.format, error);
}

}  // namespace card
