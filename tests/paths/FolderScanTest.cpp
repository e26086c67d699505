/*
 * Tests the folder scanning helpers against real temporary trees: the breadth-first queue built by
 * GetSubDirectories2016, the pattern matching of ListFilesInFolder, the single-path predicates,
 * and the FilesInTree scans that combine them. The Tree helper creates folders, files, links and
 * FIFOs under a QTemporaryDir and maps results back to root-relative paths, so expectations read
 * like "/a/". Progress callbacks in ScanOptions let tests cancel a scan or delete a folder midway.
 * Tests that rely on permission bits are skipped when run as root.
 */
#include "paths/FolderScan.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Readable failure output for Qt strings.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using paths::ScanOptions;
using paths::ScanProgress;

// A temporary folder tree built from relative paths.
class Tree {
public:
    Tree() { EXPECT_TRUE(m_dir.isValid()); }

    QString Root() const { return m_dir.path(); }
    // Joins with a single '/'; a relative path ending in '/' keeps it, which the queue tests use
    // to write folder entries.
    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    void Folder(const QString& relative) { ASSERT_TRUE(QDir().mkpath(Path(relative))); }
    void File(const QString& relative, QFile::Permissions permissions = {})
    {
        // section(..., 0, -2) drops the last component, so parent folders exist first; for
        // "sub1/deep/d.vcf" it creates sub1/deep.
        QDir().mkpath(Path(relative).section(QLatin1Char('/'), 0, -2));
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write("BEGIN:VCARD\r\nEND:VCARD\r\n");
        file.close();
        // Empty permissions mean keep the defaults; they are set only after the write and close,
        // so a read-only file still gets its content.
        if (permissions) {
            ASSERT_TRUE(file.setPermissions(permissions));
        }
    }
    void Link(const QString& target, const QString& relative)
    {
        ASSERT_TRUE(QFile::link(target, Path(relative))) << relative.toStdString();
    }
    // FIFOs check that scanners skip special files, since opening one to read would block.
    void Fifo(const QString& relative) { ASSERT_EQ(::mkfifo(QFile::encodeName(Path(relative)).constData(), 0644), 0); }

    // Paths relative to the root, for readable expectations.
    QStringList Relative(const QStringList& list) const
    {
        QStringList result;
        for (const QString& path : list)
            result << (path.startsWith(Root()) ? path.mid(Root().size()) : path);
        return result;
    }

private:
    QTemporaryDir m_dir;
};

// Read bits only, with no write bit, so files created with these permissions count as not
// writable.
constexpr QFile::Permissions kReadOnly = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

// Seeds the queue with the root plus '/', lets GetSubDirectories2016 append folders to it in
// place, and returns it relative, so the first entry is always "/".
QStringList Queue(const Tree& tree, bool recurse = true, const ScanOptions& options = {})
{
    QStringList queue{tree.Root() + QLatin1Char('/')};
    paths::GetSubDirectories2016(queue, recurse, options);
    return tree.Relative(queue);
}

TEST(GetSubDirectories2016, QueueGrowsLevelByLevelInNameOrder)
{
    Tree tree;
    for (const char* folder : {"b/b1", "a/a2", "a/A1/deep", "C"})
        tree.Folder(QString::fromLatin1(folder));
    tree.File(QStringLiteral("a/file.vcf"));  // files never enter the queue

    // Breadth-first: every child of the root comes before any grandchild, and siblings sort by
    // name ignoring case (a, b, C; A1 before a2).
    EXPECT_EQ(Queue(tree), (QStringList{"/", "/a/", "/b/", "/C/", "/a/A1/", "/a/a2/", "/b/b1/", "/a/A1/deep/"}));
    // Without recursion only the root's direct children are added.
    EXPECT_EQ(Queue(tree, false), (QStringList{"/", "/a/", "/b/", "/C/"}));
}

TEST(GetSubDirectories2016, SeveralEntriesKeepTheirOrderAndNonFoldersStay)
{
    Tree tree;
    tree.Folder(QStringLiteral("x/x1/x2"));
    tree.Folder(QStringLiteral("y/y1"));
    tree.File(QStringLiteral("file.vcf"));
    // The queue already holds several entries; the missing path and the file with '/' appended
    // stay where they are but add nothing.
    QStringList queue{tree.Path("y/"), tree.Path("missing/"), tree.Path("file.vcf/"), tree.Path("x")};
    // True is expected when the scan runs to its end; the cancel test below expects false.
    EXPECT_TRUE(paths::GetSubDirectories2016(queue, true));
    // An entry given without its trailing "/" is still listed; its
    // sub-folders get the separator.
    EXPECT_EQ(tree.Relative(queue),
              (QStringList{"/y/", "/missing/", "/file.vcf/", "/x", "/y/y1/", "/x/x1/", "/x/x1/x2/"}));
}

