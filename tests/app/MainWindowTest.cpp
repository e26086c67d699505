#include "AppTestSupport.h"

#include "MessageBoxSink.h"
#include "SheetPreviewWindow.h"

#include "paths/PathHelpers.h"
#include "report/ErrorReport.h"
#include "report/Messages.h"
#include "settings/SampleFiles.h"

#include <QApplication>
#include <QDataStream>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <thread>

using app::MainWindow;

namespace {

// Expected geometry of one control, looked up by its object name.
struct Placement {
    const char* name;
    QRect pixels;  // twips / 15, to nearest, relative to the container
};

// A 16 x 16, 32-bit Windows cursor (.cur) or icon (.ico) file.
QByteArray PointerFile(bool cursor, int hotX, int hotY)
{
    // The data is written little-endian, as the file format requires; layout is a 6-byte header,
    // one 16-byte directory entry, a 40-byte bitmap header, then the pixels and the mask.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Pixel bytes are 16 × 16 × 4 = 1024; the mask takes 16 rows of 4 bytes each = 64.
    const quint32 pixels = 16 * 16 * 4;
    const quint32 mask = 16 * 4;
    // Header: a reserved zero, then type 2 for a cursor or 1 for an icon, then an image count of
    // 1.
    out << quint16(0) << quint16(cursor ? 2 : 1) << quint16(1);
    // Directory entry. For a cursor the two 16-bit fields hold the hot spot, while for an icon
    // they hold plane count 1 and bit depth 32. Then come the data size 40 + 1024 + 64 = 1128 and
    // the data offset 22 (6 + 16).
    out << quint8(16) << quint8(16) << quint8(0) << quint8(0) << quint16(cursor ? hotX : 1)
        << quint16(cursor ? hotY : 32) << quint32(40 + pixels + mask) << quint32(22);
    // Bitmap header with height 32, twice the width, because the height given covers the colour
    // image and the mask together.
    out << quint32(40) << qint32(16) << qint32(32) << quint16(1) << quint16(32) << quint32(0)
        << quint32(pixels + mask) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    for (quint32 i = 0; i < 16 * 16; ++i)
        out << quint32(0xFF2040C0);
    // An all-zero mask.
    for (quint32 i = 0; i < mask; ++i)
        out << quint8(0);
    return bytes;
}

}  // namespace

TEST_F(AppTest, ControlsSitAtTheirDesignPlaces)
{
    MainWindow& window = OpenWindow();
    // Client area 8040 x 6525 twips.
    EXPECT_EQ(window.centralWidget()->size(), QSize(536, 435));

    // Each rectangle is relative to its parent: Option1, Frame4 and Option2 are placed inside
    // Frame3, and Text1 and PushButton2 inside Frame4.
    const Placement placements[] = {
        {"ListView1", {8, 8, 520, 158}},     {"PushButton4", {8, 173, 256, 27}},
        {"PushButton7", {272, 173, 256, 27}}, {"PushButton8", {8, 207, 256, 27}},
        {"PushButton6", {272, 207, 256, 27}}, {"Frame3", {8, 237, 520, 121}},
        {"Option1", {16, 20, 241, 17}},       {"Frame4", {32, 34, 456, 54}},
        {"Text1", {16, 20, 378, 23}},         {"PushButton2", {400, 20, 40, 23}},
        {"Option2", {16, 94, 241, 17}},       {"PushButton1", {8, 366, 520, 27}},
        {"ProgressBar1", {8, 401, 520, 27}},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        QWidget* widget = Find<QWidget>(p.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), p.pixels);
    }
    // The nesting of parents that the relative rectangles above rely on.
    EXPECT_EQ(Find<QWidget>("Text1")->parentWidget(), Find<QWidget>("Frame4"));
    EXPECT_EQ(Find<QWidget>("Frame4")->parentWidget(), Find<QWidget>("Frame3"));
}

