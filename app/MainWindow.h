#pragma once

#include "AddressBookDialog.h"
#include "batch/BatchConverter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QList>
#include <QMainWindow>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace settings {
class SettingsStore;
}

namespace app {

class BatchRunner;
class Choosers;
class FileListView;
class FolderScanner;
class OutputChoices;
class PlainTextProgressBar;
class PrintChooser;
class SheetPreviewWindow;

// Procedure prefixes of the window's error reports.
inline constexpr const char* kFormLoadPrefix = "in Quorlin2021/08/31.Form1.Form_Load ";
inline constexpr const char* kBrowsePrefix = "in Quorlin2021/08/31.Form1.PushButton2_Click ";
inline constexpr const char* kAddFilesPrefix = "in Quorlin2021/08/31.Form1.PushButton4_Click ";
inline constexpr const char* kSamplesPrefix = "in Quorlin2021/08/31.Form1.PushButton6_Click ";
inline constexpr const char* kAddAllPrefix = "in Quorlin2021/08/31.Form1.PushButton7_Click ";
inline constexpr const char* kClearPrefix = "in Quorlin2021/08/31.Form1.PushButton8_Click ";

// The window's own texts, in English; they are shown through tr().
inline constexpr const char* kFolderPrompt = QT_TRANSLATE_NOOP("app::MainWindow", "Please select folder:");
inline constexpr const char* kAddFilesTitle =
    QT_TRANSLATE_NOOP("app::MainWindow", "Add File(s) - Hold Ctrl to select multiple files");
inline constexpr const char* kListToolTip = QT_TRANSLATE_NOOP(
    "app::MainWindow",
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.");
inline constexpr const char* kNoContactCheckedText =
    QT_TRANSLATE_NOOP("app::MainWindow", "No contact is checked in the list.");
inline constexpr const char* kFolderNotWritableText =
    QT_TRANSLATE_NOOP("app::MainWindow", "Folder cannot be written to. Please select another folder.");

inline constexpr const char* kFilterShowsOnlyText = QT_TRANSLATE_NOOP(
    "app::MainWindow", "The filter only shows: Start Converting converts every checked contact, shown or not.");

// The name pattern of "contact name" (batch::BatchOptions::namePattern).
inline constexpr const char* kContactNamePattern = "{name}";

// What the window needs from outside. Everything that would otherwise touch
// the user's desktop (settings, dialogs, the file manager) comes in here, so
// tests can run the real window against stand-ins.
struct MainWindowEnvironment {
    settings::SettingsStore* store = nullptr;  // required; outlives the window
    Choosers* choosers = nullptr;              // required; outlives the window
    // Opens a folder in the file manager; QDesktopServices::openUrl when empty.
    std::function<bool(const QUrl&)> openUrl;
    // The program's folder (skin, cursor files); the executable's folder when empty.
    QString programFolder;
    // The sample folder; settings::SampleFolder() when empty.
    QString sampleFolder;
    // Threads that render and write sheets; the machine's core count when 0.
    int jobs = 0;
    // The print and print calibration dialogs; Qt's own when null.
    PrintChooser* printChooser = nullptr;
    // Whether address book passwords go into the system keyring (tests
    // keep them in memory).
    bool useKeyring = true;
};

// The program's main window ("Form1"): the file list, the buttons that fill
// and empty it, the save options with the output folder, "Start Converting"
// and the progress bar. At its default size the controls sit at their design
// positions (twips at 15 per pixel); the window may be made larger, never
// smaller: the list takes the extra room and the controls below it keep their
// distance to its bottom and to the window's edges (LayoutControls). Size
// and place are kept in the settings.
//
// While a batch runs, "Start Converting" reads "Stop Converting"; pressing
// it, or Escape, stops the batch after the sheet in progress. Closing the
// window stops it the same way, also while an error box is up. Error boxes
// name the file and contact and offer to collect the run's further errors;
// the end of a batch shows "Done." with a summary, a stopped batch the same
// summary headed "Stopped after N of M sheets.".
//
// Long work never runs on the window's thread: folder scans and the batch
// run on workers and report back, so the window keeps painting. While
// "Add All" scans or a batch runs the window is busy: it shows the wait
// cursor, and removing or clearing list entries is refused.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowEnvironment environment, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The buttons' actions (also reachable through the buttons).
    void BrowseOutputFolder();  // "..."
    void AddFiles();            // "Add VCF File(s)"
    void AddAllInFolder();      // "Add All VCF File(s) In Folder"
    void ClearList();           // "Clear List"
    void LoadSampleFiles();     // "Load Sample/Example Files"
    void StartConverting();     // "Start Converting"; nothing while a batch runs
    void StopConverting();      // "Stop Converting": stops after the sheet in progress
    // Files are appended as handed over; folders are scanned for every file.
    void AddDroppedPaths(const QStringList& paths);
    // Paths from the command line: files are appended (made absolute),
    // folders scanned for .vcf files as "Add All" does, in the given order.
    // A path that is missing, not a file, or a file that is neither named
    // ".vcf"/".vcard" nor holds a vCard is left out, and one box names
    // every path left out and why.
    void AddArgumentPaths(const QStringList& paths);
    // "Add Address Book..." (the file list's menu): asks for the URL, the
    // user and the password, without waiting for the answer.
    void AddAddressBook();
    // Lists the CardDAV address book at `url` for `user` (its entry is the
    // URL with the user, AddressBookDialog::EntryFor) and keeps `password`
    // for it (AddressBookPasswords). A URL that cannot be read says why in
    // a box and adds nothing; returns whether it was added.
    bool AddAddressBookEntry(const QString& url, const QString& user, const QString& password);
    // How the entry `entry` is reached when it is an address book: the
    // password of this session or the keyring, when one is known (nothing
    // is asked for).
    contacts::SourceAccess KnownAccess(const QString& entry);
    // Opens "Preview" for a list entry's file, offering its checked
    // contacts, at its `contact`th (0-based) when given.
    void ShowEntryPreview(const QString& path, int contact = -1);
    // "Print...": the listed contacts on the chosen card stock (CardPrinting.h).
    void PrintContacts();
    // "Print Calibration...": the test page and the offsets and scale.
    void EditPrintCalibration();
    // "Export for Print Shop...": the listed contacts as one print shop's
    // PDF (batch/PrintShop.h), as quorlin-cli convert --print-shop makes it.
    void ExportForPrintShop();
    OutputChoices* Output() const { return m_outputChoices; }

    // Busy: the wait cursor shows and list entries cannot be removed. Calls
    // nest; each SetBusy(true) needs its SetBusy(false).
    void SetBusy(bool busy);
    bool IsBusy() const { return m_busyCount > 0; }
    bool IsScanning() const;
    bool IsConverting() const;

    FileListView* FileList() const { return m_list; }
    SheetPreviewWindow* Preview() const { return m_preview; }
    // "Start/Stop Converting" and the progress bar, in global coordinates:
    // what the batch's preview leaves uncovered.
    QRect StopControlsRect() const;
    QString ProgressText() const;  // as the progress bar shows it
    int ProgressValue() const;
    // The cursor the window shows over itself and its plain controls.
    Qt::CursorShape PointerShape() const { return cursor().shape(); }
    const QCursor& HandCursor() const { return m_handCursor; }

    // The smallest and default size of the client area: the design's.
    static QSize DesignSize();

    // One error reported during the current or last batch.
    struct RunError {
        QString source;
        int contact = 0;  // 1-based; 0 for the file as a whole
        QString description;
    };
    const QList<RunError>& RunErrors() const { return m_runErrors; }
    // Warnings of the current or last batch (`description` is the warning):
    // listed in the summary's details, never shown as boxes or counted.
    const QList<RunError>& RunWarnings() const { return m_runWarnings; }

signals:
    void ScanFinished();
    void BatchFinished(const batch::BatchSummary& summary);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PrintChooser* ActivePrintChooser();
    void BuildWindow();
    void LayoutControls();
    void RestoreGeometry();
    // The run the window's choices describe now: the listed files, the
    // destination, the output choices, the print calibration, the naming
    // and the contacts checked in the list. `*nothingChosen` (when given)
    // is set when contacts are unchecked and none is left checked.
    batch::BatchOptions CurrentOptions(bool* nothingChosen = nullptr) const;
    // The options of a print or an export, or nothing after saying why
    // there is nothing to make (a run under way, no entries, no contact
    // checked).
    std::optional<batch::BatchOptions> OptionsToPrint();
    void StoreGeometry();
    void SetStartCaption(bool converting);
    void OnErrorReported(const QString& source, int contact, const QString& prefix, const QString& description,
                         int line);
    // "Done.", or for a stopped batch "Stopped after N of M sheets." (M:
    // `plannedSheets`), with the counts, the output folder and its button.
    void ShowSummary(const batch::BatchSummary& summary, int plannedSheets);
    void OpenFolder(const QString& folder);
    void Load();
    void ApplySkin();
    void LoadCursors();
    void UpdateFrame4();
    void StoreOptions();
    void SetPointer(const QCursor& pointer);
    void SetProgress(double value, const QString& text);
    void EndBatchDisplay();
    void OnScanFinished(quint64 id, const QStringList& paths);

    MainWindowEnvironment m_env;

    FileListView* m_list = nullptr;
    QPushButton* m_addFilesButton = nullptr;   // PushButton4
    QPushButton* m_addAllButton = nullptr;     // PushButton7
    QPushButton* m_clearButton = nullptr;      // PushButton8
    QPushButton* m_samplesButton = nullptr;    // PushButton6
    QGroupBox* m_saveOptionFrame = nullptr;    // Frame3
    QRadioButton* m_toFolderOption = nullptr;  // Option1
    QGroupBox* m_folderFrame = nullptr;        // Frame4
    QLineEdit* m_folderEdit = nullptr;         // Text1
    QPushButton* m_browseButton = nullptr;     // PushButton2
    QRadioButton* m_besideOption = nullptr;    // Option2
    QLabel* m_nameLabel = nullptr;
    QComboBox* m_nameChoice = nullptr;         // "Name files after:" source file / contact name
    QPushButton* m_startButton = nullptr;      // PushButton1
    PlainTextProgressBar* m_progressBar = nullptr;  // ProgressBar1
    OutputChoices* m_outputChoices = nullptr;       // format, resolution, stock, "Print..."
    std::unique_ptr<PrintChooser> m_ownPrintChooser;
    AddressBookPasswords m_addressBookPasswords;

    SheetPreviewWindow* m_preview = nullptr;
    BatchRunner* m_runner = nullptr;
    FolderScanner* m_scanner = nullptr;
    QSet<quint64> m_busyScans;  // "Add All" scans, which keep the window busy
    bool m_batchBusy = false;

    // The current or last batch.
    batch::BatchOptions m_runOptions;
    QList<RunError> m_runErrors;
    QList<RunError> m_runWarnings;
    bool m_collectErrors = false;  // "Don't show further errors in this run"
    bool m_doneSaid = false;       // the batch ended with its done message

    QString m_skippedDesignsText;  // the design files left out, as the status line says it
    QCursor m_handCursor{Qt::PointingHandCursor};
    int m_busyCount = 0;
};

}  // namespace app
