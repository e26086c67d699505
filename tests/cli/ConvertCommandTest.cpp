/*
 * Drives the convert command in-process through cli::RunCli and checks its exit statuses, its
 * messages and the sheet files it writes under the TempTreeTest fixture's temporary folder.
 * Convert captures standard output and standard error into strings. It feeds standard input from a
 * byte buffer or a given device. It also sets the core count and free memory the job planner sees,
 * so each case can pose as a different machine. Card builds a minimal vCard 3.0 contact, and
 * UnreadableDevice stands for a standard input whose reads fail.
 */
#include "CliRunner.h"

#include "report/VisibleText.h"
#include "vcard/VCardReader.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>

#include "TempTree.h"

#include <gtest/gtest.h>

namespace {

// One run's result: the status RunCli returned and all the text each stream received, read after
// both streams were flushed.
struct Outcome {
    int status;
    QString out;
    QString err;
};

// What the machine offers a run's jobs; by default plenty of both.
struct Machine {
    // Four cores by default, so --jobs cases above four are capped only where a case passes its
    // own Machine.
    int cores = 4;
    // 64 << 30 bytes is 64 GiB. That is far above the largest per-job need quoted below (about 129
    // MB for BMP at 600 dpi), so the default never lowers the job count for memory.
    qint64 memory = qint64(64) << 30;
};

// Runs `convert` with `arguments`; standard input holds `input`, or is
// `in` when given.
Outcome Convert(const QStringList& arguments, bool terminal = false, QByteArray input = {},
                QIODevice* in = nullptr, Machine machine = {})
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    // input is taken by value, so the buffer reads this call's own copy. That copy lives until
    // RunCli has returned.
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    // terminal tells the command whether standard error is a terminal, which decides whether the
    // progress line is drawn.
    cli::CliStreams io{outStream, errStream, terminal};
    // A caller's device replaces the buffer. A QBuffer that was never opened stands for a closed
    // standard input, and UnreadableDevice for one whose reads fail.
    io.in = in ? in : &buffer;
    io.cores = machine.cores;
    io.availableMemory = machine.memory;
    // "convert" is put in front, so each case lists only what follows the command name, exactly as
    // typed.
    const int status = cli::RunCli(QStringList{QStringLiteral("convert")} + arguments, io);
    // QTextStream keeps its writes in its own buffer; without these flushes the returned strings
    // could miss the last lines written.
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

QByteArray Card(const QByteArray& first)
{
    // CRLF line ends, as vCard files use. first is spliced in unchanged into both N and FN, so
    // bytes such as escape sequences or non-ASCII characters reach the card's name as given.
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;" + first + ";;;\r\nFN:" + first + " Lee\r\nEND:VCARD\r\n";
}

// A standard input that cannot be read: reading it fails as reading a
// folder does.
class UnreadableDevice : public QIODevice {
public:
    // Opened at construction, so the command sees an open device and reaches readData, rather than
    // taking the closed-input path.
    UnreadableDevice() { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char*, qint64) override
    {
        // Every read fails with this error text. The command quotes it after "standard input could
        // not be read:", as the MessagesNameWhatAndWhere cases expect.
        setErrorString(QStringLiteral("Is a directory"));
        return -1;
    }
    // Writes are refused as well; the device only ever serves as an input.
    qint64 writeData(const char*, qint64) override { return -1; }
};

using ConvertCommandTest = TempTreeTest;

TEST_F(ConvertCommandTest, ExitStatusTellsSuccessFailureAndUsageErrors)
{
    const QString good = Write(QStringLiteral("good.vcf"), Card("Ann"));
    const QString bad = Write(QStringLiteral("bad.vcf"), "no vCard in here");
    const QString out = Folder(QStringLiteral("out"));
    // Not made here: the "missing output folder (made)" case needs -o to create it.
    const QString missingFolder = m_dir.filePath(QStringLiteral("nowhere"));
    const struct {
        const char* name;
        QStringList arguments;
        int status;
    } cases[] = {
        {"every file converted", {QStringLiteral("-o"), out, good}, cli::kExitOk},
        {"options after paths", {good, QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--output=") + out}, cli::kExitOk},
        {"a file that is no vCard", {QStringLiteral("-o"), out, good, bad}, cli::kExitFailure},
        {"a missing file", {QStringLiteral("-o"), out, m_dir.filePath(QStringLiteral("missing.vcf"))}, cli::kExitFailure},
        {"a folder without vCards", {QStringLiteral("-o"), out, Folder(QStringLiteral("empty"))}, cli::kExitFailure},
        {"help", {QStringLiteral("--help")}, cli::kExitOk},
        {"no path", {QStringLiteral("-o"), out}, cli::kExitUsage},
        {"unknown option", {QStringLiteral("--fast"), good}, cli::kExitUsage},
        {"missing output folder (made)", {QStringLiteral("-o"), missingFolder, good}, cli::kExitOk},
        {"output folder and beside together", {QStringLiteral("-o"), out, QStringLiteral("--beside"), good}, cli::kExitUsage},
        {"-o without its value", {good, QStringLiteral("-o")}, cli::kExitUsage},
        {"dpi out of range", {QStringLiteral("--dpi"), QStringLiteral("0"), good}, cli::kExitUsage},
        {"jobs not a number", {QStringLiteral("--jobs"), QStringLiteral("many"), good}, cli::kExitUsage},
        {"a value given to a flag", {QStringLiteral("--quiet=yes"), good}, cli::kExitUsage},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Outcome outcome = Convert(test.arguments);
        EXPECT_EQ(outcome.status, test.status) << outcome.err.toStdString();
        // A usage error is said on standard error alone, so standard output must stay empty with
        // no summary.
        if (test.status == cli::kExitUsage) {
            EXPECT_TRUE(outcome.out.isEmpty());
        }
    }
    // Checked after the loop: the "missing output folder (made)" case created this folder and
    // wrote good.bmp into it.
    EXPECT_TRUE(QFileInfo(missingFolder).isDir());
    EXPECT_TRUE(QFileInfo::exists(missingFolder + QStringLiteral("/good.bmp")));
}

TEST_F(ConvertCommandTest, OutputFolderThatIsAFileIsCalledSo)
{
    const QString good = Write(QStringLiteral("good.vcf"), Card("Ann"));
    const QString file = Write(QStringLiteral("out.txt"), "a file");
    Outcome outcome = Convert({QStringLiteral("-o"), file, good});
    EXPECT_EQ(outcome.status, cli::kExitUsage);
    // The message quotes the path exactly as given to -o.
    EXPECT_EQ(outcome.err, QStringLiteral("quorlin-cli convert: output folder is not a folder: %1\n").arg(file));
    // A folder that is not there is made, with its parents; one that
    // cannot be made (inside a file) is said.
    const QString missing = m_dir.filePath(QStringLiteral("new/cards"));
    outcome = Convert({QStringLiteral("-o"), missing, good});
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(missing + QStringLiteral("/good.bmp")));
    // A path below a plain file can never become a folder, so creating it must fail with a usage
    // status rather than a failed run.
    const QString impossible = file + QStringLiteral("/cards");
    outcome = Convert({QStringLiteral("-o"), impossible, good});
    EXPECT_EQ(outcome.status, cli::kExitUsage);
    EXPECT_EQ(outcome.err, QStringLiteral("quorlin-cli convert: output folder cannot be made: %1\n").arg(impossible));
}

TEST_F(ConvertCommandTest, UsageErrorsNameTheArgumentAsTyped)
{
    const QString good = Write(QStringLiteral("good.vcf"), Card("Ann"));
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{QStringLiteral("--fast"), good}, "unknown option '--fast'"},
        {{QStringLiteral("-qo"), good}, "unknown option '-qo'"},
        {{QStringLiteral("--quiet=yes"), good}, "unknown option '--quiet=yes'"},
        {{good, QStringLiteral("-o")}, "option -o needs a value"},
        {{QStringLiteral("-j"), QStringLiteral("many"), good}, "option -j needs a whole number from 1 to 64, not 'many'"},
        {{QStringLiteral("--dpi=0"), good}, "option --dpi needs a whole number from 24 to 600, not '0'"},
        {{QStringLiteral("--beside"), QStringLiteral("--output"), QStringLiteral("x"), good},
         "-o and --beside cannot be used together"},
        {{QStringLiteral("--quiet")}, "no contact file or folder given"},
        {{QStringLiteral("--format"), QStringLiteral("jpeg"), good}, "unknown format 'jpeg' (use bmp, png, pdf)"},
        {{QStringLiteral("--format="), good}, "unknown format '' (use bmp, png, pdf)"},
        {{QStringLiteral("--dpi"), QStringLiteral("601"), QStringLiteral("--format=png"), good},
         "option --dpi needs a whole number from 24 to 600, not '601'"},
        // The calibration's range is the one its settings keep.
        {{QStringLiteral("--scale=201%"), good}, "--scale needs a percentage from 50 to 200, not '201%'"},
        {{QStringLiteral("--scale=nan"), good}, "--scale needs a percentage from 50 to 200, not 'nan'"},
        {{QStringLiteral("--offset=50.5,0"), good},
         "--offset needs X,Y in millimetres, each between -50 and 50, not '50.5,0'"},
        {{QStringLiteral("--offset=1,-inf"), good},
         "--offset needs X,Y in millimetres, each between -50 and 50, not '1,-inf'"},
        {{QStringLiteral("--from=Atlantis"), good},
         "--from needs a country: a two-letter code such as DE or a country's name, not 'Atlantis'"},
    };
    // Each message is checked as the full standard error. An example is "--dpi=0", which gives
    // "option --dpi needs a whole number from 24 to 600, not '0'".
    for (const auto& test : cases) {
        SCOPED_TRACE(test.message);
        const Outcome outcome = Convert(test.arguments);
        EXPECT_EQ(outcome.status, cli::kExitUsage);
        // Every usage error has the same shape: the message naming the argument as typed, then one
        // line pointing to convert --help.
        EXPECT_EQ(outcome.err, QStringLiteral("quorlin-cli convert: %1\nRun 'quorlin-cli convert --help' for the options.\n")
                                   .arg(QLatin1String(test.message)));
    }
}

