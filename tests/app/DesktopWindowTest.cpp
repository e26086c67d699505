#include "AppTestSupport.h"

#include "EntryPreviewWindow.h"
#include "MessageBoxSink.h"
#include "SheetPreviewWindow.h"

#include "card/SheetRenderer.h"
#include "report/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <iostream>
#include <thread>

#include <unistd.h>

using app::MainWindow;

namespace {

QString SampleVCard(const char* name)
{
    return QStringLiteral(QUORLIN_SOURCE_DIR "/Samples/") + QString::fromUtf8(name);
}

// A vCard file of `count` contacts.
QByteArray ManyContacts(int count)
{
    QByteArray file;
    for (int i = 1; i <= count; ++i)
        file += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person;P" + QByteArray::number(i) + ";;;\r\nORG:Acme\r\nEND:VCARD\r\n";
    return file;
}

QList<QMessageBox*> VisibleBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

QList<app::EntryPreviewWindow*> PreviewWindows()
{
    QList<app::EntryPreviewWindow*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* preview = qobject_cast<app::EntryPreviewWindow*>(widget); preview && preview->isVisible())
            windows.append(preview);
    }
    return windows;
}

bool IsSheetFile(const QString& path)
{
    return QImage(path, "BMP").size() == card::SheetPixelSize(96);
}

}  // namespace

class DesktopWindowTest : public AppTest {
protected:
    QPushButton* StartButton() { return Find<QPushButton>("PushButton1"); }

    void RunBatch(MainWindow& window)
    {
        QSignalSpy finished(&window, &MainWindow::BatchFinished);
        QTest::mouseClick(StartButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    }
};

// "Stop Converting" (the button while a batch runs) and Escape end the
// batch after the sheet in progress: the sheets written stay, whole, and
// nothing else is left in the folder; instead of "Done." the summary says
// how far the run got, of all the sheets the list would have given, with
// the same counts, details and folder button. The stop comes while the
// batch waits on the error box of the first contact's photo.
TEST_F(DesktopWindowTest, StopEndsTheBatchAfterTheSheetInProgress)
{
    const QByteArray badPhoto =
        "BEGIN:VCARD\r\nN:First;P;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:bm90IGEgcGljdHVyZQ==\r\nEND:VCARD\r\n";
    const QString many = Write(QStringLiteral("in/many.vcf"), badPhoto + ManyContacts(49));
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Stop Converting");
        const QString out = Folder(byEscape ? QStringLiteral("out-escape") : QStringLiteral("out-button"));
        MainWindow& window = OpenWindow();
        m_messages.Clear();
        SetEntries({many, many});
        Find<QLineEdit>("Text1")->setText(out + QLatin1Char('/'));
        QSignalSpy finished(&window, &MainWindow::BatchFinished);
        QString captionDuringRun;
        m_messages.onBox = [&] {
            if (!m_messages.Boxes().last().detailed.checkBoxText.isEmpty() && captionDuringRun.isEmpty()) {
                captionDuringRun = StartButton()->text();
                if (byEscape)
                    QTest::keyClick(&window, Qt::Key_Escape);
                else
                    QTest::mouseClick(StartButton(), Qt::LeftButton);
            }
        };

        QTest::mouseClick(StartButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
        m_messages.onBox = nullptr;

        EXPECT_EQ(captionDuringRun, QStringLiteral("&Stop Converting"));
        const auto summary = finished.first().first().value<batch::BatchSummary>();
        EXPECT_TRUE(summary.cancelled);
        const QStringList written = FilesIn(out);
        EXPECT_EQ(written.size(), summary.sheets);
        EXPECT_GE(written.size(), 1) << "the sheet in progress is finished";
        EXPECT_LT(written.size(), 50) << "stopped within the first file";
        for (const QString& name : written) {
            ASSERT_TRUE(name.startsWith(QStringLiteral("many-")) && name.endsWith(QStringLiteral(".bmp")))
                << qPrintable(name) << " (a temporary file left behind?)";
            ASSERT_TRUE(IsSheetFile(out + QLatin1Char('/') + name)) << qPrintable(name);
        }
        ASSERT_EQ(m_messages.Boxes().size(), 2) << "the error box, then the summary";
        const report::DetailedMessage& stopped = m_messages.Boxes()[1].detailed;
        EXPECT_EQ(stopped.text, QStringLiteral("Stopped after %1 of 100 sheet(s).").arg(summary.sheets));
        EXPECT_EQ(stopped.informativeText,
                  QStringLiteral("Files with errors: 1\nThe sheets were saved in ") + out + QLatin1Char('/'));
        EXPECT_TRUE(stopped.detailedText.startsWith(many + QStringLiteral(", contact 1: ")))
            << qPrintable(stopped.detailedText);
        EXPECT_EQ(stopped.actions, QStringList{QStringLiteral("&Open Output Folder")});
        EXPECT_EQ(StartButton()->text(), QStringLiteral("&Start Converting"));
        EXPECT_FALSE(window.IsBusy());
        EXPECT_EQ(window.ProgressText(), QStringLiteral("Progress Bar"));
    }
}

// With the program's real boxes: an error box of a running batch does not
// block the main window, so the window manager's close reaches it; closing
// stops the batch, takes the box and the preview away and ends the window.
TEST_F(DesktopWindowTest, ClosingDuringABatchWorksWhileAnErrorBoxIsUp)
{
    app::MessageBoxSink sink;
    report::SetMessageSink(&sink);
    MainWindow& window = OpenWindow();
    sink.SetParentWindow(&window);
    const QString card = SampleVCard("Jose Muller.vcf");
    SetEntries({card, Path(QStringLiteral("gone/missing.vcf")), card, card, card});
    Find<QLineEdit>("Text1")->setText(Folder(QStringLiteral("out")) + QLatin1Char('/'));

    bool blocked = true;
    bool previewUp = false;
    bool closeAccepted = false;
    int boxesSeen = 0;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        const QList<QMessageBox*> boxes = VisibleBoxes();
        if (boxes.isEmpty() || boxesSeen > 0)
            return;
        boxesSeen = boxes.size();
        blocked = QApplication::activeModalWidget() != nullptr;
        previewUp = window.Preview()->isVisible();
        // As the window manager's close button does: through the platform
        // window, where a window blocked by a modal box ignores it.
        closeAccepted = window.windowHandle()->close();
    });
    closer.start();
    window.StartConverting();
    ASSERT_TRUE(WaitFor([&] { return boxesSeen > 0 && !window.IsConverting(); }));
    closer.stop();
    QCoreApplication::processEvents();

    EXPECT_EQ(boxesSeen, 1);
    EXPECT_FALSE(blocked) << "the error box must not block the main window";
    EXPECT_TRUE(previewUp);
    EXPECT_TRUE(closeAccepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Preview()->isVisible());
    EXPECT_TRUE(VisibleBoxes().isEmpty());
    sink.SetParentWindow(nullptr);
    report::SetMessageSink(&m_messages);
}

