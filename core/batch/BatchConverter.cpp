#include "batch/BatchConverter.h"

#include "batch/OutputNames.h"
#include "batch/Placement.h"
#include "card/OutputPath.h"
#include "card/SheetPage.h"
#include "card/SheetRenderer.h"
#include "card/SheetWriter.h"
#include "paths/PathHelpers.h"
#include "report/ErrorReport.h"
#include "report/Messages.h"
#include "vcard/VCardReader.h"

#include <QElapsedTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace batch {

void BatchObserver::Progress(double, const QString&) {}

void BatchObserver::ErrorReport(const QString& prefix, const QString& description, int line)
{
    report::ShowErrorReport(description, prefix, line);
}

void BatchObserver::ErrorReportAt(const QString&, int, const QString& prefix, const QString& description, int line)
{
    ErrorReport(prefix, description, line);
}

void BatchObserver::PlainMessage(const QString& text)
{
    report::ShowPlainMessage(text);
}

void BatchObserver::SheetStarted(const QString&, const card::SheetContent&) {}

void BatchObserver::EntryFinished(const EntryResult&) {}

bool BatchObserver::CancelRequested()
{
    return false;
}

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

namespace {

// Sheets handed to the workers ahead of the one reported next, per worker
// thread: enough to keep every worker busy while the calling thread reads the
// next files, few enough that memory grows neither with the batch nor with
// the number of contacts in one file (each sheet under way holds its decoded
// photo).
constexpr int kSheetsAheadPerJob = 4;

struct Report {
    const char* prefix;
    QString description;
    int line;
};

// One sheet: everything needed to render and write it, and what happened.
struct SheetJob {
    QList<Report> readErrors;  // the contact's own reading errors
    card::SheetContent content;
    QByteArray photo;
    QString photoExtension;
    QString output;  // empty when the sheet is not written
    std::optional<Report> photoError;
    std::optional<Report> writeError;
    bool written = false;
    bool done = false;     // processed; guarded by the pool's mutex
    bool skipped = false;  // left unprocessed because the batch stopped
};

// One list entry, its sheets and what has been reported of it.
struct EntryJob {
    QList<Report> fileErrors;
    std::vector<SheetJob> sheets;
    EntryResult result;     // `source` set when prepared
    bool begun = false;     // Progress and the file's errors reported
    size_t reported = 0;    // sheets reported so far
};

// Where sheets go and how they are written, fixed for one run.
struct Target {
    card::Destination destination;
    card::OutputSettings output;
    QSize logoBox;

    int WriteLine() const
    {
        return destination.IsBesideSource() ? kWriteBesideSourceLine : kWriteToFolderLine;
    }
};

// Photos in a PDF are kept fine enough for print.
constexpr int kPdfPhotoDpi = 300;

std::unique_ptr<EntryJob> PrepareEntry(const QString& path, const Target& target, OutputNames& names)
{
    auto entry = std::make_unique<EntryJob>();
    entry->result.source = path;
    try {
        vcard::FileReading reading = vcard::ReadVCardFile(path);
        if (reading.fileError)
            entry->fileErrors.append({kBatchPrefix, reading.fileError->Description(), kReadLine});
        else if (reading.contacts.isEmpty())
            entry->fileErrors.append({kBatchPrefix, QStringLiteral("No vCard found in %1.").arg(path), kReadLine});
        if (reading.contacts.isEmpty())
            return entry;

        const int count = static_cast<int>(reading.contacts.size());
        const QString single = card::OutputPathFor(path, target.destination, target.output.format);
        entry->sheets.resize(count);
        for (int i = 0; i < count; ++i) {
            const vcard::ContactReading& read = reading.contacts[i];
            SheetJob& sheet = entry->sheets[i];
            for (const report::Error& error : read.errors)
                sheet.readErrors.append({kBatchPrefix, error.Description(), kReadLine});
            sheet.content = PlaceContact(read.contact);
            sheet.photo = read.contact.Photo();
            sheet.photoExtension = read.contact.PhotoExtension();
            if (!single.isEmpty())
                sheet.output = names.Claim(single, i, count);
        }
    } catch (...) {
        // Only exhaustion can get here; what was prepared stays.
        entry->fileErrors.append({kBatchPrefix, report::DescribeCurrentException(), kReadLine});
    }
    return entry;
}

// Decodes the photo, renders the sheet and writes it. Runs on any thread;
// touches nothing but `sheet` and `page` (with its renderer).
void ProcessSheet(SheetJob& sheet, card::SheetPage& page, const Target& target)
{
    try {
        QString error;
        sheet.content.photo = DecodePhoto(sheet.photo, sheet.photoExtension, target.logoBox, &error);
        if (!error.isEmpty())
            sheet.photoError = Report{kBatchPrefix, error, PhotoLine(sheet.photoExtension)};
        sheet.photo.clear();
    } catch (...) {
        sheet.photoError = Report{kBatchPrefix, report::DescribeCurrentException(), PhotoLine(sheet.photoExtension)};
    }
    if (sheet.output.isEmpty())
        return;
    try {
        QString error;
        card::OutputSettings output = target.output;
        if (output.format == card::SheetFormat::Pdf)
            output.title = sheet.content.name.trimmed();
        page.SetContent(sheet.content);
        if (card::WritePages(page, sheet.output, output, &error))
            sheet.written = true;
        else
            sheet.writeError = Report{kWritePrefix, error, target.WriteLine()};
    } catch (...) {
        sheet.writeError = Report{kWritePrefix, report::DescribeCurrentException(), target.WriteLine()};
    }
}

// Worker threads that process submitted sheets in submission order, each
// with its own renderer (and so its own reused buffers).
class SheetPool {
public:
    SheetPool(int threads, const Target& target, const std::atomic<bool>& stop)
        : m_target(target), m_stop(stop)
    {
        m_threads.reserve(threads);
        for (int i = 0; i < threads; ++i)
            m_threads.emplace_back([this] { Work(); });
    }

