/*
 * Drives the main window's file list with simulated keys, mouse presses, held moves and drops,
 * then checks the paths the list ends up holding. Small helpers turn a row number into a point in
 * the viewport and send left-button events to that viewport, which is where the list's mouse
 * handling receives them. The table-driven tests reset the list with SetEntries before every case,
 * so no entries or selection carry over from one case to the next. ScanTreeTest builds a folder
 * tree on disk; the folder scans it starts finish through the event loop, so WaitForScans must run
 * before entries are checked.
 */
#include "AppTestSupport.h"

#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <unistd.h>

using app::FileListView;

namespace {

// Centre of a row's visual rectangle in viewport coordinates, the point the press, move and
// double-click helpers aim at; the row must exist.
QPoint RowCentre(FileListView& list, int row)
{
    return list.visualItemRect(list.topLevelItem(row)).center();
}

void Press(FileListView& list, QPoint at)
{
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void Release(FileListView& list, QPoint at)
{
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Builds the move event by hand so that its buttons field reports the left button as held, which
// is the state the list's drag handling reacts to. The MoveFree step uses QTest::mouseMove
// instead, for a move the cases treat as made with no button held.
void MoveHeld(FileListView& list, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), list.viewport()->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &move);
}

// Gives -1 when nothing is selected, otherwise the row of the first selected item, so a case can
// expect "no selection" as a number.
int SelectedRow(FileListView& list)
{
    const auto selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.indexOfTopLevelItem(selected.first());
}

// A point 8 pixels below the last row's bottom edge at its centre x, which hits no item; it needs
// at least one entry, because on an empty list Count() - 1 is -1.
QPoint BelowLastRow(FileListView& list)
{
    const QRect last = list.visualItemRect(list.topLevelItem(list.Count() - 1));
    return QPoint(last.center().x(), last.bottom() + 8);
}

}  // namespace

TEST_F(AppTest, DeleteAndDoubleClickRemoveTheSelectedEntryUnlessRefused)
{
    // DoubleClickRow2 aims at row 2 whatever is selected; DoubleClickEmpty aims below the last
    // row, where the selected entry is the one removed.
    enum class Action { Delete, ShiftDelete, Backspace, DoubleClickRow2, DoubleClickEmpty };
    struct Case {
        const char* name;
        QStringList entries;
        int selected;  // -1: none
        // When set, the action runs between SetBusy(true) and SetBusy(false), and the list must
        // then stay as it was.
        bool busy;
        Action action;
        QStringList expected;
    };
    const QStringList abc{QStringLiteral("/a.vcf"), QStringLiteral("/b.vcf"), QStringLiteral("/c.vcf")};
    // Example: "double-click removes the entry clicked" selects row 0 but double-clicks row 2, so
    // "/c.vcf" goes and "/a.vcf" stays.
    const Case cases[] = {
        {"Delete removes the selected entry", abc, 1, false, Action::Delete, {"/a.vcf", "/c.vcf"}},
        {"Shift+Delete is still Delete", abc, 0, false, Action::ShiftDelete, {"/b.vcf", "/c.vcf"}},
        {"Backspace removes nothing", abc, 1, false, Action::Backspace, abc},
        {"Delete without a selection does nothing", abc, -1, false, Action::Delete, abc},
        {"Delete on an empty list does nothing", {}, -1, false, Action::Delete, {}},
        {"Delete while busy does nothing", abc, 1, true, Action::Delete, abc},
        {"double-click removes the entry clicked", abc, 0, false, Action::DoubleClickRow2, {"/a.vcf", "/b.vcf"}},
        {"double-click on empty space removes the selected entry", abc, 1, false, Action::DoubleClickEmpty,
         {"/a.vcf", "/c.vcf"}},
        {"double-click while busy does nothing", abc, 0, true, Action::DoubleClickRow2, abc},
    };
    app::MainWindow& window = OpenWindow();
    FileListView& list = List();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetEntries(c.entries);
        // Clearing first keeps a selection from the previous case from surviving into a case that
        // expects none (selected -1).
        list.clearSelection();
        if (c.selected >= 0)
            list.setCurrentItem(list.topLevelItem(c.selected));
        if (c.busy)
            window.SetBusy(true);
        // Focus on the list, as a user's key press would need, before the key or mouse action is
        // sent.
        list.setFocus();
        switch (c.action) {
        case Action::Delete: QTest::keyClick(&list, Qt::Key_Delete); break;
        case Action::ShiftDelete: QTest::keyClick(&list, Qt::Key_Delete, Qt::ShiftModifier); break;
        case Action::Backspace: QTest::keyClick(&list, Qt::Key_Backspace); break;
        case Action::DoubleClickRow2:
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(list, 2));
            break;
        case Action::DoubleClickEmpty:
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, BelowLastRow(list));
            break;
        }
        // Busy calls nest, so each SetBusy(true) is matched here; otherwise every later case would
        // run while the window is still busy.
        if (c.busy)
            window.SetBusy(false);
        EXPECT_EQ(list.Entries(), c.expected);
    }
}

