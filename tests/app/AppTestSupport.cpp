/*
 * Test helpers behind AppTest: stub dialogs that answer from queues, the set-up of a temporary
 * program folder and settings store, the building and closing of the main window on them,
 * event-driven waiting, and the simulation of a drag onto the file list. OpenWindow wires the
 * stubs, the store and a recording "open URL" callback into the window's environment; CloseWindow
 * must run before a new window is built and at tear-down.
 */
#include "AppTestSupport.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>

QString StubChoosers::ChooseFolder(QWidget*, const QString& title, const QString& startFolder)
{
    folderCalls.append({title, startFolder, QString()});
    // An empty queue answers with an empty string, which the window takes as a cancelled dialog.
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

QStringList StubChoosers::ChooseFiles(QWidget*, const QString& title, const QString& filter)
{
    fileCalls.append({title, QString(), filter});
    return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
}

void AppTest::SetUp()
{
    // Stops the set-up here if the temporary tree could not be made.
    ASSERT_NO_FATAL_FAILURE(TempTreeTest::SetUp());
    m_programFolder = Folder(QStringLiteral("program"));
    m_sampleFolder = m_programFolder + QStringLiteral("/Samples");
    // One store for the whole test, so a window rebuilt by OpenWindow sees what the previous one
    // saved.
    m_store = std::make_unique<settings::SettingsStore>(Path(QStringLiteral("settings.ini")));
}

void AppTest::TearDown()
{
    CloseWindow();
}

app::MainWindow& AppTest::OpenWindow()
{
    // Only one window exists at a time; the old one is closed and destroyed first.
    CloseWindow();
    app::MainWindowEnvironment environment;
    environment.store = m_store.get();
    environment.choosers = &m_choosers;
    environment.openUrl = [this](const QUrl& url) {
        m_opened.append(url);
        // Each opened URL is recorded and the call answers with m_openWorks.
        return m_openWorks;
    };
    environment.programFolder = m_programFolder;
    environment.sampleFolder = m_sampleFolder;
    environment.jobs = 2;
    environment.printChooser = m_printChooser;
    environment.useKeyring = false;  // no test touches the user's keyring
    m_window = std::make_unique<app::MainWindow>(std::move(environment));
    m_window->show();
    return *m_window;
}

void AppTest::CloseWindow()
{
    if (m_window) {
        m_window->close();
        m_window.reset();
    }
}

void AppTest::SetEntries(const QStringList& entries)
{
    List().clear();
    List().AddEntries(entries);
}

bool AppTest::WaitFor(const std::function<bool()>& done)
{
    // Events are processed for at most 60000 ms before giving up.
    return QTest::qWaitFor(done, 60000);
}

bool AppTest::WaitForScans()
{
    return WaitFor([this] { return !m_window->IsScanning(); });
}

std::unique_ptr<QMimeData> DragData(const QList<QUrl>& urls, const QString& text)
{
    auto data = std::make_unique<QMimeData>();
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!text.isEmpty())
        data->setText(text);
    return data;
}

QList<QUrl> FileUrls(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

bool DropOnList(app::FileListView& list, const QMimeData& data)
{
    QWidget* target = list.viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // Acceptance is read right after the enter event, since that is what decides whether the drop
    // is taken.
    const bool accepted = enter.isAccepted();
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return accepted;
}
