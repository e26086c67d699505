// Runs the quorlin-cli executable itself: what only a whole process shows
// (the application object it starts, its environment, its real streams).

#include "TempTree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <fcntl.h>
#include <unistd.h>
#include <signal.h>
#include <sys/resource.h>

namespace {

struct ProgramRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun RunCli(const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                  const QString& outputFile = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(QStringLiteral(QUORLIN_CLI_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(u' ').toStdString();
    ProgramRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray Card(const QByteArray& first)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;" + first + ";;;\r\nEND:VCARD\r\n";
}

using CliProgramTest = TempTreeTest;

TEST_F(CliProgramTest, VersionNamesTheProgramAndTheBuildVersion)
{
    const ProgramRun run = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QByteArray("quorlin-cli " QUORLIN_VERSION "\n"));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

// Without XDG_RUNTIME_DIR (cron, ssh) Qt would make $TMPDIR/runtime-<user>,
// a name anyone can take first, and warn about it.
TEST_F(CliProgramTest, NoRunNeedsOrLeavesARuntimeFolder)
{
    const QString card = Write(QStringLiteral("in/ann.vcf"), Card("Ann"));
    const QString out = Folder(QStringLiteral("out"));
    const QString temporary = Folder(QStringLiteral("tmp"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    const QStringList runs[] = {
        {QStringLiteral("--help")},
        {QStringLiteral("--version")},
        {QStringLiteral("inspect"), card},
        {QStringLiteral("convert"), QStringLiteral("--help")},
        {QStringLiteral("convert"), QStringLiteral("-o"), out, card},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const ProgramRun run = RunCli(arguments, environment);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains("QStandardPaths")) << run.err.toStdString();
        EXPECT_EQ(FilesIn(temporary), QStringList());
    }
    EXPECT_EQ(FilesIn(out), QStringList{QStringLiteral("ann.bmp")});
}

// Standard output on a full disk: every command says so and fails,
// instead of exiting 0 with its output lost.
TEST_F(CliProgramTest, OutputThatCannotBeWrittenFailsTheRun)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const QString card = Write(QStringLiteral("ann.vcf"), Card("Ann"));
    const QString out = Folder(QStringLiteral("out"));
    const QStringList runs[] = {
        {QStringLiteral("inspect"), card},
        {QStringLiteral("convert"), QStringLiteral("-o"), out, card},  // the summary
        {QStringLiteral("--version")},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const ProgramRun run = RunCli(arguments, QProcessEnvironment::systemEnvironment(), QStringLiteral("/dev/full"));
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains("quorlin-cli: cannot write to standard output: No space left on device"))
            << run.err.toStdString();
    }
}

// Ctrl+C or a kill during a run removes the run's own temporary files,
// then ends the process by the signal (status 130 or 143 in a shell); the
// sheets already written stay, whole. Another process's file of the same
// pattern is left alone.
TEST_F(CliProgramTest, InterruptedRunLeavesNoTemporaryFiles)
{
    for (int i = 0; i < 300; ++i)
        Write(QStringLiteral("in/card%1.vcf").arg(i), Card("Ann" + QByteArray::number(i)));
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const QString out = Folder(QStringLiteral("out%1").arg(signal));
        const QString foreign = Write(QStringLiteral("out%1/.qrl-0123456789abcdef.tmp").arg(signal), "someone else's");
        QProcess run;
        // As a foreground command gets it, even when these tests run as a
        // shell's background job (which starts with SIGINT ignored).
        run.setChildProcessModifier([] { ::signal(SIGINT, SIG_DFL); });
        run.start(QStringLiteral(QUORLIN_CLI_PATH),
                  {QStringLiteral("convert"), QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("-o"), out,
                   Path(QStringLiteral("in"))});
        ASSERT_TRUE(run.waitForStarted());
        // Strike while a sheet is being written: a sheet done, one under way.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QStringList now = FilesIn(out);
            return (now.filter(QRegularExpression(QStringLiteral("[.]bmp$"))).size() > 0
                    && now.filter(QRegularExpression(QStringLiteral("^[.]qrl-"))).size() > 1)
                || run.state() == QProcess::NotRunning;
        }, 60000));
        ::kill(static_cast<pid_t>(run.processId()), signal);
        ASSERT_TRUE(run.waitForFinished(60000));
        // Ended by the signal, as if it had not been caught (a shell shows
        // 128 + signal).
        EXPECT_EQ(run.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(run.exitCode(), signal);
        const QStringList left = FilesIn(out);
        EXPECT_TRUE(left.contains(QFileInfo(foreign).fileName()));
        int sheets = 0;
        for (const QString& name : left) {
            if (name == QFileInfo(foreign).fileName())
                continue;
            EXPECT_TRUE(name.endsWith(QLatin1String(".bmp"))) << name.toStdString();
            EXPECT_EQ(QImage(QDir(out).filePath(name)).size(), QSize(720, 633)) << name.toStdString();
            ++sheets;
        }
        EXPECT_GE(sheets, 1);
        EXPECT_LT(sheets, 300) << "stopped before the end";
    }
}

