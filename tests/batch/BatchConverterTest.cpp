/*
 * Runs batch::BatchConverter end to end over vCard files written into a temporary tree, and checks
 * what it reports and what it leaves on disk. Small helpers build the vCard text.
 * RecordingObserver turns every callback into one line of text, so a whole run can be compared as
 * a list of strings. It also keeps the errors, sheets and entry results for closer checks. Several
 * tests subclass it to act from inside a callback while Run is still going: starting a second run,
 * swapping the output folder for a file, asking for a stop, or sampling the heap.
 */
#include "batch/BatchConverter.h"

#include "card/SheetRenderer.h"
#include "page/Stock.h"

#include "RecordingMessages.h"
#include "TempTree.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <malloc.h>
#include <unistd.h>

namespace {

// QString copies of the converter's two report prefixes, so they compare directly with the
// prefixes the observer records.
const QString kBatchPrefix = QString::fromLatin1(batch::kBatchPrefix);
const QString kWritePrefix = QString::fromLatin1(batch::kWritePrefix);

// Wraps a body in a vCard 3.0 frame with CRLF line ends. The body must end each of its own lines
// with CRLF.
QByteArray Card(const QByteArray& body)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "END:VCARD\r\n";
}

// N holds family then given name, so Named("Ann", "Lee") puts "N:Lee;Ann" in the card and the
// sheet shows "Ann Lee". The email is the lower-cased first name at acme.example.
QByteArray Named(const QByteArray& first, const QByteArray& last)
{
    return Card("N:" + last + ";" + first + ";;;\r\nORG:Acme\r\nEMAIL:" + first.toLower() + "@acme.example\r\n");
}

// Base64-encodes any bytes under a fixed JPEG type. The tests pass real PNG bytes, junk text and
// broken data through it alike, so the declared type is never what decides the outcome.
QByteArray PhotoLine(const QByteArray& bytes)
{
    return "PHOTO;ENCODING=b;TYPE=JPEG:" + bytes.toBase64() + "\r\n";
}

// A 30 x 20 solid green PNG built in memory. It is the same on every call, so sheets made from it
// come out the same in separate runs.
QByteArray PngBytes()
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Records every callback as one line of text; output paths are shown
// relative to `base` so runs into different folders compare equal.
class RecordingObserver : public batch::BatchObserver {
public:
    // An empty base keeps output paths absolute in the log.
    explicit RecordingObserver(QString base = {}) : m_base(std::move(base)) {}

    void Progress(double value, const QString& text) override
    {
        // Two decimals, so progress 0.5 of the way through appears as "50.00".
        log << QStringLiteral("progress %1 %2").arg(value, 0, 'f', 2).arg(text);
    }
    void ErrorReport(const QString& prefix, const QString& description, int line) override
    {
        // The prefix is followed directly by "at line", with no space added here. Each report is
        // also kept as a structured Error for the tests that check single fields.
        log << QStringLiteral("error %1at line %2: %3").arg(prefix).arg(line).arg(description);
        errors << Error{prefix, description, line};
    }
    void PlainMessage(const QString& text) override { log << QStringLiteral("message ") + text; }
    void SheetStarted(const QString& source, const card::SheetContent& content) override
    {
        // Logs the source's file name, the contact's name and whether a photo decoded (1) or not
        // (0).
        log << QStringLiteral("sheet %1 %2 photo=%3")
                   .arg(QFileInfo(source).fileName(), content.name)
                   .arg(content.photo.isNull() ? 0 : 1);
        sheets << content;
    }
    void EntryFinished(const batch::EntryResult& result) override
    {
        QStringList outputs;
        // Outputs are joined with '|', so one entry that writes several sheets stays on a single
        // log line.
        for (const QString& output : result.outputs)
            outputs << (m_base.isEmpty() ? output : QDir(m_base).relativeFilePath(output));
        log << QStringLiteral("finished %1 [%2] errors=%3")
                   .arg(QFileInfo(result.source).fileName(), outputs.join(QLatin1Char('|')))
                   .arg(result.errors);
        results << result;
    }

    struct Error {
        QString prefix;
        QString description;
        int line;
    };
    QStringList log;
    QList<Error> errors;
    QList<card::SheetContent> sheets;
    QList<batch::EntryResult> results;

private:
    QString m_base;
};

class BatchConverterTest : public TempTreeTest {
protected:
    // Builds options for the listed files with results going into `folder`. jobs defaults to 1,
    // which makes entries and callbacks run strictly in order.
    static batch::BatchOptions ToFolder(const QStringList& files, const QString& folder, int jobs = 1)
    {
        batch::BatchOptions options;
        options.files = files;
        options.destination = output::Destination::IntoFolder(folder);
        options.jobs = jobs;
        return options;
    }

    // Reads the file as BMP and compares it with the sheet size at 96 dpi. A missing, truncated or
    // non-BMP file gives a null image, whose size never matches.
    static bool IsSheet(const QString& path)
    {
        const QImage image(path, "BMP");
        return image.size() == card::SheetPixelSize(96);
    }
};