TEST_F(AppTest, ClearListEmptiesWithoutAskingUnlessBusy)
{
    app::MainWindow& window = OpenWindow();
    auto* clear = Find<QPushButton>("PushButton8");
    // The two paths are the same, and the count of 2 shows that the list keeps duplicates.
    SetEntries({QStringLiteral("/a.vcf"), QStringLiteral("/a.vcf")});

    window.SetBusy(true);
    // While busy, the click on Clear List is refused and both entries remain.
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(List().Count(), 2);
    window.SetBusy(false);

    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(List().Count(), 0);
    // Clearing asks no confirmation question: the recording sink has seen no message box at all.
    EXPECT_TRUE(m_messages.Boxes().isEmpty());
    // The header names the column, not a count.
    EXPECT_EQ(List().headerItem()->text(0), QStringLiteral(" VCF File(s)"));
}

// Reordering: a press on an entry picks up its path; each move over another
// entry swaps the two texts, and the path stays selected where it lands.
TEST_F(AppTest, DraggingSwapsTextsOneStepAtATime)
{
    struct Step {
        // The row field matters only for PressRow, MoveRow and MoveFree; the other kinds ignore
        // it.
        enum Kind { PressRow, PressEmpty, MoveRow, MoveFree, Release, DeleteSelected } kind;
        int row = 0;
    };
    struct Case {
        const char* name;
        QStringList entries;
        std::vector<Step> steps;
        QStringList expected;
        // Row expected to be selected at the end; -1 skips the selection check.
        int selected;
    };
    const QStringList abcd{"a", "b", "c", "d"};
    using S = Step;
    // Trace of "the path travels": the press on row 0 picks up "a"; the move over row 1 swaps a
    // and b, giving b,a,c,d; the move over row 2 swaps a and c, giving b,c,a,d with row 2
    // selected.
    const Case cases[] = {
        {"a neighbour swaps", abcd, {{S::PressRow, 0}, {S::MoveRow, 1}}, {"b", "a", "c", "d"}, 1},
        {"the path travels one swap per move", abcd, {{S::PressRow, 0}, {S::MoveRow, 1}, {S::MoveRow, 2}},
         {"b", "c", "a", "d"}, 2},
        {"upwards too", abcd, {{S::PressRow, 3}, {S::MoveRow, 2}}, {"a", "b", "d", "c"}, 2},
        {"a jump swaps only with the entry under the pointer", abcd, {{S::PressRow, 0}, {S::MoveRow, 3}},
         {"d", "b", "c", "a"}, 3},
        {"equal texts stay", {"a", "a", "b"}, {{S::PressRow, 0}, {S::MoveRow, 1}}, {"a", "a", "b"}, 0},
        {"over itself nothing moves", abcd, {{S::PressRow, 1}, {S::MoveRow, 1}}, abcd, 1},
        {"after the release moves do nothing", abcd, {{S::PressRow, 0}, {S::Release}, {S::MoveFree, 1}}, abcd, 0},
        {"a press on empty space moves the entry clicked last", abcd,
         {{S::PressRow, 1}, {S::Release}, {S::PressEmpty}, {S::MoveRow, 0}}, {"b", "a", "c", "d"}, 0},
        {"a removed entry counts as none", abcd,
         {{S::PressRow, 0}, {S::Release}, {S::DeleteSelected}, {S::PressEmpty}, {S::MoveRow, 1}},
         {"b", "c", "d"}, -1},
    };
    OpenWindow();
    FileListView& list = List();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetEntries(c.entries);
        list.clearSelection();
        // Remembers the last pointer position, so Release steps and the final release happen where
        // the pointer last was.
        QPoint at;
        for (const Step& step : c.steps) {
            switch (step.kind) {
            case S::PressRow: Press(list, at = RowCentre(list, step.row)); break;
            case S::PressEmpty: Press(list, at = BelowLastRow(list)); break;
            case S::MoveRow: MoveHeld(list, at = RowCentre(list, step.row)); break;
            case S::MoveFree: QTest::mouseMove(list.viewport(), at = RowCentre(list, step.row)); break;
            case S::Release: Release(list, at); break;
            // Removes the entry selected by the earlier press, so the following press on empty
            // space has no entry to carry.
            case S::DeleteSelected: QTest::keyClick(&list, Qt::Key_Delete); break;
            }
        }
        // Ends any press still held, so the next case starts with no drag in progress.
        Release(list, at);
        EXPECT_EQ(list.Entries(), c.expected);
        if (c.selected >= 0) {
            EXPECT_EQ(SelectedRow(list), c.selected);
        }
    }
}

