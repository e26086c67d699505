#include "MainWindow.h"

#include "BatchRunner.h"
#include "CardPrinting.h"
#include "Choosers.h"
#include "EntryPreviewWindow.h"
#include "FileListView.h"
#include "FolderScanner.h"
#include "OutputChoices.h"
#include "PlainTextProgressBar.h"
#include "SheetPreviewWindow.h"
#include "ShownTexts.h"

#include "card/CardFonts.h"
#include "card/SheetRenderer.h"
#include "carddav/AddressBookUrl.h"
#include "contacts/ContactSource.h"
#include "paths/PathHelpers.h"
#include "report/ErrorReport.h"
#include "report/Messages.h"
#include "settings/SampleFiles.h"
#include "settings/SettingsStore.h"
#include "vcard/VCardReader.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGroupBox>
#include <QIcon>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace app {
namespace {

// The window's design is in twips; the screen works in pixels (96 dpi).
int Px(int twips)
{
    return card::TwipsToPixels(twips, 96);
}

QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

QFont DesignFont(qreal points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

void PaintBackground(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// A .cur file keeps the pointer's hot spot in its first directory entry;
// QImageReader reads the picture but drops the hot spot.
QPoint CursorHotSpot(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QPoint(-1, -1);
    const QByteArray head = file.read(14);
    if (head.size() < 14 || head[2] != 2 || head[3] != 0)
        return QPoint(-1, -1);
    auto word = [&](int at) { return quint8(head[at]) | (quint8(head[at + 1]) << 8); };
    return QPoint(word(10), word(12));
}

// The picture in `path` as a cursor, or `fallback` when Qt cannot read it.
QCursor CursorFromFile(const QString& path, const QCursor& fallback)
{
    QPixmap picture;
    if (!picture.load(path))
        return fallback;
    const QPoint hotSpot = CursorHotSpot(path);
    return QCursor(picture, hotSpot.x(), hotSpot.y());
}

// Whether files can be created in `folder`: tried, since permission bits
// tell nothing about read-only mounts, and root passes them anyway.
bool CanCreateFilesIn(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".quorlin-write-test-XXXXXX")));
    return probe.open();
}