// A character no font can draw is a warning: no box, no error counted, but
// the summary's details name the file and contact after the errors.
TEST_F(DesktopWindowTest, WarningsGoToTheSummaryDetailsOnly)
{
    const QString out = Folder(QStringLiteral("out"));
    const QString odd = Write(QStringLiteral("in/odd.vcf"),
                              "BEGIN:VCARD\r\nN:Lee;Ann\r\nTEL;TYPE=CELL:555 \xEE\x80\x80 1\r\nEND:VCARD\r\n");
    const QString gone = Path(QStringLiteral("in/gone.vcf"));
    MainWindow& window = OpenWindow();
    SetEntries({odd, gone});
    Find<QLineEdit>("Text1")->setText(out + QLatin1Char('/'));
    m_messages.SetNextDetailedAnswer({-1, false});  // the error box for gone.vcf
    m_messages.SetNextDetailedAnswer({-1, false});  // the summary
    RunBatch(window);

    const QList<RecordingMessages::Box>& boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].detailed.detailedText, QStringLiteral("File: ") + gone);
    const report::DetailedMessage& done = boxes[1].detailed;
    EXPECT_EQ(done.text, QStringLiteral("Done."));
    EXPECT_TRUE(done.informativeText.startsWith(QStringLiteral("Sheets written: 1\nFiles with errors: 1\n")))
        << done.informativeText.toStdString();
    const QStringList details = done.detailedText.split(QLatin1Char('\n'));
    ASSERT_EQ(details.size(), 2) << done.detailedText.toStdString();
    EXPECT_TRUE(details[0].startsWith(gone + QStringLiteral(": ")));
    EXPECT_TRUE(details[1].startsWith(odd + QStringLiteral(", contact 1: warning: ")));
    EXPECT_TRUE(details[1].contains(QStringLiteral("U+E000"))) << details[1].toStdString();
    EXPECT_EQ(window.RunErrors().size(), 1);
    ASSERT_EQ(window.RunWarnings().size(), 1);

    // The next run starts with none.
    m_messages.Clear();
    const QString plain = Write(QStringLiteral("in/plain.vcf"), "BEGIN:VCARD\r\nN:Lee;Ann\r\nEND:VCARD\r\n");
    SetEntries({plain});
    m_messages.SetNextDetailedAnswer({-1, false});
    RunBatch(window);
    ASSERT_EQ(m_messages.Boxes().size(), 1);
    EXPECT_TRUE(m_messages.Boxes()[0].detailed.detailedText.isEmpty());
    EXPECT_TRUE(window.RunWarnings().isEmpty());
}

