#include "AppTestSupport.h"

#include "BatchRunner.h"
#include "SheetPreviewWindow.h"

#include "page/Stock.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using app::MainWindow;

namespace {

// A vCard file of `count` contacts.
QByteArray Contacts(int count)
{
    QByteArray file;
    for (int i = 1; i <= count; ++i)
        file += "BEGIN:VCARD\r\nN:Person;P" + QByteArray::number(i) + ";;;\r\nEND:VCARD\r\n";
    return file;
}

qint64 CoveredArea(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

}  // namespace

// What a stopped run is measured against: every contact of the list, laid
// out as the run lays it out. Files that cannot be read give nothing.
class PlannedSheetsTest : public TempTreeTest {};

TEST_F(PlannedSheetsTest, CountEveryContactAsTheRunLaysItOut)
{
    const QStringList files{Write(QStringLiteral("three.vcf"), Contacts(3)), Path(QStringLiteral("gone.vcf")),
                            Write(QStringLiteral("empty.vcf"), "no card here"),
                            Write(QStringLiteral("nine.vcf"), Contacts(9))};
    const page::Stock* letter = page::FindStock(QStringLiteral("letter-10"));
    ASSERT_NE(letter, nullptr);
    ASSERT_EQ(letter->CardCount(), 10);
    struct Case {
        const char* name;
        const page::Stock* stock;
        batch::Fill fill;
        int start;
        batch::BackSide back;
        int planned;
    };
    const Case cases[] = {
        {"one sheet per contact", nullptr, batch::Fill::Same, 1, batch::BackSide::None, 12},
        {"one stock page per contact", letter, batch::Fill::Same, 1, batch::BackSide::None, 12},
        {"each page with its back", letter, batch::Fill::Same, 1, batch::BackSide::QrCode, 24},
        {"twelve cards side by side on two pages", letter, batch::Fill::Mixed, 1, batch::BackSide::None, 2},
        {"mixed, starting on the last card", letter, batch::Fill::Mixed, 10, batch::BackSide::None, 3},
        {"mixed, starting past the sheet's end counts as the last card", letter, batch::Fill::Mixed, 99,
         batch::BackSide::None, 3},
        {"mixed with backs", letter, batch::Fill::Mixed, 9, batch::BackSide::QrCode, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        batch::BatchOptions options;
        options.files = files;
        options.stock = c.stock;
        options.fill = c.fill;
        options.startPosition = c.start;
        options.back = c.back;
        EXPECT_EQ(app::PlannedSheets(options), c.planned);
    }
    batch::BatchOptions options;
    options.files = files;
    EXPECT_EQ(app::PlannedSheets(options, [] { return true; }), 0) << "abandoned before the first entry";
}

// The preview's place, from the main window's frame, the controls to keep
// in sight ("Stop Converting" and the bar along its bottom) and the screen.
TEST(PlaceBeside, PutsThePreviewWhereItCoversTheLeastOfTheStopControls)
{
    const QSize preview(720, 633);
    const QSize main(536, 465);  // with its title bar
    const QRect keepAt(8, 396, 520, 62);  // within the main window
    struct Case {
        const char* name;
        QRect screen;
        QPoint mainAt;
        QRect expected;
    };
    const Case cases[] = {
        {"room on the right: beside it, tops aligned", {0, 0, 1920, 1080}, {100, 200}, {644, 200, 720, 633}},
        {"room on the left only", {0, 0, 1920, 1080}, {1300, 300}, {572, 300, 720, 633}},
        {"a screen's free area that does not start at 0", {0, 40, 1920, 1040}, {1300, 20}, {572, 40, 720, 633}},
        {"room below only", {0, 0, 1024, 1400}, {244, 50}, {151, 523, 720, 633}},
        {"room above only", {0, 0, 1024, 1400}, {244, 900}, {151, 259, 720, 633}},
        // Centred on 1920 x 1080 neither side holds the preview: it keeps to
        // the screen's edge and ends above Stop, over a strip of the list.
        {"no room beside it: over the list's edge, Stop in sight", {0, 0, 1920, 1080}, {692, 307},
         {1200, 62, 720, 633}},
        {"no room on any side: over the window's side, Stop in sight", {0, 0, 1280, 800}, {372, 300},
         {560, 55, 720, 633}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect owner(c.mainAt, main);
        const QRect keep = keepAt.translated(c.mainAt);
        const QRect placed = app::PlaceBeside(preview, owner, keep, c.screen);
        EXPECT_EQ(placed, c.expected);
        EXPECT_TRUE(c.screen.contains(placed));
        EXPECT_EQ(CoveredArea(placed, keep), 0) << "Stop and the bar stay in sight";
    }

    // A screen smaller than the preview: it keeps the top-left corner in
    // the screen and covers as little of the controls as it can.
    const QRect small(0, 0, 800, 600);
    const QRect owner(QPoint(0, 100), main);
    const QRect placed = app::PlaceBeside(preview, owner, keepAt.translated(owner.topLeft()), small);
    EXPECT_EQ(placed, QRect(80, 0, 720, 633));
}

// Run by ctest as "app_wide_screen" on a 1920 x 1080 offscreen screen: the
// real main window at its default size, centred (where neither side holds
// the preview) and off to either side, runs a batch; the preview that comes
// up leaves "Stop Converting" and the progress bar uncovered, stays on the
// screen, and keeps off the window where there is room beside it.
class WideScreenTest : public AppTest {};

TEST_F(WideScreenTest, ThePreviewOfARunningBatchLeavesStopInSight)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (screen.width() < 1600 || screen.height() < 900)
        GTEST_SKIP() << "runs as the ctest test app_wide_screen, on a 1920 x 1080 screen";
    const QString many = Write(QStringLiteral("in/many.vcf"), Contacts(40));
    const QString out = Folder(QStringLiteral("out"));
    for (const QPoint offset : {QPoint(0, 0), QPoint(-600, 0), QPoint(600, 0), QPoint(-600, -200)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y()).toStdString());
        MainWindow& window = OpenWindow();
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen.center() + offset);
        window.move(frame.topLeft());
        QCoreApplication::processEvents();
        SetEntries({many, many});
        Find<QLineEdit>("Text1")->setText(out + QLatin1Char('/'));
        QRect previewAt;
        QRect stopAt;
        QRect barAt;
        QSignalSpy finished(&window, &MainWindow::BatchFinished);
        window.StartConverting();
        ASSERT_TRUE(WaitFor([&] {
            if (window.Preview()->isVisible() && previewAt.isNull()) {
                previewAt = window.Preview()->frameGeometry();
                auto* stop = Find<QPushButton>("PushButton1");
                QWidget* bar = Find<QWidget>("ProgressBar1");
                stopAt = QRect(stop->mapToGlobal(QPoint(0, 0)), stop->size());
                barAt = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            }
            return finished.count() > 0;
        }));
        ASSERT_FALSE(previewAt.isNull()) << "the preview came up";
        EXPECT_TRUE(screen.contains(previewAt));
        EXPECT_FALSE(previewAt.intersects(stopAt)) << "Stop Converting is covered";
        EXPECT_FALSE(previewAt.intersects(barAt)) << "the progress bar is covered";
        if (offset.x() != 0) {
            EXPECT_FALSE(previewAt.intersects(window.frameGeometry())) << "there is room beside the window";
        }
        CloseWindow();
    }
}