// The file dialog's filter: every contact file, then each format's files
// ("Contact Files (*.vcf *.vcard *.csv);;vCard Files (*.vcf *.vcard);;...").
QString ContactFileFilter()
{
    QStringList filters{MainWindow::tr("Contact Files (%1)").arg(contacts::FilePatterns().join(u' '))};
    for (const contacts::Reader& reader : contacts::Readers()) {
        if (reader.IsFileFormat())
            filters.append(MainWindow::tr("%1 Files (%2)").arg(reader.title, reader.patterns.join(u' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

// Why the command-line path `path` (absolute) cannot go into the list, as a
// line naming it; empty when it can. Folders are scanned later; a file
// named as a contact file (".vcf", ".vcard", ".csv") goes in as it is (a
// broken one is reported by the batch, like one added with "Add VCF
// File(s)"); a file of another name only when it holds a vCard, so that a
// file manager's "Open With" on a vCard without that name works.
QString ArgumentProblem(const QString& path)
{
    if (paths::IsFolder(path))
        return QString();
    const QFileInfo info(path);
    if (!info.exists())
        return MainWindow::tr("%1: there is no such file or folder.").arg(path);
    if (!info.isFile())
        return MainWindow::tr("%1: not a file.").arg(path);
    if (contacts::HasContactFileName(path))
        return QString();
    const std::optional<report::Error> error =
        contacts::ReadContacts(path, [](contacts::ContactReading&&, qsizetype, qsizetype) { return false; });
    if (!error)
        return QString();
    if (contacts::NoContactsFound(*error))
        return MainWindow::tr("%1: not a vCard file.").arg(path);
    return MainWindow::tr("%1: %2").arg(path, error->Description());
}

constexpr QColor kWhite{255, 255, 255};
constexpr QColor kButtonFace{240, 240, 240};

}  // namespace

MainWindow::MainWindow(MainWindowEnvironment environment, QWidget* parent)
    : QMainWindow(parent), m_env(std::move(environment)), m_addressBookPasswords(m_env.useKeyring)
{
    Q_ASSERT(m_env.store && m_env.choosers);
    if (!m_env.openUrl)
        m_env.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (m_env.programFolder.isEmpty())
        m_env.programFolder = QCoreApplication::applicationDirPath();
    if (m_env.sampleFolder.isEmpty())
        m_env.sampleFolder = settings::SampleFolder();
    if (m_env.jobs <= 0)
        m_env.jobs = std::max(1, QThread::idealThreadCount());

    // The window's Arial comes from the same stand-ins as the cards' fonts.
    card::EnsureCardFonts();

    m_runner = new BatchRunner(this);
    m_scanner = new FolderScanner(this);
    m_preview = new SheetPreviewWindow(this);
    m_preview->setAttribute(Qt::WA_QuitOnClose, false);

    BuildWindow();

    connect(m_scanner, &FolderScanner::Finished, this, &MainWindow::OnScanFinished);
    connect(m_runner, &BatchRunner::ProgressChanged, this, &MainWindow::SetProgress);
    connect(m_runner, &BatchRunner::SheetStarted, this,
            [this](const QString& source, const card::SheetContent& content) {
                m_preview->ShowSheet(source, content);
                // Beside the window, leaving "Stop Converting" and the bar
                // in sight.
                if (!m_preview->isVisible())
                    m_preview->ShowBeside(*this, StopControlsRect());
            });
    connect(m_runner, &BatchRunner::ErrorReported, this, &MainWindow::OnErrorReported);
    connect(m_runner, &BatchRunner::WarningReported, this,
            [this](const QString& source, int contact, const QString& text) {
                // No box and no error: the summary's details list them.
                m_runWarnings.append({source, contact, text});
            });
    connect(m_runner, &BatchRunner::NoticeReported, this, [this](batch::Notice notice, const QString& text) {
        // The batch's notices (no files, the missing folder, done) all come
        // when no entry is under way any more. "Done." waits for the
        // summary, which comes with the batch's end.
        EndBatchDisplay();
        if (notice == batch::Notice::Done)
            m_doneSaid = true;
        else
            report::ShowPlainMessage(text);
    });
    connect(m_runner, &BatchRunner::Finished, this, [this](const batch::BatchSummary& summary, int plannedSheets) {
        EndBatchDisplay();
        // A stopped batch says how far it got, in the same box as "Done.".
        if (m_doneSaid || summary.cancelled)
            ShowSummary(summary, plannedSheets);
        m_doneSaid = false;
        emit BatchFinished(summary);
    });

    Load();
}

MainWindow::~MainWindow()
{
    // The workers report to this window; stop them before it goes.
    m_scanner->Stop();
    m_runner->Stop();
}

void MainWindow::BuildWindow()
{
    setObjectName(QStringLiteral("Form1"));
    setFont(DesignFont(9));
    const QFont buttonFont = DesignFont(11.25);

    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("Form1Client"));
    PaintBackground(form, kWhite);
    setCentralWidget(form);
    setMinimumSize(DesignSize());
    resize(DesignSize());
    form->resize(DesignSize());

    // Captions carry keyboard mnemonics (Alt + the underlined letter).
    auto makeButton = [&](QWidget* parent, const char* name, const QString& caption) {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(QString::fromLatin1(name));
        button->installEventFilter(this);
        return button;
    };

    // Creation order is the tab order: the list first, then the add buttons.
    m_list = new FileListView(form);
    m_list->setToolTip(tr(kListToolTip));
    m_list->SetBusyTest([this] { return IsBusy(); });
    m_list->SetAccessTo([this](const QString& entry) { return KnownAccess(entry); });
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &FileListView::PathsDropped, this, &MainWindow::AddDroppedPaths);
    connect(m_list, &FileListView::PreviewRequested, this, &MainWindow::ShowEntryPreview);
    connect(m_list, &FileListView::AddressBookRequested, this, &MainWindow::AddAddressBook);
    // The filter only shows: what runs is every checked contact, which the
    // status line says while the filter hides some.
    connect(m_list, &FileListView::FilterChanged, this, [this](bool active) {
        if (!IsConverting())
            SetProgress(0, active ? tr(kFilterShowsOnlyText) : QString::fromLatin1(batch::kIdleProgressText));
    });

    m_addFilesButton = makeButton(form, "PushButton4", tr("&Add VCF File(s)"));
    m_addAllButton = makeButton(form, "PushButton7", tr("Add All VCF File(s) &In Folder"));
    m_clearButton = makeButton(form, "PushButton8", tr("&Clear List"));
    m_samplesButton = makeButton(form, "PushButton6", tr("&Load Sample/Example Files"));

    m_saveOptionFrame = new QGroupBox(tr("Save Option"), form);
    m_saveOptionFrame->setObjectName(QStringLiteral("Frame3"));
    PaintBackground(m_saveOptionFrame, kWhite);
    m_saveOptionFrame->installEventFilter(this);

    m_toFolderOption = new QRadioButton(tr("Save results &to this folder:"), m_saveOptionFrame);
    m_toFolderOption->setObjectName(QStringLiteral("Option1"));
    m_toFolderOption->setChecked(true);
    m_toFolderOption->installEventFilter(this);

    m_folderFrame = new QGroupBox(m_saveOptionFrame);
    m_folderFrame->setObjectName(QStringLiteral("Frame4"));
    PaintBackground(m_folderFrame, kWhite);
    m_folderFrame->installEventFilter(this);

    m_folderEdit = new QLineEdit(m_folderFrame);
    m_folderEdit->setObjectName(QStringLiteral("Text1"));
    m_folderEdit->installEventFilter(this);

    m_browseButton = makeButton(m_folderFrame, "PushButton2", QStringLiteral("..."));

    m_besideOption = new QRadioButton(tr("Save results in folder of &original file"), m_saveOptionFrame);
    m_besideOption->setObjectName(QStringLiteral("Option2"));
    m_besideOption->installEventFilter(this);
    // Its caption's lower edge runs into the folder frame's top.
    m_toFolderOption->raise();

    // "Name files after:" on the line of Option2, at the frame's right, in
    // the small plain font of the output choices.
    QFont small = m_saveOptionFrame->font();
    small.setBold(false);
    small.setPointSizeF(8);
    m_nameLabel = new QLabel(tr("&Name files after:"), m_saveOptionFrame);
    m_nameLabel->setObjectName(QStringLiteral("NameChoiceLabel"));
    m_nameLabel->setFont(small);
    m_nameChoice = new QComboBox(m_saveOptionFrame);
    m_nameChoice->setObjectName(QStringLiteral("NameChoice"));
    m_nameChoice->setFont(small);
    m_nameChoice->setAccessibleName(tr("Name files after"));
    m_nameChoice->setToolTip(tr("Name each result after its source file (card.vcf gives card-1.bmp, ...) or "
                                "after its contact (Ann Lee.bmp)"));
    m_nameChoice->addItem(tr("source file"), QStringLiteral("file"));
    m_nameChoice->addItem(tr("contact name"), QStringLiteral("contact"));
    m_nameChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int storedName =
        m_nameChoice->findData(m_env.store->Get(settings::kNameFilesAfter));
    m_nameChoice->setCurrentIndex(std::max(storedName, 0));
    m_nameLabel->setBuddy(m_nameChoice);

    m_outputChoices = new OutputChoices(*m_env.store, form);
    connect(m_outputChoices, &OutputChoices::PrintRequested, this, &MainWindow::PrintContacts);
    connect(m_outputChoices, &OutputChoices::CalibrationRequested, this, &MainWindow::EditPrintCalibration);
    connect(m_outputChoices, &OutputChoices::PrintShopRequested, this, &MainWindow::ExportForPrintShop);
    connect(m_outputChoices, &OutputChoices::DesignRejected, this, [](const QString& message) {
        report::ShowPlainMessage(tr("The design could not be read; the previous one is kept.\n\n%1").arg(message));
    });
    // A design of the user's that does not read is missing from the list:
    // the status line says so (the list's tip names the files).
    if (const QStringList skipped = m_outputChoices->SkippedDesigns(); !skipped.isEmpty())
        m_skippedDesignsText = tr("%n design file(s) could not be read and are not in the design list: %1", nullptr,
                                  int(skipped.size()))
                                   .arg(skipped.join(QStringLiteral("; ")));

    m_startButton = makeButton(form, "PushButton1", QString());
    SetStartCaption(false);

    m_progressBar = new PlainTextProgressBar(form);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(true);
    m_progressBar->setAlignment(Qt::AlignCenter);
    m_progressBar->installEventFilter(this);
    SetProgress(0, m_skippedDesignsText.isEmpty() ? QString::fromLatin1(batch::kIdleProgressText) : m_skippedDesignsText);

    for (QPushButton* button : {m_addFilesButton, m_addAllButton, m_clearButton, m_samplesButton, m_browseButton,
                                m_startButton}) {
        button->setFont(buttonFont);
        button->setAutoDefault(false);
    }
    form->installEventFilter(this);
    LayoutControls();

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &MainWindow::StopConverting);

    connect(m_addFilesButton, &QPushButton::clicked, this, &MainWindow::AddFiles);
    connect(m_addAllButton, &QPushButton::clicked, this, &MainWindow::AddAllInFolder);
    connect(m_clearButton, &QPushButton::clicked, this, &MainWindow::ClearList);
    connect(m_samplesButton, &QPushButton::clicked, this, &MainWindow::LoadSampleFiles);
    connect(m_browseButton, &QPushButton::clicked, this, &MainWindow::BrowseOutputFolder);
    connect(m_startButton, &QPushButton::clicked, this, [this] {
        if (IsConverting())
            StopConverting();
        else
            StartConverting();
    });
    connect(m_toFolderOption, &QRadioButton::clicked, this, &MainWindow::StoreOptions);
    connect(m_besideOption, &QRadioButton::clicked, this, &MainWindow::StoreOptions);
    connect(m_nameChoice, &QComboBox::currentIndexChanged, this, [this] {
        m_env.store->Set(settings::kNameFilesAfter, m_nameChoice->currentData().toString());
    });
    connect(m_folderEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_env.store->Set(settings::kOutputFolder, text); });
}

