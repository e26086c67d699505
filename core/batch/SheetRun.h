#pragma once

#include "batch/RunContext.h"

namespace batch {

// The sheet of each contact (the run beside RunStockPages, see
// UsesStockRun): for each entry, in list order, the file is read; a file
// without any contact is reported and gives no sheet; otherwise each contact
// the filter accepts gives one sheet, written as its own file (named as
// BatchConverter describes), reported errors and all. With
// BatchOptions::jobs > 1 sheets are rendered and written on worker threads;
// what the observer hears and the files written are the same as with one
// job.
void RunSheets(const RunContext& run, BatchSummary& summary);

}  // namespace batch