// Table-driven. A null message means the batch is expected to run; otherwise the only callback
// must be that single message, and the summary must say refused.
TEST_F(BatchConverterTest, RefusesWithTheirMessagesInOrder)
{
    const QString file = Write(QStringLiteral("in/a.vcf"), Named("Ann", "Lee"));
    const QString missing = Path(QStringLiteral("missing"));
    const struct {
        const char* name;
        QStringList files;
        QString folder;
        bool beside;
        QString message;  // null: the batch runs
    } cases[] = {
        {"empty list, even with a missing folder", {}, missing, false, QString::fromLatin1(batch::kNoFilesText)},
        {"empty list, results beside the sources", {}, missing, true, QString::fromLatin1(batch::kNoFilesText)},
        // The folder is named on a line of its own.
        {"missing output folder", {file}, missing, false, QString::fromLatin1(batch::kNoFolderText) + u'\n' + missing},
        {"output folder box naming a file", {file}, file, false, QString::fromLatin1(batch::kNoFolderText) + u'\n' + file},
        {"empty output folder box", {file}, QString(), false, QString::fromLatin1(batch::kNoFolderText)},
        {"missing folder is not tested when results go beside the sources", {file}, missing, true, QString()},
    };
    // Each case gets a fresh converter and observer, so one case's state cannot leak into the
    // next.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        batch::BatchOptions options = ToFolder(test.files, test.folder);
        if (test.beside)
            options.destination = output::Destination::BesideSource();
        RecordingObserver observer;
        batch::BatchConverter converter;
        const batch::BatchSummary summary = converter.Run(options, observer);
        // The converter must be idle again after Run returns, whether it refused or ran.
        EXPECT_FALSE(converter.IsConverting());
        if (!test.message.isNull()) {
            EXPECT_TRUE(summary.refused);
            EXPECT_EQ(observer.log, QStringList{QStringLiteral("message ") + test.message});
        } else {
            EXPECT_FALSE(summary.refused);
            EXPECT_EQ(observer.log.last(), QStringLiteral("message Done."));
            // With BesideSource the sheet lands next to its input, so in/a.vcf gives in/a.bmp.
            EXPECT_TRUE(IsSheet(Path(QStringLiteral("in/a.bmp"))));
        }
    }
    // Checking for a missing folder never creates it, not even in the case that went on to run.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// Progress comes before each entry as its position over the count: with two entries, 50 then 100.
// After the last entry it resets to 0 with the text "Progress Bar", and then "Done." follows.
TEST_F(BatchConverterTest, ReportsProgressSheetsAndDoneInEntryOrder)
{
    const QString a = Write(QStringLiteral("in/a.vcf"), Named("Ann", "Lee"));
    // The source name has two dots. Only the last suffix is replaced, so b.c.vcf becomes b.c.bmp.
    const QString b = Write(QStringLiteral("in/b.c.vcf"), Card(PhotoLine(PngBytes())));
    const QString out = Folder(QStringLiteral("out"));
    RecordingObserver observer(out);
    batch::BatchConverter converter;
    const batch::BatchSummary summary = converter.Run(ToFolder({a, b}, out), observer);
    EXPECT_EQ(observer.log, (QStringList{
                                QStringLiteral("progress 50.00 Processing: a.vcf"),
                                QStringLiteral("sheet a.vcf Ann Lee photo=0"),
                                QStringLiteral("finished a.vcf [a.bmp] errors=0"),
                                QStringLiteral("progress 100.00 Processing: b.c.vcf"),
                                QStringLiteral("sheet b.c.vcf   photo=1"),
                                QStringLiteral("finished b.c.vcf [b.c.bmp] errors=0"),
                                QStringLiteral("progress 0.00 Progress Bar"),
                                QStringLiteral("message Done."),
                            }));
    EXPECT_EQ(summary.entries, 2);
    EXPECT_EQ(summary.converted, 2);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_EQ(summary.sheets, 2);
    EXPECT_TRUE(IsSheet(Path(QStringLiteral("out/a.bmp"))));
    EXPECT_TRUE(IsSheet(Path(QStringLiteral("out/b.c.bmp"))));
    // After the run, CurrentInputFile still names the last entry processed.
    EXPECT_EQ(converter.CurrentInputFile(), b);
}

TEST_F(BatchConverterTest, SecondRunWhileOneRunsIsRefusedSilently)
{
    const QString a = Write(QStringLiteral("a.vcf"), Named("Ann", "Lee"));
    const QString out = Folder(QStringLiteral("out"));
    batch::BatchConverter converter;

    // Calls the hook on the first logged line, which is the first Progress, so the hook runs while
    // the outer Run is still under way.
    class ReEntering : public RecordingObserver {
    public:
        std::function<void()> onFirstProgress;
        void Progress(double value, const QString& text) override
        {
            RecordingObserver::Progress(value, text);
            if (log.size() == 1)
                onFirstProgress();
        }
    } observer;

    RecordingObserver inner;
    batch::BatchSummary second;
    bool converting = false;
    QString current;
    // Captures the converter's state from inside the run, then tries a nested Run with its own
    // observer.
    observer.onFirstProgress = [&] {
        converting = converter.IsConverting();
        current = converter.CurrentInputFile();
        second = converter.Run(ToFolder({a}, out), inner);
    };
    const batch::BatchSummary first = converter.Run(ToFolder({a}, out), observer);
    EXPECT_TRUE(converting);
    EXPECT_EQ(current, a);
    EXPECT_TRUE(second.refused);
    // The refused nested run must not touch its observer at all, which differs from a refusal at
    // the top level, where a message is sent.
    EXPECT_TRUE(inner.log.isEmpty()) << "no message for a refused second start";
    EXPECT_FALSE(first.refused);
    EXPECT_EQ(first.converted, 1);
    EXPECT_FALSE(converter.IsConverting());
}