void MainWindow::Load()
{
    settings::SettingsStore& store = *m_env.store;
    report::Trap trap(QString::fromLatin1(kFormLoadPrefix));

    trap(100, [&] { ApplySkin(); });
    if (trap.Test(102, [&] { return paths::FileExists(m_env.programFolder + QStringLiteral("/HAND-M.CUR")); }))
        trap(104, [&] { m_handCursor = CursorFromFile(m_env.programFolder + QStringLiteral("/HAND-M.CUR"), m_handCursor); });
    trap(108, [&] { settings::RecordSampleFiles(store, m_env.sampleFolder); });
    trap(130, [&] {
        setWindowTitle(QString::fromLatin1(paths::kProductName));
        setWindowIcon(QIcon(QStringLiteral(":/quorlin/quorlin.png")));
        paths::SetApplicationTitle();
    });
    trap(132, [&] { m_list->setHeaderLabels({tr(" VCF File(s)")}); });
    trap(134, [&] { m_list->setColumnWidth(0, Px(7000)); });
    trap(136, [&] { m_folderEdit->setText(store.Get(settings::kOutputFolder)); });
    trap(138, [&] { m_toFolderOption->setChecked(store.Get(settings::kSaveToFolder)); });
    trap(140, [&] { m_besideOption->setChecked(store.Get(settings::kSaveBesideSource)); });
    if (trap.Test(142, [&] { return m_toFolderOption->isChecked(); }))
        trap(144, [&] { m_folderFrame->setEnabled(true); });
    else
        trap(146, [&] { m_folderFrame->setEnabled(false); });

    LoadCursors();
    RestoreGeometry();
}