// While a press is held the viewport has its own cursor (WA_SetCursor) in the drag shape; after
// the release that cursor is unset again.
TEST_F(AppTest, DraggingShowsTheDragCursorUntilRelease)
{
    OpenWindow();
    FileListView& list = List();
    SetEntries({"a", "b"});
    Press(list, RowCentre(list, 0));
    EXPECT_TRUE(list.viewport()->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::DragMoveCursor);
    Release(list, RowCentre(list, 0));
    EXPECT_FALSE(list.viewport()->testAttribute(Qt::WA_SetCursor));
}

// The edge zones belong to the list's own viewport, wherever the window is.
TEST_F(AppTest, DraggingNearAnEdgeScrollsTheNextEntryIntoView)
{
    app::MainWindow& window = OpenWindow();
    // Moves the window away from the screen origin, so edge zones worked out from global rather
    // than viewport coordinates would miss.
    window.move(300, 250);
    FileListView& list = List();
    QStringList many;
    // Sixty zero-padded paths ("00" to "59") overflow the viewport, which gives the scroll bar a
    // range to move in.
    for (int i = 0; i < 60; ++i)
        many.append(QStringLiteral("/cards/%1.vcf").arg(i, 2, 10, QLatin1Char('0')));
    SetEntries(many);
    QScrollBar* bar = list.verticalScrollBar();
    const int height = list.viewport()->height();
    const int x = list.viewport()->width() / 2;

    // Bottom edge: the entry below comes into view.
    bar->setValue(0);
    // The press is 40 pixels above the viewport's bottom and the held move goes to 4 pixels above
    // it, inside the bottom edge zone.
    Press(list, QPoint(x, height - 40));
    MoveHeld(list, QPoint(x, height - 4));
    Release(list, QPoint(x, height - 4));
    EXPECT_GT(bar->value(), 0);

    // Top edge.
    bar->setValue(bar->maximum());
    // Start value at the maximum, so only a scroll upwards can bring the value below it.
    const int bottomValue = bar->value();
    Press(list, QPoint(x, 30));
    MoveHeld(list, QPoint(x, 4));
    Release(list, QPoint(x, 4));
    EXPECT_LT(bar->value(), bottomValue);

    // In the middle nothing scrolls.
    bar->setValue(10);
    Press(list, QPoint(x, height / 2 - 10));
    MoveHeld(list, QPoint(x, height / 2 + 10));
    Release(list, QPoint(x, height / 2 + 10));
    EXPECT_EQ(bar->value(), 10);
}