// A file whose name is not UTF-8 is never dropped silently: in a folder or
// given by name, it is named as left out and the run fails.
TEST_F(CliProgramTest, NamesThatAreNotUtf8AreLeftOutAloud)
{
    Write(QStringLiteral("in/ok.vcf"), Card("Ann"));
    const QByteArray odd = QFile::encodeName(Path(QStringLiteral("in"))) + "/lat\xE9.vcf";
    {
        const QByteArray card = Card("Bo");
        const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, card.constData(), size_t(card.size())), ssize_t(card.size()));
        ::close(fd);
    }
    const QString out = Folder(QStringLiteral("out"));
    const QByteArray shown = QFile::encodeName(Path(QStringLiteral("in"))) + "/lat\\xE9.vcf";
    ProgramRun run = RunCli({QStringLiteral("convert"), QStringLiteral("-o"), out, Path(QStringLiteral("in"))});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("left out \"" + shown + "\": its name is not valid UTF-8")) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("1 file left out")) << run.out.toStdString();
    EXPECT_EQ(FilesIn(out), QStringList{QStringLiteral("ok.bmp")});

    // By name; QProcess passes arguments as UTF-8, so through a shell.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("exec \"$0\" inspect \"$(printf '%1/lat\\351.vcf')\"").arg(Path(QStringLiteral("in"))),
                 QStringLiteral(QUORLIN_CLI_PATH)});
    ASSERT_TRUE(shell.waitForFinished(60000));
    EXPECT_EQ(shell.exitCode(), 1);
    const QByteArray json = shell.readAllStandardOutput();
    EXPECT_TRUE(json.contains("\"Filename\": \"" + QByteArray(shown).replace("\\", "\\\\") + "\"")) << json.constData();
    EXPECT_TRUE(json.contains("its name is not valid UTF-8")) << json.constData();
}

// Running out of memory is a reported error and exit status 1, never an
// uncaught std::bad_alloc (abort, status 134, output lost).
TEST_F(CliProgramTest, RunningOutOfMemoryIsAReportedError)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address-space limit and AddressSanitizer's shadow memory do not mix";
#endif
    const QString big = Write(QStringLiteral("big.vcf"),
                              "BEGIN:VCARD\r\nNOTE:" + QByteArray(60'000'000, 'a') + "\r\nEND:VCARD\r\n");
    const QString out = Folder(QStringLiteral("out"));
    const QStringList runs[] = {
        {QStringLiteral("inspect"), big},
        {QStringLiteral("convert"), QStringLiteral("-o"), out, big},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.first().toStdString());
        QProcess run;
        run.setChildProcessModifier([] {
            const rlimit limit{400'000'000, 400'000'000};
            ::setrlimit(RLIMIT_AS, &limit);
        });
        run.start(QStringLiteral(QUORLIN_CLI_PATH), arguments);
        ASSERT_TRUE(run.waitForFinished(60000));
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 1);
        const QByteArray said = run.readAllStandardOutput() + run.readAllStandardError();
        EXPECT_TRUE(said.contains("Out of memory while reading")) << said.left(2000).constData();
    }
}

