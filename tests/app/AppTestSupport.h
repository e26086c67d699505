#pragma once

#include "CardPrinting.h"
#include "Choosers.h"
#include "FileListView.h"
#include "MainWindow.h"
#include "RecordingMessages.h"
#include "TempTree.h"

#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QMimeData;

// Answers the window's dialogs from queues (cancel when a queue is empty)
// and records how each dialog was asked for.
class StubChoosers final : public app::Choosers {
public:
    struct Call {
        QString title;
        QString startFolder;  // folder chooser
        QString filter;       // file dialog
    };

    QString ChooseFolder(QWidget* owner, const QString& title, const QString& startFolder) override;
    QStringList ChooseFiles(QWidget* owner, const QString& title, const QString& filter) override;

    QStringList folderAnswers;
    QList<QStringList> fileAnswers;
    QList<Call> folderCalls;
    QList<Call> fileCalls;
};

// A main window on a settings file, a program folder and a sample folder of
// its own, inside a temporary folder; boxes are recorded, dialogs stubbed and
// "open this folder" recorded.
class AppTest : public TempTreeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds (or rebuilds, as at a restart) the window on the same settings.
    app::MainWindow& OpenWindow();
    void CloseWindow();

    app::FileListView& List() { return *m_window->FileList(); }
    template <typename T>
    T* Find(const char* name) { return m_window->findChild<T*>(QString::fromLatin1(name)); }

    settings::SettingsStore& Store() { return *m_store; }
    void SetEntries(const QStringList& entries);

    // Processes events until `done` holds; false after a generous limit.
    static bool WaitFor(const std::function<bool()>& done);
    bool WaitForScans();

    RecordingMessages m_messages;
    StubChoosers m_choosers;
    app::PrintChooser* m_printChooser = nullptr;  // the print dialogs; none answer when null
    std::unique_ptr<settings::SettingsStore> m_store;
    std::unique_ptr<app::MainWindow> m_window;
    QList<QUrl> m_opened;
    bool m_openWorks = true;  // what "open this folder" answers
    QString m_programFolder;
    QString m_sampleFolder;
};

// A file-manager drag carrying `urls` (or `text` alone when urls is empty).
std::unique_ptr<QMimeData> DragData(const QList<QUrl>& urls, const QString& text = QString());
QList<QUrl> FileUrls(const QStringList& paths);

// Sends enter, move and drop to the list's viewport as a drag from outside
// would; returns whether the list accepted the drag when it entered.
bool DropOnList(app::FileListView& list, const QMimeData& data);
