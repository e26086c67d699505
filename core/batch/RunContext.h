#pragma once

#include "batch/BatchObserver.h"
#include "batch/BatchOptions.h"

#include <QString>

#include <atomic>
#include <functional>

namespace batch {

// What a run of a batch (the sheet of each contact, or pages on card stock)
// needs from the batch that runs it.
struct RunContext {
    const BatchOptions& options;
    BatchObserver& observer;
    // True once the batch is asked to stop (the observer's answer included:
    // ask on the calling thread only).
    std::function<bool()> stopping;
    // Called with each entry's path as it is started.
    std::function<void(const QString&)> enterFile;
    // The batch's stop request, which worker threads read; nullptr: none.
    const std::atomic<bool>* stopRequested = nullptr;
};

}  // namespace batch