// The user's own stock files are found in $XDG_DATA_HOME/quorlin/stocks;
// one that cannot be read is named with its line and passed over, the
// others are used.
TEST_F(CliProgramTest, UserStockFilesAreReadFromTheDataFolderAndABadOneIsNamed)
{
    Write(QStringLiteral("data/quorlin/stocks/mine.xml"),
          "<?xml version=\"1.0\"?>\n<Glabels-templates>\n"
          "  <Template brand=\"Mine\" part=\"Cards 85x55\" size=\"A4\" _description=\"With gutters\">\n"
          "    <Label-rectangle id=\"0\" width=\"85mm\" height=\"55mm\" round=\"3mm\">\n"
          "      <Layout nx=\"2\" ny=\"4\" x0=\"15mm\" y0=\"22mm\" dx=\"95mm\" dy=\"65mm\"/>\n"
          "    </Label-rectangle>\n  </Template>\n</Glabels-templates>\n");
    const QString broken = Write(QStringLiteral("data/quorlin/stocks/broken.xml"),
                                 "<Glabels-templates>\n  <Template brand=\"Mine\" part=\"B\">\n</Glabels-templates>\n");
    const QString card = Write(QStringLiteral("in/ann.vcf"), Card("Ann"));
    const QString out = Folder(QStringLiteral("out"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
    const QByteArray warning = "quorlin-cli: warning: stock file skipped: " + broken.toUtf8() + ":3: not well-formed XML";

    const ProgramRun run = RunCli({QStringLiteral("convert"), QStringLiteral("--stock"), QStringLiteral("Mine Cards 85x55"),
                                   QStringLiteral("--format=pdf"), QStringLiteral("-o"), out, card},
                                  environment);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(warning)) << run.err.toStdString();
    QFile pdf(out + QStringLiteral("/ann.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().contains("/MediaBox [0 0 595.000000 842.000000]"));

    const ProgramRun listed = RunCli({QStringLiteral("convert"), QStringLiteral("--stock=list")}, environment);
    EXPECT_EQ(listed.status, 0);
    EXPECT_TRUE(QString::fromUtf8(listed.out)
                    .contains(QRegularExpression(QStringLiteral(
                        "\\nmine-cards-85x55 +Mine +Cards 85x55 +With gutters \\(yours\\) +A4 +85 x 55 mm +8\\n"))))
        << listed.out.toStdString();
    EXPECT_TRUE(listed.err.contains(warning));

    // The built-in stocks read no stock file, and say nothing of them.
    const ProgramRun builtIn = RunCli({QStringLiteral("convert"), QStringLiteral("--stock=a4-10"), QStringLiteral("-q"),
                                       QStringLiteral("--format=pdf"), QStringLiteral("-o"), out, card},
                                      environment);
    EXPECT_EQ(builtIn.status, 0);
    EXPECT_TRUE(builtIn.err.isEmpty()) << builtIn.err.toStdString();
}

// Broken entries of the installed template database (a system package the
// user cannot mend) are counted in one line; --verbose names each.
TEST_F(CliProgramTest, BrokenTemplatesOfTheDatabaseAreCountedInOneLine)
{
    const auto layout = [](const char* part, const char* nx) {
        return QByteArray("  <Template brand=\"Sys\" part=\"") + part + "\" size=\"A4\" _description=\"Cards\">\n"
               "    <Label-rectangle id=\"0\" width=\"85mm\" height=\"55mm\">\n"
               "      <Layout nx=\"" + nx + "\" ny=\"4\" x0=\"15mm\" y0=\"22mm\" dx=\"95mm\" dy=\"65mm\"/>\n"
               "    </Label-rectangle>\n  </Template>\n";
    };
    Write(QStringLiteral("system/libglabels-3.0/templates/sys-templates.xml"),
          "<?xml version=\"1.0\"?>\n<Glabels-templates>\n" + layout("Good", "2") + layout("Off1", "3")
              + layout("Off2", "3") + "</Glabels-templates>\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), Path(QStringLiteral("system")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("home")));

    const ProgramRun listed = RunCli({QStringLiteral("convert"), QStringLiteral("--stock=list")}, environment);
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, QByteArray("quorlin-cli: warning: 2 stocks of the template database left out; --verbose "
                                     "lists them\n"));
    const ProgramRun verbose =
        RunCli({QStringLiteral("convert"), QStringLiteral("--stock=list"), QStringLiteral("--verbose")}, environment);
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.err.count("quorlin-cli: warning: stock left out: "), 2) << verbose.err.toStdString();
    EXPECT_TRUE(verbose.err.contains("Sys Off1")) << verbose.err.toStdString();
}

}  // namespace

// Standard input closed by the caller: "-" says so instead of reading
// nothing (or whatever file the program opened first, which would get its
// number).
TEST_F(CliProgramTest, ClosedStandardInputIsSaid)
{
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty())
        GTEST_SKIP() << "no bash";
    const QString out = Folder(QStringLiteral("out"));
    QProcess process;
    process.start(bash, {QStringLiteral("-c"), QStringLiteral("exec \"$0\" convert -o \"$1\" - <&-"),
                         QStringLiteral(QUORLIN_CLI_PATH), out});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError(), QByteArray("quorlin-cli: standard input could not be read: it is closed\n"));
    EXPECT_EQ(FilesIn(out), QStringList());
}

