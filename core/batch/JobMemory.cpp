/*
 * Estimates one job's peak memory from the output format and the pixel size of a sheet or stock
 * page, and reads how much memory the system has free. ChooseJobs combines the two to cap the
 * worker jobs at the core count and at what fits in three quarters of free memory. When fewer jobs
 * run than wanted, it gives a message saying why.
 */
#include "batch/JobMemory.h"

#include "batch/BatchOptions.h"
#include "batch/StockRun.h"
#include "card/SheetRenderer.h"
#include "page/Stock.h"

#include <QFile>

#include <algorithm>
#include <cmath>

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

qint64 JobMemoryBytes(output::SheetFormat format, int dpi, const QSizeF& pageMm)
{
    // PDF output costs only the base amount, whatever the dpi or page size.
    if (format == output::SheetFormat::Pdf)
        return kJobBaseBytes;
    dpi = std::max(1, dpi);
    // A stock page converts millimetres to pixels at 25.4 mm an inch: 210 mm at 600 dpi gives
    // lround(4960.6) = 4961 pixels.
    const QSize size = pageMm.isEmpty() ? card::SheetPixelSize(dpi)
                                        : QSize(int(std::lround(pageMm.width() * dpi / 25.4)),
                                                int(std::lround(pageMm.height() * dpi / 25.4)));
    // Width times height is taken in 64 bits, since a 600 dpi page already runs to tens of
    // millions of pixels.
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
        // The value is in kibibytes, so 23745208 kB becomes about 24.3 GB; any other unit or a
        // value that is not a number gives -1.
        return ok && fields.value(2) == "kB" ? kib * 1024 : -1;
    }
    return -1;
}

int JobsThatFit(int wanted, qint64 perJob, qint64 available)
{
    wanted = std::max(1, wanted);
    if (available < 0 || perJob <= 0)
        return wanted;
    // Dividing before multiplying keeps large values from overflowing; 16 GiB free leaves 12 GiB
    // for jobs.
    const qint64 usable = available / 4 * 3;
    // With 12 GiB usable and 130 MB a job this allows 94 jobs, which is then clamped into
    // 1..wanted.
    return int(std::clamp<qint64>(usable / perJob, 1, wanted));
}

JobChoice ChooseJobs(const BatchOptions& options, int asked, int cores, qint64 available)
{
    cores = std::max(1, cores);
    const int wanted = asked > 0 ? asked : cores;
    JobChoice choice;
    choice.jobs = wanted;
    if (wanted == 1)
        return choice;
    const bool onStock = UsesStockRun(options);
    const QSizeF pageMm =
        onStock ? (options.stock ? options.stock->PageSizeMm() : page::DefaultStock().PageSizeMm()) : QSizeF();
    const qint64 perJob = JobMemoryBytes(options.format, options.dpi, pageMm);
    // Capping at the core count first means jobs can fall short of wanted for lack of cores alone,
    // and the test below tells that apart from a memory limit.
    choice.jobs = JobsThatFit(std::min(wanted, cores), perJob, available);
    if (choice.jobs == wanted)
        return choice;
    const auto count = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(QString::number(n), QLatin1String(n == 1 ? one : many));
    };
    const QString instead =
        asked > 0 ? QStringLiteral("the %1 asked for").arg(asked) : QStringLiteral("%1, one per core").arg(wanted);
    QString why;
    // A result equal to the capped wish means memory did not limit it; the shortfall came from the
    // core count.
    if (choice.jobs == std::min(wanted, cores)) {
        why = QStringLiteral("this machine has %1, and more jobs than cores only take memory and time")
                  .arg(count(cores, "core", "cores"));
    } else {
        constexpr double kMb = 1024.0 * 1024.0;
        why = QStringLiteral("one job needs about %1 MB for %2 %3 at %4 dpi, and about %5 MB of memory is free")
                  .arg(QString::number(perJob / kMb, 'f', 0), output::FormatSuffix(options.format).mid(1).toUpper(),
                       onStock ? QStringLiteral("pages") : QStringLiteral("sheets"), QString::number(options.dpi),
                       QString::number(available / kMb, 'f', 0));
    }
    choice.why = QStringLiteral("running %1 instead of %2: %3").arg(count(choice.jobs, "job", "jobs"), instead, why);
    return choice;
}

}  // namespace batch