// A contact with nothing for the card converts (six blank cards are what it
// gives) but is no clean success: the summary's details say so.
TEST_F(DesktopWindowTest, AContactWithNothingToShowIsAWarningInTheSummary)
{
    const QString out = Folder(QStringLiteral("out"));
    const QString blank = Write(QStringLiteral("in/blank.vcf"), "BEGIN:VCARD\r\nNOTE:only a note\r\nEND:VCARD\r\n");
    MainWindow& window = OpenWindow();
    SetEntries({blank});
    Find<QLineEdit>("Text1")->setText(out + QLatin1Char('/'));
    m_messages.SetNextDetailedAnswer({-1, false});
    RunBatch(window);
    ASSERT_EQ(m_messages.Boxes().size(), 1);
    const QString details = m_messages.Boxes()[0].detailed.detailedText;
    EXPECT_TRUE(details.startsWith(blank + QStringLiteral(", contact 1: warning: "))) << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("nothing to show"))) << details.toStdString();
    EXPECT_EQ(window.RunWarnings().size(), 1);
}

// The error box keeps its text and names the file and contact; checking
// "Don't show further errors in this run" collects the rest; "Done." then
// sums up, lists every error with its file and opens the output folder.
TEST_F(DesktopWindowTest, ErrorsCanBeCollectedAndTheSummaryCountsThem)
{
    const QString out = Folder(QStringLiteral("out"));
    const QString good = Write(QStringLiteral("in/good.vcf"), ManyContacts(2));
    const QString photo = Write(QStringLiteral("in/photo.vcf"),
                                "BEGIN:VCARD\r\nN:P;Q;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:bm90IGEgcGljdHVyZQ==\r\nEND:VCARD\r\n");
    const QString gone1 = Path(QStringLiteral("in/gone1.vcf"));
    const QString gone2 = Path(QStringLiteral("in/gone2.vcf"));
    MainWindow& window = OpenWindow();
    SetEntries({gone1, good, photo, gone2});
    Find<QLineEdit>("Text1")->setText(out + QLatin1Char('/'));
    m_messages.SetNextDetailedAnswer({-1, true});  // first error box: collect the rest
    m_messages.SetNextDetailedAnswer({0, false});  // summary: "Open Output Folder"
    RunBatch(window);

    const QList<RecordingMessages::Box>& boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 2);
    const report::DetailedMessage& error = boxes[0].detailed;
    EXPECT_EQ(error.caption, QStringLiteral("Application Error"));
    EXPECT_EQ(error.icon, report::MessageIcon::Warning);
    EXPECT_TRUE(error.text.contains(QStringLiteral("\nin Quorlin2021/08/31.Form1.PushButton1_Click at line 124\n\n")));
    EXPECT_EQ(error.detailedText, QStringLiteral("File: ") + gone1);
    EXPECT_EQ(error.checkBoxText, QStringLiteral("Don't show further errors in this run"));

    const report::DetailedMessage& done = boxes[1].detailed;
    EXPECT_EQ(done.text, QStringLiteral("Done."));
    EXPECT_EQ(done.informativeText, QStringLiteral("Sheets written: 3\nFiles with errors: 3\nThe sheets were saved in ")
                                        + out + QLatin1Char('/'));
    const QStringList details = done.detailedText.split(QLatin1Char('\n'));
    ASSERT_EQ(details.size(), 3);
    EXPECT_TRUE(details[0].startsWith(gone1 + QStringLiteral(": ")));
    EXPECT_TRUE(details[1].startsWith(photo + QStringLiteral(", contact 1: ")));
    EXPECT_TRUE(details[2].startsWith(gone2 + QStringLiteral(": ")));
    EXPECT_EQ(done.actions, QStringList{QStringLiteral("&Open Output Folder")});
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(QDir::cleanPath(m_opened[0].toLocalFile()), out);
    EXPECT_EQ(window.RunErrors().size(), 3);

    // A clean run has no details; a folder that cannot be opened is named.
    m_messages.Clear();
    m_openWorks = false;
    SetEntries({good});
    m_messages.SetNextDetailedAnswer({0, false});
    RunBatch(window);
    ASSERT_EQ(m_messages.Boxes().size(), 2);
    EXPECT_TRUE(m_messages.Boxes()[0].detailed.detailedText.isEmpty());
    EXPECT_TRUE(m_messages.Boxes()[0].detailed.informativeText.startsWith(
        QStringLiteral("Sheets written: 2\nFiles with errors: 0\n")));
    EXPECT_EQ(m_messages.Boxes()[1].text, QStringLiteral("The folder could not be opened. It is:\n") + out + QLatin1Char('/'));
}