// Expects this reading failure to be reported with the batch prefix at statement 124, with the
// contact still read around it.
TEST_F(BatchConverterTest, ReadingErrorIsReportedAtStatement124AndTheSheetStillWritten)
{
    // Bad Base64 in the photo: the reader keeps the rest of the contact.
    const QString a = Write(QStringLiteral("a.vcf"),
                            Card("N:Lee;Ann;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:@@@@\r\nORG:Acme\r\n"));
    const QString out = Folder(QStringLiteral("out"));
    RecordingObserver observer(out);
    batch::BatchConverter converter;
    const batch::BatchSummary summary = converter.Run(ToFolder({a}, out), observer);
    ASSERT_FALSE(observer.errors.isEmpty());
    EXPECT_EQ(observer.errors[0].prefix, kBatchPrefix);
    // 124 is the statement number the converter reports for this reading failure, as the test name
    // states.
    EXPECT_EQ(observer.errors[0].line, 124);
    ASSERT_EQ(observer.sheets.size(), 1);
    EXPECT_EQ(observer.sheets[0].name, QStringLiteral("Ann Lee"));
    EXPECT_EQ(observer.sheets[0].organisation, QStringLiteral("Acme"));
    EXPECT_TRUE(IsSheet(Path(QStringLiteral("out/a.bmp"))));
    EXPECT_EQ(observer.results[0].outputs, QStringList{Path(QStringLiteral("out/a.bmp"))});
    // The sheet is written, yet the entry counts as failed and not as converted, because it had an
    // error.
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.converted, 0);
}

// The Base64 here is valid but the bytes are no picture. That gives a different report from the
// one above: statement 210 with "Invalid picture", and only that one error.
TEST_F(BatchConverterTest, PhotoThatDoesNotDecodeIsReportedAndTheSheetWritten)
{
    const QString a = Write(QStringLiteral("a.vcf"), Card("N:Lee;Ann;;;\r\n" + PhotoLine("no picture here")));
    const QString out = Folder(QStringLiteral("out"));
    RecordingObserver observer(out);
    batch::BatchConverter converter;
    converter.Run(ToFolder({a}, out), observer);
    ASSERT_EQ(observer.errors.size(), 1);
    EXPECT_EQ(observer.errors[0].prefix, kBatchPrefix);
    EXPECT_EQ(observer.errors[0].line, 210);
    EXPECT_EQ(observer.errors[0].description, QStringLiteral("Invalid picture"));
    EXPECT_TRUE(IsSheet(Path(QStringLiteral("out/a.bmp"))));
}

// The pictures of tests/data/photos, as found: a 341-byte JPEG declaring
// 45000 x 45000 pixels (it once took 6 GB and a minute, and the run passed)
// and a JPEG cut in half (it decoded to grey, and the run passed). Each gets
// its sheet without harm and fails its entry with a report that says why.
TEST_F(BatchConverterTest, HostilePhotosAreReportedAndTheirSheetsWritten)
{
    // Each photo file is paired with the exact description its single report must carry.
    const struct {
        const char* file;
        const char* description;
    } cases[] = {
        {"jpeg-45000-progressive.vcf",
         "The photo of Photo Bomb is 45000 x 45000 pixels; photos of more than 40 megapixels are not read."},
        {"jpeg-cut-in-half.vcf", "Damaged picture: Corrupt JPEG data: premature end of data segment"},
    };
    // The six-card sheet and a page on card stock decode photos on paths of
    // their own; both must say whose photo it is.
    for (const char* stock : {"sheet", "letter-10"})
    for (const auto& test : cases) {
        // Two stocks times two files make four runs, each into its own output folder, so the file
        // counts stay separate.
        SCOPED_TRACE(testing::Message() << test.file << " on " << stock);
        // The data folder macro is a string literal, so it joins the literal suffix at compile
        // time.
        const QString source = QStringLiteral(QUORLIN_TEST_DATA_DIR "/photos/") + QLatin1String(test.file);
        const QString out = Folder(QStringLiteral("out-%1-%2").arg(QLatin1String(stock), QLatin1String(test.file)));
        RecordingObserver observer(out);
        batch::BatchOptions options = ToFolder({source}, out);
        // "sheet" keeps the default stock; any other name is looked up with page::FindStock.
        if (QLatin1String(stock) != QLatin1String("sheet"))
            options.stock = page::FindStock(QLatin1String(stock));
        const batch::BatchSummary summary = batch::BatchConverter().Run(options, observer);
        ASSERT_EQ(observer.errors.size(), 1);
        EXPECT_EQ(observer.errors[0].line, 210);
        EXPECT_EQ(observer.errors[0].description, QString::fromLatin1(test.description));
        EXPECT_EQ(summary.failed, 1);
        EXPECT_EQ(summary.sheets, 1);
        // Exactly one file per run: the sheet is written despite the failed photo.
        EXPECT_EQ(FilesIn(out).size(), 1);
    }
}

