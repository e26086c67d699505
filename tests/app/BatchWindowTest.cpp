/*
 * Runs whole batches through the main window and checks what the user sees while and after they
 * run: refusal boxes, the busy cursor, progress text and value, error reports, the preview, and
 * the files written. ProbeMessages replaces the message sink for its lifetime and snapshots the
 * window's state in each box, since the batch waits while a box is up. BatchWindowTest adds
 * RunBatch, which clicks the start button and waits for exactly one BatchFinished. The last two
 * tests close the window during a run to check that the batch stops and the preview stays down.
 */
#include "AppTestSupport.h"

#include "SheetPreviewWindow.h"

#include "report/ErrorReport.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using app::MainWindow;

namespace {

// Records every box together with what the window showed at that moment:
// the batch waits while a box is up, so this is the state the user sees.
class ProbeMessages final : public report::MessageSink {
public:
    // The window's state at the moment the box was shown.
    struct Box {
        QString text;
        QString caption;
        report::MessageIcon icon;
        QString progressText;
        int progressValue;
        bool busy;
        bool previewShown;
    };

    // Installs itself as the sink on construction; the destructor puts the previous sink back, so
    // each probe must be destroyed before the one it replaced.
    ProbeMessages(MainWindow& window, report::MessageSink& previous) : m_window(window), m_previous(previous)
    {
        report::SetMessageSink(this);
    }
    ~ProbeMessages() override { report::SetMessageSink(&m_previous); }

    void ShowMessage(const QString& text, const QString& caption, report::MessageIcon icon) override
    {
        // Reads progress, busy state and preview visibility at the moment of the box, before any
        // onBox action changes them.
        boxes.append({text, caption, icon, m_window.ProgressText(), m_window.ProgressValue(), m_window.IsBusy(),
                      m_window.Preview()->isVisible()});
        if (onBox)
            onBox();
    }
    bool AskYesNo(const QString& text, const QString& caption) override
    {
        // Yes/no questions are recorded like boxes and always answered no.
        ShowMessage(text, caption, report::MessageIcon::None);
        return false;
    }
    QStringList Texts() const
    {
        QStringList texts;
        for (const Box& box : boxes)
            texts.append(box.text);
        return texts;
    }

    QList<Box> boxes;
    // Runs while a box is up, that is while the batch waits for it.
    std::function<void()> onBox;

private:
    MainWindow& m_window;
    report::MessageSink& m_previous;
};

QString SampleVCard(const char* name)
{
    // Samples are taken from the source tree, not from the program folder of the test.
    return QStringLiteral(QUORLIN_SOURCE_DIR "/Samples/") + QString::fromUtf8(name);
}

}  // namespace

class BatchWindowTest : public AppTest {
protected:
    // Starts the batch with the button and waits until it has finished.
    void RunBatch(MainWindow& window)
    {
        // The spy is attached before the click, so a batch that finishes at once is still counted.
        QSignalSpy finished(&window, &MainWindow::BatchFinished);
        QTest::mouseClick(Find<QPushButton>("PushButton1"), Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
        // A second BatchFinished would mean the run was reported twice.
        EXPECT_EQ(finished.count(), 1);
    }
};

TEST_F(BatchWindowTest, RefusalsSayWhyAndConvertNothing)
{
    struct Case {
        const char* name;
        QStringList entries;
        bool besideSource;
        QString folder;
        QString message;
    };
    const QString file = Write(QStringLiteral("in/a.vcf"), "BEGIN:VCARD\nFN:A\nEND:VCARD\n");
    const QString missing = Path(QStringLiteral("no-such-folder/"));
    // The empty list is reported before the folder is checked, so the missing folder is not
    // mentioned in the first case.
    const Case cases[] = {
        {"an empty list, even with a missing folder", {}, false, missing, QStringLiteral("No files added.")},
        {"a missing output folder, named", {file}, false, missing,
         QStringLiteral("Folder does not exist. Please select another folder.\n") + missing},
        {"a file for a folder, named", {file}, false, file,
         QStringLiteral("Folder does not exist. Please select another folder.\n") + file},
    };
    MainWindow& window = OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeMessages probe(window, m_messages);
        SetEntries(c.entries);
        Find<QLineEdit>("Text1")->setText(c.folder);
        RunBatch(window);
        // Each refusal shows one box and starts no batch.
        ASSERT_EQ(probe.boxes.size(), 1);
        EXPECT_EQ(probe.boxes[0].text, c.message);
        EXPECT_TRUE(probe.boxes[0].caption.isEmpty()) << "application title";
        EXPECT_EQ(probe.boxes[0].icon, report::MessageIcon::None);
        EXPECT_FALSE(probe.boxes[0].busy);
        EXPECT_FALSE(window.IsConverting());
    }
    // Nothing is written beside the source when every run is refused.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("in/a.bmp"))));
}

