#pragma once

#include "batch/BatchObserver.h"
#include "batch/BatchOptions.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace batch {

// The conversion of a list of vCard files into card sheets.
//
// For each entry, in list order: the file is read; a file without any
// contact is reported (statement 124) and gives no sheet; otherwise each
// contact gives one sheet, reported errors and all, named after the source
// with the format's suffix ("<base>.bmp", or "<base>-<n>.bmp" with n
// zero-padded when the file holds several contacts). A path already written
// earlier in the same run is never replaced: the later sheet gets " (2)",
// " (3)", ... before the suffix. A sheet that cannot be written is reported
// with its reason and the run goes on.
// Only the contacts BatchOptions::filter accepts give sheets (keeping the
// number of their file's contacts in their names); with a namePattern each
// sheet is named by it instead (output::OutputNames::ClaimPattern).
// With jobs > 1 sheets are rendered and written on worker threads; what the
// observer sees and the files written are the same as with one job.
class BatchConverter {
public:
    bool IsConverting() const { return m_converting.load(); }
    QString CurrentInputFile() const;

    // Runs the whole batch synchronously. A call while another runs returns
    // at once, refused, with no message.
    BatchSummary Run(const BatchOptions& options, BatchObserver& observer);

    // Stops the running batch as BatchObserver::CancelRequested does, from
    // any thread; the worker threads see it too, so no sheet is started
    // after it. Each Run starts without it.
    void RequestStop() { m_stopRequested.store(true); }

private:
    void SetCurrentInputFile(const QString& path);

    std::atomic<bool> m_converting{false};
    std::atomic<bool> m_stopRequested{false};
    mutable std::mutex m_currentMutex;
    QString m_currentInputFile;
};

}  // namespace batch