// Four entries have no contact to read: plain text, an empty file, a path that does not exist, and
// JPEG-looking bytes. Each must fail with the batch prefix at statement 124, while good.vcf still
// converts.
TEST_F(BatchConverterTest, EntryWithoutContactIsReportedAndWritesNoSheet)
{
    const QString out = Folder(QStringLiteral("out"));
    const QStringList files = {
        Write(QStringLiteral("text.vcf"), "just some text\r\n"),
        Write(QStringLiteral("empty.vcf"), ""),
        Path(QStringLiteral("missing.vcf")),
        Write(QStringLiteral("photo.jpg"), "\xFF\xD8\xFF\xE0 not a vcard"),
        Write(QStringLiteral("good.vcf"), Named("Ann", "Lee")),
    };
    // A real "photo.bmp" from elsewhere must survive a dropped "photo.jpg".
    Write(QStringLiteral("out/photo.bmp"), "real picture");
    RecordingObserver observer(out);
    batch::BatchConverter converter;
    const batch::BatchSummary summary = converter.Run(ToFolder(files, out), observer);
    // One report per bad entry. The file that was never there is reported the same way as the
    // unreadable ones.
    ASSERT_EQ(observer.errors.size(), 4);
    for (const auto& error : observer.errors) {
        EXPECT_EQ(error.prefix, kBatchPrefix);
        EXPECT_EQ(error.line, 124);
        EXPECT_FALSE(error.description.isEmpty());
    }
    EXPECT_EQ(observer.sheets.size(), 1);
    // photo.jpg would map to photo.bmp, but because it yields no contact, nothing is written. The
    // file already there keeps its bytes, checked below.
    EXPECT_EQ(FilesIn(out), (QStringList{QStringLiteral("good.bmp"), QStringLiteral("photo.bmp")}));
    QFile kept(Path(QStringLiteral("out/photo.bmp")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("real picture"));
    EXPECT_EQ(summary.failed, 4);
    EXPECT_EQ(summary.converted, 1);
}

// Only the middle entry's write fails; the batch carries on to the third and still ends with
// "Done.".
TEST_F(BatchConverterTest, UnwritableOutputIsReportedAndTheBatchGoesOn)
{
    const QString a = Write(QStringLiteral("a.vcf"), Named("Ann", "Lee"));
    const QString b = Write(QStringLiteral("b.vcf"), Named("Bob", "Ray"));
    const QString c = Write(QStringLiteral("c.vcf"), Named("Cy", "Fox"));
    const QString out = Folder(QStringLiteral("out"));

    // The output folder turns into a regular file while "b" is converted
    // (root may write anywhere, but not through a file).
    class Swapping : public RecordingObserver {
    public:
        QString out;
        // After "a" finishes, the output folder is replaced by an empty regular file, so writing
        // b.bmp must fail. After "b" finishes, the folder is restored so "c" can succeed. This
        // relies on jobs = 1 running entries in order.
        void EntryFinished(const batch::EntryResult& result) override
        {
            RecordingObserver::EntryFinished(result);
            if (result.source.endsWith(QLatin1String("a.vcf"))) {
                QDir(out).removeRecursively();
                QFile file(out);
                file.open(QIODevice::WriteOnly);
            } else if (result.source.endsWith(QLatin1String("b.vcf"))) {
                QFile::remove(out);
                QDir().mkpath(out);
            }
        }
    } observer;
    observer.out = out;
    batch::BatchConverter converter;
    const batch::BatchSummary summary = converter.Run(ToFolder({a, b, c}, out, 1), observer);
    ASSERT_EQ(observer.errors.size(), 1);
    EXPECT_EQ(observer.errors[0].prefix, kWritePrefix);
    // Write failures use the write prefix and statement 108, and the description names the output
    // file.
    EXPECT_EQ(observer.errors[0].line, 108);
    EXPECT_TRUE(observer.errors[0].description.contains(QLatin1String("b.bmp"))) << observer.errors[0].description.toStdString();
    ASSERT_EQ(observer.results.size(), 3);
    // The failed entry lists no outputs and counts one error. Summary: a and c converted, b
    // failed.
    EXPECT_TRUE(observer.results[1].outputs.isEmpty());
    EXPECT_EQ(observer.results[1].errors, 1);
    EXPECT_TRUE(IsSheet(Path(QStringLiteral("out/c.bmp"))));
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.converted, 2);
    EXPECT_EQ(observer.log.last(), QStringLiteral("message Done."));
}