QSize MainWindow::DesignSize()
{
    return QSize(Px(8040), Px(6525));
}

// Every control's place, in one spot. At the design size each sits at its
// design rectangle; extra width and height go to the list, the controls
// below it move down with its bottom edge, and whatever spans the window
// (frames, the folder box, "Start Converting", the bar) grows in width
// while the browse button keeps to the right edge. The two columns of
// buttons share the extra width.
void MainWindow::LayoutControls()
{
    const QSize client = centralWidget()->size();
    const int dw = std::max(0, client.width() - DesignSize().width());
    const int dh = std::max(0, client.height() - DesignSize().height());
    const int leftHalf = dw / 2;
    auto below = [&](int left, int top, int width, int height) { return TwipsRect(left, top, width, height).translated(0, dh); };
    auto leftColumn = [&](QRect r) { return r.adjusted(0, 0, leftHalf, 0); };
    auto rightColumn = [&](QRect r) { return r.adjusted(leftHalf, 0, dw, 0); };
    auto fullWidth = [&](QRect r) { return r.adjusted(0, 0, dw, 0); };

    m_list->setGeometry(TwipsRect(120, 120, 7800, 2370).adjusted(0, 0, dw, dh));
    m_addFilesButton->setGeometry(leftColumn(below(120, 2600, 3840, 405)));
    m_addAllButton->setGeometry(rightColumn(below(4080, 2600, 3840, 405)));
    m_clearButton->setGeometry(leftColumn(below(120, 3110, 3840, 405)));
    m_samplesButton->setGeometry(rightColumn(below(4080, 3110, 3840, 405)));
    m_saveOptionFrame->setGeometry(fullWidth(below(120, 3555, 7800, 1815)));
    // Inside the frame, relative to it. A caption longer than the design's
    // (a translation) may take the frame's width.
    auto option = [&](QRadioButton* button, QRect design) {
        const int room = m_saveOptionFrame->width() - design.x() - Px(240);
        design.setWidth(std::max(design.width(), std::min(button->sizeHint().width(), room)));
        button->setGeometry(design);
    };
    option(m_toFolderOption, TwipsRect(240, 300, 3615, 255));
    m_folderFrame->setGeometry(fullWidth(TwipsRect(480, 510, 6840, 810)));
    m_folderEdit->setGeometry(fullWidth(TwipsRect(240, 300, 5670, 345)));
    m_browseButton->setGeometry(TwipsRect(6000, 300, 600, 345).translated(dw, 0));
    option(m_besideOption, TwipsRect(240, 1410, 3615, 255));
    const QSize nameSize = m_nameChoice->sizeHint().boundedTo(QSize(Px(2400), 21));
    const QRect nameRect(m_saveOptionFrame->width() - Px(240) - nameSize.width(),
                         m_besideOption->geometry().center().y() - nameSize.height() / 2, nameSize.width(),
                         nameSize.height());
    m_nameChoice->setGeometry(nameRect);
    const int labelWidth = m_nameLabel->sizeHint().width();
    m_nameLabel->setGeometry(nameRect.left() - 4 - labelWidth, nameRect.top(), labelWidth, nameRect.height());
    // A long caption of Option2 (a translation) leaves the line to it.
    const bool room = m_nameLabel->x() > m_besideOption->x() + m_besideOption->sizeHint().width() + 4;
    m_nameLabel->setVisible(room);
    m_startButton->setGeometry(fullWidth(below(120, 5490, 7800, 405)));
    m_progressBar->setGeometry(fullWidth(below(120, 6015, 7800, 405)));
    PlaceOutputChoices(*m_outputChoices, m_saveOptionFrame->geometry());
}