// A character no installed font can draw (here a private-use one) is said
// on standard error, naming the file, the contact and the character; the
// sheet is written and the run counts as a success.
TEST_F(ConvertCommandTest, ACharacterNoFontCanDrawIsAWarningNotAnError)
{
    // The first name carries a character that the warning must name as U+E000. The file is still
    // expected to give odd.bmp.
    const QString odd = Write(QStringLiteral("odd.vcf"), Card("An\xEE\x80\x80n"));
    const QString out = Folder(QStringLiteral("out"));
    const Outcome outcome = Convert({QStringLiteral("-o"), out, odd});
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    EXPECT_TRUE(FilesIn(out).contains(QStringLiteral("odd.bmp")));
    // The warning names the file path as given and the contact by its 1-based position within that
    // file.
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("warning: ") + odd + QStringLiteral(", contact 1: ")))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("U+E000"))) << outcome.err.toStdString();
    // Cards filled onto stock pages are checked alike.
    const Outcome mixed = Convert({QStringLiteral("-o"), out, QStringLiteral("--stock"), QStringLiteral("a4-10"),
                                   QStringLiteral("--fill"), QStringLiteral("mixed"), odd});
    // The --fill mixed run lays cards onto a4-10 stock pages, and its check still finds the same
    // character, so that path warns too.
    EXPECT_EQ(mixed.status, cli::kExitOk) << mixed.err.toStdString();
    EXPECT_TRUE(mixed.err.contains(QStringLiteral("U+E000"))) << mixed.err.toStdString();
    // Letters every font has give no warning.
    const Outcome plain = Convert({QStringLiteral("-o"), out, Write(QStringLiteral("plain.vcf"), Card("Ann"))});
    EXPECT_FALSE(plain.err.contains(QStringLiteral("warning"))) << plain.err.toStdString();
}

