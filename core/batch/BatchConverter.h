#pragma once

#include "batch/ContactFilter.h"
#include "output/OutputNames.h"
#include "output/PageSink.h"
#include "output/OutputPath.h"
#include "card/SheetContent.h"
#include "display/Units.h"
#include "output/SheetFormat.h"
#include "carddav/AddressBookReader.h"
#include "page/PageComposer.h"
#include "page/Stock.h"
#include "vcard/VCardReader.h"

#include <QByteArray>
#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <optional>

namespace batch {

// Procedure prefixes the batch reports its failures under.
inline constexpr const char* kBatchPrefix = "in Quorlin2021/08/31.Form1.PushButton1_Click ";
inline constexpr const char* kWritePrefix = "in Quorlin2021/08/31.Form2.Form_Activate ";

// Statement numbers of the reports.
inline constexpr int kReadLine = 124;               // reading the vCard file
inline constexpr int kGifPhotoLine = 196;           // a GIF photo that cannot be decoded
inline constexpr int kPhotoLine = 210;              // any other photo that cannot be decoded
inline constexpr int kWriteToFolderLine = 108;      // writing the sheet into the output folder
inline constexpr int kWriteBesideSourceLine = 112;  // writing the sheet beside its source

// Texts the batch reports through its observer.
inline constexpr const char* kNoFilesText = "No files added.";
inline constexpr const char* kNoFolderText = "Folder does not exist. Please select another folder.";
inline constexpr const char* kDoneText = "Done.";
inline constexpr const char* kProcessingText = "Processing: ";
inline constexpr const char* kIdleProgressText = "Progress Bar";

// Most threads one batch renders and writes sheets on.
inline constexpr int kMaxJobs = 64;

// How the cards of a page are filled: one contact repeated on every card
// (each contact its own page), or consecutive contacts on consecutive cards.
enum class Fill { Same, Mixed };

// How the pages of a PDF run are gathered into documents: one per contact,
// one per source file (a page per contact), or one for the whole run.
// Mixed fill always makes one document for the run.
enum class Document { Contact, File, Run };

// What the back of each card shows when back pages are made.
enum class BackSide { None, QrCode };

struct BatchOptions {
    QStringList files;  // the list entries, in order (paths)
    // "Save results to this folder:" (the output folder box) or "Save
    // results in folder of original file".
    output::Destination destination;
    output::SheetFormat format = output::SheetFormat::Bmp;
    int dpi = display::kDefaultDpi;  // resolution of BMP and PNG sheets, and of PDF photos above 300 dpi
    int jobs = 1;       // threads rendering and writing sheets (1 to kMaxJobs)
    // Card stock; nullptr is the six-card sheet.
    const page::Stock* stock = nullptr;
    page::PageStyle pageStyle;  // outline, crop marks, design
    // A printer's correction, applied to pages on stock (pictures, PDF,
    // printer) and to every PDF and printed page.
    output::Calibration calibration;
    Fill fill = Fill::Same;
    // Card position (1-based) the first page starts at; the positions
    // before it stay empty (a part-used sheet of stock).
    int startPosition = 1;
    // Mixed fill: base name of the output; empty for the first source's.
    QString outputName;
    // Fill same: the outputs named by this pattern (ExpandNamePattern in
    // output/OutputNames.h) instead of after their sources; empty: after
    // their sources.
    QString namePattern;
    // PDF with fill same: the documents the pages go into (Document).
    Document document = Document::Contact;
    BackSide back = BackSide::None;
    // The bytes of standard input, when the caller has read them: a list
    // entry that is exactly "-" is then read from them (instead of a file
    // named "-"), and its outputs are named after `standardInputName`
    // ("stdin.bmp") in the output folder (the current folder beside source).
    std::optional<QByteArray> standardInput;
    QString standardInputName = QStringLiteral("stdin");
    // The format of standard input's bytes: a reader's name
    // (contacts::Readers, "vcard" or "csv").
    QString standardInputFormat = QStringLiteral("vcard");
    // Print instead of writing files: the pages go to this device (a
    // QPrinter, prepared for the stock's paper; for the six-card sheet any
    // paper, the sheet centred on it) as one document for the run; format,
    // destination and names play no part. `printerName` names it in
    // messages and in EntryResult::outputs.
    QPagedPaintDevice* printer = nullptr;
    QString printerName;
    // The contacts made into cards (ContactFilter); the others are read,
    // counted for the positions, and left out without a word.
    ContactFilter filter;
    // How the entries that are address book URLs (carddav::IsAddressBookUrl)
    // are reached: user, password, CA file, timeout.
    carddav::Access addressBooks;
};

// The list entry that stands for standard input.
inline constexpr const char* kStandardInputEntry = "-";

// Reads the entry `path` of a batch with `options` into `sink`: standard
// input's bytes for "-" when the options hold them (in the format
// `standardInputFormat` names), the address book for an http(s) URL
// (carddav::ReadAddressBook), else the source (contacts::ReadContacts).
std::optional<report::Error> ReadEntry(const BatchOptions& options, const QString& path,
                                       const contacts::ContactSink& sink);

// The fields of an output name pattern for the `index`th (0-based) contact
// of the entry named after `namingPath`, the `page`th output of the run.
output::NameFields NameFieldsOf(const contacts::Contact& contact, const QString& namingPath, qsizetype index, int page);

// The message of a missing output folder: kNoFolderText, then on a line of
// its own the folder as given (nothing for an empty folder box).
QString NoFolderMessage(const QString& folder);

// The path an entry's outputs are named after: `path` itself,
// `standardInputName` for standard input's entry, or for an address book
// its carddav::AddressBookBaseName (in the current folder, as standard
// input's, when the outputs go beside their sources).
QString NamingPath(const BatchOptions& options, const QString& path);

// What became of one entry: the sheets written (in contact order) and how
// many error reports it raised.
struct EntryResult {
    QString source;
    QStringList outputs;
    int errors = 0;
};

// `converted` counts the entries that raised no error report, `failed` those
// that raised at least one (their sheets may still have been written) and,
// on stock, those whose cards reached no file (StockRun.h).
// `refused` is set when the batch did not start (a run already going, no
// files, missing output folder); `cancelled` when the observer stopped it.
struct BatchSummary {
    bool refused = false;
    bool cancelled = false;
    int entries = 0;
    int converted = 0;
    int failed = 0;
    int sheets = 0;
    // Contacts read, and of them those BatchOptions::filter accepted. An
    // entry whose contacts were all left out, without an error, counts in
    // none of entries, converted and failed.
    qsizetype contactsRead = 0;
    qsizetype contactsSelected = 0;
    double seconds = 0;
};

// What a batch says beside its errors and warnings, each with its text as
// the batch words it (PlainMessage's text).
enum class Notice {
    NoFiles,   // kNoFilesText: the list is empty; the batch did not start
    NoFolder,  // NoFolderMessage: the output folder is missing; the batch did not start
    Done,      // kDoneText: the batch ran to its end (not when stopped)
};

// Receives what a batch reports. Every call arrives on the thread that
// called BatchConverter::Run, in entry order, exactly as if the entries were
// converted one at a time: an entry's Progress first, then for each of its
// sheets the errors raised while reading and placing it, SheetStarted, the
// error raised while writing it; then its EntryFinished.
class BatchObserver {
public:
    virtual ~BatchObserver() = default;
    // `value` 0 to 100: the share of entries started; `text` "Processing:
    // <file name>", and 0 with "Progress Bar" when the batch is over.
    virtual void Progress(double value, const QString& text);
    // Defaults to report::ShowErrorReport.
    virtual void ErrorReport(const QString& prefix, const QString& description, int line);
    // The same report with where it comes from: the entry's path and the
    // contact's 1-based position in the file (0 for the file as a whole).
    // The batch calls this one; it defaults to ErrorReport.
    virtual void ErrorReportAt(const QString& source, int contact, const QString& prefix, const QString& description,
                               int line);
    // Something to check on a sheet that was made all the same, for example
    // a character no installed font can draw (it shows as an empty box).
    // Not an error: it changes no count. Defaults to nothing.
    virtual void WarningAt(const QString& source, int contact, const QString& text);
    // A notice and its text. The batch calls this one; it defaults to
    // PlainMessage(text), so an observer that shows texts need not know the
    // notices, and one that acts on them never matches texts.
    virtual void Notify(Notice notice, const QString& text);
    // "No files added.", NoFolderMessage, "Done.". Defaults to
    // report::ShowPlainMessage.
    virtual void PlainMessage(const QString& text);
    // One call per sheet, with what it shows (for a preview).
    virtual void SheetStarted(const QString& source, const card::SheetContent& content);
    virtual void EntryFinished(const EntryResult& result);
    // Asked before each entry and before each sheet. Once it answers true no
    // further sheet is started: a sheet being written is finished (never
    // left half-written), the sheets already written stay. With jobs > 1 the
    // sheets the workers have in hand are finished too.
    virtual bool CancelRequested();
};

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