void MainWindow::RestoreGeometry()
{
    // Until a size and place are stored, the window keeps its own.
    const settings::SettingsStore& store = *m_env.store;
    const std::optional<int> width = store.Stored(settings::kWindowWidth);
    const std::optional<int> height = store.Stored(settings::kWindowHeight);
    if (width && height)
        resize(QSize(*width, *height).expandedTo(DesignSize()));
    const std::optional<int> left = store.Stored(settings::kWindowLeft);
    const std::optional<int> top = store.Stored(settings::kWindowTop);
    if (left && top) {
        // Only onto a screen that is still there.
        const QRect wanted(QPoint(*left, *top), size());
        for (const QScreen* screen : QGuiApplication::screens()) {
            if (screen->availableGeometry().intersects(wanted)) {
                move(*left, *top);
                break;
            }
        }
    }
}

void MainWindow::StoreGeometry()
{
    const QRect normal = (isMaximized() || isFullScreen()) ? normalGeometry() : QRect(pos(), size());
    settings::SettingsStore& store = *m_env.store;
    store.Set(settings::kWindowLeft, normal.x());
    store.Set(settings::kWindowTop, normal.y());
    store.Set(settings::kWindowWidth, normal.width());
    store.Set(settings::kWindowHeight, normal.height());
}

void MainWindow::SetStartCaption(bool converting)
{
    m_startButton->setText(converting ? tr("&Stop Converting") : tr("&Start Converting"));
}

void MainWindow::ApplySkin()
{
    QFile skin(m_env.programFolder + QStringLiteral("/x/o.cjs"));
    if (!skin.exists())
        return;
    if (!skin.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error(("The skin file cannot be read: " + skin.errorString()).toStdString());
    const QString styleSheet = QString::fromUtf8(skin.readAll());
    // The option buttons have no background of their own: they show their
    // frame's.
    for (QWidget* widget : {centralWidget(), static_cast<QWidget*>(m_saveOptionFrame),
                            static_cast<QWidget*>(m_folderFrame)})
        PaintBackground(widget, kButtonFace);
    setStyleSheet(styleSheet);
}

void MainWindow::LoadCursors()
{
    const QString dragIcon = m_env.programFolder + QStringLiteral("/drag.ico");
    if (QFile::exists(dragIcon))
        m_list->SetDragCursor(CursorFromFile(dragIcon, QCursor(Qt::DragMoveCursor)));
}

void MainWindow::UpdateFrame4()
{
    m_folderFrame->setEnabled(m_toFolderOption->isChecked());
}

void MainWindow::StoreOptions()
{
    m_env.store->Set(settings::kSaveToFolder, m_toFolderOption->isChecked());
    m_env.store->Set(settings::kSaveBesideSource, m_besideOption->isChecked());
    UpdateFrame4();
}

void MainWindow::BrowseOutputFolder()
{
    report::Trap trap(QString::fromLatin1(kBrowsePrefix));
    QString chosen;
    trap(100, [&] {
        const QString lastBrowsed = m_env.store->Get(settings::kLastBrowsedFolder);
        chosen = BrowseForFolder(*m_env.choosers, this, tr(kFolderPrompt), lastBrowsed);
    });
    if (trap.Test(102, [&] { return chosen.isEmpty(); }))
        return;
    bool endsWithSeparator = false;
    trap(104, [&] {
        m_env.store->Set(settings::kLastBrowsedFolder, chosen);
        endsWithSeparator = chosen.endsWith(QLatin1Char('/'));
    });
    if (!endsWithSeparator)
        trap(106, [&] { m_folderEdit->setText(chosen + QLatin1Char('/')); });
    else
        trap(108, [&] { m_folderEdit->setText(chosen); });
}

void MainWindow::AddFiles()
{
    report::Trap trap(QString::fromLatin1(kAddFilesPrefix));
    QStringList chosen;
    trap(100, [&] {
        chosen = m_env.choosers->ChooseFiles(this, tr(kAddFilesTitle), ContactFileFilter());
    });
    if (trap.Test(102, [&] { return chosen.isEmpty(); }))
        return;
    // The dialog hands over clean absolute paths; they go in as they come.
    trap(104, [&] { m_list->AddEntries(chosen); });
}

void MainWindow::AddAllInFolder()
{
    report::Trap trap(QString::fromLatin1(kAddAllPrefix));
    QString start;
    QString folder;
    trap(100, [&] { start = m_env.store->Get(settings::kLastBrowsedFolder); });
    trap(102, [&] { folder = BrowseForFolder(*m_env.choosers, this, tr(kFolderPrompt), start); });
    if (trap.Test(104, [&] { return folder.isEmpty(); }))
        return;
    // The scan runs on a worker and its files arrive in OnScanFinished; the
    // window stays busy until then. A second "Add All" meanwhile queues its
    // scan behind this one.
    trap(106, [&] {
        const quint64 id = m_scanner->Enqueue({folder}, FolderScanner::Kind::ContactFiles);
        m_busyScans.insert(id);
        SetBusy(true);
    });
}

void MainWindow::AddDroppedPaths(const QStringList& dropped)
{
    const bool anyFolder = std::any_of(dropped.begin(), dropped.end(), [](const QString& p) { return paths::IsFolder(p); });
    // Keep the order of the user's actions: while a scan is queued, even a
    // drop of plain files waits behind it.
    if (!anyFolder && !m_scanner->IsScanning())
        m_list->AddEntries(dropped);
    else
        m_scanner->Enqueue(dropped, FolderScanner::Kind::AllFiles);
}

void MainWindow::AddArgumentPaths(const QStringList& given)
{
    QStringList absolute;
    QStringList refused;
    bool anyFolder = false;
    for (const QString& path : given) {
        const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const QString problem = ArgumentProblem(full);
        if (!problem.isEmpty()) {
            refused.append(problem);
            continue;
        }
        absolute.append(full);
        anyFolder = anyFolder || paths::IsFolder(full);
    }
    if (!refused.isEmpty())
        report::ShowPlainMessage(tr("Not put into the list:\n%1").arg(refused.join(QLatin1Char('\n'))));
    if (absolute.isEmpty())
        return;
    if (!anyFolder && !m_scanner->IsScanning())
        m_list->AddEntries(absolute);
    else
        m_scanner->Enqueue(absolute, FolderScanner::Kind::GivenPaths);
}

void MainWindow::AddAddressBook()
{
    auto* dialog = new AddressBookDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        AddAddressBookEntry(dialog->Url(), dialog->User(), dialog->Password());
    });
    dialog->open();
}

