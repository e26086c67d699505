#pragma once

#include "output/SheetFormat.h"

#include <QtGlobal>

// How many jobs (worker threads of the per-contact run, BatchOptions::jobs)
// a machine can hold.
namespace batch {

// About how many bytes one job holds at its peak while it renders and writes
// sheets in `format` at `dpi`: its picture of the sheet (4 bytes a pixel),
// the encoded file gathered before it is written (a BMP 3 bytes a pixel, a
// PNG somewhat less), the photos in hand and its renderer. Measured as the
// growth of the peak resident size per added job, on the sample cards:
// at 600 dpi (17.8 million pixels) about 130 MB for BMP, 82 MB for PNG,
// 9 MB for PDF; at 96 dpi about 12 MB for BMP.
qint64 JobMemoryBytes(output::SheetFormat format, int dpi);

// Bytes of memory the system can give this process now without swapping
// (MemAvailable in /proc/meminfo); -1 when that is not known.
qint64 AvailableMemoryBytes();

// The most jobs, from 1 to `wanted`, that `available` bytes hold at `perJob`
// bytes each, a quarter of them left to the rest of the program and the
// system. `wanted` when `available` is not known (negative); 1 when not even
// one fits, for the run needs one.
int JobsThatFit(int wanted, qint64 perJob, qint64 available);

}  // namespace batch
