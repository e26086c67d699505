/*
 * Tests that AtomicFile and WriteFileReplacing leave the target untouched until a commit and then
 * replace it whole. Each test works in the TempTreeTest folder, writes through an AtomicFile
 * opened with Open, and checks both the target's bytes and the folder listing, so a leftover
 * hidden temporary file fails the test. Open comes before any write, and Commit or Discard ends
 * the write; destroying an uncommitted file is expected to act like Discard. A file size limit
 * drives the failure path, and the last test compares permission bits after each replacement.
 */
#include "paths/AtomicFile.h"

#include "TempTree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace paths {
namespace {

class AtomicFileTest : public TempTreeTest {
protected:
    // Returns the whole file, or an empty array when it cannot be opened, so a missing target
    // never equals the non-empty contents these tests expect.
    static QByteArray ReadAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(AtomicFileTest, TheTargetChangesOnlyOnCommitAndThenWhole)
{
    const QString target = Write(QStringLiteral("doc.pdf"), "old content");
    QByteArray expected;
    {
        AtomicFile file(target);
        QString error;
        ASSERT_TRUE(file.Open(&error)) << error.toStdString();
        // Many small pieces (gathered in the buffer) and one large one
        // (written straight through), in that order.
        for (int i = 0; i < 5000; ++i) {
            const QByteArray piece = QByteArray::number(i) + ' ';
            file.write(piece);
            expected += piece;
        }
        const QByteArray large(200'000, 'L');
        file.write(large);
        expected += large;
        file.write("end");
        expected += "end";
        // More than 200 000 bytes have been written by now, yet the target must still hold its old
        // bytes.
        EXPECT_EQ(ReadAll(target), QByteArray("old content"));
        EXPECT_EQ(FilesIn(m_dir.path()).size(), 2) << "the target and one hidden temporary file";
        ASSERT_TRUE(file.Commit(&error)) << error.toStdString();
    }
    // After the scope ends the target must equal the 5000 numbered pieces, the 200 000 'L's and
    // "end", in write order, so buffered and direct writes must not have been reordered.
    EXPECT_EQ(ReadAll(target), expected);
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QStringLiteral("doc.pdf")});
}

TEST_F(AtomicFileTest, AnUncommittedFileLeavesNoTrace)
{
    const QString target = Write(QStringLiteral("doc.pdf"), "old content");
    {
        AtomicFile file(target);
        ASSERT_TRUE(file.Open(nullptr));
        file.write(QByteArray(100'000, 'x'));
        // Discard must remove the temporary file at once, while the AtomicFile still exists.
        file.Discard();
        EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QStringLiteral("doc.pdf")});
    }
    {
        // Neither committed nor discarded: leaving the scope alone must remove its temporary file
        // and must not create new.pdf.
        AtomicFile file(Path(QStringLiteral("new.pdf")));
        ASSERT_TRUE(file.Open(nullptr));
        file.write("never committed");
    }
    EXPECT_EQ(ReadAll(target), QByteArray("old content"));
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QStringLiteral("doc.pdf")});
}

TEST_F(AtomicFileTest, AFailedWriteIsReportedAtCommitAndKeepsTheOldFile)
{
    const QString target = Write(QStringLiteral("doc.pdf"), "old content");
    // A file size limit makes the kernel refuse writes past it (EFBIG), as a
    // full disk would.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousAction {};
    // SIGXFSZ is ignored so that passing the limit makes the write fail with an error instead of
    // ending the test process; the old action is kept for restoring.
    sigaction(SIGXFSZ, &ignore, &previousAction);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // 50 000 bytes is well below the 200 000 written below, so the write must fail partway
    // through.
    limited.rlim_cur = 50'000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    QString error;
    AtomicFile file(target);
    const bool opened = file.Open(&error);
    file.write(QByteArray(200'000, 'x'));
    const bool committed = file.Commit(&error);

    // Limit and signal action are restored before any ASSERT, because a failed ASSERT returns
    // early and would leave the limit on for later tests.
    setrlimit(RLIMIT_FSIZE, &previous);
    sigaction(SIGXFSZ, &previousAction, nullptr);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(committed);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write \"%1\": ").arg(target))) << error.toStdString();
    EXPECT_EQ(ReadAll(target), QByteArray("old content"));
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QStringLiteral("doc.pdf")});
}

TEST_F(AtomicFileTest, WholeWritesReplaceAndRefuseWithAReason)
{
    const QString target = Write(QStringLiteral("a.png"), QByteArray(10'000, 'o'));
    QString error;
    ASSERT_TRUE(WriteFileReplacing(target, "new", &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(target), QByteArray("new"));
    EXPECT_FALSE(WriteFileReplacing(Path(QStringLiteral("missing/a.png")), "x", &error));
    EXPECT_TRUE(error.contains(QLatin1String("does not exist"))) << error.toStdString();
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList{QStringLiteral("a.png")});
}

// The mode a committed file gets: a new file the umask's, a replaced regular
// file its own permission bits (never set-user, set-group or sticky), and a
// symbolic link in the target's place never the mode of what it points at.
TEST_F(AtomicFileTest, ModeComesFromTheUmaskOrTheReplacedFileNeverFromALinksTarget)
{
    // With umask 022 a new file is expected to get 0644.
    const mode_t umaskNow = ::umask(022);
    const QString linked = Write(QStringLiteral("elsewhere/secret"), "not ours");
    ASSERT_EQ(::chmod(QFile::encodeName(linked).constData(), 06777), 0);
    const QString link = Path(QStringLiteral("link.bmp"));
    ASSERT_TRUE(QFile::link(linked, link));
    const QString plain = Write(QStringLiteral("plain.bmp"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(plain).constData(), 0640), 0);
    const QString special = Write(QStringLiteral("special.bmp"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(special).constData(), 04755), 0);
    // Expected modes: the new file and the replaced link get 0644 from the umask, the plain file
    // keeps 0640, and 04755 loses its set-user bit to become 0755.
    const struct {
        QString target;
        mode_t mode;
    } cases[] = {
        {Path(QStringLiteral("new.bmp")), 0644},
        {link, 0644},
        {plain, 0640},
        {special, 0755},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.target.toStdString());
        QString error;
        ASSERT_TRUE(WriteFileReplacing(test.target, "sheet", &error)) << error.toStdString();
        struct stat written {};
        // lstat rather than stat, so a link still in place would fail S_ISREG; the target itself
        // must now be a regular file.
        ASSERT_EQ(::lstat(QFile::encodeName(test.target).constData(), &written), 0);
        EXPECT_TRUE(S_ISREG(written.st_mode));
        EXPECT_EQ(written.st_mode & 07777, test.mode);
    }
    ::umask(umaskNow);
    struct stat untouched {};
    // The link's target must keep its 06777 mode and its content, showing the write replaced the
    // link instead of writing through it.
    ASSERT_EQ(::stat(QFile::encodeName(linked).constData(), &untouched), 0);
    EXPECT_EQ(untouched.st_mode & 07777, mode_t(06777));
    EXPECT_EQ(ReadAll(linked), QByteArray("not ours"));
}

}  // namespace
}  // namespace paths