bool MainWindow::AddAddressBookEntry(const QString& url, const QString& user, const QString& password)
{
    QString error;
    const QString entry = AddressBookDialog::EntryFor(url, user, &error);
    if (entry.isEmpty()) {
        report::ShowPlainMessage(error);
        return false;
    }
    if (!password.isEmpty())
        m_addressBookPasswords.Remember(entry, password);
    m_list->AddEntries({entry});
    return true;
}

contacts::SourceAccess MainWindow::KnownAccess(const QString& entry)
{
    contacts::SourceAccess access;
    if (!contacts::UrlReaderOf(entry))
        return access;
    if (const std::optional<QString> password = m_addressBookPasswords.Find(entry))
        access.passwords.insert(entry, *password);
    return access;
}

void MainWindow::ShowEntryPreview(const QString& path, int contact)
{
    // The entry of that path: the current one, else the first.
    int entry = -1;
    if (QTreeWidgetItem* current = m_list->currentItem()) {
        QTreeWidgetItem* top = current->parent() ? current->parent() : current;
        if (top->text(0) == path)
            entry = m_list->indexOfTopLevelItem(top);
    }
    for (int i = 0; entry < 0 && i < m_list->Count(); ++i) {
        if (m_list->EntryText(i) == path)
            entry = i;
    }
    std::optional<QList<int>> chosen;
    if (entry >= 0 && m_list->HasUncheckedContacts())
        chosen = m_list->CheckedContactsOf(entry);
    batch::BatchOptions options;
    ApplyOutputChoices(*m_outputChoices, *m_env.store, options);
    // Where the run puts the entry's cards: after the start position and
    // the checked contacts of the entries above.
    PreviewPlacement placement;
    placement.mixed = options.fill == batch::Fill::Mixed;
    placement.startPosition = options.startPosition;
    const bool someUnchecked = m_list->HasUncheckedContacts();
    for (int above = 0; above < entry; ++above)
        placement.before += someUnchecked ? int(m_list->CheckedContactsOf(above).size()) : m_list->LoadContacts(above);
    if (placement.mixed) {
        // The entries whose contacts share its pages are read for them.
        for (int other = 0; other < m_list->Count(); ++other) {
            if (other == entry)
                continue;
            PreviewEntry neighbour{m_list->EntryText(other), std::nullopt, KnownAccess(m_list->EntryText(other))};
            if (someUnchecked)
                neighbour.chosen = m_list->CheckedContactsOf(other);
            (other < entry ? placement.above : placement.below).append(neighbour);
        }
    }
    auto* preview = new EntryPreviewWindow(path, this, options.stock, options.pageStyle, chosen, placement,
                                           KnownAccess(path));
    preview->setAttribute(Qt::WA_QuitOnClose, false);
    if (contact >= 0) {
        const int shown = chosen ? int(chosen->indexOf(contact)) : contact;
        if (shown >= 0)
            preview->ShowContact(shown);
    }
    preview->show();
}

void MainWindow::OnScanFinished(quint64 id, const QStringList& found)
{
    m_list->AddEntries(found);
    if (m_busyScans.remove(id)) {
        report::Trap trap(QString::fromLatin1(kAddAllPrefix));
        trap(114, [&] { SetBusy(false); });
    }
    emit ScanFinished();
}