// A folder that exists but takes no files is refused before the batch
// starts, in the words of the missing-folder message; an empty list still
// says "No files added." first.
TEST_F(DesktopWindowTest, AnUnwritableFolderIsRefusedBeforeTheBatch)
{
    const QString file = Write(QStringLiteral("in/a.vcf"), ManyContacts(1));
    QStringList folders{QStringLiteral("/proc/self/")};  // not even root creates files there
    const QString locked = Folder(QStringLiteral("locked"));
    if (geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        folders.append(locked + QLatin1Char('/'));
    } else {
        std::cout << "[ NOTE ] running as root: a folder without write permission is not locked for root; "
                     "checking /proc/self/ only\n";
    }
    MainWindow& window = OpenWindow();
    for (const QString& folder : folders) {
        SCOPED_TRACE(qPrintable(folder));
        m_messages.Clear();
        Find<QLineEdit>("Text1")->setText(folder);
        SetEntries({file});
        QTest::mouseClick(StartButton(), Qt::LeftButton);
        EXPECT_EQ(m_messages.Texts(),
                  QStringList{QStringLiteral("Folder cannot be written to. Please select another folder.")});
        EXPECT_FALSE(window.IsConverting());
        EXPECT_FALSE(window.IsBusy());
        EXPECT_EQ(StartButton()->text(), QStringLiteral("&Start Converting"));

        m_messages.Clear();
        SetEntries({});
        RunBatch(window);
        EXPECT_EQ(m_messages.Texts(), QStringList{QStringLiteral("No files added.")});
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(FilesIn(locked).isEmpty());
}

// Enter and Return press the focused button, as Space does.
TEST_F(DesktopWindowTest, EnterAndReturnPressTheFocusedButton)
{
    MainWindow& window = OpenWindow();
    SetEntries({Path(QStringLiteral("a.vcf")), Path(QStringLiteral("b.vcf"))});
    QTest::keyClick(Find<QPushButton>("PushButton8"), Qt::Key_Return);
    EXPECT_EQ(List().Count(), 0) << "Return on Clear List";
    QTest::keyClick(Find<QPushButton>("PushButton4"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(m_choosers.fileCalls.size(), 1) << "keypad Enter on Add VCF File(s)";
    QTest::keyClick(Find<QPushButton>("PushButton2"), Qt::Key_Return);
    EXPECT_EQ(m_choosers.folderCalls.size(), 1) << "Return on the browse button";
    // A modifier makes it no button press.
    QTest::keyClick(Find<QPushButton>("PushButton2"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m_choosers.folderCalls.size(), 1);
    EXPECT_FALSE(window.IsConverting());
}

// At the design size everything is where it was; larger, the list takes the
// room and the rest keeps its distances; never smaller; the size and place
// come back at the next start.
TEST_F(DesktopWindowTest, ResizingGrowsTheListAndKeepsTheLayout)
{
    MainWindow& window = OpenWindow();
    EXPECT_EQ(window.size(), QSize(536, 435));
    EXPECT_EQ(window.minimumSize(), QSize(536, 435));

    struct Place {
        const char* name;
        QRect atDesign;
        QRect larger;  // at 536 + 200 by 435 + 100
    };
    const Place places[] = {
        {"ListView1", {8, 8, 520, 158}, {8, 8, 720, 258}},
        {"PushButton4", {8, 173, 256, 27}, {8, 273, 356, 27}},
        {"PushButton7", {272, 173, 256, 27}, {372, 273, 356, 27}},
        {"PushButton8", {8, 207, 256, 27}, {8, 307, 356, 27}},
        {"PushButton6", {272, 207, 256, 27}, {372, 307, 356, 27}},
        {"Frame3", {8, 237, 520, 121}, {8, 337, 720, 121}},
        {"Option1", {16, 20, 241, 17}, {16, 20, 241, 17}},
        {"Frame4", {32, 34, 456, 54}, {32, 34, 656, 54}},
        {"Text1", {16, 20, 378, 23}, {16, 20, 578, 23}},
        {"PushButton2", {400, 20, 40, 23}, {600, 20, 40, 23}},
        {"Option2", {16, 94, 241, 17}, {16, 94, 241, 17}},
        {"PushButton1", {8, 366, 520, 27}, {8, 466, 720, 27}},
        {"ProgressBar1", {8, 401, 520, 27}, {8, 501, 720, 27}},
    };
    auto check = [&](bool larger) {
        for (const Place& p : places) {
            SCOPED_TRACE(p.name);
            EXPECT_EQ(Find<QWidget>(p.name)->geometry(), larger ? p.larger : p.atDesign);
        }
    };
    window.resize(736, 535);
    QCoreApplication::processEvents();
    check(true);
    window.resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(536, 435)) << "never smaller than the design";
    check(false);

    window.resize(736, 535);
    window.move(40, 30);
    QCoreApplication::processEvents();
    const QPoint place = window.pos();
    CloseWindow();
    EXPECT_EQ(Store().Read(QStringLiteral("WindowWidth"), QString()), QStringLiteral("736"));
    EXPECT_EQ(Store().Read(QStringLiteral("WindowHeight"), QString()), QStringLiteral("535"));
    MainWindow& again = OpenWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(again.size(), QSize(736, 535));
    EXPECT_EQ(again.pos(), place);
    check(true);

    // Stored sizes below the design and places off every screen are not used.
    CloseWindow();
    Store().Write(QStringLiteral("WindowWidth"), QStringLiteral("100"));
    Store().Write(QStringLiteral("WindowLeft"), QStringLiteral("-100000"));
    MainWindow& third = OpenWindow();
    EXPECT_EQ(third.width(), 536);
    EXPECT_GT(third.pos().x(), -100000);
}

// Space or the context menu's "Preview" opens the entry's sheet, rendered as
// the batch renders it, in an ordinary window that stays until closed; the
// main window's closing takes it along.
TEST_F(DesktopWindowTest, PreviewShowsAnEntrysSheetInAWindowThatStays)
{
    const QString three = Write(QStringLiteral("in/three.vcf"), ManyContacts(3));
    const QString john = SampleVCard("John Smith.vcf");
    MainWindow& window = OpenWindow();
    SetEntries({john, three});

    List().setCurrentItem(List().topLevelItem(0));
    QTest::keyClick(&List(), Qt::Key_Space);
    ASSERT_EQ(PreviewWindows().size(), 1);
    app::EntryPreviewWindow* first = PreviewWindows()[0];
    EXPECT_EQ(first->Source(), john);
    EXPECT_FALSE(first->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(first->Sheet().size(), card::SheetPixelSize(96));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Preview - John Smith.vcf"));
    EXPECT_TRUE(first->Problems().isEmpty());
    // What the batch would write for the same contact.
    const QString out = Folder(QStringLiteral("out"));
    SetEntries({john});
    Find<QLineEdit>("Text1")->setText(out + QLatin1Char('/'));
    RunBatch(window);
    EXPECT_EQ(QImage(out + QStringLiteral("/John Smith.bmp")).convertToFormat(QImage::Format_RGB32),
              first->Sheet().convertToFormat(QImage::Format_RGB32));
    QTest::qWait(100);
    EXPECT_TRUE(first->isVisible()) << "stays until closed";

    // The context menu of an entry.
    SetEntries({john, three});
    const QRect row = List().visualItemRect(List().topLevelItem(1));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, row.center(), List().viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(List().viewport(), &menuEvent);
    auto* menu = List().findChild<QMenu*>(QStringLiteral("EntryMenu"));
    ASSERT_NE(menu, nullptr);
    // Preview, a separator, and "Add Address Book...", which the menu
    // offers everywhere on the list.
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Pre&view"));
    EXPECT_EQ(menu->actions()[2]->objectName(), QStringLiteral("AddAddressBookAction"));
    menu->actions()[0]->trigger();
    menu->close();
    ASSERT_EQ(PreviewWindows().size(), 2);
    app::EntryPreviewWindow* second = PreviewWindows()[0] == first ? PreviewWindows()[1] : PreviewWindows()[0];
    ASSERT_NE(second, first);
    EXPECT_EQ(second->Source(), three);
    EXPECT_EQ(second->ContactCount(), 3);
    const QImage firstContact = second->Sheet();
    second->ShowContact(2);
    EXPECT_EQ(second->CurrentContact(), 2);
    EXPECT_NE(second->Sheet(), firstContact);

    // A file that cannot be read says why and shows no sheet.
    window.ShowEntryPreview(Path(QStringLiteral("gone.vcf")));
    ASSERT_EQ(PreviewWindows().size(), 3);
    CloseWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(PreviewWindows().isEmpty()) << "closed with the main window";
}

TEST_F(DesktopWindowTest, PreviewOfAnUnreadableFileSaysWhy)
{
    OpenWindow();
    app::EntryPreviewWindow preview(Path(QStringLiteral("gone.vcf")));
    EXPECT_EQ(preview.ContactCount(), 0);
    EXPECT_TRUE(preview.Sheet().isNull());
    ASSERT_EQ(preview.Problems().size(), 1);
    EXPECT_FALSE(preview.Problems()[0].isEmpty());
}

// Escape and Ctrl+W close an entry's preview, also with the focus in its
// contact choice.
TEST_F(DesktopWindowTest, PreviewClosesWithEscapeAndCtrlW)
{
    const QString three = Write(QStringLiteral("in/three.vcf"), ManyContacts(3));
    MainWindow& window = OpenWindow();
    const std::pair<const char*, QKeyCombination> keys[] = {
        {"Escape", QKeyCombination(Qt::Key_Escape)},
        {"Ctrl+W", QKeyCombination(Qt::ControlModifier, Qt::Key_W)},
    };
    for (const auto& [name, key] : keys) {
        SCOPED_TRACE(name);
        window.ShowEntryPreview(three);
        ASSERT_EQ(PreviewWindows().size(), 1);
        QPointer<app::EntryPreviewWindow> preview = PreviewWindows()[0];
        preview->activateWindow();
        QWidget* choice = preview->findChild<QWidget*>(QStringLiteral("PreviewContact"));
        ASSERT_NE(choice, nullptr);
        choice->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
        QTest::keyClick(choice, key.key(), key.keyboardModifiers());
        QCoreApplication::processEvents();
        EXPECT_TRUE(PreviewWindows().isEmpty());
        EXPECT_TRUE(window.isVisible()) << "the main window stays";
        EXPECT_FALSE(window.IsConverting());
    }
}

// "quorlin FILE... FOLDER...": files in the given order (made absolute),
// folders searched for .vcf files as "Add All" does.
TEST_F(DesktopWindowTest, FileArgumentsFillTheList)
{
    const QString single = Write(QStringLiteral("args/single.vcf"), ManyContacts(1));
    Write(QStringLiteral("args/tree/a.vcf"), ManyContacts(1));
    Write(QStringLiteral("args/tree/sub/b.vcf"), ManyContacts(1));
    Write(QStringLiteral("args/tree/notes.txt"), "not a card");
    MainWindow& window = OpenWindow();
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Path(QStringLiteral("args"))));
    window.AddArgumentPaths({QStringLiteral("single.vcf"), QStringLiteral("tree/")});
    QDir::setCurrent(previous);
    ASSERT_TRUE(WaitForScans());
    EXPECT_EQ(List().Entries(), (QStringList{single, Path(QStringLiteral("args/tree/a.vcf")),
                                             Path(QStringLiteral("args/tree/sub/b.vcf"))}));
    EXPECT_FALSE(window.IsBusy());

    // Files alone go in at once.
    List().clear();
    window.AddArgumentPaths({single});
    EXPECT_EQ(List().Entries(), QStringList{single});
}

// A command-line path that is missing, not a file, or a file that is no
// vCard is left out, and one box names each with the reason; a vCard goes in
// whatever its name, a ".vcf" or ".vcard" file whatever it holds (the batch
// reports a broken one).
TEST_F(DesktopWindowTest, ArgumentsThatAreNoVCardFilesAreNamedAndLeftOut)
{
    const QString gone = Path(QStringLiteral("args/gone.vcf"));
    const QString notes = Write(QStringLiteral("args/notes.txt"), "Call Ann on Monday.\n");
    const QString cardAsText = Write(QStringLiteral("args/card.txt"), ManyContacts(1));
    const QString vcard = Write(QStringLiteral("args/b.vcard"), ManyContacts(1));
    const QString upper = Write(QStringLiteral("args/C.VCF"), "broken");
    Write(QStringLiteral("args/tree/a.vcf"), ManyContacts(1));
    MainWindow& window = OpenWindow();
    window.AddArgumentPaths({gone, notes, cardAsText, QStringLiteral("/dev/null"), vcard,
                             Path(QStringLiteral("args/tree")), upper});
    ASSERT_TRUE(WaitForScans());
    EXPECT_EQ(List().Entries(), (QStringList{cardAsText, vcard, Path(QStringLiteral("args/tree/a.vcf")), upper}));
    EXPECT_EQ(m_messages.Texts(), QStringList{QStringLiteral("Not put into the list:\n") + gone
                                              + QStringLiteral(": there is no such file or folder.\n") + notes
                                              + QStringLiteral(": not a vCard file.\n/dev/null: not a file.")});

    // Nothing to put in: the box alone.
    m_messages.Clear();
    List().clear();
    window.AddArgumentPaths({gone});
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(m_messages.Texts().size(), 1);
    EXPECT_FALSE(window.IsScanning());
}

// "Yes" to opening the sample folder, with no file manager to do it, says so
// and names the folder.
TEST_F(DesktopWindowTest, ASampleFolderThatCannotBeOpenedIsNamed)
{
    MainWindow& window = OpenWindow();
    m_openWorks = false;
    m_messages.SetNextAnswer(true);
    window.LoadSampleFiles();
    ASSERT_EQ(m_messages.Boxes().size(), 2);
    EXPECT_EQ(m_messages.Boxes()[1].text, QStringLiteral("The sample folder could not be opened. The sample files are in:\n")
                                              + m_sampleFolder + QLatin1Char('/'));
    EXPECT_EQ(m_opened.size(), 1);
}

// The real detailed box: modeless, with its parts, answered by its buttons,
// and gone with the main window.
TEST(MessageBoxSinkDetailedTest, ShowsItsPartsModelessAndClosesWithTheWindow)
{
    app::MessageBoxSink sink;
    report::SetMessageSink(&sink);
    QWidget window;
    sink.SetParentWindow(&window);
    window.show();

    report::DetailedMessage message;
    message.text = QStringLiteral("Done.");
    message.informativeText = QStringLiteral("Sheets written: 1");
    message.detailedText = QStringLiteral("a.vcf: broken");
    message.checkBoxText = QStringLiteral("Collect");
    message.actions = {QStringLiteral("Open")};

    struct Seen {
        QString text, informative, detailed, checkBox;
        bool modal = true;
    } seen;
    QTimer answerer;
    answerer.setInterval(10);
    int step = 0;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        const QList<QMessageBox*> boxes = VisibleBoxes();
        if (boxes.isEmpty())
            return;
        QMessageBox* box = boxes[0];
        if (step == 0) {
            seen = {box->text(), box->informativeText(), box->detailedText(),
                    box->checkBox() ? box->checkBox()->text() : QString(), QApplication::activeModalWidget() != nullptr};
            box->checkBox()->setChecked(true);
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("Open"))
                    button->click();
            }
        } else {
            window.close();
        }
        ++step;
    });
    answerer.start();
    const report::DetailedAnswer first = report::Messages().ShowDetailed(message);
    EXPECT_EQ(seen.text, message.text);
    EXPECT_EQ(seen.informative, message.informativeText);
    EXPECT_EQ(seen.detailed, message.detailedText);
    EXPECT_EQ(seen.checkBox, message.checkBoxText);
    EXPECT_FALSE(seen.modal);
    EXPECT_EQ(first.action, 0);
    EXPECT_TRUE(first.checked);

    // From a worker, closed by the main window's closing: answered OK.
    std::atomic<int> action{-2};
    std::thread worker([&] { action = report::Messages().ShowDetailed(message).action; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return action.load() != -2; }, 30000));
    worker.join();
    answerer.stop();
    EXPECT_EQ(action.load(), -1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(VisibleBoxes().isEmpty());
    sink.SetParentWindow(nullptr);
    report::SetMessageSink(nullptr);
}