// The print calibration set in the desktop program (its settings) moves
// quorlin-cli's pages too; --offset and --scale override it for one run.
TEST_F(CliProgramTest, PagesFollowTheStoredCalibrationUnlessTheCommandLineGivesOne)
{
    const QString config = Folder(QStringLiteral("config"));
    Write(QStringLiteral("config/Brantmoor/Quorlin.conf"), "[Quorlin]\nPrintOffsetX=3\nPrintOffsetY=2\nPrintScale=100\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QString card = Write(QStringLiteral("a.vcf"), Card("Ann"));
    constexpr int kDpi = 254;  // 10 pixels a millimetre
    // The first card's cut line is at 0.75 in (19.05 mm) from the left and
    // 0.5 in (12.7 mm) from the top of a letter-10 page.
    const struct {
        const char* what;
        QStringList extra;
        double left;
        double top;
    } cases[] = {
        {"stored calibration", {}, 19.05 + 3, 12.7 + 2},
        {"offset given", {QStringLiteral("--offset=-1,0.5")}, 19.05 - 1, 12.7 + 0.5},
        {"scale given", {QStringLiteral("--offset=0,0"), QStringLiteral("--scale=50%")}, 19.05 / 2, 12.7 / 2},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = Folder(QStringLiteral("out%1").arg(++run));
        const ProgramRun result = RunCli(QStringList{QStringLiteral("convert"), QStringLiteral("-o"), out,
                                                     QStringLiteral("--stock=letter-10"), QStringLiteral("--outline"),
                                                     QStringLiteral("--format=png"), QStringLiteral("--dpi=254"), card}
                                             + c.extra,
                                         environment);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const QImage page(out + QStringLiteral("/a.png"));
        ASSERT_FALSE(page.isNull());
        // The cut line is dashed: the first ink in a band of 2 mm of rows
        // (or columns) finds it wherever its dashes fall.
        const auto firstInk = [&](bool across, int at) {
            const int length = across ? page.width() : page.height();
            for (int i = 0; i < length; ++i) {
                for (int band = at; band < at + 20; ++band) {
                    if (qGray(across ? page.pixel(i, band) : page.pixel(band, i)) < 200)
                        return i;
                }
            }
            return -1;
        };
        const double px = kDpi / 25.4;
        EXPECT_NEAR(firstInk(true, int((c.top + 10) * px)), c.left * px, 3);
        EXPECT_NEAR(firstInk(false, int((c.left + 30) * px)), c.top * px, 3);
    }
    const ProgramRun refused = RunCli({QStringLiteral("convert"), QStringLiteral("--offset=3"), card}, environment);
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains("--offset needs X,Y")) << refused.err.toStdString();
}

// Ctrl+C at the password prompt ends the program as anywhere else, and the
// terminal has its echo back.
TEST_F(CliProgramTest, InterruptedPasswordPromptGivesTheTerminalItsEchoBack)
{
    // The test keeps the terminal's own side open, to read its settings
    // once the program has ended.
    int master = -1;
    int terminal = -1;
    ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setsid();
        ::ioctl(terminal, TIOCSCTTY, 0);
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            ::dup2(terminal, fd);
        ::close(master);
        ::unsetenv("QUORLIN_PASSWORD");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(QUORLIN_CLI_PATH, "quorlin-cli", "inspect", "--list", "--user", "ann", "http://127.0.0.1:9/book/",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Wait for the prompt, then type Ctrl+C.
    QByteArray shown;
    QElapsedTimer clock;
    clock.start();
    while (!shown.contains("assword") && clock.elapsed() < 20000) {
        char buffer[256];
        pollfd wait{master, POLLIN, 0};
        if (::poll(&wait, 1, 200) > 0) {
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got > 0)
                shown.append(buffer, got);
        }
    }
    ASSERT_TRUE(shown.contains("assword")) << shown.toStdString();
    termios during{};
    ASSERT_EQ(::tcgetattr(terminal, &during), 0);
    EXPECT_FALSE(during.c_lflag & ECHO) << "the password is not echoed";
    const char interrupt = 3;
    ASSERT_EQ(::write(master, &interrupt, 1), 1);
    // Never waits for ever: a program still running after 20 s is killed.
    int status = 0;
    pid_t ended = 0;
    for (clock.restart(); ended == 0 && clock.elapsed() < 20000; QTest::qWait(50))
        ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "quorlin-cli did not end on Ctrl+C at the password prompt";
    }
    EXPECT_TRUE(WIFEXITED(status) || WIFSIGNALED(status));
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), 130);
    termios after{};
    ASSERT_EQ(::tcgetattr(terminal, &after), 0);
    EXPECT_TRUE(after.c_lflag & ECHO) << "the echo is back";
    ::close(master);
    ::close(terminal);
}
