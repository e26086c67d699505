#pragma once

#include <QString>
#include <QStringList>

namespace card {
struct SheetContent;
}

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

}  // namespace batch