TEST(GetSubDirectories2016, SkipsControlCharacterNamesButEntersOtherNames)
{
    Tree tree;
    // Both names hold a control character, C0 in the first and C1 in the second; neither folder,
    // nor anything inside the first, may be queued.
    const QString control = QStringLiteral("bad") + QChar(0x01);
    const QString c1 = QStringLiteral("c1") + QChar(0x85);
    for (const QString& name : {control, c1, QStringLiteral(".git"), QStringLiteral("what?"), QStringLiteral("Jos\u00e9"),
                                QStringLiteral("\u65e5\u672c"), QStringLiteral("back\\slash")})
        tree.Folder(name);
    tree.Folder(control + QStringLiteral("/inside"));
    // Bytes that are not UTF-8 cannot round-trip through a path text.
    const QByteArray latin1Name = QFile::encodeName(tree.Root()) + "/caf\xe9";
    // Created through raw bytes, because a QString cannot carry a name that is not UTF-8.
    ASSERT_EQ(::mkdir(latin1Name.constData(), 0755), 0);

    // Dot names, '?' and backslash are ordinary name characters; the control-character names and
    // the non-UTF-8 name are left out.
    EXPECT_EQ(Queue(tree), (QStringList{"/", "/.git/", "/back\\slash/", "/Jos\u00e9/", "/what?/", "/\u65e5\u672c/"}));
}

TEST(GetSubDirectories2016, SymbolicLinkLoopsEndAndLinkedFoldersComeOnce)
{
    Tree tree;
    tree.Folder(QStringLiteral("a/inner"));
    tree.Folder(QStringLiteral("b"));
    tree.Link(tree.Root(), QStringLiteral("a/inner/up"));        // loop back to the root
    tree.Link(tree.Path("a"), QStringLiteral("b/sideways"));     // second way into a
    tree.Link(tree.Path("b"), QStringLiteral("0first"));         // a link found before its target
    // A link to nothing must add no entry and raise no error.
    tree.Link(tree.Path("nowhere"), QStringLiteral("broken"));

    // "0first" reaches b before "b" itself, so b is listed under the link's name.
    EXPECT_EQ(Queue(tree), (QStringList{"/", "/0first/", "/a/", "/a/inner/"}));
}

TEST(GetSubDirectories2016, FolderThatVanishesIsDroppedSilently)
{
    Tree tree;
    tree.Folder(QStringLiteral("a/a1"));
    tree.Folder(QStringLiteral("b/b1"));
    ScanOptions options;
    // Called after each folder is listed; after the root, a is deleted, so although "/a/" was
    // queued from the root's listing, it is expected to be taken out of the queue again.
    options.progress = [&](const ScanProgress& progress) {
        if (progress.foldersDone == 1)
            QDir(tree.Path("a")).removeRecursively();
        return true;
    };
    int reports = 0;
    // Counts error reports; a folder that vanished must be dropped without one.
    options.reporter = [&](const QString&, const QString&, int) { ++reports; };
    EXPECT_EQ(Queue(tree, true, options), (QStringList{"/", "/b/", "/b/b1/"}));
    EXPECT_EQ(reports, 0);
}