void MainWindow::ClearList()
{
    report::Trap trap(QString::fromLatin1(kClearPrefix));
    if (trap.Test(100, [&] { return IsBusy(); }))
        return;
    trap(102, [&] { m_list->ClearEntries(); });
}

void MainWindow::LoadSampleFiles()
{
    report::Trap trap(QString::fromLatin1(kSamplesPrefix));
    trap(100, [&] {
        const QString stored = m_env.store->Get(settings::kSnapshot);
        m_list->AddEntries(settings::SampleFilesToAdd(stored, m_list->Entries()));
        if (report::AskYesNoQuestion(QString::fromLatin1(settings::kOpenSampleFolderQuestion))) {
            const QString folder = paths::WithTrailingSlash(m_env.sampleFolder);
            if (!m_env.openUrl(QUrl::fromLocalFile(folder)))
                report::ShowPlainMessage(
                    tr("The sample folder could not be opened. The sample files are in:\n%1").arg(folder));
        }
    });
}

batch::BatchOptions MainWindow::CurrentOptions(bool* nothingChosen) const
{
    batch::BatchOptions options;
    options.files = m_list->Entries();
    // The two option buttons are exclusive: one of them is always selected.
    options.destination = m_besideOption->isChecked() ? output::Destination::BesideSource()
                                                      : output::Destination::IntoFolder(m_folderEdit->text());
    options.jobs = m_env.jobs;
    ApplyOutputChoices(*m_outputChoices, *m_env.store, options);
    if (m_nameChoice->currentData().toString() == QLatin1String("contact"))
        options.namePattern = QString::fromLatin1(kContactNamePattern);
    // The contacts checked in the list; all of them when none is unchecked.
    if (nothingChosen)
        *nothingChosen = false;
    if (m_list->HasUncheckedContacts()) {
        qsizetype chosen = -1;
        options.filter = m_list->ChosenContacts(&chosen);
        if (nothingChosen)
            *nothingChosen = chosen == 0;
    }
    return options;
}

void MainWindow::StartConverting()
{
    if (m_runner->IsConverting())
        return;
    bool nothingChosen = false;
    batch::BatchOptions options = CurrentOptions(&nothingChosen);
    if (nothingChosen) {
        report::ShowPlainMessage(tr(kNoContactCheckedText));
        return;
    }
    // The address books' passwords: this session's or the keyring's, else
    // asked for (a password box) when the entry names a user.
    for (const QString& entry : std::as_const(options.files)) {
        if (!carddav::IsAddressBookUrl(entry))
            continue;
        std::optional<QString> password = m_addressBookPasswords.Find(entry);
        if (!password && !QUrl(entry).userName().isEmpty()) {
            bool ok = false;
            const QString typed = QInputDialog::getText(this, tr("Address Book Password"),
                                                        tr("Password for %1:").arg(carddav::ShownUrl(entry)),
                                                        QLineEdit::Password, QString(), &ok);
            if (!ok)
                return;
            m_addressBookPasswords.Remember(entry, typed);
            password = typed;
        }
        if (password)
            options.addressBooks.passwords.insert(entry, *password);
    }
    // The batch itself refuses an empty list and a missing folder; a folder
    // that is there but takes no files is refused here, before anything runs.
    const bool beside = options.destination.IsBesideSource();
    const bool toOneFolder = !beside && paths::IsFolder(options.destination.folder);
    if (!options.files.isEmpty() && toOneFolder && !CanCreateFilesIn(options.destination.folder)) {
        report::ShowPlainMessage(tr(kFolderNotWritableText));
        return;
    }
    m_runOptions = options;
    m_runErrors.clear();
    m_runWarnings.clear();
    m_collectErrors = false;
    m_doneSaid = false;
    if (!m_runner->Start(options))
        return;
    m_batchBusy = true;
    SetBusy(true);
    if (!options.files.isEmpty() && (beside || toOneFolder))
        SetStartCaption(true);
}

void MainWindow::StopConverting()
{
    m_runner->RequestStop();
}

void MainWindow::OnErrorReported(const QString& source, int contact, const QString& prefix,
                                 const QString& description, int line)
{
    m_runErrors.append({source, contact, description});
    if (m_collectErrors)
        return;
    report::DetailedMessage box;
    box.text = report::FormatErrorReport(description, prefix, line);
    box.caption = QString::fromLatin1(report::kErrorReportCaption);
    box.icon = report::MessageIcon::Warning;
    box.detailedText = tr("File: %1").arg(source);
    if (contact > 0)
        box.detailedText += QLatin1Char('\n') + tr("Contact: %1").arg(contact);
    box.checkBoxText = tr("Don't show further errors in this run");
    if (report::Messages().ShowDetailed(box).checked)
        m_collectErrors = true;
}