// The old output must be replaced by a new file, never overwritten through its existing inode.
TEST_F(BatchConverterTest, ExistingOutputIsReplacedWholeNeverRewrittenInPlace)
{
    const QString a = Write(QStringLiteral("a.vcf"), Named("Ann", "Lee"));
    const QString out = Folder(QStringLiteral("out"));
    // A second name for the old file's data: rewriting the old file in
    // place would show through it.
    Write(QStringLiteral("out/a.bmp"), "old sheet");
    // POSIX link gives out/a.bmp a second name. If the converter opened and rewrote the existing
    // file, old-link would show the new bytes instead of "old sheet".
    ASSERT_EQ(::link(QFile::encodeName(Path(QStringLiteral("out/a.bmp"))).constData(),
                     QFile::encodeName(Path(QStringLiteral("out/old-link"))).constData()),
              0);
    RecordingObserver observer(out);
    batch::BatchConverter converter;
    converter.Run(ToFolder({a}, out), observer);
    EXPECT_TRUE(observer.errors.isEmpty());
    EXPECT_TRUE(IsSheet(Path(QStringLiteral("out/a.bmp"))));
    QFile old(Path(QStringLiteral("out/old-link")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old sheet"));
    // Only the new sheet and the link remain. Any temporary file used for the replacement has been
    // renamed or removed.
    EXPECT_EQ(FilesIn(out), (QStringList{QStringLiteral("a.bmp"), QStringLiteral("old-link")}))
        << "no temporary file left behind";
}

// Two kinds of naming collide here. Same-named sources from different folders get " (2)", " (3)"
// in input order. A file holding three contacts gets "-1" to "-3". A john.bmp left from before the
// run is simply replaced and does not push John One to a number.
TEST_F(BatchConverterTest, SeveralContactsGiveNumberedSheetsAndNoSheetReplacesAnother)
{
    const QString out = Folder(QStringLiteral("out"));
    QByteArray three;
    for (const char* name : {"Ann", "Bob", "Cy"})
        three += Named(name, "Lee");
    const QStringList files = {
        Write(QStringLiteral("x/john.vcf"), Named("John", "One")),
        Write(QStringLiteral("y/john.vcf"), Named("John", "Two")),
        Write(QStringLiteral("x/team.vcf"), three),
        Write(QStringLiteral("z/john.vcf"), Named("John", "Three")),
    };
    // Left by an earlier run: replaced as usual.
    Write(QStringLiteral("out/john.bmp"), "earlier run");
    RecordingObserver observer(out);
    batch::BatchConverter converter;
    const batch::BatchSummary summary = converter.Run(ToFolder(files, out), observer);
    EXPECT_TRUE(observer.errors.isEmpty());
    // The first 12 lines cover the first three entries plus the fourth's progress line. The fourth
    // entry is z/john.vcf, which goes to "john (3).bmp" as the file list below shows.
    EXPECT_EQ(observer.log.mid(0, 12), (QStringList{
        QStringLiteral("progress 25.00 Processing: john.vcf"),
        QStringLiteral("sheet john.vcf John One photo=0"),
        QStringLiteral("finished john.vcf [john.bmp] errors=0"),
        QStringLiteral("progress 50.00 Processing: john.vcf"),
        QStringLiteral("sheet john.vcf John Two photo=0"),
        QStringLiteral("finished john.vcf [john (2).bmp] errors=0"),
        QStringLiteral("progress 75.00 Processing: team.vcf"),
        QStringLiteral("sheet team.vcf Ann Lee photo=0"),
        QStringLiteral("sheet team.vcf Bob Lee photo=0"),
        QStringLiteral("sheet team.vcf Cy Lee photo=0"),
        QStringLiteral("finished team.vcf [team-1.bmp|team-2.bmp|team-3.bmp] errors=0"),
        QStringLiteral("progress 100.00 Processing: john.vcf"),
    }));
    EXPECT_EQ(summary.sheets, 6);
    // Sorted listing order: "john (2).bmp" comes before "john.bmp" because a space sorts before
    // '.'.
    const QStringList expected = {QStringLiteral("john (2).bmp"), QStringLiteral("john (3).bmp"),
                                  QStringLiteral("john.bmp"), QStringLiteral("team-1.bmp"),
                                  QStringLiteral("team-2.bmp"), QStringLiteral("team-3.bmp")};
    EXPECT_EQ(FilesIn(out), expected);
    for (const QString& name : expected)
        EXPECT_TRUE(IsSheet(QDir(out).filePath(name))) << name.toStdString();
}

// Three jobs must produce the same log, summary and file bytes as one job. So reports and output
// names must follow entry order, not the order in which workers finish.
TEST_F(BatchConverterTest, SeveralJobsGiveTheSameReportsAndFilesAsOne)
{
    QByteArray three;
    for (const char* name : {"Ann", "Bob", "Cy"})
        three += Named(name, "Lee");
    QStringList files;
    // Six kinds of entry cycle over three folders. Case 0 always falls in in0, because i % 6 == 0
    // implies i % 3 == 0. So in0/same.vcf is listed four times, and every listing reads the
    // content of the last write (i = 18), which exercises numbering for repeats of one path.
    for (int i = 0; i < 24; ++i) {
        const QString folder = QStringLiteral("in%1/").arg(i % 3);
        switch (i % 6) {
        case 0: files << Write(folder + QStringLiteral("same.vcf"), Named("Same", QByteArray::number(i))); break;
        case 1: files << Write(folder + QStringLiteral("p%1.vcf").arg(i), Card("N:P;Q;;;\r\n" + PhotoLine(PngBytes()))); break;
        case 2: files << Write(folder + QStringLiteral("team%1.vcf").arg(i), three); break;
        // Missing entries are not written at all and sit outside the in folders.
        case 3: files << Path(QStringLiteral("missing%1.vcf").arg(i)); break;
        case 4: files << Write(folder + QStringLiteral("bad%1.vcf").arg(i), Card("N:B;A;;;\r\n" + PhotoLine("junk"))); break;
        default: files << Write(folder + QStringLiteral("u%1.vcf").arg(i), Named("Zoë", "Müller")); break;
        }
    }
    // More contacts in one file than sheets are ever under way at once.
    QByteArray crowd;
    // Sixteen contacts alternating a junk photo (even i) and a real PNG (odd i), so failures and
    // successes mix inside one entry.
    for (int i = 0; i < 16; ++i)
        crowd += Card("N:C;" + QByteArray::number(i) + ";;;\r\n" + (i % 2 ? PhotoLine(PngBytes()) : PhotoLine("junk")));
    // Inserted at index 5, so the large entry sits among the others rather than at an end.
    files.insert(5, Write(QStringLiteral("crowd.vcf"), crowd));
    const QString one = Folder(QStringLiteral("one"));
    const QString many = Folder(QStringLiteral("many"));
    RecordingObserver single(one);
    RecordingObserver parallel(many);
    batch::BatchConverter converter;
    const batch::BatchSummary a = converter.Run(ToFolder(files, one, 1), single);
    // Reuses the same converter for the second run, which must start without state from the first.
    const batch::BatchSummary b = converter.Run(ToFolder(files, many, 3), parallel);
    EXPECT_EQ(single.log, parallel.log);
    EXPECT_EQ(a.converted, b.converted);
    EXPECT_EQ(a.failed, b.failed);
    EXPECT_EQ(a.sheets, b.sheets);
    const QStringList names = FilesIn(one);
    ASSERT_EQ(names, FilesIn(many));
    EXPECT_EQ(names.size(), a.sheets);
    for (const QString& name : names) {
        QFile x(QDir(one).filePath(name));
        QFile y(QDir(many).filePath(name));
        ASSERT_TRUE(x.open(QIODevice::ReadOnly) && y.open(QIODevice::ReadOnly));
        EXPECT_TRUE(x.readAll() == y.readAll()) << name.toStdString();
    }
}

// With jobs 1 and 3, photos of contacts already reported must not stay referenced by the batch
// while the rest of the file is processed.
TEST_F(BatchConverterTest, ReportedSheetsLetGoOfTheirPhotosWithinOneFile)
{
    // One file of many contacts with photos, as phones export them: the
    // batch must not hold every decoded photo until the file is done.
    QByteArray many;
    for (int i = 0; i < 20; ++i)
        many += Card("N:Lee;Ann" + QByteArray::number(i) + ";;;\r\n" + PhotoLine(PngBytes()));
    const QString file = Write(QStringLiteral("all.vcf"), many);
    const QString out = Folder(QStringLiteral("out"));

    // Keeps every photo shown; when the entry ends, counts those still
    // shared with the batch.
    class Keeping : public batch::BatchObserver {
    public:
        void PlainMessage(const QString&) override {}
        // Keeping a QImage copy shares its data with whatever else still holds that photo.
        void SheetStarted(const QString&, const card::SheetContent& content) override { photos << content.photo; }
        void EntryFinished(const batch::EntryResult&) override
        {
            // isDetached is true only when this copy is the sole owner, so the count is the number
            // of photos some other holder still references when the entry ends.
            stillShared = static_cast<int>(std::count_if(photos.begin(), photos.end(),
                                                         [](const QImage& photo) { return !photo.isDetached(); }));
        }
        QList<QImage> photos;
        int stillShared = -1;
    };
    // Each job count gets a fresh observer and converter. Both write into the same folder, and the
    // second run's outputs replace the first's.
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        Keeping observer;
        batch::BatchConverter converter;
        converter.Run(ToFolder({file}, out, jobs), observer);
        ASSERT_EQ(observer.photos.size(), 20);
        EXPECT_FALSE(observer.photos.last().isNull());
        // Each renderer keeps the last photo it drew, nothing else does.
        EXPECT_LE(observer.stillShared, jobs);
    }
}

// The base BatchObserver, with no overrides, shows messages in boxes, which RecordingMessages
// captures.
TEST_F(BatchConverterTest, DefaultObserverUsesTheMessageBoxes)
{
    RecordingMessages messages;
    batch::BatchObserver observer;
    batch::BatchConverter converter;
    // An empty file list is refused with one plain box. The folder argument plays no part, because
    // the list is checked first.
    converter.Run(ToFolder({}, Path(QString())), observer);
    const QString missing = Path(QStringLiteral("missing.vcf"));
    // A missing input gives an "Application Error" box naming the batch prefix and statement 124,
    // then the final "Done." box: three boxes across both runs.
    converter.Run(ToFolder({missing}, Folder(QStringLiteral("out"))), observer);
    ASSERT_EQ(messages.Boxes().size(), 3);
    EXPECT_EQ(messages.Boxes()[0].text, QStringLiteral("No files added."));
    EXPECT_EQ(messages.Boxes()[0].icon, report::MessageIcon::None);
    EXPECT_EQ(messages.Boxes()[1].caption, QStringLiteral("Application Error"));
    EXPECT_TRUE(messages.Boxes()[1].text.contains(kBatchPrefix + QStringLiteral("at line 124\n")));
    EXPECT_EQ(messages.Boxes()[2].text, QStringLiteral("Done."));
}

TEST_F(BatchConverterTest, CancelStopsBeforeTheNextEntry)
{
    const QString out = Folder(QStringLiteral("out"));
    const QStringList files = {Write(QStringLiteral("a.vcf"), Named("A", "A")),
                               Write(QStringLiteral("b.vcf"), Named("B", "B"))};
    // Asks to cancel as soon as one entry has finished, so the check between entries stops the
    // batch before b.vcf.
    class Cancelling : public RecordingObserver {
    public:
        bool CancelRequested() override { return !results.isEmpty(); }
    } observer;
    batch::BatchConverter converter;
    const batch::BatchSummary summary = converter.Run(ToFolder(files, out), observer);
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(summary.entries, 1);
    EXPECT_EQ(FilesIn(out), QStringList{QStringLiteral("a.bmp")});
    // A cancelled batch still resets the progress bar but never says "Done.".
    EXPECT_EQ(observer.log.last(), QStringLiteral("progress 0.00 Progress Bar")) << "no Done. after a cancel";
}

}  // namespace

