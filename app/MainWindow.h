#pragma once

#include "batch/BatchConverter.h"

#include <QCursor>
#include <QMainWindow>
#include <QSet>
#include <QUrl>

#include <functional>

class QGroupBox;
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
class PlainTextProgressBar;
class SheetPreviewWindow;

// Procedure prefixes of the window's error reports.
inline constexpr const char* kFormLoadPrefix = "in Quorlin2021/08/31.Form1.Form_Load ";
inline constexpr const char* kBrowsePrefix = "in Quorlin2021/08/31.Form1.PushButton2_Click ";
inline constexpr const char* kAddFilesPrefix = "in Quorlin2021/08/31.Form1.PushButton4_Click ";
inline constexpr const char* kSamplesPrefix = "in Quorlin2021/08/31.Form1.PushButton6_Click ";
inline constexpr const char* kAddAllPrefix = "in Quorlin2021/08/31.Form1.PushButton7_Click ";
inline constexpr const char* kClearPrefix = "in Quorlin2021/08/31.Form1.PushButton8_Click ";

inline constexpr const char* kFolderPrompt = "Please select folder:";
inline constexpr const char* kAddFilesTitle = "Add File(s) - Hold Ctrl to select multiple files";
inline constexpr const char* kVcfFilter = "VCF Files (*.vcf)";
inline constexpr const char* kListToolTip =
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
    "window to reveal full names.";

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
};

// The program's main window ("Form1"): the file list, the buttons that fill
// and empty it, the save options with the output folder, "Start Converting"
// and the progress bar. Controls sit at their design positions (twips at
// 15 per pixel) in a window of fixed size.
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
    void StartConverting();     // "Start Converting"
    // Files are appended as handed over; folders are scanned for every file.
    void AddDroppedPaths(const QStringList& paths);

    // Busy: the wait cursor shows and list entries cannot be removed. Calls
    // nest; each SetBusy(true) needs its SetBusy(false).
    void SetBusy(bool busy);
    bool IsBusy() const { return m_busyCount > 0; }
    bool IsScanning() const;
    bool IsConverting() const;

    FileListView* FileList() const { return m_list; }
    SheetPreviewWindow* Preview() const { return m_preview; }
    QString ProgressText() const;  // as the progress bar shows it
    int ProgressValue() const;
    // The cursor the window shows over itself and its plain controls.
    Qt::CursorShape PointerShape() const { return cursor().shape(); }
    const QCursor& HandCursor() const { return m_handCursor; }

signals:
    void ScanFinished();
    void BatchFinished(const batch::BatchSummary& summary);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildWindow();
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
    QPushButton* m_startButton = nullptr;      // PushButton1
    PlainTextProgressBar* m_progressBar = nullptr;  // ProgressBar1

    SheetPreviewWindow* m_preview = nullptr;
    BatchRunner* m_runner = nullptr;
    FolderScanner* m_scanner = nullptr;
    QSet<quint64> m_busyScans;  // "Add All" scans, which keep the window busy
    bool m_batchBusy = false;

    QCursor m_handCursor{Qt::PointingHandCursor};
    int m_busyCount = 0;
};

}  // namespace app