TEST_F(AppTest, AddFilesAppendsTheChosenPathsInOrder)
{
    OpenWindow();
    const QStringList chosen{QStringLiteral("/cards/b.vcf"), QStringLiteral("/cards/a.vcf")};
    // Answers are used one per click in order; the empty third answer stands for a cancelled
    // chooser and adds nothing.
    m_choosers.fileAnswers = {chosen, chosen, {}};
    auto* add = Find<QPushButton>("PushButton4");
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);  // cancelled
    // Both identical answers are appended in full and in chooser order (b before a), so nothing is
    // sorted or de-duplicated.
    EXPECT_EQ(List().Entries(), chosen + chosen);
    ASSERT_EQ(m_choosers.fileCalls.size(), 3);
    EXPECT_EQ(m_choosers.fileCalls[0].title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    EXPECT_EQ(m_choosers.fileCalls[0].filter, QStringLiteral("Contact Files (*.vcf *.vcard *.csv);;vCard Files (*.vcf *.vcard);;CSV Files (*.csv)"));
    EXPECT_TRUE(m_messages.Boxes().isEmpty());
}

// A tree with every case the scan filters.
class ScanTreeTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first, since Path and Write used below build on what it sets up.
        AppTest::SetUp();
        m_root = Path(QStringLiteral("tree"));
        Write(QStringLiteral("tree/a.vcf"), "x");
        Write(QStringLiteral("tree/B.vcf"), "x");
        Write(QStringLiteral("tree/notes.txt"), "x");
        Write(QStringLiteral("tree/~lock.vcf"), "x");      // editor lock file: never added
        Write(QStringLiteral("tree/.hidden.vcf"), "x");    // hidden + archive only: never added
        const QString readOnly = Write(QStringLiteral("tree/.kept.vcf"), "x");  // hidden read-only: added
        // Read-only permission is what makes the hidden ".kept.vcf" count as an added file, unlike
        // ".hidden.vcf".
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        Write(QStringLiteral("tree/sub1/c.vcf"), "x");
        Write(QStringLiteral("tree/sub1/deep/e.vcf"), "x");
        Write(QStringLiteral("tree/sub2/d.vcf"), "x");
        m_locked = Write(QStringLiteral("tree/locked/f.vcf"), "x");
        // No permissions at all on "locked", so for anyone but root the scan cannot list f.vcf
        // inside it.
        QFile::setPermissions(Path(QStringLiteral("tree/locked")), QFileDevice::Permissions());
        // A link back to the root must not make the scan run forever.
        ASSERT_EQ(::symlink(qPrintable(m_root), qPrintable(Path(QStringLiteral("tree/sub2/loop")))), 0);
    }
    void TearDown() override
    {
        // Gives the owner full rights on "locked" again before the base teardown, because without
        // list and write rights its contents cannot be removed.
        QFile::setPermissions(Path(QStringLiteral("tree/locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner);
        AppTest::TearDown();
    }

    // The files "Add All" takes: breadth first, names sorted within a folder.
    QStringList ExpectedVcfFiles() const
    {
        // Root files come first, ordered without regard to case: '.' before 'a' before 'B', even
        // though 'B' precedes 'a' in plain character order.
        QStringList files{m_root + "/.kept.vcf", m_root + "/a.vcf", m_root + "/B.vcf"};
        // Root reads every folder; anyone else meets the locked one.
        if (::geteuid() == 0)
            files.append(m_locked);
        // Next come the depth-one folders in name order (locked, sub1, sub2), then deep/e.vcf one
        // level further down; the loop link and notes.txt add nothing.
        files += {m_root + "/sub1/c.vcf", m_root + "/sub2/d.vcf", m_root + "/sub1/deep/e.vcf"};
        return files;
    }

    QString m_root;
    QString m_locked;
};

TEST_F(ScanTreeTest, AddAllTakesEveryVcfOfTheTreeWhileTheWindowStaysBusy)
{
    app::MainWindow& window = OpenWindow();
    // A known start folder, so the test can see that the chooser opens there and that Add All
    // leaves the setting alone.
    Store().Set(settings::kLastBrowsedFolder, QStringLiteral("/last"));
    SetEntries({QStringLiteral("/first.vcf")});
    m_choosers.folderAnswers = {m_root};

    // The button is found by its object name; the folder answer queued above is used as the tree
    // to scan.
    QTest::mouseClick(Find<QPushButton>("PushButton7"), Qt::LeftButton);
    ASSERT_EQ(m_choosers.folderCalls.size(), 1);
    EXPECT_EQ(m_choosers.folderCalls[0].title, QStringLiteral("Please select folder:"));
    EXPECT_EQ(m_choosers.folderCalls[0].startFolder, QStringLiteral("/last"));
    // The scan's files arrive through the event loop, so until it runs the
    // window is busy.
    ASSERT_TRUE(window.IsScanning());
    EXPECT_TRUE(window.IsBusy());
    EXPECT_EQ(window.PointerShape(), Qt::WaitCursor);
    // ClearList is called directly during the scan, and the line below expects the one existing
    // entry to remain.
    window.ClearList();
    EXPECT_EQ(List().Count(), 1) << "clearing is refused while the scan runs";
    // Runs the event loop until every scan has finished and delivered its files.
    ASSERT_TRUE(WaitForScans());

    // The entry that existed before the scan stays at the front, and the scan's files follow it.
    EXPECT_EQ(List().Entries(), QStringList{QStringLiteral("/first.vcf")} + ExpectedVcfFiles());
    EXPECT_FALSE(window.IsBusy());
    EXPECT_EQ(window.PointerShape(), Qt::ArrowCursor);
    EXPECT_EQ(Store().Get(settings::kLastBrowsedFolder), QStringLiteral("/last")) << "not written by Add All";
    EXPECT_TRUE(m_messages.Boxes().isEmpty());
}

TEST_F(ScanTreeTest, AddAllCancelledOrOnAFolderWithoutCardsAddsNothing)
{
    app::MainWindow& window = OpenWindow();
    // The first answer is empty and stands for a cancelled chooser; the second names an existing
    // folder that holds no files.
    m_choosers.folderAnswers = {QString(), m_root + "/sub1/deep/nothing-here"};
    Folder(QStringLiteral("tree/sub1/deep/nothing-here"));
    window.AddAllInFolder();
    // Cancelling starts no scan at all, so nothing is left to wait for.
    EXPECT_FALSE(window.IsScanning());
    window.AddAllInFolder();
    ASSERT_TRUE(WaitForScans());
    EXPECT_EQ(List().Count(), 0);
    EXPECT_EQ(window.PointerShape(), Qt::ArrowCursor);
}

TEST_F(ScanTreeTest, ASecondAddAllWhileOneScansAppendsAfterIt)
{
    app::MainWindow& window = OpenWindow();
    m_choosers.folderAnswers = {m_root, m_root + "/sub1"};
    window.AddAllInFolder();
    // The second Add All is made while the first scan is still running, so its two files must come
    // after the whole first tree.
    window.AddAllInFolder();
    ASSERT_TRUE(WaitForScans());
    const QStringList second{m_root + "/sub1/c.vcf", m_root + "/sub1/deep/e.vcf"};
    EXPECT_EQ(List().Entries(), ExpectedVcfFiles() + second);
    EXPECT_FALSE(window.IsBusy());
}

TEST_F(ScanTreeTest, DropsAddFilesAsHandedOverAndWholeFolderTrees)
{
    struct Case {
        const char* name;
        QStringList dropped;
        QStringList expected;
    };
    // A non-card file in a separate folder, used to check that drops take any extension.
    const QString other = Write(QStringLiteral("other/photo.jpg"), "x");
    const QStringList subOneAll{m_root + "/sub1/c.vcf", m_root + "/sub1/deep/e.vcf"};
    const Case cases[] = {
        {"files go in as handed over, any extension", {m_root + "/notes.txt", m_root + "/a.vcf"},
         {m_root + "/notes.txt", m_root + "/a.vcf"}},
        {"a folder gives every file of its tree", {m_root + "/sub1"}, subOneAll},
        {"two folders give each tree once", {m_root + "/sub1", Path(QStringLiteral("other"))}, subOneAll + QStringList{other}},
        {"order is kept across files and folders", {other, m_root + "/sub1", m_root + "/a.vcf"},
         QStringList{other} + subOneAll + QStringList{m_root + "/a.vcf"}},
    };
    OpenWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetEntries({});
        // Builds drag data carrying the paths as file URLs; DropOnList reports whether the list
        // accepted the drop.
        auto data = DragData(FileUrls(c.dropped));
        EXPECT_TRUE(DropOnList(List(), *data));
        ASSERT_TRUE(WaitForScans());
        EXPECT_EQ(List().Entries(), c.expected);
    }
}

TEST_F(ScanTreeTest, AFolderDropFiltersLikeAddAllButTakesEveryExtension)
{
    OpenWindow();
    auto data = DragData(FileUrls({m_root}));
    DropOnList(List(), *data);
    ASSERT_TRUE(WaitForScans());
    const QStringList entries = List().Entries();
    // A dropped folder takes notes.txt, unlike Add All, but it still skips the lock file and the
    // hidden archive-only file and still adds the read-only hidden one.
    EXPECT_TRUE(entries.contains(m_root + "/notes.txt"));
    EXPECT_TRUE(entries.contains(m_root + "/.kept.vcf"));
    EXPECT_FALSE(entries.contains(m_root + "/~lock.vcf"));
    EXPECT_FALSE(entries.contains(m_root + "/.hidden.vcf"));
    // sub2/loop points back at the root, so following it without a guard would add c.vcf again and
    // again.
    EXPECT_EQ(entries.count(m_root + "/sub1/c.vcf"), 1) << "the link loop adds nothing twice";
}

TEST_F(AppTest, DragsWithoutFilesAreRefused)
{
    OpenWindow();
    // Plain text that looks like a path, with no URLs, is refused.
    const auto text = DragData({}, QStringLiteral("/cards/a.vcf"));
    EXPECT_FALSE(DropOnList(List(), *text));
    // A web URL is not a local file, so it is refused as well.
    const auto web = DragData({QUrl(QStringLiteral("https://example.com/a.vcf"))});
    EXPECT_FALSE(DropOnList(List(), *web));
    EXPECT_EQ(List().Count(), 0);
}

// The column's header spans the list at any window size; its edge can still
// be dragged past the list's right side to show a long path, and the list
// then scrolls sideways.
TEST_F(AppTest, TheColumnFillsTheListAndCanBeDraggedWider)
{
    app::MainWindow& window = OpenWindow();
    SetEntries({QStringLiteral("/cards/") + QString(120, QLatin1Char('x')) + QStringLiteral(".vcf")});
    QHeaderView* header = List().header();
    // Three window sizes, including the design size, to show that the column's width follows the
    // viewport rather than staying fixed.
    for (const QSize size : {QSize(736, 535), QSize(1000, 600), app::MainWindow::DesignSize()}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        // Lets the resize and the header's relayout finish before the widths are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(header->sectionSize(0), List().viewport()->width());
        // The header is no longer than its viewport, so no blank header area shows past the
        // column.
        EXPECT_EQ(header->length(), header->viewport()->width()) << "no header without a column";
    }
    // The section's last pixel, where the header's resize handle sits.
    const int edge = header->sectionSize(0) - 1;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, 5));
    QTest::mouseMove(header->viewport(), QPoint(edge + 150, 5));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge + 150, 5));
    QCoreApplication::processEvents();
    // The drag of 150 pixels widens the column by exactly that much past the viewport.
    EXPECT_EQ(header->sectionSize(0), List().viewport()->width() + 150);
    // The horizontal scroll range equals the 150-pixel overhang, so the list can scroll to show
    // the widened part.
    EXPECT_EQ(List().horizontalScrollBar()->maximum(), 150);
}