void MainWindow::ShowSummary(const batch::BatchSummary& summary, int plannedSheets)
{
    report::DetailedMessage box;
    QStringList lines;
    if (summary.cancelled) {
        // The headline carries the sheets written.
        box.text = tr("Stopped after %L1 of %Ln sheet(s).", nullptr, std::max(plannedSheets, summary.sheets))
                       .arg(summary.sheets);
    } else {
        box.text = QString::fromLatin1(batch::kDoneText);
        lines.append(tr("Sheets written: %1").arg(summary.sheets));
    }
    lines.append(tr("Files with errors: %1").arg(summary.failed));
    if (!m_runOptions.filter.IsEmpty())
        lines.append(tr("Contacts chosen: %1 of %2").arg(summary.contactsSelected).arg(summary.contactsRead));
    QString folder;
    if (m_runOptions.destination.IsBesideSource()) {
        lines.append(tr("The sheets were saved beside their source files."));
        if (!m_runOptions.files.isEmpty())
            folder = paths::GetParentFolder(m_runOptions.files.first());
    } else {
        folder = m_runOptions.destination.folder;
        lines.append(tr("The sheets were saved in %1").arg(folder));
    }
    box.informativeText = lines.join(QLatin1Char('\n'));
    QStringList details;
    for (const RunError& error : std::as_const(m_runErrors)) {
        details.append(error.contact > 0 ? tr("%1, contact %2: %3").arg(error.source, QString::number(error.contact), error.description)
                                         : tr("%1: %2").arg(error.source, error.description));
    }
    for (const RunError& warning : std::as_const(m_runWarnings)) {
        details.append(warning.contact > 0
                           ? tr("%1, contact %2: warning: %3").arg(warning.source, QString::number(warning.contact), warning.description)
                           : tr("%1: warning: %2").arg(warning.source, warning.description));
    }
    box.detailedText = details.join(QLatin1Char('\n'));
    if (!folder.isEmpty())
        box.actions.append(tr("&Open Output Folder"));
    if (report::Messages().ShowDetailed(box).action == 0)
        OpenFolder(folder);
}

void MainWindow::OpenFolder(const QString& folder)
{
    if (!m_env.openUrl(QUrl::fromLocalFile(paths::WithTrailingSlash(folder))))
        report::ShowPlainMessage(tr("The folder could not be opened. It is:\n%1").arg(folder));
}

bool MainWindow::IsScanning() const
{
    return m_scanner->IsScanning();
}

bool MainWindow::IsConverting() const
{
    return m_runner->IsConverting();
}

QRect MainWindow::StopControlsRect() const
{
    const QRect controls = m_startButton->geometry().united(m_progressBar->geometry());
    return QRect(m_startButton->parentWidget()->mapToGlobal(controls.topLeft()), controls.size());
}

QString MainWindow::ProgressText() const
{
    return m_progressBar->text();
}

int MainWindow::ProgressValue() const
{
    return m_progressBar->value();
}

void MainWindow::SetProgress(double value, const QString& text)
{
    m_progressBar->SetText(ShownText(text));
    m_progressBar->setValue(std::clamp(qRound(value), 0, 100));
}

void MainWindow::EndBatchDisplay()
{
    m_preview->hide();
    SetStartCaption(false);
    if (m_batchBusy) {
        m_batchBusy = false;
        SetBusy(false);
    }
}

void MainWindow::SetBusy(bool busy)
{
    m_busyCount = std::max(0, m_busyCount + (busy ? 1 : -1));
    SetPointer(m_busyCount > 0 ? QCursor(Qt::WaitCursor) : QCursor(Qt::ArrowCursor));
}

void MainWindow::SetPointer(const QCursor& pointer)
{
    if (pointer.shape() == Qt::BitmapCursor || cursor().shape() != pointer.shape())
        setCursor(pointer);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window's pointer follows the mouse: the hand over the push
    // buttons, the arrow elsewhere; the wait cursor stays while busy.
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize && watched == centralWidget())
        LayoutControls();
    // Enter and Return press a focused button, as Space does.
    if (type == QEvent::KeyPress) {
        auto* button = qobject_cast<QPushButton*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (button && enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (button->isEnabled())
                button->click();
            return true;
        }
    }
    if (!IsBusy() && (type == QEvent::Enter || type == QEvent::Leave || type == QEvent::MouseMove)) {
        const bool overButton = qobject_cast<QPushButton*>(watched) != nullptr;
        if (overButton && type != QEvent::Leave)
            SetPointer(m_handCursor);
        else if (type != QEvent::Leave || overButton)
            SetPointer(QCursor(Qt::ArrowCursor));
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program: the workers stop after the
    // item under way and the preview goes with the window.
    m_scanner->Stop();
    m_runner->Stop();
    m_preview->close();
    for (EntryPreviewWindow* preview : findChildren<EntryPreviewWindow*>())
        preview->close();
    if (isVisible())
        StoreGeometry();
    if (m_batchBusy || !m_busyScans.isEmpty()) {
        m_batchBusy = false;
        m_busyScans.clear();
        m_busyCount = 0;
    }
    event->accept();
}

}  // namespace app