namespace {

// A file of `count` contacts, each with its own name.
QByteArray ManyContacts(int count)
{
    // Contacts are numbered from 1: P1 Q, P2 Q and so on.
    QByteArray file;
    for (int i = 1; i <= count; ++i)
        file += Named("P" + QByteArray::number(i), "Q");
    return file;
}

}  // namespace

// A stop asked for while a file's sheets are under way ends the batch after
// the sheet in progress (with several jobs: the sheets the workers have in
// hand); nothing half-written and no temporary file is left behind, and the
// sheets written are the ones the summary counts. Both ways of asking: the
// observer's answer and RequestStop.
TEST_F(BatchConverterTest, CancelStopsAfterTheSheetInProgress)
{
    // Twenty-four contacts make the numbered names two digits wide (many-01.bmp). other.vcf is a
    // second entry that a stop must keep from ever starting.
    const QString file = Write(QStringLiteral("many.vcf"), ManyContacts(24));
    const QString other = Write(QStringLiteral("other.vcf"), Named("O", "O"));
    const struct {
        int jobs;
        bool fromOutside;
    } cases[] = {{1, false}, {1, true}, {2, false}, {2, true}};
    // Every mix of one or two jobs with the two ways of stopping. Each case gets its own output
    // folder and converter.
    for (const auto [jobs, fromOutside] : cases) {
        SCOPED_TRACE(QStringLiteral("jobs %1, %2").arg(jobs).arg(fromOutside ? "RequestStop" : "CancelRequested").toStdString());
        const QString out = Folder(QStringLiteral("out-%1-%2").arg(jobs).arg(fromOutside));
        batch::BatchConverter converter;
        class StopAfterFirstSheet : public RecordingObserver {
        public:
            StopAfterFirstSheet(batch::BatchConverter& converter, bool fromOutside)
                : m_converter(converter), m_fromOutside(fromOutside) {}
            // When stopping from outside, RequestStop is called from inside the first
            // SheetStarted, while the batch is mid-file.
            void SheetStarted(const QString& source, const card::SheetContent& content) override
            {
                RecordingObserver::SheetStarted(source, content);
                if (m_fromOutside)
                    m_converter.RequestStop();
            }
            // The in-run way of stopping: report a cancel once any sheet has been shown.
            bool CancelRequested() override { return !m_fromOutside && !sheets.isEmpty(); }

        private:
            batch::BatchConverter& m_converter;
            bool m_fromOutside;
        } observer(converter, fromOutside);
        const batch::BatchSummary summary = converter.Run(ToFolder({file, other}, out, jobs), observer);
        EXPECT_TRUE(summary.cancelled);
        // Only one sheet is shown, although with two jobs a worker may already have written more
        // than that.
        EXPECT_EQ(observer.sheets.size(), 1);
        const QStringList written = FilesIn(out);
        // Every file on disk is counted in the summary and listed in the entry's outputs, so no
        // sheet is written without being reported.
        EXPECT_EQ(written.size(), summary.sheets);
        if (jobs == 1) {
            EXPECT_EQ(written, QStringList{QStringLiteral("many-01.bmp")});
        }
        // Workers may have finished sheets ahead of the one shown; they stay.
        EXPECT_GE(written.size(), 1);
        EXPECT_LT(written.size(), 24);
        for (const QString& name : written) {
            SCOPED_TRACE(qPrintable(name));
            EXPECT_TRUE(name.startsWith(QStringLiteral("many-")) && name.endsWith(QStringLiteral(".bmp")));
            EXPECT_TRUE(IsSheet(out + QLatin1Char('/') + name)) << "complete";
        }
        // The interrupted entry still reports its finish, and other.vcf never produces a result.
        ASSERT_EQ(observer.results.size(), 1);
        EXPECT_EQ(observer.results[0].outputs.size(), written.size());
        EXPECT_FALSE(observer.log.contains(QStringLiteral("message Done.")));
    }
    // A new run starts without the last one's stop.
    const QString out = Folder(QStringLiteral("again"));
    batch::BatchConverter converter;
    // A stop requested before Run must not carry into it; the run still writes other.vcf's one
    // sheet.
    converter.RequestStop();
    RecordingObserver observer;
    EXPECT_EQ(converter.Run(ToFolder({other}, out), observer).sheets, 1);
}

