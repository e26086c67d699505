#include "card/BmpWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace card {
namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kPixelOffset = kFileHeaderSize + kInfoHeaderSize;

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

bool Fail(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

// A reason for a path that cannot be written at all, found before trying,
// so the user reads "the folder does not exist" instead of a bare errno text.
QString ProblemWithPath(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("No file name was given for the picture.");
    if (path.contains(QChar(u'\0')))
        return QStringLiteral("Cannot write \"%1\": the name holds a NUL character.").arg(path);
    const QFileInfo info(path);
    if (path.endsWith(QLatin1Char('/')) || info.isDir())
        return QStringLiteral("Cannot write \"%1\": it names a folder, not a file.").arg(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("Cannot write \"%1\": the folder \"%2\" does not exist.")
            .arg(path, folder.filePath());
    if (!folder.isDir())
        return QStringLiteral("Cannot write \"%1\": \"%2\" is not a folder.").arg(path, folder.filePath());
    return QString();
}

QByteArray TemporaryNameBeside(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    // Short and hidden: it fits beside a name of any allowed length, and
    // folder scans skip it while it exists.
    return folder + ".qrl-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Writes `data` to a new temporary file beside `target` and renames it over
// `target`, so readers see the old file or the new one, never a part. Not
// synced to disk: a sync per sheet would cost more than the sheet itself,
// and the rename already orders a replacement after its data on the usual
// Linux file systems.
bool WriteReplacing(const QByteArray& target, const QByteArray& data, QString* reason)
{
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = TemporaryNameBeside(target);
        // 0666 less the umask, as for any new file.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *reason = qt_error_string(errno);
        return false;
    }
    // A replaced file keeps its permissions.
    struct stat existing;
    if (::stat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(fd, existing.st_mode & 07777);

    bool ok = WriteAll(fd, data.constData(), data.size());
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temporary.constData());
        *reason = qt_error_string(savedErrno);
    }
    return ok;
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
    const qsizetype paddedRow = (rowBytes + 3) & ~qsizetype(3);
    const qsizetype pixelBytes = paddedRow * h;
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
    Put32(d + 38, static_cast<quint32>(std::max(0, source->dotsPerMeterX())));
    Put32(d + 42, static_cast<quint32>(std::max(0, source->dotsPerMeterY())));
    Put32(d + 46, 0);  // colours used
    Put32(d + 50, 0);  // important colours

    char* pixels = d + kPixelOffset;
    const qsizetype padding = paddedRow - rowBytes;
    for (int y = 0; y < h; ++y) {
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
    if (image.isNull())
        return Fail(error, QStringLiteral("Cannot write \"%1\": there is no picture to write.").arg(path));
    const QString problem = ProblemWithPath(path);
    if (!problem.isEmpty())
        return Fail(error, problem);

    // One encoding buffer per thread, reused, so a batch does not touch fresh
    // memory for every sheet.
    thread_local QByteArray buffer;
    EncodeBmp(image, buffer);

    const QByteArray target = QFile::encodeName(path);
    QString reason;
    if (!WriteReplacing(target, buffer, &reason))
        return Fail(error, QStringLiteral("Cannot write \"%1\": %2.").arg(path, reason));
    return true;
}

}  // namespace card