// A contact with nothing for the card is converted and said on standard
// error, naming the file and contact.
TEST_F(ConvertCommandTest, AContactWithNothingToShowIsAWarning)
{
    // Only a NOTE, with no N or FN, so the card has nothing to draw. It is still converted, with a
    // warning.
    const QString blank = Write(QStringLiteral("blank.vcf"), "BEGIN:VCARD\r\nNOTE:only a note\r\nEND:VCARD\r\n");
    const QString out = Folder(QStringLiteral("out"));
    const Outcome outcome = Convert({QStringLiteral("-o"), out, blank});
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    EXPECT_TRUE(FilesIn(out).contains(QStringLiteral("blank.bmp")));
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("warning: ") + blank + QStringLiteral(", contact 1: ")))
        << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("nothing to show"))) << outcome.err.toStdString();
}

TEST_F(ConvertCommandTest, DashAndDoubleDashArePaths)
{
    // "--" ends the options: a file may be called "--quiet".
    const QString odd = Write(QStringLiteral("--quiet"), Card("Ann"));
    const QString out = Folder(QStringLiteral("out"));
    // The current folder is changed so that the bare argument "--quiet" resolves to the file
    // written above. It is restored before any check, so a failed expectation cannot leave later
    // tests in the wrong folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    const Outcome outcome = Convert({QStringLiteral("-o"), out, QStringLiteral("--"), QStringLiteral("--quiet")});
    QDir::setCurrent(previous);
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    // The sheet keeps the source's name "--quiet" and adds the format's extension.
    EXPECT_EQ(FilesIn(out), QStringList{QStringLiteral("--quiet.bmp")});
    // odd is needed only for the file it creates.
    Q_UNUSED(odd);
}

// A "%1" typed into a name or a value stays as typed in what is written
// and said (each text is filled in once, never refilled).
TEST_F(ConvertCommandTest, PercentSignsInNamesAndValuesStayAsTyped)
{
    const QString good = Write(QStringLiteral("good.vcf"), Card("Ann"));
    const QString out = Folder(QStringLiteral("out"));
    Outcome outcome = Convert({QStringLiteral("--fill"), QStringLiteral("mixed"), QStringLiteral("--format"),
                               QStringLiteral("png"), QStringLiteral("--name"), QStringLiteral("x%1y"),
                               QStringLiteral("-o"), out, good});
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    // With --fill mixed the page number follows the base name with four digits, and the typed "%1"
    // passes through unchanged.
    EXPECT_EQ(FilesIn(out), QStringList{QStringLiteral("x%1y-0001.png")});
    outcome = Convert({QStringLiteral("--start"), QStringLiteral("%3"), QStringLiteral("--fill"), QStringLiteral("mixed"),
                       QStringLiteral("-o"), out, good});
    // "%3" is not a whole number, so it is refused as a position. The message quotes it as typed,
    // together with the sheet's range of 1 to 6.
    EXPECT_EQ(outcome.status, cli::kExitUsage);
    EXPECT_TRUE(outcome.err.contains(QLatin1String("--start %3 is not a card position of sheet, which has 6 cards a page (1 to 6)")))
        << outcome.err.toStdString();
}