    ~SheetPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_workAvailable.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    SheetPool(const SheetPool&) = delete;
    SheetPool& operator=(const SheetPool&) = delete;

    void Submit(SheetJob& sheet)
    {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(&sheet);
        }
        m_workAvailable.notify_one();
    }

    void WaitFor(const SheetJob& sheet)
    {
        std::unique_lock lock(m_mutex);
        m_sheetDone.wait(lock, [&] { return sheet.done; });
    }

    // Drops the sheets not yet started and waits for those in hand.
    void Abandon()
    {
        std::unique_lock lock(m_mutex);
        m_tasks.clear();
        m_sheetDone.wait(lock, [&] { return m_inHand == 0; });
    }

private:
    void Work()
    {
        card::SheetRenderer renderer(96);
        card::SheetPage page(renderer);
        for (;;) {
            SheetJob* sheet;
            {
                std::unique_lock lock(m_mutex);
                m_workAvailable.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
                if (m_stopping)
                    return;
                sheet = m_tasks.front();
                m_tasks.pop_front();
                ++m_inHand;
            }
            if (m_stop.load())
                sheet->skipped = true;
            else
                ProcessSheet(*sheet, page, m_target);
            {
                std::lock_guard lock(m_mutex);
                sheet->done = true;
                --m_inHand;
            }
            m_sheetDone.notify_all();
        }
    }

    const Target& m_target;
    const std::atomic<bool>& m_stop;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_sheetDone;
    std::deque<SheetJob*> m_tasks;
    int m_inHand = 0;  // sheets a worker is processing
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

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

}  // namespace

