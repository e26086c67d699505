#include "batch/BatchConverter.h"

#include "output/OutputNames.h"
#include "batch/StockRun.h"
#include "batch/Placement.h"
#include "batch/Preflight.h"
#include "output/OutputPath.h"
#include "card/SheetPage.h"
#include "card/SheetRenderer.h"
#include "output/SheetWriter.h"
#include "carddav/AddressBookUrl.h"
#include "contacts/ContactSource.h"
#include "paths/PathHelpers.h"
#include "report/ErrorReport.h"
#include "report/Messages.h"
#include "report/QtMessageCapture.h"
#include "vcard/VCardReader.h"

#include <QDebug>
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

void BatchObserver::WarningAt(const QString&, int, const QString&) {}

void BatchObserver::Notify(Notice, const QString& text)
{
    PlainMessage(text);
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

std::optional<report::Error> ReadEntry(const BatchOptions& options, const QString& path,
                                       const contacts::ContactSink& sink)
{
    if (options.standardInput && path == QLatin1String(kStandardInputEntry)) {
        const contacts::Reader* reader = contacts::ReaderNamed(options.standardInputFormat);
        return contacts::ReadContactBytes(*options.standardInput, reader ? *reader : contacts::Readers().first(),
                                          path, sink);
    }
    if (carddav::IsAddressBookUrl(path))
        return carddav::ReadAddressBook(path, options.addressBooks, sink);
    return contacts::ReadContacts(path, sink);
}

QString NamingPath(const BatchOptions& options, const QString& path)
{
    if (options.standardInput && path == QLatin1String(kStandardInputEntry))
        return options.standardInputName;
    // ".vcf" is the extension OutputBaseName takes off: a name with dots
    // of its own ("dav.example.org") stays whole.
    if (carddav::IsAddressBookUrl(path))
        return carddav::AddressBookBaseName(path) + QStringLiteral(".vcf");
    return path;
}

output::NameFields NameFieldsOf(const contacts::Contact& contact, const QString& namingPath, qsizetype index, int page)
{
    const CardFields card = CardTextFieldsOf(contact);
    return {.name = card.name,
            .org = card.organisation.join(QStringLiteral(", ")),
            .file = output::OutputBaseName(namingPath),
            .n = static_cast<int>(index + 1),
            .page = page};
}

QString NoFolderMessage(const QString& folder)
{
    const QString text = QString::fromLatin1(kNoFolderText);
    return folder.isEmpty() ? text : text + QLatin1Char('\n') + folder;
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
    QString source;            // the entry's path
    int contact = 0;           // 1-based position in its file
    QList<Report> readErrors;  // the contact's own reading errors
    card::SheetContent content;
    QByteArray photo;
    QString photoExtension;
    QString output;  // empty when the sheet is not written
    std::optional<Report> photoError;
    QStringList placementWarnings;  // from PlaceContact
    QStringList warnings;  // things to check on the sheet, see WarningAt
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
    EntryResult result;     // `source` set when made
    QString namingPath;     // what the outputs are named after (NamingPath)
    QString singleOutput;   // the output path of a one-contact file; empty: not written
    bool outputChosen = false;  // singleOutput worked out
    bool begun = false;     // Progress reported
    bool readDone = false;  // the reader is through with the file
    qsizetype read = 0;      // contacts read, accepted or not
    qsizetype selected = 0;  // contacts the filter accepted
    size_t reported = 0;    // sheets reported so far
};

// Where sheets go and how they are written, fixed for one run.
struct Target {
    output::Destination destination;
    output::OutputSettings output;
    QSize logoBox;
    QString namePattern;  // BatchOptions::namePattern

    int WriteLine() const
    {
        return destination.IsBesideSource() ? kWriteBesideSourceLine : kWriteToFolderLine;
    }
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
void ProcessSheet(SheetJob& sheet, card::SheetPage& page, const Target& target)
{
    try {
        QString error;
        sheet.content.photo = DecodePhoto(sheet.photo, sheet.photoExtension, target.logoBox, &error, sheet.content.name);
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
        card::SheetRenderer renderer(display::kDefaultDpi);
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
    // Called in a catch block: only exhaustion can escape a run's loop. Runs
    // `beforeReport`, says why the run stopped and counts it as failed.
    const auto stopOnException = [&](auto&& beforeReport) {
        const QString description = report::DescribeCurrentException();
        try {
            beforeReport();
            observer.ErrorReportAt(CurrentInputFile(), 0, QString::fromLatin1(kBatchPrefix), description, kReadLine);
        } catch (...) {
        }
        summary.cancelled = true;
        ++summary.failed;
    };
    const auto finish = [&] {
        observer.Progress(0, QString::fromLatin1(kIdleProgressText));
        if (!summary.cancelled)
            observer.Notify(Notice::Done, QString::fromLatin1(kDoneText));
        summary.seconds = clock.elapsed() / 1000.0;
        return summary;
    };

    if (options.files.isEmpty()) {
        observer.Notify(Notice::NoFiles, QString::fromLatin1(kNoFilesText));
        summary.refused = true;
        return summary;
    }
    if (!options.printer && !options.destination.IsBesideSource() && !paths::IsFolder(options.destination.folder)) {
        observer.Notify(Notice::NoFolder, NoFolderMessage(options.destination.folder));
        summary.refused = true;
        return summary;
    }

    Target target;
    target.destination = options.destination;
    target.output.format = options.format;
    target.output.dpi = options.dpi > 0 ? options.dpi : display::kDefaultDpi;
    // A print calibration corrects PDF pages, which are printed; pictures
    // are left as they are.
    target.output.calibration = options.calibration;
    // Photos far larger than the logo box are decoded at a reduced size.
    const int photoDpi = options.format == output::SheetFormat::Pdf ? std::max(target.output.dpi, kPdfPhotoDpi)
                                                                  : target.output.dpi;
    target.logoBox = LogoBoxPixels(photoDpi);
    target.namePattern = options.namePattern;

    const int count = static_cast<int>(options.files.size());
    output::OutputNames names(output::FormatSuffix(options.format));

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
    };
    // Reports the entry's next sheet, which must be processed, and lets go of
    // it (the decoded photo above all).
    auto reportSheet = [&](EntryJob& entry) {
        ++entry.reported;
        SheetJob& sheet = entry.sheets.front();
        const int contact = sheet.contact;
        for (const Report& r : sheet.readErrors)
            raise(entry.result, contact, r);
        if (sheet.photoError)
            raise(entry.result, contact, *sheet.photoError);
        observer.SheetStarted(entry.result.source, sheet.content);
        for (const QString& warning : sheet.warnings)
            observer.WarningAt(entry.result.source, contact, warning);
        if (sheet.writeError)
            raise(entry.result, contact, *sheet.writeError);
        if (sheet.written) {
            entry.result.outputs.append(sheet.output);
            ++summary.sheets;
        }
        entry.sheets.pop_front();
    };
    auto finishEntry = [&](EntryJob& entry) {
        // A file's own error comes after the sheets of the contacts read
        // before it (a file without contacts has none).
        for (const Report& r : entry.fileErrors)
            raise(entry.result, 0, r);
        if (entry.selected == 0 && entry.read > 0 && entry.result.errors == 0) {
            observer.EntryFinished(entry.result);  // every contact left out
            return;
        }
        ++summary.entries;
        if (entry.result.errors == 0)
            ++summary.converted;
        else
            ++summary.failed;
        observer.EntryFinished(entry.result);
    };

    // Pages on card stock have a run of their own (StockRun.h).
    if (UsesStockRun(options)) {
        const StockRun run{
            .options = options,
            .observer = observer,
            .stopping = stopping,
            .enterFile = [this](const QString& path) { SetCurrentInputFile(path); },
        };
        try {
            RunStockPages(run, summary);
        } catch (...) {
            stopOnException([] {});
        }
        return finish();
    }

    // Entries are read one at a time on this thread, each contact made into
    // a sheet as the reader hands it on. With one job the sheet is rendered,
    // written and reported at once. With more, sheets go to the workers, at
    // most `ahead` beyond those reported, and this thread reports each once
    // it is done, in list order, between (or, when the workers are full,
    // while) reading contacts. So memory holds the file being read and the
    // sheets in flight, never a whole file's sheets.
    const int jobs = std::clamp(options.jobs, 1, kMaxJobs);
    // Declared before the pool: a worker may still hold a sheet until the
    // pool has joined it.
    std::deque<std::unique_ptr<EntryJob>> entries;  // made, not yet finished
    std::optional<SheetPool> pool;
    std::optional<card::SheetRenderer> renderer;
    std::optional<card::SheetPage> page;  // draws with `renderer`
    if (jobs > 1) {
        pool.emplace(jobs, target, m_stopRequested);
    } else {
        renderer.emplace(display::kDefaultDpi);
        page.emplace(*renderer);
    }
    const size_t ahead = size_t(kSheetsAheadPerJob) * size_t(jobs);
    size_t inFlight = 0;  // submitted to the pool, not yet reported

    // Stops the run: sheets the workers have in hand are finished and stay;
    // they count as written, though no longer shown.
    auto abandon = [&] {
        summary.cancelled = true;
        m_stopRequested.store(true);
        if (pool)
            pool->Abandon();
        for (const std::unique_ptr<EntryJob>& pending : entries) {
            for (const SheetJob& sheet : pending->sheets) {
                if (sheet.done && sheet.written) {
                    pending->result.outputs.append(sheet.output);
                    ++summary.sheets;
                }
            }
            if (pending->begun || !pending->result.outputs.isEmpty()) {
                ++summary.entries;
                ++(pending->result.errors == 0 ? summary.converted : summary.failed);
                observer.EntryFinished(pending->result);
            }
        }
        entries.clear();
        inFlight = 0;
    };
    // Reports the next thing the first unfinished entry has to show: its
    // start, its next sheet (waiting for it when `wait`), or its end. False
    // when there is nothing to report yet, or the run stopped.
    auto advance = [&](bool wait) -> bool {
        if (entries.empty())
            return false;
        EntryJob& entry = *entries.front();
        const bool moreToShow = !entry.begun || !entry.sheets.empty();
        if (moreToShow && stopping()) {
            abandon();
            return false;
        }
        if (!entry.begun) {
            beginEntry(entry);
            return true;
        }
        if (!entry.sheets.empty()) {
            if (pool) {
                SheetJob& sheet = entry.sheets.front();
                if (!wait && !pool->IsDone(sheet))
                    return false;
                pool->WaitFor(sheet);
                if (sheet.skipped) {
                    abandon();
                    return false;
                }
                --inFlight;
            }
            reportSheet(entry);
            return true;
        }
        if (!entry.readDone)
            return false;
        finishEntry(entry);
        entries.pop_front();
        return true;
    };

    try {
        for (int i = 0; i < count && !summary.cancelled; ++i) {
            if (stopping()) {
                summary.cancelled = true;
                break;
            }
            entries.push_back(std::make_unique<EntryJob>());
            EntryJob* entry = entries.back().get();
            entry->result.source = options.files[i];
            entry->namingPath = NamingPath(options, entry->result.source);
            while (advance(false)) {
            }
            if (summary.cancelled)
                break;
            const auto sink = [&](contacts::ContactReading&& read, qsizetype index, qsizetype contacts) {
                if (stopping()) {
                    abandon();
                    return false;
                }
                ++entry->read;
                if (!options.filter.Accepts(++summary.contactsRead, read.contact))
                    return true;
                ++entry->selected;
                ++summary.contactsSelected;
                SheetJob& sheet = MakeSheet(*entry, std::move(read), index, contacts, target, names,
                                            static_cast<int>(summary.contactsSelected));
                if (pool) {
                    pool->Submit(sheet);
                    ++inFlight;
                    while (inFlight >= ahead && advance(true)) {
                    }
                    while (advance(false)) {
                    }
                } else {
                    ProcessSheet(sheet, *page, target);
                    while (advance(true)) {
                    }
                }
                return !summary.cancelled;
            };
            const std::optional<report::Error> fileError = ReadEntry(options, entry->result.source, sink);
            if (entries.empty() || entries.back().get() != entry)
                break;  // abandoned while reading
            if (fileError)
                entry->fileErrors.append({kBatchPrefix, fileError->Description(), kReadLine});
            else if (entry->read == 0 && !summary.cancelled)
                entry->fileErrors.append(
                    {kBatchPrefix, contacts::NoContactsText(entry->result.source), kReadLine});
            entry->readDone = true;
            while (entries.size() > ahead && advance(true)) {
            }
            while (advance(false)) {
            }
        }
        while (advance(true)) {
        }
    } catch (...) {
        // Only exhaustion of the observer's own memory can get here: the
        // workers are waited for before the run stops.
        stopOnException(abandon);
    }
    return finish();
}

}  // namespace batch