// "-" reads one vCard file from standard input; its sheets are named
// stdin.bmp, or after --name.
TEST_F(ConvertCommandTest, DashReadsOneVCardFileFromStandardInput)
{
    const QString out = Folder(QStringLiteral("out"));
    Outcome outcome = Convert({QStringLiteral("-o"), out, QStringLiteral("-")}, false, Card("Ann"));
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    EXPECT_EQ(FilesIn(out), QStringList{QStringLiteral("stdin.bmp")});
    // 720 x 633 pixels is the plain sheet at the default 96 dpi, the size every BMP in these tests
    // is checked against.
    EXPECT_EQ(QImage(QDir(out).filePath(QStringLiteral("stdin.bmp"))).size(), QSize(720, 633));

    // Two contacts give two sheets, numbered from 1 after the --name base. stdin.bmp from the
    // first run is still in the folder, hence three names.
    outcome = Convert({QStringLiteral("-o"), out, QStringLiteral("--name"), QStringLiteral("team"), QStringLiteral("-")},
                      false, Card("Ann") + Card("Bo"));
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    EXPECT_EQ(FilesIn(out), (QStringList{QStringLiteral("stdin.bmp"), QStringLiteral("team-1.bmp"),
                                         QStringLiteral("team-2.bmp")}));

    outcome = Convert({QStringLiteral("-o"), out, QStringLiteral("-")}, false, "no vCard");
    // Input that holds no vCard fails the run, and the message names standard input as its source.
    EXPECT_EQ(outcome.status, cli::kExitFailure);
    EXPECT_TRUE(outcome.err.contains(QLatin1String("No vCard found on standard input."))) << outcome.err.toStdString();
}

// A CSV file converts a sheet per row, named after the file; standard
// input is read as CSV with --input csv. A row that cannot be read fails
// the run, names the file and the row, and the other rows are converted.
TEST_F(ConvertCommandTest, CsvFilesAndStandardInputWithInputCsv)
{
    const QString out = Folder(QStringLiteral("out"));
    // The header has three fields. Row 3 (Bo Ek) has four, so it is left out, while rows 2 and 4
    // still become team-1 and team-2, numbered by sheet rather than by row.
    const QString csv = Write(QStringLiteral("in/team.csv"),
                              "Name,Organization,Email\r\nAnn Lee,Acme,ann@acme.example\r\n"
                              "Bo Ek,Acme,bo@acme.example,extra\r\nCid Ray,Acme,cid@acme.example\r\n");
    Outcome outcome = Convert({QStringLiteral("-o"), out, m_dir.filePath(QStringLiteral("in"))});
    EXPECT_EQ(outcome.status, cli::kExitFailure);
    EXPECT_EQ(FilesIn(out), (QStringList{QStringLiteral("team-1.bmp"), QStringLiteral("team-2.bmp")}));
    EXPECT_TRUE(outcome.err.contains(
        QStringLiteral("1 row of %1 left out: row 3 (line 3) has 4 fields, the header 3.").arg(csv)))
        << outcome.err.toStdString();
    // The file counts as failed even though two of its sheets were written: 0 of 1 converted, with
    // 2 sheets.
    EXPECT_TRUE(outcome.out.contains(QLatin1String("Converted 0 of 1 file (2 sheets), 1 failed")))
        << outcome.out.toStdString();

    const QString piped = Folder(QStringLiteral("piped"));
    // Semicolons and bare LF line ends. --name {name} gives each sheet the contact's full name, so
    // the first row becomes "Ann Lee.bmp".
    outcome = Convert({QStringLiteral("-o"), piped, QStringLiteral("--input"), QStringLiteral("csv"),
                       QStringLiteral("--name"), QStringLiteral("{name}"), QStringLiteral("-")},
                      false, "First Name;Last Name\nAnn;Lee\nBo;Ek\n");
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    EXPECT_EQ(FilesIn(piped), (QStringList{QStringLiteral("Ann Lee.bmp"), QStringLiteral("Bo Ek.bmp")}));

    outcome = Convert({QStringLiteral("-o"), piped, QStringLiteral("--input"), QStringLiteral("xml"),
                       QStringLiteral("-")});
    // Only vcard and csv are accepted by --input; any other value is a usage error.
    EXPECT_EQ(outcome.status, cli::kExitUsage);
    EXPECT_TRUE(outcome.err.contains(QLatin1String("unknown input format 'xml' (use vcard, csv)")))
        << outcome.err.toStdString();
}

TEST_F(ConvertCommandTest, HelpDocumentsEveryOption)
{
    const Outcome outcome = Convert({QStringLiteral("--help")});
    // Every option the parser accepts, and the exit-status section, must appear in the --help text
    // on standard output.
    for (const char* option : {"-o DIR", "--beside", "--dpi N", "--jobs N", "--quiet", "--stock NAME", "--outline",
                               "--crop-marks", "--fill same|mixed", "--start N", "--name BASE", "--back qr",
                               "Exit status"})
        EXPECT_TRUE(outcome.out.contains(QLatin1String(option))) << option;
}