TEST_F(AppTest, CaptionsFontsAndColumnAreAsDesigned)
{
    MainWindow& window = OpenWindow();
    EXPECT_EQ(window.objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorlin"));
    EXPECT_EQ(report::ApplicationTitle(), QStringLiteral("Quorlin"));
    EXPECT_FALSE(window.windowIcon().isNull());

    // The captions as designed, with the keyboard mnemonic ("&" before the
    // underlined letter) as the only addition.
    const std::pair<const char*, const char*> buttons[] = {
        {"PushButton4", "&Add VCF File(s)"},  {"PushButton7", "Add All VCF File(s) &In Folder"},
        {"PushButton8", "&Clear List"},       {"PushButton6", "&Load Sample/Example Files"},
        {"PushButton2", "..."},               {"PushButton1", "&Start Converting"},
    };
    // Letters already used as mnemonics, stored in lower case, so a letter may appear only once
    // across the buttons regardless of case.
    QSet<QChar> mnemonics;
    for (const auto& [name, caption] : buttons) {
        SCOPED_TRACE(name);
        auto* button = Find<QPushButton>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        // The "..." button has no '&' and is skipped by the mnemonic check.
        const qsizetype amp = button->text().indexOf(QLatin1Char('&'));
        if (amp >= 0) {
            EXPECT_FALSE(mnemonics.contains(button->text()[amp + 1].toLower())) << "each letter once";
            mnemonics.insert(button->text()[amp + 1].toLower());
        }
        EXPECT_EQ(button->font().family(), QStringLiteral("Arial"));
        // 11.25 points exactly, compared as a double.
        EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 11.25);
        EXPECT_TRUE(button->font().bold());
    }
    EXPECT_EQ(Find<QRadioButton>("Option1")->text(), QStringLiteral("Save results &to this folder:"));
    EXPECT_EQ(Find<QRadioButton>("Option2")->text(), QStringLiteral("Save results in folder of &original file"));
    EXPECT_EQ(Find<QGroupBox>("Frame3")->title(), QStringLiteral("Save Option"));
    EXPECT_TRUE(Find<QGroupBox>("Frame4")->title().isEmpty());
    EXPECT_EQ(Find<QProgressBar>("ProgressBar1")->text(), QStringLiteral("Progress Bar"));

    const QFont font = Find<QWidget>("Text1")->font();
    EXPECT_EQ(font.family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.0);
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(window.centralWidget()->palette().color(QPalette::Window), QColor(Qt::white));

    app::FileListView& list = List();
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral(" VCF File(s)"));
    EXPECT_EQ(list.columnCount(), 1);
    // At least its 7000 twips, and as wide as the list.
    EXPECT_GE(list.columnWidth(0), 467);
    EXPECT_EQ(list.columnWidth(0), list.viewport()->width());
    // Entries expand to their contacts, so the root shows its branches.
    EXPECT_TRUE(list.rootIsDecorated());
    EXPECT_EQ(list.toolTip(),
              QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to right "
                             "and out of window to reveal full names."));
    // The list comes first in the tab order, then the add buttons.
    QStringList tabOrder;
    // Walks the focus chain from the list and skips the list's own child widgets, such as the
    // header, scroll bars and viewport. Tab-focusable widgets are collected until the list and
    // three more are found.
    for (QWidget* w = &list; tabOrder.size() < 4; w = w->nextInFocusChain()) {
        if (w == &list || (!list.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)))
            tabOrder.append(w->objectName());
    }
    EXPECT_EQ(tabOrder, (QStringList{"ListView1", "PushButton4", "PushButton7", "PushButton8"}));
}

