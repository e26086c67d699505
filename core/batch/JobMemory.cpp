#include "batch/JobMemory.h"

#include "card/SheetRenderer.h"

#include <QFile>

#include <algorithm>

namespace batch {
namespace {

// What every job holds whatever the resolution: its renderer, fonts and
// photos in hand.
constexpr qint64 kJobBaseBytes = 10 * 1024 * 1024;

// Bytes per sheet pixel a job holds: the picture (4) and the encoded file
// before it is written.
constexpr qint64 kBmpBytesPerPixel = 7;
constexpr qint64 kPngBytesPerPixel = 5;

}  // namespace

qint64 JobMemoryBytes(output::SheetFormat format, int dpi)
{
    if (format == output::SheetFormat::Pdf)
        return kJobBaseBytes;
    const QSize size = card::SheetPixelSize(std::max(1, dpi));
    const qint64 pixels = qint64(size.width()) * size.height();
    return kJobBaseBytes + pixels * (format == output::SheetFormat::Bmp ? kBmpBytesPerPixel : kPngBytesPerPixel);
}

qint64 AvailableMemoryBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return -1;
    // "MemAvailable:   23745208 kB"
    for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const qint64 kib = fields.value(1).toLongLong(&ok);
        return ok && fields.value(2) == "kB" ? kib * 1024 : -1;
    }
    return -1;
}

int JobsThatFit(int wanted, qint64 perJob, qint64 available)
{
    wanted = std::max(1, wanted);
    if (available < 0 || perJob <= 0)
        return wanted;
    const qint64 usable = available / 4 * 3;
    return int(std::clamp<qint64>(usable / perJob, 1, wanted));
}

}  // namespace batch