// Reports name the file and the contact they concern.
TEST_F(BatchConverterTest, ErrorReportsSayWhichFileAndContact)
{
    const QString missing = Path(QStringLiteral("gone.vcf"));
    const QString photo = Write(QStringLiteral("photo.vcf"),
                                Named("A", "A") + Card("N:B;B;;;\r\n" + PhotoLine("not a picture")));
    class Places : public RecordingObserver {
    public:
        // Records "file#contact" for each report, then calls the base ErrorReportAt, which passes
        // the report on to ErrorReport.
        void ErrorReportAt(const QString& source, int contact, const QString& prefix, const QString& description,
                           int line) override
        {
            places << QStringLiteral("%1#%2").arg(QFileInfo(source).fileName()).arg(contact);
            RecordingObserver::ErrorReportAt(source, contact, prefix, description, line);
        }
        QStringList places;
    } observer;
    batch::BatchConverter converter;
    // Results go beside the sources, so the empty folder name is never checked.
    batch::BatchOptions options = ToFolder({missing, photo}, QString());
    options.destination = output::Destination::BesideSource();
    converter.Run(options, observer);
    // A file that cannot be read reports contact 0. Contacts are counted from 1, so the bad photo
    // in the second card of photo.vcf reports contact 2.
    EXPECT_EQ(observer.places, (QStringList{QStringLiteral("gone.vcf#0"), QStringLiteral("photo.vcf#2")}));
    EXPECT_EQ(observer.errors.size(), 2) << "the default forwards to ErrorReport";
}