TEST_F(AppTest, FirstStartShowsDefaultsAndStoresTheFolder)
{
    OpenWindow();
    EXPECT_TRUE(Find<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(Find<QGroupBox>("Frame4")->isEnabled());
    const QString desktop = paths::GetDesktopFolder();
    // The stored default folder ends in a slash, and the box shows it unchanged.
    EXPECT_TRUE(desktop.endsWith(QLatin1Char('/')));
    EXPECT_EQ(Find<QLineEdit>("Text1")->text(), desktop);
    // Filling the box at start-up counts as a change.
    EXPECT_TRUE(Store().Contains(QStringLiteral("Text1")));
    EXPECT_EQ(Store().Get(settings::kOutputFolder), desktop);
    EXPECT_TRUE(m_messages.Boxes().isEmpty());
}

TEST_F(AppTest, ChoicesSurviveARestart)
{
    OpenWindow();
    auto* text = Find<QLineEdit>("Text1");
    text->clear();
    QTest::keyClicks(text, QStringLiteral("/out/cards"));
    QTest::mouseClick(Find<QRadioButton>("Option2"), Qt::LeftButton);

    // Reopening reads the stored values back: the second option, a disabled folder box and the
    // typed path.
    OpenWindow();
    EXPECT_FALSE(Find<QRadioButton>("Option1")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>("Option2")->isChecked());
    EXPECT_FALSE(Find<QGroupBox>("Frame4")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("Text1")->text(), QStringLiteral("/out/cards"));
}

TEST_F(AppTest, OptionClicksStoreBothValuesAndSwitchTheFolderBox)
{
    OpenWindow();
    auto* option1 = Find<QRadioButton>("Option1");
    auto* option2 = Find<QRadioButton>("Option2");
    auto* frame4 = Find<QGroupBox>("Frame4");

    QTest::mouseClick(option2, Qt::LeftButton);
    // Each click stores both options as the strings "True" and "False", not just the one that was
    // clicked.
    EXPECT_EQ(Store().Read(QStringLiteral("Option1"), QString()), QStringLiteral("False"));
    EXPECT_EQ(Store().Read(QStringLiteral("Option2"), QString()), QStringLiteral("True"));
    EXPECT_FALSE(frame4->isEnabled());
    // Disabling Frame4 also disables the text box and the browse button inside it.
    EXPECT_FALSE(Find<QWidget>("Text1")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("PushButton2")->isEnabled());

    QTest::mouseClick(option1, Qt::LeftButton);
    EXPECT_EQ(Store().Read(QStringLiteral("Option1"), QString()), QStringLiteral("True"));
    EXPECT_EQ(Store().Read(QStringLiteral("Option2"), QString()), QStringLiteral("False"));
    EXPECT_TRUE(frame4->isEnabled());
}

TEST_F(AppTest, TypingStoresEveryIntermediateText)
{
    OpenWindow();
    auto* text = Find<QLineEdit>("Text1");
    text->clear();
    // Clearing the box counts as a change and stores the empty text.
    EXPECT_EQ(Store().Get(settings::kOutputFolder), QString());
    QString typed;
    for (const QChar c : QStringLiteral("/tmp/x")) {
        QTest::keyClick(text, c.toLatin1());
        typed += c;
        EXPECT_EQ(Store().Get(settings::kOutputFolder), typed);
    }
    // Backspace stores the shortened text as well, so every edit is written at once.
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(Store().Get(settings::kOutputFolder), QStringLiteral("/tmp/"));
}

TEST_F(AppTest, BrowseButtonPutsTheChosenFolderIntoTheBox)
{
    struct Case {
        const char* name;
        QString answer;
        QString expectedText;  // empty: the box keeps its text
        QString expectedLast;
    };
    // Each case gives one chooser answer. The box text must gain a single trailing slash, while
    // the last browsed folder is stored without one, except for the root "/".
    const Case cases[] = {
        {"cancel changes nothing", QString(), QString(), QStringLiteral("/start")},
        {"a folder gets a trailing slash", QStringLiteral("/data/cards"), QStringLiteral("/data/cards/"),
         QStringLiteral("/data/cards")},
        {"the root stays as it is", QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/")},
        {"a chooser's own trailing slash is not doubled", QStringLiteral("/data/out/"),
         QStringLiteral("/data/out/"), QStringLiteral("/data/out")},
    };
    OpenWindow();
    auto* text = Find<QLineEdit>("Text1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text->setText(QStringLiteral("/before/"));
        // Each case resets the box and the last browsed folder, so expectations do not depend on
        // the previous case.
        Store().Set(settings::kLastBrowsedFolder, QStringLiteral("/start"));
        m_choosers.folderCalls.clear();
        m_choosers.folderAnswers = {c.answer};

        QTest::mouseClick(Find<QPushButton>("PushButton2"), Qt::LeftButton);

        ASSERT_EQ(m_choosers.folderCalls.size(), 1);
        EXPECT_EQ(m_choosers.folderCalls[0].title, QStringLiteral("Please select folder:"));
        EXPECT_EQ(m_choosers.folderCalls[0].startFolder, QStringLiteral("/start"));
        // An empty expectedText means the cancelled chooser left the "/before/" text in place.
        const QString expected = c.expectedText.isEmpty() ? QStringLiteral("/before/") : c.expectedText;
        EXPECT_EQ(text->text(), expected);
        EXPECT_EQ(Store().Get(settings::kOutputFolder), expected);
        EXPECT_EQ(Store().Get(settings::kLastBrowsedFolder), c.expectedLast);
    }
    EXPECT_TRUE(m_messages.Boxes().isEmpty());
}

TEST_F(AppTest, PointerShowsHandOverButtonsArrowElsewhereAndWaitWhileBusy)
{
    MainWindow& window = OpenWindow();
    // Sends an enter or leave event straight to a widget, without real pointer movement.
    auto send = [](const char* what, QObject* target, QEvent::Type type) {
        SCOPED_TRACE(what);
        QEvent event(type);
        QCoreApplication::sendEvent(target, &event);
    };
    QWidget* start = Find<QWidget>("PushButton1");
    QWidget* frame = Find<QWidget>("Frame3");

    send("enter button", start, QEvent::Enter);
    EXPECT_EQ(window.PointerShape(), Qt::PointingHandCursor);
    send("leave button", start, QEvent::Leave);
    EXPECT_EQ(window.PointerShape(), Qt::ArrowCursor);
    send("enter button", start, QEvent::Enter);
    // Entering the frame after the button brings back the arrow, because the last widget entered
    // is the one that decides.
    send("enter frame", frame, QEvent::Enter);
    EXPECT_EQ(window.PointerShape(), Qt::ArrowCursor);

    window.SetBusy(true);
    EXPECT_EQ(window.PointerShape(), Qt::WaitCursor);
    send("enter button while busy", start, QEvent::Enter);
    send("enter frame while busy", frame, QEvent::Enter);
    EXPECT_EQ(window.PointerShape(), Qt::WaitCursor);
    window.SetBusy(true);
    window.SetBusy(false);
    // Two SetBusy(true) calls and one SetBusy(false) still leave the window busy, so the wait
    // pointer stays.
    EXPECT_EQ(window.PointerShape(), Qt::WaitCursor) << "busy calls nest";
    window.SetBusy(false);
    EXPECT_EQ(window.PointerShape(), Qt::ArrowCursor);
}

TEST_F(AppTest, PointerFilesBesideTheProgramAreUsed)
{
    MainWindow& plain = OpenWindow();
    // With no pointer files beside the program, the standard pointing hand is used.
    EXPECT_EQ(plain.HandCursor().shape(), Qt::PointingHandCursor);

    // A cursor file with hot spot (3, 2) and an icon file, both placed where the window loads
    // pointer files from at start-up.
    Write(QStringLiteral("program/HAND-M.CUR"), PointerFile(true, 3, 2));
    Write(QStringLiteral("program/drag.ico"), PointerFile(false, 0, 0));
    MainWindow& window = OpenWindow();
    EXPECT_EQ(window.HandCursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(window.HandCursor().hotSpot(), QPoint(3, 2));
    EXPECT_EQ(window.HandCursor().pixmap().size(), QSize(16, 16));

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(Find<QWidget>("PushButton4"), &enter);
    EXPECT_EQ(window.PointerShape(), Qt::BitmapCursor);

    SetEntries({QStringLiteral("a"), QStringLiteral("b")});
    QTest::mousePress(List().viewport(), Qt::LeftButton, Qt::NoModifier,
                      List().visualItemRect(List().topLevelItem(0)).center());
    // The icon file becomes the pointer shown while dragging entries.
    EXPECT_EQ(List().viewport()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseRelease(List().viewport(), Qt::LeftButton, Qt::NoModifier,
                        List().visualItemRect(List().topLevelItem(0)).center());
    EXPECT_TRUE(m_messages.Boxes().isEmpty());
}

TEST_F(AppTest, SkinFileRestylesTheWindow)
{
    // A style sheet in a "program/x" file, which the window picks up at start-up.
    Write(QStringLiteral("program/x/o.cjs"), "QPushButton { color: rgb(1, 2, 3); }");
    MainWindow& window = OpenWindow();
    EXPECT_TRUE(window.styleSheet().contains(QStringLiteral("rgb(1, 2, 3)")));
    // With a skin applied, the background is no longer white but 240, 240, 240.
    EXPECT_EQ(window.centralWidget()->palette().color(QPalette::Window), QColor(240, 240, 240));
    EXPECT_TRUE(m_messages.Boxes().isEmpty());
}

// Sample files: recorded once at the first start, added once, and the
// question asked on every press.
TEST_F(AppTest, SamplesAreRecordedOnceAndLoadedWithoutDuplicates)
{
    const QString a = Write(QStringLiteral("program/Samples/a.vcf"), "x");
    const QString b = Write(QStringLiteral("program/Samples/b.vcf"), "x");
    OpenWindow();
    const QString recorded = Store().Get(settings::kSnapshot);
    // The record is scrambled text; unscrambled, it holds the sample paths joined by '|'.
    EXPECT_EQ(settings::UnscrambleText(recorded), a + QLatin1Char('|') + b);

    // Written only while empty: a later start keeps the first record.
    Write(QStringLiteral("program/Samples/c.vcf"), "x");
    OpenWindow();
    EXPECT_EQ(Store().Get(settings::kSnapshot), recorded);

    // b is already in the list, so loading the samples adds only a, after it.
    SetEntries({b});
    m_messages.SetNextAnswer(true);
    QTest::mouseClick(Find<QPushButton>("PushButton6"), Qt::LeftButton);
    EXPECT_EQ(List().Entries(), (QStringList{b, a}));
    ASSERT_EQ(m_opened.size(), 1);
    // On a yes answer, the sample folder is opened with a trailing slash.
    EXPECT_EQ(m_opened[0], QUrl::fromLocalFile(m_sampleFolder + QLatin1Char('/')));

    m_messages.SetNextAnswer(false);
    QTest::mouseClick(Find<QPushButton>("PushButton6"), Qt::LeftButton);
    // A second load with a no answer adds no duplicates and opens nothing more.
    EXPECT_EQ(List().Entries(), (QStringList{b, a}));
    EXPECT_EQ(m_opened.size(), 1);

    const QString question = QString::fromLatin1(settings::kOpenSampleFolderQuestion);
    ASSERT_EQ(m_messages.Boxes().size(), 2);
    for (const RecordingMessages::Box& box : m_messages.Boxes()) {
        EXPECT_TRUE(box.question);
        EXPECT_EQ(box.text, question);
        EXPECT_TRUE(box.caption.isEmpty()) << "application title";
    }
    EXPECT_EQ(question, QStringLiteral("Would you like this software to open the folder where these sample files "
                                       "are stored (so that you can view them before working with them)?"));
}

TEST_F(AppTest, WithoutSampleFolderNothingIsAddedButTheQuestionComes)
{
    OpenWindow();
    // The key is written even when no sample folder exists, with empty text.
    EXPECT_TRUE(Store().Contains(QStringLiteral("Snapshot")));
    EXPECT_EQ(Store().Get(settings::kSnapshot), QString());
    m_messages.SetNextAnswer(true);
    QTest::mouseClick(Find<QPushButton>("PushButton6"), Qt::LeftButton);
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(m_messages.Boxes().size(), 1);
    EXPECT_EQ(m_opened.size(), 1);
}

// Its place beside the window is PlaceBeside's (BatchViewTest.cpp), from the
// window's frame and its Stop controls.
TEST_F(AppTest, PreviewIsABorderlessSheetBesideTheWindow)
{
    MainWindow& window = OpenWindow();
    app::SheetPreviewWindow* preview = window.Preview();
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Print Preview"));
    EXPECT_TRUE(preview->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(preview->size(), QSize(720, 633));
    // A sheet with only a name filled in, enough to give the preview something to draw.
    card::SheetContent content;
    content.name = QStringLiteral("Ada Lovelace");
    preview->ShowSheet(QStringLiteral("/cards/ada.vcf"), content);
    preview->ShowBeside(window, window.StopControlsRect());
    // Global rectangles of the Start button and the progress bar; their union is what
    // StopControlsRect must report.
    const QRect stop(Find<QWidget>("PushButton1")->mapToGlobal(QPoint(0, 0)), Find<QWidget>("PushButton1")->size());
    const QRect bar(Find<QWidget>("ProgressBar1")->mapToGlobal(QPoint(0, 0)), Find<QWidget>("ProgressBar1")->size());
    EXPECT_EQ(window.StopControlsRect(), stop.united(bar));
    EXPECT_EQ(preview->frameGeometry(), app::PlaceBeside(QSize(720, 633), window.frameGeometry(), stop.united(bar),
                                                         window.screen()->availableGeometry()));
    const QImage shown = preview->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(720, 633));
    // Grabs the preview and checks a pixel near the bottom middle, which must be white background.
    EXPECT_EQ(QColor(shown.pixel(360, 620)), QColor(Qt::white)) << "between the cards";
    preview->hide();
}

TEST_F(AppTest, ClosingTheWindowStopsAScanInProgress)
{
    // Two hundred nested folders make a scan long enough to still be running when the window
    // closes.
    for (int i = 0; i < 200; ++i)
        Write(QStringLiteral("tree/f%1/g/card.vcf").arg(i), "x");
    MainWindow& window = OpenWindow();
    m_choosers.folderAnswers = {Path(QStringLiteral("tree"))};
    window.AddAllInFolder();
    // Its end is only seen through the event loop, which has not run yet.
    ASSERT_TRUE(window.IsScanning()) << "the scan must still be under way when the window closes";
    // Closing the window stops the scan without the event loop running, and no conversion is left
    // going either.
    window.close();
    EXPECT_FALSE(window.IsScanning());
    EXPECT_FALSE(window.IsConverting());
}

// The real message boxes: each is found while it is up, checked and answered.
TEST(MessageBoxSinkTest, ShowsWarningsPlainBoxesAndQuestions)
{
    app::MessageBoxSink sink;
    report::SetMessageSink(&sink);
    report::SetApplicationTitleText(QStringLiteral("Quorlin"));

    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    };
    Seen seen;
    // Button the timer clicks on the next box it finds; changed before each question.
    QMessageBox::StandardButton press = QMessageBox::Ok;
    QTimer answerer;
    answerer.setInterval(10);
    // Every 10 ms, the timer looks for the active modal message box, records what it shows, and
    // clicks the chosen button.
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        box->button(press)->click();
    });
    answerer.start();

    // Formats the same report shown below, so the box's text can be compared with it exactly.
    const QString report = report::FormatErrorReport(QStringLiteral("File not found"),
                                                     QStringLiteral("in Quorlin2021/08/31.Form1.PushButton1_Click "), 124);
    report::ShowErrorReport(QStringLiteral("File not found"), QStringLiteral("in Quorlin2021/08/31.Form1.PushButton1_Click "),
                            124);
    EXPECT_EQ(seen.title, QStringLiteral("Application Error"));
    EXPECT_EQ(seen.text, report);
    EXPECT_EQ(report, QStringLiteral("File not found\nin Quorlin2021/08/31.Form1.PushButton1_Click at line 124\n\n"
                                     "Please email screenshot of this message to support@quorlin.example"));
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);

    report::ShowPlainMessage(QStringLiteral("Done."));
    EXPECT_EQ(seen.title, QStringLiteral("Quorlin"));
    EXPECT_EQ(seen.text, QStringLiteral("Done."));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);

    press = QMessageBox::Yes;
    EXPECT_TRUE(report::AskYesNoQuestion(QStringLiteral("Open?")));
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    press = QMessageBox::No;
    EXPECT_FALSE(report::AskYesNoQuestion(QStringLiteral("Open?")));

    // From a worker thread the box still opens on the window's thread, and
    // the worker gets the answer.
    press = QMessageBox::Yes;
    // -1 marks "not answered yet"; the worker sets 1 or 0.
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = report::AskYesNoQuestion(QStringLiteral("From a worker?")) ? 1 : 0; });
    // qWaitFor runs the event loop, which lets the worker's box appear on this thread and the
    // timer answer it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.load() != -1; }, 30000));
    worker.join();
    EXPECT_EQ(answer.load(), 1);
    EXPECT_EQ(seen.text, QStringLiteral("From a worker?"));
    answerer.stop();

    // Once the main window closes, a worker no longer waits for a box: the
    // window's thread may be joining it and never show one.
    QWidget window;
    // With a parent window set and then closed, a question from a worker gets No at once and no
    // box is shown.
    sink.SetParentWindow(&window);
    window.show();
    window.close();
    answer = -1;
    std::thread late([&] { answer = report::AskYesNoQuestion(QStringLiteral("Too late?")) ? 1 : 0; });
    late.join();  // no event processing here: a waiting worker would hang the test
    EXPECT_EQ(answer.load(), 0);
    QCoreApplication::processEvents();
    // The late question left no box behind for the event loop to show.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    sink.SetParentWindow(nullptr);
    report::SetMessageSink(nullptr);
}

// A worker whose box is still up when the main window closes is released
// with No; the box, answered later, no longer reaches the worker.
TEST(MessageBoxSinkTest, WorkerReleasedWhileItsBoxIsUpGetsNo)
{
    app::MessageBoxSink sink;
    report::SetMessageSink(&sink);
    QWidget window;
    sink.SetParentWindow(&window);
    window.show();

    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = report::AskYesNoQuestion(QStringLiteral("Still there?")) ? 1 : 0; });
    bool answered = false;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Answers only the first box it finds; later timer ticks do nothing.
        if (!box || answered)
            return;
        answered = true;
        // Closing the window releases the waiting worker with No, and the join shows the worker
        // has already returned.
        window.close();
        worker.join();  // released without this thread going back to its event loop
        // Yes is clicked only after the worker has finished, so it cannot change the worker's
        // answer.
        box->button(QMessageBox::Yes)->click();
    });
    answerer.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 30000));
    answerer.stop();
    // The worker kept the No it received at close, not the later Yes.
    EXPECT_EQ(answer.load(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    sink.SetParentWindow(nullptr);
    report::SetMessageSink(nullptr);
}