BatchSummary BatchConverter::Run(const BatchOptions& options, BatchObserver& observer)
{
    BatchSummary summary;
    if (m_converting.exchange(true)) {
        summary.refused = true;
        return summary;
    }
    ConvertingGuard guard(m_converting);
    m_stopRequested.store(false);
    auto stopping = [&] { return m_stopRequested.load() || observer.CancelRequested(); };
    QElapsedTimer clock;
    clock.start();

    if (options.files.isEmpty()) {
        observer.PlainMessage(QString::fromLatin1(kNoFilesText));
        summary.refused = true;
        return summary;
    }
    if (!options.destination.IsBesideSource() && !paths::IsFolder(options.destination.folder)) {
        observer.PlainMessage(QString::fromLatin1(kNoFolderText));
        summary.refused = true;
        return summary;
    }

    Target target;
    target.destination = options.destination;
    target.output.format = options.format;
    target.output.dpi = options.dpi > 0 ? options.dpi : 96;
    // Photos far larger than the logo box are decoded at a reduced size.
    const int photoDpi = options.format == card::SheetFormat::Pdf ? std::max(target.output.dpi, kPdfPhotoDpi)
                                                                  : target.output.dpi;
    target.logoBox = LogoBoxPixels(photoDpi);

    const int count = static_cast<int>(options.files.size());
    OutputNames names(card::FormatSuffix(options.format));

    // What the observer is told, in list order (see BatchObserver).
    int begun = 0;
    auto raise = [&](EntryResult& result, int contact, const Report& r) {
        ++result.errors;
        observer.ErrorReportAt(result.source, contact, QString::fromLatin1(r.prefix), r.description, r.line);
    };
    auto beginEntry = [&](EntryJob& entry) {
        entry.begun = true;
        SetCurrentInputFile(entry.result.source);
        observer.Progress(double(++begun) / count * 100.0,
                          QString::fromLatin1(kProcessingText) + paths::GetFileName(entry.result.source));
        for (const Report& r : entry.fileErrors)
            raise(entry.result, 0, r);
    };
    // Reports the entry's next sheet, which must be processed, and lets go of
    // its content (the decoded photo above all).
    auto reportSheet = [&](EntryJob& entry) {
        const int contact = static_cast<int>(++entry.reported);
        SheetJob& sheet = entry.sheets[contact - 1];
        for (const Report& r : sheet.readErrors)
            raise(entry.result, contact, r);
        if (sheet.photoError)
            raise(entry.result, contact, *sheet.photoError);
        observer.SheetStarted(entry.result.source, sheet.content);
        if (sheet.writeError)
            raise(entry.result, contact, *sheet.writeError);
        if (sheet.written) {
            entry.result.outputs.append(sheet.output);
            ++summary.sheets;
        }
        sheet.content = {};
    };
    auto finishEntry = [&](const EntryJob& entry) {
        ++summary.entries;
        if (entry.result.errors == 0)
            ++summary.converted;
        else
            ++summary.failed;
        observer.EntryFinished(entry.result);
    };

    const int jobs = std::clamp(options.jobs, 1, kMaxJobs);
    if (jobs == 1) {
        card::SheetRenderer renderer(96);
        card::SheetPage page(renderer);
        for (int i = 0; i < count; ++i) {
            if (stopping()) {
                summary.cancelled = true;
                break;
            }
            std::unique_ptr<EntryJob> entry = PrepareEntry(options.files[i], target, names);
            beginEntry(*entry);
            for (SheetJob& sheet : entry->sheets) {
                if (entry->reported > 0 && stopping()) {
                    summary.cancelled = true;
                    break;
                }
                ProcessSheet(sheet, page, target);
                reportSheet(*entry);
            }
            finishEntry(*entry);
            if (summary.cancelled)
                break;
        }
    } else {
        // The calling thread reads and places the entries in list order
        // (output names depend on the entries before) and hands their sheets
        // to the workers, at most `ahead` sheets beyond those reported; it
        // reports each sheet once it is done, again in list order.
        // Declared before the pool: a worker may still hold a sheet until
        // the pool has joined it.
        std::deque<std::unique_ptr<EntryJob>> entries;  // prepared, not yet finished
        std::deque<SheetJob*> waiting;                  // prepared, not yet submitted
        SheetPool pool(jobs, target, m_stopRequested);
        const size_t ahead = size_t(kSheetsAheadPerJob) * size_t(jobs);
        // Stops the run: sheets the workers have in hand are finished and
        // stay; they count as written, though no longer shown.
        auto abandon = [&] {
            summary.cancelled = true;
            m_stopRequested.store(true);
            pool.Abandon();
            for (const std::unique_ptr<EntryJob>& pending : entries) {
                for (size_t s = pending->reported; s < pending->sheets.size(); ++s) {
                    const SheetJob& sheet = pending->sheets[s];
                    if (sheet.done && sheet.written) {
                        pending->result.outputs.append(sheet.output);
                        ++summary.sheets;
                    }
                }
                if (pending->begun || !pending->result.outputs.isEmpty())
                    finishEntry(*pending);
            }
            entries.clear();
        };
        size_t submitted = 0;  // submitted and not yet reported
        int next = 0;
        for (;;) {
            while (submitted < ahead) {
                if (!waiting.empty()) {
                    pool.Submit(*waiting.front());
                    waiting.pop_front();
                    ++submitted;
                } else if (next < count && entries.size() < ahead && !summary.cancelled) {
                    if (stopping()) {
                        summary.cancelled = true;
                        break;
                    }
                    entries.push_back(PrepareEntry(options.files[next++], target, names));
                    for (SheetJob& sheet : entries.back()->sheets)
                        waiting.push_back(&sheet);
                } else {
                    break;
                }
            }
            if (entries.empty())
                break;
            // The top-up leaves nothing waiting or `ahead` sheets under way;
            // as sheets are submitted and reported in the same order, the
            // next one to report has been submitted either way.
            EntryJob& entry = *entries.front();
            const bool moreToShow = !entry.begun || entry.reported < entry.sheets.size();
            if (moreToShow && stopping()) {
                abandon();
                break;
            }
            if (!entry.begun)
                beginEntry(entry);
            if (entry.reported < entry.sheets.size()) {
                pool.WaitFor(entry.sheets[entry.reported]);
                if (entry.sheets[entry.reported].skipped) {
                    abandon();
                    break;
                }
                reportSheet(entry);
                --submitted;
            } else {
                finishEntry(entry);
                entries.pop_front();
            }
        }
    }

    observer.Progress(0, QString::fromLatin1(kIdleProgressText));
    if (!summary.cancelled)
        observer.PlainMessage(QString::fromLatin1(kDoneText));
    summary.seconds = clock.elapsed() / 1000.0;
    return summary;
}

}  // namespace batch