TEST_F(BatchWindowTest, StartConvertingWritesASheetPerCardAndSaysDone)
{
    const QString john = Path(QStringLiteral("in/John Smith.vcf"));
    const QString zhang = Path(QStringLiteral("in/Zhang Wei.vcf"));
    Folder(QStringLiteral("in"));
    ASSERT_TRUE(QFile::copy(SampleVCard("John Smith.vcf"), john));
    ASSERT_TRUE(QFile::copy(SampleVCard("Zhang Wei.vcf"), zhang));
    const QString out = Folder(QStringLiteral("out"));

    MainWindow& window = OpenWindow();
    ProbeMessages probe(window, m_messages);
    SetEntries({john, zhang});
    Find<QLineEdit>("Text1")->setText(out + QLatin1Char('/'));

    QSignalSpy finished(&window, &MainWindow::BatchFinished);
    window.StartConverting();
    EXPECT_TRUE(window.IsConverting());
    EXPECT_EQ(window.PointerShape(), Qt::WaitCursor);
    // Called while converting, this must neither start a second run nor emit a second
    // BatchFinished.
    window.StartConverting();  // refused: one batch at a time
    ASSERT_TRUE(WaitFor([&] { return finished.count() > 0; }));
    // A short extra wait lets a wrongly queued second BatchFinished arrive before the count is
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(finished.count(), 1);

    EXPECT_EQ(probe.Texts(), QStringList{QStringLiteral("Done.")});
    const ProbeMessages::Box& done = probe.boxes.last();
    // By the time Done. shows, the bar is back to its idle text and value 0.
    EXPECT_EQ(done.progressText, QStringLiteral("Progress Bar"));
    EXPECT_EQ(done.progressValue, 0);
    EXPECT_FALSE(done.busy) << "the wait cursor is gone when Done. shows";
    EXPECT_FALSE(done.previewShown);

    for (const char* name : {"out/John Smith.bmp", "out/Zhang Wei.bmp"}) {
        SCOPED_TRACE(name);
        QImageReader reader(Path(QString::fromLatin1(name)));
        // Every sheet is 720 by 633 pixels.
        EXPECT_EQ(reader.size(), QSize(720, 633));
    }
    EXPECT_FALSE(window.IsConverting());
    EXPECT_EQ(window.PointerShape(), Qt::ArrowCursor);
    // The preview is left on the last entry converted.
    EXPECT_EQ(window.Preview()->Source(), zhang) << "the preview showed the last sheet";
    EXPECT_FALSE(window.Preview()->Content().name.trimmed().isEmpty());
}

TEST_F(BatchWindowTest, ErrorReportsShowWhileTheBarNamesTheEntry)
{
    MainWindow& window = OpenWindow();
    ProbeMessages probe(window, m_messages);
    const QString first = Path(QStringLiteral("gone/first.vcf"));
    const QString second = Path(QStringLiteral("gone/50% off.vcf"));
    SetEntries({first, second});
    QTest::mouseClick(Find<QRadioButton>("Option2"), Qt::LeftButton);

    RunBatch(window);

    // Both entries are missing, so there are two error boxes followed by Done.
    ASSERT_EQ(probe.boxes.size(), 3);
    const struct {
        QString name;
        int value;
    } expected[] = {{QStringLiteral("first.vcf"), 50}, {QStringLiteral("50% off.vcf"), 100}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ProbeMessages::Box& box = probe.boxes[i];
        EXPECT_EQ(box.caption, QStringLiteral("Application Error"));
        EXPECT_EQ(box.icon, report::MessageIcon::Warning);
        const QStringList lines = box.text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 4);
        EXPECT_FALSE(lines[0].isEmpty()) << "the description comes first";
        // The location line of the report is fixed text, the same for every entry.
        EXPECT_EQ(lines[1], QStringLiteral("in Quorlin2021/08/31.Form1.PushButton1_Click at line 124"));
        EXPECT_EQ(lines[2], QString());
        EXPECT_EQ(lines[3], QStringLiteral("Please email screenshot of this message to ") + report::SupportAddress());
        EXPECT_EQ(box.progressText, QStringLiteral("Processing: ") + expected[i].name);
        EXPECT_EQ(box.progressValue, expected[i].value);
        // The batch stays busy while an error box is up.
        EXPECT_TRUE(box.busy);
    }
    EXPECT_EQ(probe.boxes[2].text, QStringLiteral("Done."));
    EXPECT_EQ(Find<QWidget>("ProgressBar1")->property("text").toString(), QStringLiteral("Progress Bar"));
}

TEST_F(BatchWindowTest, ClosingTheWindowStopsARunningBatch)
{
    QStringList entries;
    for (int i = 0; i < 40; ++i)
        entries.append(SampleVCard("Jose Muller.vcf"));
    MainWindow& window = OpenWindow();
    SetEntries(entries);
    Find<QLineEdit>("Text1")->setText(m_dir.path() + QLatin1Char('/'));
    window.StartConverting();
    // Closing right after the start stops the run at once, with no waiting for events.
    window.close();
    EXPECT_FALSE(window.IsConverting());
    EXPECT_FALSE(window.IsBusy());
}

// Entries already under way when the window closes are still finished by the
// batch; their sheets must not bring the preview back.
TEST_F(BatchWindowTest, AStoppedBatchShowsNoLaterSheet)
{
    const QString card = SampleVCard("Jose Muller.vcf");
    MainWindow& window = OpenWindow();
    ProbeMessages probe(window, m_messages);
    // The box raised by the missing second entry closes the window while it is up. By then the
    // first sheet has shown the preview, and the two cards after it must not show it again.
    probe.onBox = [&] { window.close(); };
    SetEntries({card, Path(QStringLiteral("gone/a.vcf")), card, card});
    Find<QLineEdit>("Text1")->setText(m_dir.path() + QLatin1Char('/'));
    window.StartConverting();
    ASSERT_TRUE(WaitFor([&] { return !window.IsConverting(); }));
    // Lets any sheets finished after the close deliver their queued events before the preview is
    // checked.
    QCoreApplication::processEvents();
    ASSERT_EQ(probe.boxes.size(), 1);
    EXPECT_TRUE(probe.boxes[0].previewShown);
    EXPECT_FALSE(window.Preview()->isVisible());
}
