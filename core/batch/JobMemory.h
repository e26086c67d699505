#pragma once

#include "output/SheetFormat.h"

#include <QSizeF>
#include <QString>
#include <QtGlobal>

// How many jobs (worker threads of a run, BatchOptions::jobs) a machine can
// hold.
namespace batch {

// About how many bytes one job holds at its peak while it renders and writes
// sheets in `format` at `dpi`: its picture of the sheet (4 bytes a pixel),
// the encoded file gathered before it is written (a BMP 3 bytes a pixel, a
// PNG somewhat less), the photos in hand and its renderer. Measured as the
// growth of the peak resident size per added job, on the sample cards:
// at 600 dpi (17.8 million pixels) about 130 MB for BMP, 82 MB for PNG,
// 9 MB for PDF; at 96 dpi about 12 MB for BMP.
// Pages on stock (`pageMm` not empty: the stock's page) hold a page's
// picture in place of the sheet's.
qint64 JobMemoryBytes(output::SheetFormat format, int dpi, const QSizeF& pageMm = QSizeF());

// Bytes of memory the system can give this process now without swapping
// (MemAvailable in /proc/meminfo); -1 when that is not known.
qint64 AvailableMemoryBytes();

// The most jobs, from 1 to `wanted`, that `available` bytes hold at `perJob`
// bytes each, a quarter of them left to the rest of the program and the
// system. `wanted` when `available` is not known (negative); 1 when not even
// one fits, for the run needs one.
int JobsThatFit(int wanted, qint64 perJob, qint64 available);

struct BatchOptions;

// The jobs a run takes, and why when fewer than asked for.
struct JobChoice {
    int jobs = 1;
    QString why;  // "running 2 jobs instead of the 64 asked for: ..."; empty when as asked
};

// The one rule for every run, on the six-card sheet or on stock: `asked`
// jobs (by default, 0: one per core), but no more than the `cores`, for
// each job renders into buffers of its own and more of them than cores only
// take memory and time (64 jobs of 600-dpi PNG sheets on two cores: 4.8 GB
// and 50 s, against 110 MB and 14 s for one job; 64 of letter-10 pages:
// 8.9 GB), and no more than `available` bytes hold (JobsThatFit) at the
// resolution and size of the sheets or of the stock's pages.
JobChoice ChooseJobs(const BatchOptions& options, int asked, int cores, qint64 available);

}  // namespace batch
