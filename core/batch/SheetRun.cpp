#include "batch/SheetRun.h"

#include "batch/BatchEntries.h"
#include "batch/Placement.h"
#include "batch/Preflight.h"
#include "card/SheetRenderer.h"
#include "contacts/ContactSource.h"
#include "output/OutputNames.h"
#include "output/OutputPath.h"
#include "output/SheetWriter.h"
#include "page/ContactPage.h"
#include "page/PageComposer.h"
#include "paths/PathHelpers.h"
#include "report/ErrorReport.h"
#include "report/QtMessageCapture.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace batch {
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
    QString source;            // the entry's path
    int contact = 0;           // 1-based position in its file
    QList<Report> readErrors;  // the contact's own reading errors
    card::SheetContent content;
    QByteArray photo;
    QString photoExtension;
    QString output;  // empty when the sheet is not written
    std::optional<Report> photoError;
    QStringList placementWarnings;  // from PlaceContact
    QStringList warnings;           // things to check on the sheet, see WarningAt
    std::optional<Report> writeError;
    bool written = false;
    bool done = false;     // processed; guarded by the pool's mutex
    bool skipped = false;  // left unprocessed because the batch stopped
};

// One list entry while it is read and its sheets are under way. Sheets are
// added as the reader hands contacts on and dropped once reported, so an
// entry holds only the sheets in flight, however many contacts its file has.
struct EntryJob {
    QList<Report> fileErrors;     // known once the file has been read
    std::deque<SheetJob> sheets;  // made, not yet reported (references stay valid)
    EntryResult result;           // `source` set when made
    QString namingPath;           // what the outputs are named after (NamingPath)
    QString singleOutput;         // the output path of a one-contact file; empty: not written
    bool outputChosen = false;    // singleOutput worked out
    bool begun = false;           // Progress reported
    bool readDone = false;        // the reader is through with the file
    qsizetype read = 0;           // contacts read, accepted or not
    qsizetype selected = 0;       // contacts the filter accepted
    size_t reported = 0;          // sheets reported so far
};

// Where sheets go and how they are written, fixed for one run.
struct Target {
    output::Destination destination;
    output::OutputSettings output;
    QSize logoBox;
    QString namePattern;    // BatchOptions::namePattern
    page::PageStyle style;  // the six-card sheet's: no design, no marks

    int WriteLine() const { return destination.IsBesideSource() ? kWriteBesideSourceLine : kWriteToFolderLine; }
};

// Photos in a PDF are kept fine enough for print.
constexpr int kPdfPhotoDpi = 300;

// Adds the sheet of one contact (the `index`th of `count` in its file, the
// `page`th chosen in the run) to `entry`, placed and named.
SheetJob& MakeSheet(EntryJob& entry, contacts::ContactReading&& read, qsizetype index, qsizetype count,
                    const Target& target, output::OutputNames& names, int page)
{
    SheetJob& sheet = entry.sheets.emplace_back();
    try {
        sheet.source = entry.result.source;
        sheet.contact = static_cast<int>(index + 1);
        for (const report::Error& error : read.errors)
            sheet.readErrors.append({kBatchPrefix, error.Description(), kReadLine});
        sheet.content = PlaceContact(read.contact, &sheet.placementWarnings);
        sheet.photo = read.contact.Photo();
        sheet.photoExtension = read.contact.PhotoExtension();
        if (!entry.outputChosen) {
            entry.outputChosen = true;
            entry.singleOutput = output::OutputPathFor(entry.namingPath, target.destination, target.output.format);
        }
        if (!entry.singleOutput.isEmpty() && !target.namePattern.isEmpty())
            sheet.output = names.ClaimPattern(entry.singleOutput, target.namePattern,
                                              NameFieldsOf(read.contact, entry.namingPath, index, page));
        else if (!entry.singleOutput.isEmpty())
            sheet.output = names.Claim(entry.singleOutput, static_cast<int>(index), static_cast<int>(count));
    } catch (...) {
        // Only exhaustion can get here; the sheet is reported, not written.
        sheet.readErrors.append({kBatchPrefix, report::DescribeCurrentException(), kReadLine});
        sheet.output.clear();
    }
    return sheet;
}

