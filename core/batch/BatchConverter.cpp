#include "batch/BatchConverter.h"

#include "batch/BatchEntries.h"
#include "batch/SheetRun.h"
#include "batch/StockRun.h"
#include "paths/PathHelpers.h"
#include "report/ErrorReport.h"

#include <QElapsedTimer>

namespace batch {
namespace {

// Resets the re-entry flag however a run ends.
class ConvertingGuard {
public:
    explicit ConvertingGuard(std::atomic<bool>& flag) : m_flag(flag) {}
    ~ConvertingGuard() { m_flag.store(false); }
    ConvertingGuard(const ConvertingGuard&) = delete;
    ConvertingGuard& operator=(const ConvertingGuard&) = delete;

private:
    std::atomic<bool>& m_flag;
};

// Tells `observer` why the batch cannot start, if it cannot: no files, or
// an output folder that does not exist.
bool CanStart(const BatchOptions& options, BatchObserver& observer)
{
    if (options.files.isEmpty()) {
        observer.Notify(Notice::NoFiles, QString::fromLatin1(kNoFilesText));
        return false;
    }
    if (!options.printer && !options.destination.IsBesideSource() && !paths::IsFolder(options.destination.folder)) {
        observer.Notify(Notice::NoFolder, NoFolderMessage(options.destination.folder));
        return false;
    }
    return true;
}

}  // namespace

QString BatchConverter::CurrentInputFile() const
{
    std::lock_guard lock(m_currentMutex);
    return m_currentInputFile;
}

void BatchConverter::SetCurrentInputFile(const QString& path)
{
    std::lock_guard lock(m_currentMutex);
    m_currentInputFile = path;
}

BatchSummary BatchConverter::Run(const BatchOptions& options, BatchObserver& observer)
{
    BatchSummary summary;
    if (m_converting.exchange(true)) {
        summary.refused = true;
        return summary;
    }
    ConvertingGuard guard(m_converting);
    m_stopRequested.store(false);
    if (!CanStart(options, observer)) {
        summary.refused = true;
        return summary;
    }
    QElapsedTimer clock;
    clock.start();

    const RunContext run{
        .options = options,
        .observer = observer,
        .stopping = [&] { return m_stopRequested.load() || observer.CancelRequested(); },
        .enterFile = [this](const QString& path) { SetCurrentInputFile(path); },
        .stopRequested = &m_stopRequested,
    };
    try {
        // Pages on card stock have a run of their own (StockRun.h).
        if (UsesStockRun(options))
            RunStockPages(run, summary);
        else
            RunSheets(run, summary);
    } catch (...) {
        // Only exhaustion can escape a run: it says why it stopped and
        // counts as failed.
        const QString description = report::DescribeCurrentException();
        try {
            observer.ErrorReportAt(CurrentInputFile(), 0, QString::fromLatin1(kBatchPrefix), description, kReadLine);
        } catch (...) {
        }
        summary.cancelled = true;
        ++summary.failed;
    }

    observer.Progress(0, QString::fromLatin1(kIdleProgressText));
    if (!summary.cancelled)
        observer.Notify(Notice::Done, QString::fromLatin1(kDoneText));
    summary.seconds = clock.elapsed() / 1000.0;
    return summary;
}

}  // namespace batch