TEST_F(ConvertCommandTest, FolderArgumentIsScannedLikeAddAll)
{
    // The scan takes a.vcf and deep/er/b.VCF only. It ignores case in the extension and goes
    // through sub-folders, but skips names starting with '~' or '.' and any other extension, such
    // as notes.txt.
    Write(QStringLiteral("in/a.vcf"), Card("Ann"));
    Write(QStringLiteral("in/deep/er/b.VCF"), Card("Bob"));
    Write(QStringLiteral("in/~lock.vcf"), Card("Lock"));
    Write(QStringLiteral("in/.hidden.vcf"), Card("Hidden"));
    Write(QStringLiteral("in/notes.txt"), Card("Text"));
    const QString out = Folder(QStringLiteral("out"));
    const Outcome outcome = Convert({QStringLiteral("-o"), out, m_dir.filePath(QStringLiteral("in"))});
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    EXPECT_EQ(FilesIn(out), (QStringList{QStringLiteral("a.bmp"), QStringLiteral("b.bmp")}));
    // The summary counts only the two files taken, so skipped files are neither converted nor
    // failed.
    EXPECT_TRUE(outcome.out.contains(QLatin1String("Converted 2 of 2 files"))) << outcome.out.toStdString();
    EXPECT_EQ(QImage(QDir(out).filePath(QStringLiteral("a.bmp"))).size(), QSize(720, 633));
}