// Decodes the photo, renders the sheet and writes it. Runs on any thread;
// touches nothing but `sheet` and `page` (with its renderer).
void ProcessSheet(SheetJob& sheet, page::ContactPage& page, const Target& target)
{
    try {
        QString error;
        sheet.content.photo =
            DecodePhoto(sheet.photo, sheet.photoExtension, target.logoBox, &error, sheet.content.name);
        if (!error.isEmpty())
            sheet.photoError = Report{kBatchPrefix, error, PhotoLine(sheet.photoExtension)};
        sheet.photo.clear();
    } catch (...) {
        sheet.photoError = Report{kBatchPrefix, report::DescribeCurrentException(), PhotoLine(sheet.photoExtension)};
    }
    if (sheet.output.isEmpty())
        return;
    try {
        sheet.warnings = NamedMissingCharacterWarnings(sheet.content, sheet.placementWarnings);
    } catch (...) {
        // A warning that cannot be worked out is no reason to lose the sheet.
    }
    // Whatever Qt says while drawing and writing goes on to the log with
    // the file it concerns; with several jobs it would otherwise be
    // anyone's.
    QStringList warnings;
    try {
        report::QtMessageCapture capture;
        QString error;
        output::OutputSettings output = target.output;
        if (output.format == output::SheetFormat::Pdf)
            output.title = sheet.content.name.trimmed();
        page.SetContent(sheet.content);
        if (output::WritePages(page, sheet.output, output, &error))
            sheet.written = true;
        else
            sheet.writeError = Report{kWritePrefix, error, target.WriteLine()};
        warnings = capture.Messages();
    } catch (...) {
        sheet.writeError = Report{kWritePrefix, report::DescribeCurrentException(), target.WriteLine()};
    }
    for (const QString& warning : warnings)
        qWarning().noquote() << sheet.source + QStringLiteral(": ") + warning;
}