TEST(GetSubDirectories2016, UnreadableFolderLeavesTheQueue)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads folders whatever their permissions";
    Tree tree;
    tree.Folder(QStringLiteral("a/hidden"));
    tree.Folder(QStringLiteral("b"));
    // With no permissions a cannot be listed: it leaves the queue, and hidden inside it is never
    // found.
    ASSERT_TRUE(QFile::setPermissions(tree.Path("a"), {}));
    const QStringList queue = Queue(tree);
    // Permissions are given back before the check so QTemporaryDir can delete the tree even when
    // the expectation fails.
    QFile::setPermissions(tree.Path("a"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(queue, (QStringList{"/", "/b/"}));
}

TEST(GetSubDirectories2016, ProgressCountsAndCancelStopsTheScan)
{
    Tree tree;
    tree.Folder(QStringLiteral("a/a1"));
    tree.Folder(QStringLiteral("b/b1"));
    QList<qsizetype> done;
    ScanOptions options;
    options.progress = [&](const ScanProgress& progress) {
        done << progress.foldersDone;
        EXPECT_TRUE(progress.currentFolder.endsWith(QLatin1Char('/')));
        // Returning false on the second report cancels: foldersDone is 1 after the root and 2
        // after a, and b is never listed.
        return progress.foldersDone < 2;
    };
    QStringList queue{tree.Root() + QLatin1Char('/')};
    EXPECT_FALSE(paths::GetSubDirectories2016(queue, true, options));
    EXPECT_EQ(done, (QList<qsizetype>{1, 2}));
    // The root and a are listed; b was found, a1 too, nothing deeper.
    EXPECT_EQ(tree.Relative(queue), (QStringList{"/", "/a/", "/b/", "/a/a1/"}));
}

TEST(ListFilesInFolder, MatchesPatternIgnoringCaseIncludingHiddenFiles)
{
    Tree tree;
    for (const char* name : {"b.vcf", "A.VCF", ".hidden.vcf", "~lock.vcf", "a.vcf.bak", "avcf", "README", "x.txt"})
        tree.File(QString::fromLatin1(name));
    tree.File(QStringLiteral("ro.vcf"), kReadOnly);
    tree.Folder(QStringLiteral("folder.vcf"));
    tree.Fifo(QStringLiteral("pipe.vcf"));
    tree.Link(tree.Path("b.vcf"), QStringLiteral("link.vcf"));
    tree.Link(tree.Path("gone.vcf"), QStringLiteral("broken.vcf"));

    struct Row {
        const char* pattern;
        QStringList expected;
    };
    // Matching ignores case and lets '*' and '?' match a leading dot; "*.*" also takes names
    // without any dot, such as avcf and README. The folder, the FIFO and the broken link never
    // appear, and names sort ignoring case with '.' first and '~' last.
    const Row rows[] = {
        {"*.vcf", {".hidden.vcf", "A.VCF", "b.vcf", "link.vcf", "ro.vcf", "~lock.vcf"}},
        {"*.*", {".hidden.vcf", "A.VCF", "a.vcf.bak", "avcf", "b.vcf", "link.vcf", "README", "ro.vcf", "x.txt", "~lock.vcf"}},
        {"?.vcf", {"A.VCF", "b.vcf"}},
        {"*vcf*", {".hidden.vcf", "A.VCF", "a.vcf.bak", "avcf", "b.vcf", "link.vcf", "ro.vcf", "~lock.vcf"}},
        {"readme", {"README"}},
        {"*.none", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        // Starts non-empty so the check below proves a successful listing clears the error.
        QString error = QStringLiteral("stale");
        EXPECT_EQ(paths::ListFilesInFolder(tree.Root(), QString::fromLatin1(row.pattern), &error), row.expected);
        EXPECT_TRUE(error.isEmpty());
    }
    // A trailing '/' on the folder gives the same two matches.
    EXPECT_EQ(paths::ListFilesInFolder(tree.Root() + QLatin1Char('/'), QStringLiteral("?.vcf")).size(), 2);
}

TEST(ListFilesInFolder, EmptyMissingAndUnreadableFoldersGiveNoNames)
{
    Tree tree;
    tree.Folder(QStringLiteral("empty/sub"));
    QString error;
    // A folder holding only a sub-folder yields no names and no error.
    EXPECT_TRUE(paths::ListFilesInFolder(tree.Path("empty"), QStringLiteral("*.*"), &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
    // A missing folder is not an error either.
    EXPECT_TRUE(paths::ListFilesInFolder(tree.Path("missing"), QStringLiteral("*.*"), &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
    // An empty folder text must not turn into "/".
    EXPECT_TRUE(paths::ListFilesInFolder(QString(), QStringLiteral("*.*"), &error).isEmpty());
    if (RunningAsRoot())
        return;
    tree.File(QStringLiteral("locked/a.vcf"));
    ASSERT_TRUE(QFile::setPermissions(tree.Path("locked"), {}));
    // A folder that cannot be read yields no names but does set an error.
    EXPECT_TRUE(paths::ListFilesInFolder(tree.Path("locked"), QStringLiteral("*.*"), &error).isEmpty());
    QFile::setPermissions(tree.Path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(error.isEmpty());
}

TEST(FolderScan, FileIsPresentOnlyForRegularFiles)
{
    Tree tree;
    tree.File(QStringLiteral("a.vcf"));
    tree.File(QStringLiteral("noaccess.vcf"));
    tree.Folder(QStringLiteral("folder"));
    tree.Fifo(QStringLiteral("pipe"));
    tree.Link(tree.Path("a.vcf"), QStringLiteral("link"));
    tree.Link(tree.Path("gone"), QStringLiteral("broken"));
    // Permissions removed after creation, so presence must not depend on being able to open the
    // file.
    ASSERT_TRUE(QFile::setPermissions(tree.Path("noaccess.vcf"), {}));

    const struct {
        const char* name;
        QString path;
        bool present;
    } rows[] = {
        {"file", tree.Path("a.vcf"), true},
        {"file without any permission", tree.Path("noaccess.vcf"), true},
        {"link to file", tree.Path("link"), true},
        {"folder", tree.Path("folder"), false},
        {"FIFO would block a reader", tree.Path("pipe"), false},
        {"broken link", tree.Path("broken"), false},
        {"missing", tree.Path("missing"), false},
        {"empty", QString(), false},
        {"device", QStringLiteral("/dev/null"), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(paths::FileIsPresent(row.path), row.present);
    }
}

TEST(FolderScan, HasUnusualCharactersMeansControlCharacters)
{
    // Unusual means codes 0 to 31 and 127 to 159, so tab, DEL and the C1 range count; code 160 and
    // above, as well as '?', do not.
    const struct {
        const char* name;
        QString text;
        bool unusual;
    } rows[] = {
        {"empty", QString(), false},
        {"plain", QStringLiteral("Cards 2021"), false},
        {"question mark is a name character here", QStringLiteral("what?"), false},
        {"accented", QStringLiteral("Jos\u00e9 M\u00fcller"), false},
        {"outside any 8-bit code page", QStringLiteral("\u65e5\u672c \u20ac"), false},
        {"no-break space U+00A0", QStringLiteral("a\u00a0b"), false},
        {"code 1", QStringLiteral("a") + QChar(1), true},
        {"code 31", QChar(31) + QStringLiteral("a"), true},
        {"tab", QStringLiteral("a\tb"), true},
        {"DEL 127", QStringLiteral("a") + QChar(127), true},
        {"C1 128", QStringLiteral("a") + QChar(128), true},
        {"C1 159", QStringLiteral("a") + QChar(159), true},
        {"160 is fine", QStringLiteral("a") + QChar(160), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(paths::HasUnusualCharacters(row.text), row.unusual);
    }
}

// Only a dot name that is also writable counts; read-only hidden files, plain names and missing
// paths give false.
TEST(FolderScan, HiddenArchiveOnlyMeansHiddenAndWritable)
{
    Tree tree;
    tree.File(QStringLiteral(".writable.vcf"));
    tree.File(QStringLiteral(".readonly.vcf"), kReadOnly);
    tree.File(QStringLiteral("plain.vcf"));
    EXPECT_TRUE(paths::IsHiddenArchiveOnly(tree.Path(".writable.vcf")));
    EXPECT_FALSE(paths::IsHiddenArchiveOnly(tree.Path(".readonly.vcf")));
    EXPECT_FALSE(paths::IsHiddenArchiveOnly(tree.Path("plain.vcf")));
    EXPECT_FALSE(paths::IsHiddenArchiveOnly(tree.Path(".missing.vcf")));
}

// The "Add All" scan as it was before other contact files joined: vCard
// files only.
paths::TreeFiles VcfFilesInTree(const QString& folder, const paths::ScanOptions& options = {})
{
    return paths::FilesInTree(folder, QStringLiteral("*.vcf"), options);
}

// Names whose bytes are not UTF-8 cannot be opened through a path text; they
// are named in the result instead of vanishing ("Converted 1 of 1" for a
// folder of two vCards).
TEST(FolderScan, NamesThatAreNotUtf8AreReportedNotDropped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    const auto create = [&](const QByteArray& relative) {
        // O_EXCL makes a clash with an existing name fail the ASSERT below.
        const int fd = ::open((root + '/' + relative).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << relative.constData();
        ::close(fd);
    };
    create("ok.vcf");
    create("lat\xE9.vcf");
    create("lat\xE9.txt");  // the pattern would not take it anyway
    ASSERT_EQ(::mkdir((root + "/d\xFF").constData(), 0755), 0);
    create("d\xFF/inside.vcf");
    // Only ok.vcf can be named as a file; the folder with the bad byte is reported as a whole and
    // its inside.vcf never appears, and the .txt name is absent because the pattern does not match
    // it.
    const paths::TreeFiles found = VcfFilesInTree(dir.path());
    EXPECT_EQ(found.files, QStringList{dir.filePath(QStringLiteral("ok.vcf"))});
    // Unreadable names are given with each bad byte written out as text, in name order.
    EXPECT_EQ(found.unreadableNames, (QStringList{dir.filePath(QStringLiteral("d\\xFF")),
                                                  dir.filePath(QStringLiteral("lat\\xE9.vcf"))}));
}

// The tree of the "Add All" and folder-drop scans.
class TreeScan : public ::testing::Test {
protected:
    // One tree shared by the FilesInTree tests: a loop link from sub1/deep back to the root, a
    // folder named like a vCard, an empty folder and a folder with a control character, with each
    // filtered file marked on its line.
    void SetUp() override
    {
        m_tree.File(QStringLiteral("b.vcf"));
        m_tree.File(QStringLiteral("A.VCF"));
        m_tree.File(QStringLiteral("~lock.vcf"));                  // tilde: skipped
        m_tree.File(QStringLiteral(".hidden.vcf"));                // hidden + archive: skipped
        m_tree.File(QStringLiteral(".hiddenro.vcf"), kReadOnly);   // hidden read-only: added
        m_tree.File(QStringLiteral("notes.txt"));                  // only in the "*.*" scan
        m_tree.File(QStringLiteral("~notes.txt"));                 // skipped in both scans
        m_tree.Fifo(QStringLiteral("pipe.vcf"));                   // not a file
        m_tree.File(QStringLiteral("folder.vcf/x.vcf"));           // a folder named like a file
        m_tree.File(QStringLiteral("sub1/c.vcf"));
        m_tree.File(QStringLiteral("sub1/deep/d.vcf"));
        m_tree.File(QStringLiteral("sub1/deep/deeper/e.vcf"));
        m_tree.File(QStringLiteral("Sub2/f.vcf"));
        m_tree.Folder(QStringLiteral("sub3-empty"));
        m_tree.Link(m_tree.Root(), QStringLiteral("sub1/deep/loop"));
        // The control character in the folder name keeps g.vcf out of every scan.
        m_tree.File(QStringLiteral("bad") + QChar(0x01) + QStringLiteral("/g.vcf"));
    }

    Tree m_tree;
};

TEST_F(TreeScan, VcfScanGivesQueueOrderWithTheAddAllFilters)
{
    const paths::TreeFiles found = VcfFilesInTree(m_tree.Root());
    // Files come folder by folder in queue order: the root's, then folder.vcf, sub1 and Sub2, then
    // deep and deeper; the loop link adds nothing because the root was already seen.
    EXPECT_EQ(m_tree.Relative(found.files),
              (QStringList{"/.hiddenro.vcf", "/A.VCF", "/b.vcf", "/folder.vcf/x.vcf", "/sub1/c.vcf", "/Sub2/f.vcf",
                           "/sub1/deep/d.vcf", "/sub1/deep/deeper/e.vcf"}));
    // Seven folders are listed: the root, folder.vcf, sub1, Sub2, sub3-empty, deep and deeper.
    EXPECT_EQ(found.folders, 7);
    EXPECT_EQ(found.droppedFolders, 0);
    EXPECT_FALSE(found.cancelled);
}

TEST_F(TreeScan, DropScanTakesEveryExtension)
{
    // Same filters without a pattern: notes.txt is now taken, while ~notes.txt is still skipped.
    const paths::TreeFiles found = paths::AllFilesInTree(m_tree.Root());
    EXPECT_EQ(m_tree.Relative(found.files),
              (QStringList{"/.hiddenro.vcf", "/A.VCF", "/b.vcf", "/notes.txt", "/folder.vcf/x.vcf", "/sub1/c.vcf",
                           "/Sub2/f.vcf", "/sub1/deep/d.vcf", "/sub1/deep/deeper/e.vcf"}));
}

TEST_F(TreeScan, SeveralPatternsTakeAFileThatMatchesAny)
{
    m_tree.File(QStringLiteral("list.CSV"));
    m_tree.File(QStringLiteral("sub1/card.vcard"));
    // Patterns are separated by ';', the empty entry is ignored, and case does not matter, as
    // list.CSV shows.
    const paths::TreeFiles found = paths::FilesInTree(m_tree.Root(), QStringLiteral("*.csv;*.vcard;;*.txt"));
    EXPECT_EQ(m_tree.Relative(found.files), (QStringList{"/list.CSV", "/notes.txt", "/sub1/card.vcard"}));
}

TEST_F(TreeScan, RootSpellingIsKeptWithoutDoubledSeparators)
{
    m_tree.File(QStringLiteral("Sub2/inner/g.vcf"));
    // Root given with one, two or no trailing '/'; every spelling must give the same paths with
    // single separators.
    for (const QString& suffix : {QStringLiteral("/"), QStringLiteral("//"), QString()}) {
        SCOPED_TRACE(suffix.toStdString());
        const paths::TreeFiles found = VcfFilesInTree(m_tree.Path("Sub2") + suffix);
        EXPECT_EQ(m_tree.Relative(found.files), (QStringList{"/Sub2/f.vcf", "/Sub2/inner/g.vcf"}));
    }
}

TEST_F(TreeScan, LinkToAFolderAboveTheRootIsFollowedOnce)
{
    // Scanning sub1 reaches the whole tree through deep/loop, but sub1 itself
    // is not entered a second time.
    const paths::TreeFiles found = VcfFilesInTree(m_tree.Path("sub1"));
    // The loop's files follow sub1's own; through the loop only Sub2/f.vcf lies deeper, because
    // sub1 is not entered again.
    EXPECT_EQ(m_tree.Relative(found.files),
              (QStringList{"/sub1/c.vcf", "/sub1/deep/d.vcf", "/sub1/deep/deeper/e.vcf", "/sub1/deep/loop/.hiddenro.vcf",
                           "/sub1/deep/loop/A.VCF", "/sub1/deep/loop/b.vcf", "/sub1/deep/loop/folder.vcf/x.vcf",
                           "/sub1/deep/loop/Sub2/f.vcf"}));
}

TEST_F(TreeScan, MissingOrFileRootGivesNothing)
{
    EXPECT_TRUE(VcfFilesInTree(m_tree.Path("missing")).files.isEmpty());
    EXPECT_TRUE(VcfFilesInTree(m_tree.Path("b.vcf")).files.isEmpty());
    // Empty root text gives nothing rather than scanning "/".
    EXPECT_TRUE(VcfFilesInTree(QString()).files.isEmpty());
}

TEST_F(TreeScan, CancelKeepsWhatWasFound)
{
    ScanOptions options;
    qsizetype lastFiles = -1;
    // Cancelling at the first report stops after the root is listed; its three files are kept, and
    // filesFound was already 3 at that report.
    options.progress = [&](const ScanProgress& progress) {
        lastFiles = progress.filesFound;
        return false;
    };
    const paths::TreeFiles found = VcfFilesInTree(m_tree.Root(), options);
    EXPECT_TRUE(found.cancelled);
    EXPECT_EQ(m_tree.Relative(found.files), (QStringList{"/.hiddenro.vcf", "/A.VCF", "/b.vcf"}));
    EXPECT_EQ(lastFiles, 3);
}

TEST_F(TreeScan, UnreadableFolderIsCountedAndItsFilesLeftOut)
{
    if (RunningAsRoot())
        GTEST_SKIP() << "root reads folders whatever their permissions";
    // sub1 cannot be read, so c.vcf and everything under deep are missing; droppedFolders is 1
    // because deep was never found.
    ASSERT_TRUE(QFile::setPermissions(m_tree.Path("sub1"), {}));
    const paths::TreeFiles found = VcfFilesInTree(m_tree.Root());
    QFile::setPermissions(m_tree.Path("sub1"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(m_tree.Relative(found.files),
              (QStringList{"/.hiddenro.vcf", "/A.VCF", "/b.vcf", "/folder.vcf/x.vcf", "/Sub2/f.vcf"}));
    EXPECT_EQ(found.droppedFolders, 1);
}

}  // namespace