// The summary and the progress line name what the run writes: sheets for
// the plain run, pages for cards on stock and for mixed fills.
TEST_F(ConvertCommandTest, SummaryCountsPagesOnStockAndSheetsOtherwise)
{
    const QString ann = Write(QStringLiteral("in/ann.vcf"), Card("Ann"));
    const struct {
        const char* name;
        QStringList options;
        const char* unit;
    } cases[] = {
        {"plain sheet", {}, "sheets"},
        {"stock", {QStringLiteral("--stock"), QStringLiteral("a4-10")}, "pages"},
        {"mixed", {QStringLiteral("--fill"), QStringLiteral("mixed")}, "pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = Folder(QStringLiteral("out-%1").arg(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'))));
        const Outcome outcome = Convert(QStringList{QStringLiteral("-o"), out} + c.options + QStringList{ann}, true);
        EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
        const QString unit = QString::fromLatin1(c.unit);
        // One of each is named in the singular.
        EXPECT_TRUE(outcome.out.startsWith(QStringLiteral("Converted 1 of 1 file (1 %1), 0 failed").arg(unit.chopped(1))))
            << outcome.out.toStdString();
        // The progress line appears because terminal is true. It gives the rate in the same unit,
        // followed by the file name.
        EXPECT_TRUE(outcome.err.contains(QStringLiteral(" %1/s  ann.vcf").arg(unit))) << outcome.err.toStdString();
    }
}

TEST_F(ConvertCommandTest, BesideDpiAndDefaultFolder)
{
    const QString source = Write(QStringLiteral("cards/john.smith.vcf"), Card("John"));
    Outcome outcome = Convert({QStringLiteral("--beside"), QStringLiteral("--dpi"), QStringLiteral("120"), source});
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    // 120 dpi is 1.25 times 96, so 720 becomes 900 and 633 x 1.25 = 791.25 becomes 791. Only the
    // last extension is replaced, so "john.smith" keeps its dot, and --beside writes the sheet
    // next to its source.
    EXPECT_EQ(QImage(m_dir.filePath(QStringLiteral("cards/john.smith.bmp"))).size(), QSize(900, 791));

    const QString previous = QDir::currentPath();
    // With neither -o nor --beside, sheets go to the current folder, which is restored right after
    // the run.
    ASSERT_TRUE(QDir::setCurrent(Folder(QStringLiteral("here"))));
    outcome = Convert({QStringLiteral("--quiet"), source});
    QDir::setCurrent(previous);
    EXPECT_EQ(outcome.status, cli::kExitOk);
    EXPECT_TRUE(outcome.out.isEmpty()) << "--quiet prints no summary";
    EXPECT_EQ(FilesIn(Path(QStringLiteral("here"))), QStringList{QStringLiteral("john.smith.bmp")});
}

TEST_F(ConvertCommandTest, ErrorsUseTheErrorReportTextAndTheProgressLineOnlyOnATerminal)
{
    const QString good = Write(QStringLiteral("good.vcf"), Card("Ann"));
    const QString bad = Write(QStringLiteral("bad.vcf"), "no vCard in here");
    const QString out = Folder(QStringLiteral("out"));
    const Outcome plain = Convert({QStringLiteral("-o"), out, bad, good});
    EXPECT_EQ(plain.status, cli::kExitFailure);
    EXPECT_TRUE(plain.err.contains(bad));
    // The error report's statement line is written as plain text, the same for every error of this
    // kind.
    EXPECT_TRUE(plain.err.contains(QLatin1String("in Quorlin2021/08/31.Form1.PushButton1_Click at line 124\n")))
        << plain.err.toStdString();
    // With no terminal there is no progress line, so no carriage return may appear at all.
    EXPECT_FALSE(plain.err.contains(QLatin1Char('\r')));
    // On a terminal: the error, its file and its statement, one line each,
    // and no request for a screenshot.
    EXPECT_TRUE(plain.err.contains(QStringLiteral("quorlin-cli: No vCard found in %1.\n  file: %1\n"
                                                  "  statement: in Quorlin2021/08/31.Form1.PushButton1_Click at line 124\n")
                                       .arg(bad)))
        << plain.err.toStdString();
    // On standard error the report is three lines: the error, the file and the statement, with no
    // request for a screenshot.
    EXPECT_FALSE(plain.err.contains(QLatin1String("screenshot"))) << plain.err.toStdString();
    EXPECT_TRUE(plain.out.contains(QLatin1String("1 failed"))) << plain.out.toStdString();

    const Outcome terminal = Convert({QStringLiteral("-o"), out, bad, good}, true);
    // "[2/2] 100%" shows that both files were counted in progress, the failed one included.
    EXPECT_TRUE(terminal.err.contains(QLatin1String("\r[2/2] 100% "))) << terminal.err.toStdString();
    // The last output is a carriage return followed by erase-to-end-of-line, so the terminal line
    // is blank once the run ends.
    EXPECT_TRUE(terminal.err.endsWith(QLatin1String("\r\x1b[K"))) << "the progress line is cleared at the end";
}

// Every file of the corpus read (some are broken on purpose), every contact
// a whole sheet, and the exit status, summary and error reports telling the
// same story.
TEST_F(ConvertCommandTest, RealWorldCorpusConvertsWithoutCrashing)
{
    const QString corpus = QStringLiteral(QUORLIN_CORPUS_DIR);
    if (!QFileInfo(corpus).isDir())
        GTEST_SKIP() << "no corpus at " << corpus.toStdString();
    int files = 0;
    int contacts = 0;
    for (QDirIterator it(corpus, {QStringLiteral("*.vcf")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        ++files;
        // Contacts are counted with vcard::ReadVCardFile; one sheet is expected for each contact
        // read.
        contacts += static_cast<int>(vcard::ReadVCardFile(it.next()).contacts.size());
    }
    const QString out = Folder(QStringLiteral("out"));
    const Outcome outcome = Convert({QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("-o"), out, corpus});
    // "files?" and "sheets?" match the singular and the plural. The captures are converted, total
    // files, sheets and failed, in that order.
    static const QRegularExpression kSummary(
        QStringLiteral(R"(^Converted (\d+) of (\d+) files? \((\d+) sheets?\), (\d+) failed)"));
    const QRegularExpressionMatch summary = kSummary.match(outcome.out);
    ASSERT_TRUE(summary.hasMatch()) << outcome.out.toStdString();
    const int converted = summary.captured(1).toInt();
    const int failed = summary.captured(4).toInt();
    EXPECT_EQ(summary.captured(2).toInt(), files);
    // Converted plus failed must equal the number of files found, so no file is missed or counted
    // twice.
    EXPECT_EQ(converted + failed, files);
    EXPECT_EQ(summary.captured(3).toInt(), contacts);
    EXPECT_GT(failed, 0) << "the corpus holds files broken on purpose";
    // The exit status must agree with the summary: failure exactly when any file failed.
    EXPECT_EQ(outcome.status, failed > 0 ? cli::kExitFailure : cli::kExitOk);
    // At least one "  file:" line for each failed file, so no failure goes unreported.
    EXPECT_GE(outcome.err.count(QLatin1String("\n  file: ")), failed) << "each failed file reported";
    int sheets = 0;
    for (QDirIterator it(out, {QStringLiteral("*.bmp")}, QDir::Files); it.hasNext();) {
        EXPECT_EQ(QImage(it.next()).size(), QSize(720, 633)) << it.filePath().toStdString();
        ++sheets;
    }
    // The number of sheets on disk must equal the contacts read, and every sheet has the plain 720
    // x 633 size.
    EXPECT_EQ(sheets, contacts);
}

}  // namespace

TEST_F(ConvertCommandTest, FormatAndResolutionChooseTheFiles)
{
    const QString ann = Write(QStringLiteral("in/ann.vcf"), Card("Ann"));
    const struct {
        const char* name;
        QStringList options;
        const char* file;
        QSize size;  // empty for a PDF
    } cases[] = {
        {"BMP by default", {}, "ann.bmp", {720, 633}},
        {"PNG at 96 dpi", {QStringLiteral("--format"), QStringLiteral("png")}, "ann.png", {720, 633}},
        {"PNG at 300 dpi, the name in any case", {QStringLiteral("--format=PNG"), QStringLiteral("--dpi=300")},
         "ann.png", {2250, 1978}},
        {"BMP at 150 dpi", {QStringLiteral("--dpi"), QStringLiteral("150")}, "ann.bmp", {1125, 989}},
        {"PDF", {QStringLiteral("--format"), QStringLiteral("pdf")}, "ann.pdf", {}},
    };
    // Each case gets its own numbered folder, so FilesIn sees only that case's file.
    int run = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QString out = Folder(QStringLiteral("out%1").arg(++run));
        const Outcome outcome = Convert(QStringList{QStringLiteral("-o"), out} + test.options + QStringList{ann});
        EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
        EXPECT_EQ(FilesIn(out), QStringList{QString::fromLatin1(test.file)});
        const QString path = QDir(out).filePath(QString::fromLatin1(test.file));
        // An empty size marks the PDF case, which is checked by its "%PDF-" header instead of by
        // its pixels.
        if (test.size.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.read(5) == "%PDF-");
        } else {
            const QImage image(path);
            // Sizes scale from 720 x 633 at 96 dpi. At 300 dpi that is 720 x 300 / 96 = 2250 and
            // 633 x 300 / 96 = 1978.125, giving 1978. At 150 dpi it gives 1125 x 989.
            EXPECT_EQ(image.size(), test.size);
        }
    }
}