// Worker threads that process submitted sheets in submission order, each
// with its own renderer (and so its own reused buffers).
class SheetPool {
public:
    // Workers leave the sheets still queued unprocessed once `halt` or
    // `stopRequested` (when given) is set.
    SheetPool(int threads, const Target& target, const std::atomic<bool>& halt, const std::atomic<bool>* stopRequested)
        : m_target(target), m_halt(halt), m_stopRequested(stopRequested)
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
        try {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(&sheet);
        } catch (...) {
            // Not queued: reported as not written instead of waited for.
            sheet.writeError = Report{kWritePrefix, report::DescribeCurrentException(), m_target.WriteLine()};
            sheet.done = true;
            return;
        }
        m_workAvailable.notify_one();
    }

    bool IsDone(const SheetJob& sheet)
    {
        std::lock_guard lock(m_mutex);
        return sheet.done;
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
        page::PageComposer composer(page::DefaultStock(), m_target.style, display::kDefaultDpi);
        page::ContactPage page(composer);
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
            if (m_halt.load() || (m_stopRequested && m_stopRequested->load()))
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
    const std::atomic<bool>& m_halt;
    const std::atomic<bool>* m_stopRequested;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_sheetDone;
    std::deque<SheetJob*> m_tasks;
    int m_inHand = 0;  // sheets a worker is processing
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The sheet of each contact, one output per contact: the run's steps.
//
// Entries are read one at a time on the calling thread, each contact made
// into a sheet as the reader hands it on (MakeSheet). With one job the sheet
// is rendered, written and reported at once. With more, sheets go to the
// workers, at most `m_ahead` beyond those reported, and the calling thread
// reports each once it is done, in list order, between (or, when the workers
// are full, while) reading contacts (Advance). So memory holds the file being
// read and the sheets in flight, never a whole file's sheets.
class SheetRun {
public:
    SheetRun(const RunContext& run, BatchSummary& summary)
        : m_run(run),
          m_options(run.options),
          m_observer(run.observer),
          m_summary(summary),
          m_names(output::FormatSuffix(run.options.format)),
          m_count(static_cast<int>(run.options.files.size())),
          m_jobs(std::clamp(run.options.jobs, 1, kMaxJobs)),
          m_ahead(size_t(kSheetsAheadPerJob) * size_t(m_jobs))
    {
        m_target.destination = m_options.destination;
        m_target.output.format = m_options.format;
        m_target.output.dpi = m_options.dpi > 0 ? m_options.dpi : display::kDefaultDpi;
        // A print calibration corrects PDF pages, which are printed;
        // pictures are left as they are.
        m_target.output.calibration = m_options.calibration;
        // Photos far larger than the logo box are decoded at a reduced size.
        const int photoDpi = m_options.format == output::SheetFormat::Pdf ? std::max(m_target.output.dpi, kPdfPhotoDpi)
                                                                          : m_target.output.dpi;
        m_target.logoBox = LogoBoxPixels(photoDpi);
        m_target.namePattern = m_options.namePattern;
    }

    void Run()
    {
        if (m_jobs > 1) {
            m_pool.emplace(m_jobs, m_target, m_halt, m_run.stopRequested);
        } else {
            m_composer.emplace(page::DefaultStock(), m_target.style, display::kDefaultDpi);
            m_page.emplace(*m_composer);
        }
        try {
            for (int i = 0; i < m_count && !m_summary.cancelled; ++i) {
                if (m_run.stopping()) {
                    m_summary.cancelled = true;
                    break;
                }
                if (!ReadEntryOf(m_options.files[i]))
                    break;
            }
            while (Advance(true)) {
            }
        } catch (...) {
            // Only exhaustion of the observer's own memory can get here: the
            // workers are waited for before the run stops.
            const QString description = report::DescribeCurrentException();
            try {
                Abandon();
                m_observer.ErrorReportAt(m_current, 0, QString::fromLatin1(kBatchPrefix), description, kReadLine);
            } catch (...) {
            }
            m_summary.cancelled = true;
            ++m_summary.failed;
        }
    }

private:
    // Reads the entry `path`, making a sheet of each contact. False when the
    // run was stopped while reading it.
    bool ReadEntryOf(const QString& path)
    {
        m_entries.push_back(std::make_unique<EntryJob>());
        EntryJob* entry = m_entries.back().get();
        entry->result.source = path;
        entry->namingPath = NamingPath(m_options, path);
        while (Advance(false)) {
        }
        if (m_summary.cancelled)
            return false;
        const std::optional<report::Error> fileError =
            ReadEntry(m_options, path, [&](contacts::ContactReading&& read, qsizetype index, qsizetype contacts) {
                return TakeContact(*entry, std::move(read), index, contacts);
            });
        if (m_entries.empty() || m_entries.back().get() != entry)
            return false;  // abandoned while reading
        if (fileError)
            entry->fileErrors.append({kBatchPrefix, fileError->Description(), kReadLine});
        else if (entry->read == 0 && !m_summary.cancelled)
            entry->fileErrors.append({kBatchPrefix, contacts::NoContactsText(path), kReadLine});
        entry->readDone = true;
        while (m_entries.size() > m_ahead && Advance(true)) {
        }
        while (Advance(false)) {
        }
        return true;
    }

    // One contact the reader handed on: a sheet when the filter takes it,
    // processed at once (one job) or by the workers. False stops the reader.
    bool TakeContact(EntryJob& entry, contacts::ContactReading&& read, qsizetype index, qsizetype contacts)
    {
        if (m_run.stopping()) {
            Abandon();
            return false;
        }
        ++entry.read;
        if (!m_options.filter.Accepts(++m_summary.contactsRead, read.contact))
            return true;
        ++entry.selected;
        ++m_summary.contactsSelected;
        SheetJob& sheet = MakeSheet(entry, std::move(read), index, contacts, m_target, m_names,
                                    static_cast<int>(m_summary.contactsSelected));
        if (m_pool) {
            m_pool->Submit(sheet);
            ++m_inFlight;
            while (m_inFlight >= m_ahead && Advance(true)) {
            }
            while (Advance(false)) {
            }
        } else {
            ProcessSheet(sheet, *m_page, m_target);
            while (Advance(true)) {
            }
        }
        return !m_summary.cancelled;
    }

    // Reports the next thing the first unfinished entry has to show: its
    // start, its next sheet (waiting for it when `wait`), or its end. False
    // when there is nothing to report yet, or the run stopped.
    bool Advance(bool wait)
    {
        if (m_entries.empty())
            return false;
        EntryJob& entry = *m_entries.front();
        const bool moreToShow = !entry.begun || !entry.sheets.empty();
        if (moreToShow && m_run.stopping()) {
            Abandon();
            return false;
        }
        if (!entry.begun) {
            BeginEntry(entry);
            return true;
        }
        if (!entry.sheets.empty()) {
            if (m_pool) {
                SheetJob& sheet = entry.sheets.front();
                if (!wait && !m_pool->IsDone(sheet))
                    return false;
                m_pool->WaitFor(sheet);
                if (sheet.skipped) {
                    Abandon();
                    return false;
                }
                --m_inFlight;
            }
            ReportSheet(entry);
            return true;
        }
        if (!entry.readDone)
            return false;
        FinishEntry(entry);
        m_entries.pop_front();
        return true;
    }

    void Raise(EntryResult& result, int contact, const Report& r)
    {
        ++result.errors;
        m_observer.ErrorReportAt(result.source, contact, QString::fromLatin1(r.prefix), r.description, r.line);
    }

    void BeginEntry(EntryJob& entry)
    {
        entry.begun = true;
        m_current = entry.result.source;
        m_run.enterFile(entry.result.source);
        m_observer.Progress(double(++m_begun) / m_count * 100.0,
                            QString::fromLatin1(kProcessingText) + paths::GetFileName(entry.result.source));
    }

    // Reports the entry's next sheet, which must be processed, and lets go
    // of it (the decoded photo above all).
    void ReportSheet(EntryJob& entry)
    {
        ++entry.reported;
        SheetJob& sheet = entry.sheets.front();
        const int contact = sheet.contact;
        for (const Report& r : sheet.readErrors)
            Raise(entry.result, contact, r);
        if (sheet.photoError)
            Raise(entry.result, contact, *sheet.photoError);
        m_observer.SheetStarted(entry.result.source, sheet.content);
        for (const QString& warning : sheet.warnings)
            m_observer.WarningAt(entry.result.source, contact, warning);
        if (sheet.writeError)
            Raise(entry.result, contact, *sheet.writeError);
        if (sheet.written) {
            entry.result.outputs.append(sheet.output);
            ++m_summary.sheets;
        }
        entry.sheets.pop_front();
    }

    void FinishEntry(EntryJob& entry)
    {
        // A file's own error comes after the sheets of the contacts read
        // before it (a file without contacts has none).
        for (const Report& r : entry.fileErrors)
            Raise(entry.result, 0, r);
        if (entry.selected == 0 && entry.read > 0 && entry.result.errors == 0) {
            m_observer.EntryFinished(entry.result);  // every contact left out
            return;
        }
        ++m_summary.entries;
        if (entry.result.errors == 0)
            ++m_summary.converted;
        else
            ++m_summary.failed;
        m_observer.EntryFinished(entry.result);
    }

    // Stops the run: sheets the workers have in hand are finished and stay;
    // they count as written, though no longer shown.
    void Abandon()
    {
        m_summary.cancelled = true;
        m_halt.store(true);
        if (m_pool)
            m_pool->Abandon();
        for (const std::unique_ptr<EntryJob>& pending : m_entries) {
            for (const SheetJob& sheet : pending->sheets) {
                if (sheet.done && sheet.written) {
                    pending->result.outputs.append(sheet.output);
                    ++m_summary.sheets;
                }
            }
            if (pending->begun || !pending->result.outputs.isEmpty()) {
                ++m_summary.entries;
                ++(pending->result.errors == 0 ? m_summary.converted : m_summary.failed);
                m_observer.EntryFinished(pending->result);
            }
        }
        m_entries.clear();
        m_inFlight = 0;
    }

    const RunContext& m_run;
    const BatchOptions& m_options;
    BatchObserver& m_observer;
    BatchSummary& m_summary;
    Target m_target;
    output::OutputNames m_names;
    const int m_count;  // entries
    const int m_jobs;
    const size_t m_ahead;             // sheets in flight at most
    int m_begun = 0;                  // entries started
    QString m_current;                // the entry started last
    size_t m_inFlight = 0;            // submitted to the pool, not yet reported
    std::atomic<bool> m_halt{false};  // the run abandoned: workers take no more sheets
    // Declared before the pool: a worker may still hold a sheet until the
    // pool has joined it.
    std::deque<std::unique_ptr<EntryJob>> m_entries;  // made, not yet finished
    std::optional<page::PageComposer> m_composer;     // one job
    std::optional<page::ContactPage> m_page;          //   composed by m_composer
    std::optional<SheetPool> m_pool;                  // several
};

}  // namespace

void RunSheets(const RunContext& run, BatchSummary& summary)
{
    SheetRun sheets(run, summary);
    sheets.Run();
}

}  // namespace batch