// Runs BMP, PNG and PDF with two jobs. Each format uses its own suffix for names and output
// folder, and the one failed sheet does not stop the rest.
TEST_F(BatchConverterTest, EachFormatNamesItsFilesWithItsSuffixAndGoesOnAfterAFailedOne)
{
    const QString a = Write(QStringLiteral("in/a.vcf"), Named("Ann", "Lee"));
    const QString team = Write(QStringLiteral("in/team.vcf"), Named("Bo", "Ek") + Named("Cy", "Oh"));
    const QString c = Write(QStringLiteral("in/c.vcf"), Named("Di", "Yu"));
    for (output::SheetFormat format : {output::SheetFormat::Bmp, output::SheetFormat::Png, output::SheetFormat::Pdf}) {
        const QString suffix = output::FormatSuffix(format);
        SCOPED_TRACE(suffix.toStdString());
        const QString out = Folder(QStringLiteral("out") + suffix);
        // A folder where a.<suffix> would go makes that one sheet fail.
        Folder(QStringLiteral("out") + suffix + QStringLiteral("/a") + suffix);
        batch::BatchOptions options = ToFolder({a, team, c}, out, 2);
        options.format = format;
        RecordingObserver observer(out);
        const batch::BatchSummary summary = batch::BatchConverter().Run(options, observer);
        ASSERT_EQ(observer.errors.size(), 1);
        EXPECT_EQ(observer.errors[0].prefix, kWritePrefix);
        EXPECT_TRUE(observer.errors[0].description.contains(QStringLiteral("a") + suffix));
        EXPECT_TRUE(observer.errors[0].description.contains(QLatin1String("names a folder")));
        // Three sheets are written (team-1, team-2 and c); the failed "a" is not counted.
        EXPECT_EQ(summary.sheets, 3);
        // The listing includes the blocking folder a<suffix>, so the names on disk are four
        // although the sheets are three.
        EXPECT_EQ(FilesIn(out), (QStringList{QStringLiteral("a") + suffix, QStringLiteral("c") + suffix,
                                             QStringLiteral("team-1") + suffix, QStringLiteral("team-2") + suffix}));
        // Reads the first eight bytes of c's output to check the file's signature for its format.
        const QByteArray head = [&] {
            QFile file(QDir(out).filePath(QStringLiteral("c") + suffix));
            return file.open(QIODevice::ReadOnly) ? file.read(8) : QByteArray();
        }();
        const char* magic = format == output::SheetFormat::Bmp ? "BM" : format == output::SheetFormat::Png ? "\x89PNG" : "%PDF-";
        EXPECT_TRUE(head.startsWith(magic)) << head.toHex().constData();
    }
}

// Contacts are made into sheets as the reader hands them on: when the first
// sheet is shown the heap holds the file's text and the sheets in flight,
// not a record and a placed sheet for every contact of the file (which took
// 5 KB a contact, 271 MB for 50,000).
qint64 HeapInUse()
{
    // glibc mallinfo2: uordblks is the bytes allocated from the main heap, and hblkhd the bytes in
    // separately mapped blocks. Their sum gives the heap in use.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);  // small blocks and mapped ones
}

TEST_F(BatchConverterTest, ContactsOfOneFileAreConvertedAsTheyAreRead)
{
    // Twenty thousand contacts with organisation, address and email give a file large enough that
    // holding a record per contact would break the bound below.
    constexpr int kContacts = 20000;
    QByteArray crowd;
    for (int i = 0; i < kContacts; ++i)
        crowd += Card("N:Lee;Ann" + QByteArray::number(i) + ";;;\r\nORG:Acme\r\n"
                      "ADR;TYPE=WORK:;;1 Long Street;Springfield;ST;12345;Land\r\nEMAIL:ann@acme.example\r\n");
    const QString file = Write(QStringLiteral("crowd.vcf"), crowd);
    const qint64 fileSize = crowd.size();
    // Frees the builder's buffer so the input text is not counted in the heap baseline or the
    // measurement.
    crowd.clear();
    crowd.squeeze();

    class Measuring : public batch::BatchObserver {
    public:
        void PlainMessage(const QString&) override {}
        // Samples the heap at the first sheet and then cancels, so the measurement is taken while
        // the rest of the file is still unprocessed.
        void SheetStarted(const QString&, const card::SheetContent&) override
        {
            if (++sheets == 1)
                heapAtFirstSheet = HeapInUse();
        }
        bool CancelRequested() override { return sheets > 0; }
        int sheets = 0;
        qint64 heapAtFirstSheet = 0;
    } observer;
    batch::BatchConverter converter;
    // The baseline is taken after the converter is built and before Run, so only what Run
    // allocates counts.
    const qint64 before = HeapInUse();
    converter.Run(ToFolder({file}, Folder(QStringLiteral("out"))), observer);
    ASSERT_EQ(observer.sheets, 1);
    // The file's text (two bytes a character), one sheet's image and a
    // little more.
    EXPECT_LT(observer.heapAtFirstSheet - before, 4 * fileSize) << (observer.heapAtFirstSheet - before) << "file of " << fileSize << " bytes";
}