// What goes wrong is said with what and where, once, instead of a message
// that names neither or one per file.
TEST_F(ConvertCommandTest, MessagesNameWhatAndWhere)
{
    const QString good = Write(QStringLiteral("good.vcf"), Card("Ann"));
    const QString out = Folder(QStringLiteral("out"));
    const QString empty = Folder(QStringLiteral("empty"));
    QBuffer closed;  // never opened: a closed standard input
    // Its reads fail with "Is a directory", as reading a folder as standard input would.
    UnreadableDevice unreadable;
    const struct {
        const char* name;
        QStringList arguments;
        QIODevice* in;
        int status;
        QString err;  // all of standard error
    } cases[] = {
        {"a folder without vCards", {QStringLiteral("-o"), out, empty}, nullptr, cli::kExitFailure,
         QStringLiteral("quorlin-cli: the folder %1 holds no contact file (*.vcf, *.vcard, *.csv; its sub-folders included)\n").arg(empty)},
        {"closed standard input", {QStringLiteral("-o"), out, QStringLiteral("-")}, &closed, cli::kExitFailure,
         QStringLiteral("quorlin-cli: standard input could not be read: it is closed\n")},
        {"unreadable standard input", {QStringLiteral("-o"), out, QStringLiteral("-")}, &unreadable, cli::kExitFailure,
         QStringLiteral("quorlin-cli: standard input could not be read: Is a directory\n")},
        {"unreadable standard input beside a good file", {QStringLiteral("-o"), out, QStringLiteral("-"), good},
         &unreadable, cli::kExitFailure, QStringLiteral("quorlin-cli: standard input could not be read: Is a directory\n")},
        {"an output folder that takes no files, refused before any file", {QStringLiteral("-o"), QStringLiteral("/proc"), good, good},
         nullptr, cli::kExitUsage,
         QStringLiteral("quorlin-cli convert: output folder cannot be written to: /proc (creating a file there fails: "
                        "No such file or directory)\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's device, or null for the default empty buffer, becomes standard input.
        const Outcome outcome = Convert(c.arguments, false, {}, c.in);
        EXPECT_EQ(outcome.status, c.status);
        // Standard error is compared whole, so each message must appear exactly once and nothing
        // else may be said.
        EXPECT_EQ(outcome.err, c.err);
    }
    // Only the "beside a good file" case converts anything. good.bmp is its sheet, while the /proc
    // case was refused before any file.
    EXPECT_EQ(FilesIn(out), QStringList{QStringLiteral("good.bmp")});
}

// Names and texts from the data reach the terminal with their control
// characters escaped: a contact or a file name cannot retitle the window or
// clear the screen, whichever message carries it.
TEST_F(ConvertCommandTest, ControlCharactersFromTheDataNeverReachTheTerminal)
{
    // These bytes end up in a file name, in a contact's name, in a --format value and in an option
    // name, each reaching a different message.
    const QByteArray evil = "Evil\x1b]0;PWNED\x07\x1b[2J";
    // A character no font draws, so that the warning names the contact.
    const QString named = Write(QString::fromUtf8("in/" + evil + ".vcf"), Card(evil + "\xEE\x80\x80"));
    const QString broken = Write(QString::fromUtf8("in/broken\x1b[31m\xE2\x80\xAE.vcf"), "no vCard");
    const QString out = Folder(QStringLiteral("out"));
    const QStringList runs[] = {
        {QStringLiteral("-o"), out, named, broken},
        {QStringLiteral("-o"), out, QStringLiteral("--fill"), QStringLiteral("mixed"), named, broken},
        {QStringLiteral("--format"), QString::fromUtf8(evil), named},
        {QString::fromUtf8("--" + evil), named},
    };
    for (const QStringList& arguments : runs) {
        // The trace is escaped too, so a failing test's own output carries none of the raw
        // sequences.
        SCOPED_TRACE(report::EscapeControls(arguments.join(u' ')).toStdString());
        const Outcome outcome = Convert(arguments, true);
        // The escaped form writes each control byte as \x and two upper-case hex digits, wherever
        // the name appears.
        EXPECT_TRUE(outcome.err.contains(QLatin1String("Evil\\x1B]0;PWNED\\x07\\x1B[2J"))) << outcome.err.toStdString();
        // The progress line's own "\r" and "erase to the end of the line"
        // are all that is left.
        QString err = outcome.err;
        // The progress line's own carriage returns and erase sequences are removed first. What is
        // left, on either stream, must hold no control character.
        err.remove(QStringLiteral("\r\x1b[K")).remove(QStringLiteral("\x1b[K")).remove(QLatin1Char('\r'));
        for (const QString& line : err.split(QLatin1Char('\n')) + outcome.out.split(QLatin1Char('\n')))
            EXPECT_FALSE(report::HoldsControlCharacters(line)) << report::EscapeControls(line).toStdString();
    }
    const Outcome reported = Convert({QStringLiteral("-o"), out, named, broken});
    EXPECT_TRUE(reported.err.contains(QLatin1String("broken\\x1B[31m\\u202E.vcf"))) << reported.err.toStdString();
}

// --jobs is one per core by default, and never more than the cores or than
// the free memory holds at the resolution asked for; what was done is said.
TEST_F(ConvertCommandTest, JobsFitTheMachine)
{
    const QString ann = Write(QStringLiteral("ann.vcf"), Card("Ann"));
    const QString out = Folder(QStringLiteral("out"));
    // Mebibytes, so 300 * kMb is reported as "about 300 MB".
    constexpr qint64 kMb = 1024 * 1024;
    const struct {
        const char* name;
        QStringList options;
        Machine machine;
        const char* err;  // what standard error starts with; empty: nothing
    } cases[] = {
        {"as many as the cores", {QStringLiteral("--jobs"), QStringLiteral("2")}, {2, 4096 * kMb}, ""},
        {"more than the cores", {QStringLiteral("--jobs"), QStringLiteral("64")}, {2, 4096 * kMb},
         "quorlin-cli: running 2 jobs instead of the 64 asked for: this machine has 2 cores, and more jobs than "
         "cores only take memory and time\n"},
        {"one per core, more than the memory holds", {QStringLiteral("--format=png"), QStringLiteral("--dpi=600")},
         {8, 300 * kMb},
         "quorlin-cli: running 2 jobs instead of 8, one per core: one job needs about 95 MB for PNG sheets at 600 "
         "dpi, and about 300 MB of memory is free\n"},
        {"not even one fits", {QStringLiteral("--jobs=4"), QStringLiteral("--dpi=600")}, {4, 100 * kMb},
         "quorlin-cli: running 1 job instead of the 4 asked for: one job needs about 129 MB for BMP sheets at 600 "
         "dpi, and about 100 MB of memory is free\n"},
        {"PDF pages need little", {QStringLiteral("--format=pdf"), QStringLiteral("--dpi=600")}, {8, 300 * kMb}, ""},
        {"pages on stock are held to the cores", {QStringLiteral("--stock=a4-10"), QStringLiteral("--jobs=64")},
         {2, 4096 * kMb},
         "quorlin-cli: running 2 jobs instead of the 64 asked for: this machine has 2 cores, and more jobs than "
         "cores only take memory and time\n"},
        {"and to the memory", {QStringLiteral("--stock=a4-10"), QStringLiteral("--jobs=64")}, {64, 10 * kMb},
         "quorlin-cli: running 1 job instead of the 64 asked for: one job needs about 16 MB for BMP pages at 96 "
         "dpi, and about 10 MB of memory is free\n"},
        {"quiet", {QStringLiteral("--jobs=64"), QStringLiteral("--quiet")}, {2, 4096 * kMb}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The options come after the path, which the parser accepts as well.
        const Outcome outcome = Convert(QStringList{QStringLiteral("-o"), out, ann} + c.options, false, {}, nullptr,
                                        c.machine);
        EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
        // Compared as std::string so that a mismatch prints both texts. An empty expectation means
        // nothing at all on standard error: a capped job count is said unless jobs already fit, as
        // with PDF, or --quiet is given. Even when one job does not fit (129 MB needed, 100 MB
        // free), one job still runs.
        EXPECT_EQ(outcome.err.toStdString(), std::string(c.err));
    }
}

// An output name is never hidden: a source named only ".vcf" gives
// "vcf.bmp", not ".vcf.bmp", which later folder scans would leave out.
TEST_F(ConvertCommandTest, ASourceNamedDotVcfGivesAVisibleSheet)
{
    const QString source = Write(QStringLiteral(".vcf"), Card("Ann"));
    const QString out = Folder(QStringLiteral("out"));
    const Outcome outcome = Convert({QStringLiteral("-o"), out, source});
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    // The source's whole name is its extension, so the leading dot is dropped and "vcf" becomes
    // the base name.
    EXPECT_EQ(FilesIn(out), QStringList{QStringLiteral("vcf.bmp")});
}

