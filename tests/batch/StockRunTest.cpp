/*
 * Exercises the stock run, batch::RunStockPages, which places contacts from one or more vCard
 * files on the cards of a page stock and writes the pages as BMP, PNG or PDF. It also covers the
 * batch converter's hand-off to that run and the vCard text that CardVCard writes for the QR codes
 * on card backs. Each test writes its input files in a temporary tree, runs with an observer that
 * records what it is told, then checks file names, page counts, which card positions hold ink,
 * text read back through pdftotext, decoded QR codes and the summary counts. Run() fills m_options
 * from its arguments and from m_dpi and m_stock, so a test that changes those members must do so
 * before calling it. Tests that need their own stop check or observer build the RunContext
 * themselves.
 */
#include "batch/BatchConverter.h"
#include "card/SheetContent.h"
#include "batch/CardVCard.h"
#include "batch/StockRun.h"
#include "vcard/VCardReader.h"

#include "output/BmpWriter.h"
#include "page/Stock.h"
#include "page/StockDatabase.h"

#include "Poppler.h"
#include "QrDecode.h"
#include "TempTree.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <csignal>
#include <sys/resource.h>

namespace {

// "Person 01" ... with a matching e-mail address, `count` contacts in one
// file starting at number `first`.
QByteArray People(int first, int count)
{
    QByteArray bytes;
    for (int n = first; n < first + count; ++n) {
        const QByteArray number = QByteArray::number(n).rightJustified(2, '0');
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + number + ";Person;;;\r\nFN:Person " + number
                 + "\r\nEMAIL:person" + number + "@example.org\r\nEND:VCARD\r\n";
    }
    return bytes;
}

// Records what the run reports as text lines: errors and warnings as "file#contact: text" using
// the source's file name only, one name per card started, and one "source [outputs]" line per
// finished entry.
class Observer : public batch::BatchObserver {
public:
    void ErrorReportAt(const QString& source, int contact, const QString&, const QString& description,
                       int) override
    {
        // The prefix and line number are ignored; only the source, contact and description are
        // kept.
        errors << QStringLiteral("%1#%2: %3").arg(QFileInfo(source).fileName()).arg(contact).arg(description);
    }
    // Called once for each card placed, so cards.size() counts the contacts placed so far; one
    // test stops the run on that count.
    void SheetStarted(const QString&, const card::SheetContent& content) override { cards << content.name; }
    void WarningAt(const QString& source, int contact, const QString& text) override
    {
        warnings << QStringLiteral("%1#%2: %3").arg(QFileInfo(source).fileName()).arg(contact).arg(text);
    }
    void EntryFinished(const batch::EntryResult& result) override
    {
        QStringList names;
        for (const QString& output : result.outputs)
            names << QFileInfo(output).fileName();
        // Outputs are joined by spaces, so an entry with no outputs logs "name []".
        finished << QStringLiteral("%1 [%2]").arg(QFileInfo(result.source).fileName(), names.join(QLatin1Char(' ')));
    }
    QStringList errors;
    QStringList cards;
    QStringList finished;
    QStringList warnings;
};

// Fixture over a temporary tree; TempTreeTest supplies Write, Folder, Path and FilesIn. m_options
// and m_observer outlive each Run call, so a test that runs more than once resets them itself.
class StockRunTest : public TempTreeTest {
protected:
    // Runs the mixed fill over `files` into "out".
    batch::BatchSummary Run(const QStringList& files, const char* stock, bool pdf, int start = 1,
                            const QString& name = {}, batch::Fill fill = batch::Fill::Mixed,
                            batch::BackSide back = batch::BackSide::None)
    {
        m_options.back = back;
        m_options.files = files;
        m_options.destination = output::Destination::IntoFolder(Folder(QStringLiteral("out")));
        m_options.format = pdf ? output::SheetFormat::Pdf : output::SheetFormat::Bmp;
        // When m_stock is set it is used and `stock` is ignored; the folded-stock test passes an
        // empty name.
        m_options.stock = m_stock ? m_stock : page::FindStock(QString::fromLatin1(stock));
        m_options.fill = fill;
        m_options.startPosition = start;
        m_options.outputName = name;
        m_options.dpi = m_dpi;
        batch::BatchSummary summary;
        // Never stops and ignores file changes; designated initialisers must follow the member
        // order of RunContext.
        const batch::RunContext run{
            .options = m_options,
            .observer = m_observer,
            .stopping = [] { return false; },
            .enterFile = [](const QString&) {},
        };
        // Called directly rather than through BatchConverter, so only the stock run itself is
        // exercised; `summary` is filled in place.
        batch::RunStockPages(run, summary);
        return summary;
    }

    // Which card positions of a rendered page show anything.
    static QList<bool> FilledPositions(const QImage& image, const page::Stock& stock)
    {
        QList<bool> filled;
        // Pixels per mm from the page width alone, and that scale is used for both axes; letter at
        // 40 dpi gives 340 / 215.9 ≈ 1.57.
        const double pixelsPerMm = image.width() / stock.pageWidth;
        for (int i = 0; i < stock.CardCount(); ++i) {
            // Shrinking each card rectangle by 1 mm on every side keeps pixels on its border out
            // of the test.
            const QRectF mm = stock.CardRect(i).adjusted(1, 1, -1, -1);
            // Edges are truncated to whole pixels.
            const QRect area(int(mm.left() * pixelsPerMm), int(mm.top() * pixelsPerMm),
                             int(mm.width() * pixelsPerMm), int(mm.height() * pixelsPerMm));
            bool ink = false;
            // A position counts as filled at its first pixel darker than mid gray (qGray below
            // 128); scanning stops there.
            for (int y = area.top(); y <= area.bottom() && !ink; ++y) {
                for (int x = area.left(); x <= area.right() && !ink; ++x)
                    ink = qGray(image.pixel(x, y)) < 128;
            }
            filled << ink;
        }
        return filled;
    }

    // Expected positions: `filled` true entries starting at 0-based `before`, out of `total`;
    // Filled(3, 7, 10) is three empty positions, then seven filled ones.
    static QList<bool> Filled(int before, int filled, int total)
    {
        QList<bool> positions;
        for (int i = 0; i < total; ++i)
            positions << (i >= before && i < before + filled);
        return positions;
    }

    // The text of page `page` (1-based) of a PDF, or nothing without pdftotext.
    static std::optional<QString> PdfText(const QString& pdf, int page)
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty())
            return std::nullopt;
        QProcess process;
        // -f and -l limit the output to the one page; "-" sends the text to standard output.
        process.start(tool, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                             pdf, QStringLiteral("-")});
        // Waits up to 30 seconds; whatever was written by then is returned.
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    static int PdfPages(const QString& pdf)
    {
        QFile file(pdf);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        // Counts page objects by the exact bytes "/Type /Page\n"; the newline keeps "/Type /Pages"
        // out of the count. Returns -1 when the file cannot be opened.
        return static_cast<int>(file.readAll().count("/Type /Page\n"));
    }

    // A low resolution keeps raster pages small: a letter page is 340 x 440 pixels.
    static constexpr int kDpi = 40;
    int m_dpi = kDpi;
    const page::Stock* m_stock = nullptr;  // when set, the stock Run uses whatever its name
    batch::BatchOptions m_options;
    Observer m_observer;
};

TEST_F(StockRunTest, TwentyThreeContactsFillThreePagesOfOnePdfInOrder)
{
    // 12 and 11 contacts make 23, filling 10 + 10 + 3 positions of letter-10.
    const QString a = Write(QStringLiteral("in/team.vcf"), People(1, 12));
    const QString b = Write(QStringLiteral("in/more.vcf"), People(13, 11));
    const batch::BatchSummary summary = Run({a, b}, "letter-10", true);
    // Mixed fill writes one document named after the first file, and both entries list it as their
    // only output.
    const QString pdf = Path(QStringLiteral("out/team.pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(FilesIn(Path(QStringLiteral("out"))), QStringList{QStringLiteral("team.pdf")});
    EXPECT_EQ(PdfPages(pdf), 3);
    // Every card shares one picture of each gradient strip, so the document
    // grows by the cards' text alone.
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count("/Subtype /Image"), 2);
    EXPECT_EQ(summary.sheets, 3);
    EXPECT_EQ(summary.entries, 2);
    EXPECT_EQ(summary.converted, 2);
    EXPECT_EQ(m_observer.cards.size(), 23);
    EXPECT_EQ(m_observer.finished, (QStringList{"team.vcf [team.pdf]", "more.vcf [team.pdf]"}));
    EXPECT_TRUE(m_observer.errors.isEmpty()) << m_observer.errors.join(QLatin1Char('\n')).toStdString();

    // The text checks need pdftotext; without it the test is skipped here, after the checks above
    // have run.
    if (!PdfText(pdf, 1))
        GTEST_SKIP() << "pdftotext is not installed";
    const int expected[] = {10, 10, 3};
    int next = 1;
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const QString text = *PdfText(pdf, p);
        EXPECT_EQ(text.count(QStringLiteral("@example.org")), expected[p - 1]);
        // `next` carries on across pages, so page 2 must hold persons 11 to 20 and page 3 persons
        // 21 to 23.
        for (int k = 0; k < expected[p - 1]; ++k, ++next) {
            const QString mail = QStringLiteral("person%1@example.org").arg(next, 2, 10, QLatin1Char('0'));
            EXPECT_TRUE(text.contains(mail)) << mail.toStdString();
        }
    }
}

TEST_F(StockRunTest, RasterPagesAreNumberedFilesAndTheLastOneIsPartFilled)
{
    const QString a = Write(QStringLiteral("in/team.vcf"), People(1, 23));
    // With an output name, each raster page is that name plus a four-digit page number.
    const batch::BatchSummary summary = Run({a}, "letter-10", false, 1, QStringLiteral("cards"));
    EXPECT_EQ(FilesIn(Path(QStringLiteral("out"))),
              (QStringList{"cards-0001.bmp", "cards-0002.bmp", "cards-0003.bmp"}));
    EXPECT_EQ(summary.sheets, 3);
    const page::Stock& stock = *page::FindStock(QStringLiteral("letter-10"));
    const int counts[] = {10, 10, 3};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const QImage image(Path(QStringLiteral("out/cards-000%1.bmp").arg(p + 1)));
        ASSERT_EQ(image.size(), QSize(340, 440));  // 8.5 x 11 in at 40 dpi
        EXPECT_EQ(FilledPositions(image, stock), Filled(0, counts[p], 10));
    }
    EXPECT_EQ(m_observer.finished,
              QStringList{QStringLiteral("team.vcf [cards-0001.bmp cards-0002.bmp cards-0003.bmp]")});
}

TEST_F(StockRunTest, StartLeavesThePositionsBeforeItEmptyOnTheFirstPageOnly)
{
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 12));
    // Start position 4 is 1-based and leaves positions 0 to 2 empty, so 7 cards fit on the first
    // page and the remaining 5 go on the second from position 0; pages are named after the file.
    Run({a}, "a4-10", false, 4);
    const page::Stock& stock = *page::FindStock(QStringLiteral("a4-10"));
    EXPECT_EQ(FilledPositions(QImage(Path(QStringLiteral("out/a-0001.bmp"))), stock), Filled(3, 7, 10));
    EXPECT_EQ(FilledPositions(QImage(Path(QStringLiteral("out/a-0002.bmp"))), stock), Filled(0, 5, 10));
}

TEST_F(StockRunTest, AFileWithoutContactsIsReportedAndTheRunGoesOn)
{
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 2));
    // A file with no card: it counts as an entry, fails and lists no outputs, while a.vcf and
    // c.vcf still share the one page.
    const QString bad = Write(QStringLiteral("in/bad.vcf"), "not a vcard\r\n");
    const QString c = Write(QStringLiteral("in/c.vcf"), People(3, 1));
    const batch::BatchSummary summary = Run({a, bad, c}, "letter-10", false);
    EXPECT_EQ(summary.entries, 3);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(m_observer.errors.size(), 1);
    // The error is reported under contact number 0.
    EXPECT_TRUE(m_observer.errors.value(0).startsWith(QStringLiteral("bad.vcf#0: ")));
    EXPECT_EQ(m_observer.finished, (QStringList{"a.vcf [a-0001.bmp]", "bad.vcf []", "c.vcf [a-0001.bmp]"}));
}

TEST_F(StockRunTest, ADocumentThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    // A folder where the document should go.
    Folder(QStringLiteral("out/a.pdf"));
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 3));
    const batch::BatchSummary summary = Run({a}, "a4-10", true);
    // The folder stands where the document would go, so no sheet counts as written and the error
    // names the document.
    EXPECT_EQ(summary.sheets, 0);
    EXPECT_GE(summary.failed, 1);
    ASSERT_FALSE(m_observer.errors.isEmpty());
    EXPECT_TRUE(m_observer.errors.first().contains(QStringLiteral("a.pdf"))) << m_observer.errors.first().toStdString();
    // Only the blocking folder remains; no partial document or document under another name is
    // left.
    EXPECT_EQ(FilesIn(Path(QStringLiteral("out"))), QStringList{QStringLiteral("a.pdf")});
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("out/a.pdf"))).isDir());
    EXPECT_EQ(m_observer.finished, QStringList{QStringLiteral("a.vcf []")});
}

TEST_F(StockRunTest, SameFillGivesEachContactAPageOfItsOwnNamedAfterItsSource)
{
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 2));
    const QString b = Write(QStringLiteral("in/b.vcf"), People(3, 1));
    // Same fill with start 4: each contact gets a page of its own. A file with several contacts
    // numbers its pages -1 and -2, while a file with one contact uses its bare name.
    const batch::BatchSummary summary = Run({a, b}, "a4-10", false, 4, {}, batch::Fill::Same);
    EXPECT_EQ(FilesIn(Path(QStringLiteral("out"))), (QStringList{"a-1.bmp", "a-2.bmp", "b.bmp"}));
    EXPECT_EQ(summary.sheets, 3);
    EXPECT_EQ(m_observer.finished, (QStringList{"a.vcf [a-1.bmp a-2.bmp]", "b.vcf [b.bmp]"}));
    const page::Stock& stock = *page::FindStock(QStringLiteral("a4-10"));
    // The start position applies to the first page only.
    EXPECT_EQ(FilledPositions(QImage(Path(QStringLiteral("out/a-1.bmp"))), stock), Filled(3, 7, 10));
    EXPECT_EQ(FilledPositions(QImage(Path(QStringLiteral("out/a-2.bmp"))), stock), Filled(0, 10, 10));
    EXPECT_EQ(FilledPositions(QImage(Path(QStringLiteral("out/b.bmp"))), stock), Filled(0, 10, 10));
}

// The batch hands pages on stock to the stock run; the six-card sheet with
// one contact per sheet stays with the per-contact run.
TEST_F(StockRunTest, TheBatchRunsMixedFillAndStockThroughTheStockRun)
{
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 12));
    // Goes through BatchConverter::Run with its default resolution instead of the fixture's Run,
    // so the converter itself has to pick the stock run.
    batch::BatchOptions options;
    options.files = {a};
    options.destination = output::Destination::IntoFolder(Folder(QStringLiteral("out")));
    options.format = output::SheetFormat::Pdf;
    options.stock = page::FindStock(QStringLiteral("letter-10"));
    options.fill = batch::Fill::Mixed;
    options.outputName = QStringLiteral("all cards");
    batch::BatchConverter converter;
    const batch::BatchSummary summary = converter.Run(options, m_observer);
    // 12 contacts on letter-10 make two pages, written to a document named by outputName, space
    // included.
    EXPECT_EQ(summary.sheets, 2);
    EXPECT_EQ(PdfPages(Path(QStringLiteral("out/all cards.pdf"))), 2);
    // CurrentInputFile still names the input file after Run returns.
    EXPECT_EQ(converter.CurrentInputFile(), a);
}

// The six-card sheet with part of it used (or with crop marks or backs) is
// composed like stock; without any of these it stays with the sheet run.
TEST_F(StockRunTest, ThePartUsedSixCardSheetIsComposedAtTheSheetsSize)
{
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 1));
    batch::BatchOptions options;
    options.files = {a};
    options.destination = output::Destination::IntoFolder(Folder(QStringLiteral("out")));
    // Starting at position 3 of the default six-card sheet is enough for UsesStockRun.
    options.startPosition = 3;
    EXPECT_TRUE(batch::UsesStockRun(options));
    batch::BatchConverter converter;
    EXPECT_EQ(converter.Run(options, m_observer).sheets, 1);
    const QImage sheet(Path(QStringLiteral("out/a.bmp")));
    // The page comes out at the six-card sheet's size, 720 x 633 pixels here.
    ASSERT_EQ(sheet.size(), QSize(720, 633));
    const page::Stock& stock = page::DefaultStock();
    // Positions 2 to 5 hold ink and positions 0 and 1 stay empty.
    EXPECT_EQ(FilledPositions(sheet, stock), Filled(2, 4, 6));

    // Back at position 1 with no crop marks or backs, the sheet run is used again; crop marks
    // alone bring back the stock run.
    options.startPosition = 1;
    EXPECT_FALSE(batch::UsesStockRun(options));
    options.pageStyle.cropMarks = true;
    EXPECT_TRUE(batch::UsesStockRun(options));
}

TEST_F(StockRunTest, APageThatCannotBeWrittenIsReportedAndTheNextPagesAreWritten)
{
    Folder(QStringLiteral("out/a-0002.bmp"));  // a folder in the second page's place
    // 25 contacts make three letter-10 pages, and the second page's name is taken by a folder.
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 25));
    const batch::BatchSummary summary = Run({a}, "letter-10", false);
    // Two of the three pages are written; the blocked page is reported once and left out of the
    // entry's outputs.
    EXPECT_EQ(summary.sheets, 2);
    ASSERT_EQ(m_observer.errors.size(), 1);
    // Reported under the contact that completed the page.
    EXPECT_TRUE(m_observer.errors[0].startsWith(QStringLiteral("a.vcf#20: ")) && m_observer.errors[0].contains(QStringLiteral("a-0002.bmp")))
        << m_observer.errors[0].toStdString();
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("out/a-0001.bmp"))).isFile());
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("out/a-0003.bmp"))).isFile());
    EXPECT_EQ(m_observer.finished, QStringList{QStringLiteral("a.vcf [a-0001.bmp a-0003.bmp]")});
}

TEST_F(StockRunTest, AStoppedRunKeepsTheCompletePagesOfItsDocument)
{
    // 30 contacts would fill three a4-10 pages; the stop check below turns true once 12 cards have
    // started.
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 30));
    m_options.files = {a};
    m_options.destination = output::Destination::IntoFolder(Folder(QStringLiteral("out")));
    m_options.format = output::SheetFormat::Pdf;
    m_options.stock = page::FindStock(QStringLiteral("a4-10"));
    m_options.fill = batch::Fill::Mixed;
    batch::BatchSummary summary;
    const batch::RunContext run{
        .options = m_options,
        .observer = m_observer,
        .stopping = [this] { return m_observer.cards.size() >= 12; },
        .enterFile = [](const QString&) {},
    };
    batch::RunStockPages(run, summary);
    // Stopping marks the summary as cancelled; the document keeps two pages for the 12 cards
    // placed and is the only file in the folder.
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(m_observer.cards.size(), 12);
    EXPECT_EQ(PdfPages(Path(QStringLiteral("out/a.pdf"))), 2);
    EXPECT_EQ(FilesIn(Path(QStringLiteral("out"))), QStringList{QStringLiteral("a.pdf")});
}

TEST(CardVCard, HoldsTheFieldsOnTheCardEscaped)
{
    // The input holds an escaped comma in ORG, a TITLE and a NOTE, two addresses, two phones, two
    // e-mail addresses and a URL with a semicolon.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;;;\r\nFN:John Smith\r\n"
                            "ORG:Smith\\, Jones & Co\r\nTITLE:Boss\r\nNOTE:not on the card\r\n"
                            "ADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA\r\n"
                            "ADR;TYPE=HOME:;;9 Elm St;Shelbyville;IL;62565;USA\r\n"
                            "TEL;TYPE=WORK:+1 555 0100\r\nTEL;TYPE=CELL:+1 555 0199\r\n"
                            "EMAIL:john@example.org\r\nEMAIL:second@example.org\r\nURL:https://example.org/a;b\r\n"
                            "END:VCARD\r\n";
    const contacts::FileReading reading = vcard::ReadVCardBytes(card, QStringLiteral("john.vcf"));
    ASSERT_EQ(reading.contacts.size(), 1);
    // Expected: N, FN, ORG with its comma still escaped, the work address, the work phone typed
    // WORK,VOICE, the first e-mail typed INTERNET and the URL with its semicolon escaped. TITLE,
    // NOTE, the home address, the cell phone and the second e-mail are left out.
    EXPECT_EQ(QString::fromUtf8(batch::CardVCard(reading.contacts[0].contact)).toStdString(),
              QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;John;;;\r\nFN:John Smith\r\n"
                         "ORG:Smith\\, Jones & Co\r\nADR;TYPE=WORK:;;1 Main St;Springfield;IL;62701;USA\r\n"
                         "TEL;TYPE=WORK,VOICE:+1 555 0100\r\nEMAIL;TYPE=INTERNET:john@example.org\r\n"
                         "URL:https://example.org/a\\;b\r\nEND:VCARD\r\n").toStdString());
}

// The code on the back carries what the front shows, taken from the same
// choice of fields.
TEST(CardVCard, CarriesTheFrontsFields)
{
    // Each case checks only that some lines appear, not the whole output; the last case shows that
    // without N the FN text becomes the given-name part.
    const struct {
        const char* name;
        const char* lines;
        std::vector<const char*> expected;  // lines the code must hold
    } cases[] = {
        {"N keeps its parts as the contact had them", "N:Nagy;Péter;;;\r\nFN:Nagy Péter\r\n",
         {"N:Nagy;Péter;;;", "FN:Nagy Péter"}},
        {"Organisation units stay units", "FN:A\r\nORG:Acme;Sales\r\n", {"ORG:Acme;Sales"}},
        {"The work suite is kept", "FN:A\r\nADR;TYPE=WORK:;Suite 400;1 Work St;Austin;TX;73301;USA\r\n",
         {"ADR;TYPE=WORK:;Suite 400;1 Work St;Austin;TX;73301;USA"}},
        {"A work address with only a post office box is the front's address",
         "FN:A\r\nADR;TYPE=HOME:;;9 Home Rd;Boston;MA;02101;USA\r\nADR;TYPE=WORK:PO Box 7;;;Austin;TX;73301;USA\r\n",
         {"ADR;TYPE=WORK:PO Box 7;;;Austin;TX;73301;USA"}},
        {"A work address without a street and no home address, with its phone",
         "FN:A\r\nADR;TYPE=WORK:;;;Austin;TX;73301;\r\nTEL;TYPE=WORK:111\r\n",
         {"ADR;TYPE=WORK:;;;Austin;TX;73301;", "TEL;TYPE=WORK,VOICE:111"}},
        {"The front's fallback phone", "FN:A\r\nADR;TYPE=HOME:;;9 Home Rd;Boston;MA;02101;USA\r\nTEL;TYPE=WORK:111\r\n",
         {"TEL;TYPE=WORK,VOICE:111"}},
        {"No N: the name line as the given name", "FN:Ann Lee\r\n", {"N:;Ann Lee;;;", "FN:Ann Lee"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray text = QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n") + test.lines + "END:VCARD\r\n";
        const contacts::FileReading reading = vcard::ReadVCardBytes(text, QStringLiteral("case.vcf"));
        ASSERT_EQ(reading.contacts.size(), 1);
        // Splitting at CRLF means each expected line must match a whole output line.
        const QStringList lines = QString::fromUtf8(batch::CardVCard(reading.contacts[0].contact)).split(QStringLiteral("\r\n"));
        for (const char* line : test.expected)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << " in\n" << lines.join(u'\n').toStdString();
    }
}

TEST_F(StockRunTest, QrBacksFollowTheirFrontsAndDecodeToTheCardsContacts)
{
    // 12 contacts on letter-10 need two fronts, each followed by its back, so the PDF has four
    // pages.
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 12));
    batch::BatchSummary summary = Run({a}, "letter-10", true, 1, QStringLiteral("pdf"), batch::Fill::Mixed,
                                      batch::BackSide::QrCode);
    EXPECT_EQ(summary.sheets, 4);  // front, back, front, back
    EXPECT_EQ(PdfPages(Path(QStringLiteral("out/pdf.pdf"))), 4);

    // Resets the options and raises the resolution to 150 dpi for the raster run whose code is
    // decoded below.
    m_options = {};
    m_dpi = 150;
    summary = Run({a}, "letter-10", false, 1, QStringLiteral("png"), batch::Fill::Mixed, batch::BackSide::QrCode);
    EXPECT_EQ(summary.sheets, 4);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("out/png-0004.bmp"))));
    // The back of the second page: contacts 11 and 12 in the first row,
    // mirrored, so contact 11's code is on the right.
    const QImage back(Path(QStringLiteral("out/png-0004.bmp")));
    // At 150 dpi the first row's right card is x 637 to 1162, y 75 to 375.
    const QList<QByteArray> codes = DecodeQrCodes(back.copy(637, 75, 525, 300));
    ASSERT_EQ(codes.size(), 1);
    // The code holds the card's vCard as CardVCard writes it: its FN line and its e-mail typed
    // INTERNET.
    EXPECT_TRUE(codes[0].contains("FN:Person 11\r\n")) << codes[0].toStdString();
    EXPECT_TRUE(codes[0].contains("EMAIL;TYPE=INTERNET:person11@example.org\r\n"));
}

// On a folded stock each card's back is its label's other half: a run with
// backs writes no back pages, and the back half of every label carries the
// code of the card on its front half.
TEST_F(StockRunTest, OnFoldedStockTheBacksAreTheLabelsOtherHalves)
{
    // Stocks read from the test data folder; static, so the catalogue is read once and stays alive
    // while m_stock points at its stock.
    static const page::StockCatalogue folded =
        page::ReadStockCatalogue({{QStringLiteral(QUORLIN_TEST_DATA_DIR "/folded-stocks")}, QString()});
    m_stock = folded.Find(QStringLiteral("testco-fold-v"));
    ASSERT_NE(m_stock, nullptr);
    ASSERT_EQ(m_stock->CardCount(), 5);
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 7));
    m_dpi = 150;
    // The empty stock name makes Run take m_stock.
    batch::BatchSummary summary =
        Run({a}, "", false, 1, QStringLiteral("png"), batch::Fill::Mixed, batch::BackSide::QrCode);
    EXPECT_EQ(summary.sheets, 2);  // seven cards on labels of five: two fronts, no backs
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("out/png-0003.bmp"))));
    EXPECT_TRUE(m_observer.errors.isEmpty()) << m_observer.errors.join(u'\n').toStdString();
    const QImage first(Path(QStringLiteral("out/png-0001.bmp")));
    ASSERT_FALSE(first.isNull());
    // Pixels per mm at 150 dpi, used to cut each label half out of the page image.
    const double perMm = 150 / page::kMmPerInch;
    for (int i = 0; i < m_stock->CardCount(); ++i) {
        SCOPED_TRACE(i);
        const QRectF back = m_stock->FoldedBackRect(i);
        const QList<QByteArray> codes = DecodeQrCodes(
            first.copy(QRectF(back.topLeft() * perMm, back.size() * perMm).toRect()));
        ASSERT_EQ(codes.size(), 1);
        // Label i's back half carries the code of person i + 1, the card on its front half, while
        // the front half holds no code.
        EXPECT_TRUE(codes[0].contains("FN:Person 0" + QByteArray::number(i + 1) + "\r\n")) << codes[0].toStdString();
        const QRectF front = m_stock->FaceRect(i);
        EXPECT_TRUE(DecodeQrCodes(first.copy(QRectF(front.topLeft() * perMm, front.size() * perMm).toRect())).isEmpty());
    }

    // The PDF run also writes two pages and no back pages.
    m_options = {};
    summary = Run({a}, "", true, 1, QStringLiteral("pdf"), batch::Fill::Mixed, batch::BackSide::QrCode);
    EXPECT_EQ(summary.sheets, 2);
    EXPECT_EQ(PdfPages(Path(QStringLiteral("out/pdf.pdf"))), 2);
}

// The cards' text reads back from a stock PDF as drawn: ideographs, not the
// Kangxi radicals that share their glyphs; "fi" and "ffl", not ligatures;
// Hebrew and Arabic in logical order, not presentation forms; the text
// after a tab; emoji.
TEST_F(StockRunTest, StockPdfTextReadsBackAsDrawn)
{
    // Four cards covering the cases named above; the second card puts a tab between Left and
    // Right, and its e-mail address holds "fi" and "ffl".
    const QString file = Write(QStringLiteral("in/world.vcf"),
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Kimura\r\nORG:\xe6\x9c\xa8\xe6\x9d\x91 \xe5\xa4\xa7\r\n"
                               "ADR;TYPE=WORK:;;1-1;\xe5\x8d\x83\xe4\xbb\xa3\xe7\x94\xb0\xe5\x8c\xba;;;"
                               "\xe6\x97\xa5\xe6\x9c\xac\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Fischer\r\nORG:Left\tRight\r\n"
                               "EMAIL:anna.fischer@affluent.example\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:\xd7\x93\xd7\x95\xd7\x93 \xd7\x9b\xd7\x94\xd7\x9f\r\n"
                               "ORG:\xd8\xb4\xd8\xb1\xd9\x83\xd8\xa9 \xd8\xa7\xd9\x84\xd9\x85\xd8\xab\xd8\xa7\xd9\x84\r\n"
                               "END:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Wave \xf0\x9f\x91\x8b\xf0\x9f\x8f\xbd\r\nEND:VCARD\r\n");
    Run({file}, "a4-10", true, 1, QStringLiteral("world"));
    EXPECT_TRUE(m_observer.errors.isEmpty()) << m_observer.errors.join(QLatin1Char('\n')).toStdString();
    const std::optional<QString> text = poppler::Text(Path(QStringLiteral("out/world.pdf")));
    // poppler::Text returns nothing without pdftotext, and the test is then skipped.
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    // Each expected text must appear exactly once; the tab reads back as a space.
    for (const QString& line : {QStringLiteral("木村 大"), QStringLiteral("千代田区"), QStringLiteral("日本"),
                                QStringLiteral("Left Right"), QStringLiteral("anna.fischer@affluent.example"),
                                QStringLiteral("דוד כהן"), QStringLiteral("شركة المثال"),
                                QStringLiteral("Wave \U0001F44B\U0001F3FD")})
        EXPECT_EQ(text->count(line), 1) << line.toStdString() << " in:\n" << text->toStdString();
}

// Every name a run writes goes through the run's claims, back pages too:
// the back of a.vcf's page ("a-back.png") and the page of a-back.vcf must
// not replace one another, in either order.
TEST_F(StockRunTest, BackPagesNeverReplaceAnotherPageOfTheRun)
{
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 1));
    // a-back.vcf's own page name is the same as the back-page name a.vcf would take.
    const QString aBack = Write(QStringLiteral("in/a-back.vcf"), People(2, 1));
    const struct {
        const char* name;
        QStringList files;
        QStringList written;
    } cases[] = {
        {"the front's name first", {a, aBack}, {"a-back (2)-back.bmp", "a-back (2).bmp", "a-back.bmp", "a.bmp"}},
        {"the back's name first", {aBack, a}, {"a-back (2).bmp", "a-back-back.bmp", "a-back.bmp", "a.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder and the observer are cleared between cases, so names claimed in one case
        // cannot affect the next.
        QDir(Path(QStringLiteral("out"))).removeRecursively();
        m_observer = {};
        const batch::BatchSummary summary =
            Run(c.files, "a4-10", false, 1, {}, batch::Fill::Same, batch::BackSide::QrCode);
        EXPECT_EQ(summary.sheets, 4);
        EXPECT_EQ(FilesIn(Path(QStringLiteral("out"))), c.written);
        EXPECT_TRUE(m_observer.errors.isEmpty()) << m_observer.errors.join(QLatin1Char('\n')).toStdString();
    }
}

// A contact too long for a QR code is named, and its file counted failed,
// however its page is completed: here by the next file's contact.
TEST_F(StockRunTest, AQrCodeThatCannotHoldItsContactBlamesThatContact)
{
    const QByteArray longContact = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Long Contact\r\nURL:https://example.org/"
                                   + QByteArray(3000, 'x') + "\r\nEND:VCARD\r\n";
    // a.vcf's second contact is the long one, so the error names a.vcf#2, while b.vcf's single
    // contact shares its page.
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 1) + longContact);
    const QString b = Write(QStringLiteral("in/b.vcf"), People(3, 1));
    for (const bool pdf : {false, true}) {
        SCOPED_TRACE(pdf ? "PDF" : "raster");
        m_observer = {};
        const batch::BatchSummary summary =
            Run({a, b}, "letter-10", pdf, 1, QStringLiteral("cards"), batch::Fill::Mixed, batch::BackSide::QrCode);
        ASSERT_EQ(m_observer.errors.size(), 1);
        EXPECT_TRUE(m_observer.errors[0].startsWith(QStringLiteral("a.vcf#2: ")) && m_observer.errors[0].contains(u"QR code"))
            << m_observer.errors[0].toStdString();
        // Only a.vcf fails and b.vcf converts; the front and its back make two sheets, in both
        // raster and PDF.
        EXPECT_EQ(summary.failed, 1);
        EXPECT_EQ(summary.converted, 1);
        EXPECT_EQ(summary.sheets, 2);
    }
}

// Fails every write past `bytes` bytes into any file of this process (as a
// full disk does) while it lives.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // process; the previous action and limit are saved for the destructor.
    explicit FileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_previousAction);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        // Only the soft limit changes; m_set records whether setrlimit accepted it, and the test
        // asserts that.
        m_set = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        // Restores the file-size limit first, then the signal action.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        sigaction(SIGXFSZ, &m_previousAction, nullptr);
    }
    bool IsSet() const { return m_set; }

private:
    struct sigaction m_previousAction {};
    rlimit m_previous{};
    bool m_set = false;
};

// A mixed PDF that can no longer be written (a full disk) is reported and
// stopped at once, not painted to its end; and the entries whose one output
// it was count as failed, those finished before the failure included.
TEST_F(StockRunTest, ADocumentThatFailsPartWayStopsAndItsEntriesFail)
{
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 12));
    // 612 contacts in all, a document far larger than the 30 000-byte limit set below.
    const QString b = Write(QStringLiteral("in/b.vcf"), People(13, 600));
    // Notes how many cards had started when each error came, to show when the failure was
    // reported.
    class Recorder : public Observer {
    public:
        void ErrorReportAt(const QString& source, int contact, const QString& prefix, const QString& description,
                           int line) override
        {
            cardsAtError << cards.size();
            Observer::ErrorReportAt(source, contact, prefix, description, line);
        }
        QList<qsizetype> cardsAtError;
    } observer;
    m_options.files = {a, b};
    m_options.destination = output::Destination::IntoFolder(Folder(QStringLiteral("out")));
    m_options.format = output::SheetFormat::Pdf;
    m_options.stock = page::FindStock(QStringLiteral("a4-10"));
    m_options.fill = batch::Fill::Mixed;
    batch::BatchSummary summary;
    const batch::RunContext run{
        .options = m_options,
        .observer = observer,
        .stopping = [] { return false; },
        .enterFile = [](const QString&) {},
    };
    {
        // Scoped, so the limit is lifted as soon as the run returns and before the checks read any
        // files.
        const FileSizeLimit limit(30'000);
        ASSERT_TRUE(limit.IsSet());
        batch::RunStockPages(run, summary);
    }
    ASSERT_EQ(observer.errors.size(), 1) << observer.errors.join(QLatin1Char('\n')).toStdString();
    // The document error is reported once, under a.pdf with contact 0 and a "Cannot write"
    // description.
    EXPECT_TRUE(observer.errors[0].startsWith(QStringLiteral("a.pdf#0: Cannot write"))) << observer.errors[0].toStdString();
    // Said while the contacts were still being placed, not after the last.
    EXPECT_LT(observer.cardsAtError[0], 400);
    EXPECT_EQ(observer.cards.size(), 612) << "every contact is still read";
    EXPECT_EQ(summary.sheets, 0);
    // Both entries fail, a.vcf included although all of its contacts were placed before the
    // failure; the failed document is not left in the folder.
    EXPECT_EQ(summary.entries, 2);
    EXPECT_EQ(summary.converted, 0);
    EXPECT_EQ(summary.failed, 2);
    EXPECT_EQ(observer.finished.last(), QStringLiteral("b.vcf []"));
    EXPECT_EQ(FilesIn(Path(QStringLiteral("out"))), QStringList());
}

// A mixed raster run shorter than an earlier one of the same name leaves the
// earlier run's last pages beside its own; it says so rather than remove
// files it did not write.
TEST_F(StockRunTest, PagesLeftFromALongerEarlierRunAreNamed)
{
    // The first run of 35 contacts writes cards-0001.bmp to cards-0004.bmp.
    Run({Write(QStringLiteral("in/a.vcf"), People(1, 35))}, "letter-10", false, 1, QStringLiteral("cards"));
    EXPECT_TRUE(m_observer.warnings.isEmpty());
    const struct {
        const char* name;
        int contacts;
        const char* warning;  // empty: none
    } cases[] = {
        {"two pages of four", 12, "cards-0003.bmp#0: this page and 1 more up to cards-0004.bmp are left from an "
                                  "earlier, longer run of the same name (this run wrote 2 pages); remove them before "
                                  "printing the folder"},
        {"three pages of four", 25, "cards-0004.bmp#0: this page is left from an earlier, longer run of the same name "
                                    "(this run wrote 3 pages); remove it before printing the folder"},
        {"as many pages", 40, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_observer = {};
        Run({Write(QStringLiteral("in/b.vcf"), People(1, c.contacts))}, "letter-10", false, 1, QStringLiteral("cards"));
        EXPECT_EQ(m_observer.warnings.join(QLatin1Char('\n')), QString::fromUtf8(c.warning));
        // Leftover pages are named, never removed, so four files stay in every case.
        EXPECT_EQ(FilesIn(Path(QStringLiteral("out"))).size(), 4) << "nothing removed";
    }
}

// The title of a run's document, the output name, is cleaned of control
// characters as any PDF title is.
TEST_F(StockRunTest, TheDocumentTitleHoldsNoControlCharacters)
{
    const QString a = Write(QStringLiteral("in/a.vcf"), People(1, 2));
    // The name holds ESC and BEL control characters; the file name keeps them, as the open below
    // shows.
    const QString name = QString::fromUtf16(u"Team\x1b]0;X\x07 Cards");
    Run({a}, "a4-10", true, 1, name);
    QFile file(Path(QStringLiteral("out/%1.pdf").arg(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Finds the title written as a UTF-16BE string after its FE FF mark; the 10 bytes skipped are
    // "/Title (" and that mark.
    const qsizetype start = bytes.indexOf("/Title (\xFE\xFF");
    ASSERT_GE(start, 0);
    const qsizetype end = bytes.indexOf(")\n", start);
    const QByteArray utf16 = bytes.mid(start + 10, end - start - 10);
    QString title;
    for (qsizetype i = 0; i + 1 < utf16.size(); i += 2)
        title += QChar(char16_t((uchar(utf16[i]) << 8) | uchar(utf16[i + 1])));
    // The expected title holds no control character and keeps "]0;X".
    EXPECT_EQ(title, QStringLiteral("Team ]0;X Cards"));
}

}  // namespace

// Everything a run tells its observer, in the order it tells it, with file
// names only (so that runs into different folders compare).
class OrderedObserver : public batch::BatchObserver {
public:
    void Progress(double value, const QString& text) override
    {
        log << QStringLiteral("progress %1 %2").arg(value).arg(text);
    }
    void ErrorReportAt(const QString& source, int contact, const QString& prefix, const QString& description,
                       int line) override
    {
        // Error descriptions can hold full output paths; replacing the run's folder with OUT makes
        // the logs of runs into different folders equal.
        log << QStringLiteral("error %1#%2 %3 %4 %5")
                   .arg(QFileInfo(source).fileName())
                   .arg(contact)
                   .arg(prefix)
                   .arg(QString(description).replace(m_folder, QStringLiteral("OUT")))
                   .arg(line);
    }
    void WarningAt(const QString& source, int contact, const QString& text) override
    {
        log << QStringLiteral("warning %1#%2 %3").arg(QFileInfo(source).fileName()).arg(contact).arg(text);
    }
    void SheetStarted(const QString& source, const card::SheetContent& content) override
    {
        // The photo's size is logged too, so a run that drops or resizes a photo gives a different
        // log.
        log << QStringLiteral("sheet %1 %2 photo %3x%4")
                   .arg(QFileInfo(source).fileName(), content.name)
                   .arg(content.photo.width())
                   .arg(content.photo.height());
    }
    void EntryFinished(const batch::EntryResult& result) override
    {
        QStringList names;
        for (const QString& output : result.outputs)
            names << QFileInfo(output).fileName();
        // The entry's error count is logged, so it is compared as well.
        log << QStringLiteral("finished %1 [%2] %3")
                   .arg(QFileInfo(result.source).fileName(), names.join(QLatin1Char(' ')))
                   .arg(result.errors);
    }
    QString m_folder;
    QStringList log;
};

// Several jobs prepare pages on worker threads; the run tells the observer
// the same things in the same order, claims the same names and writes the
// same pages as with one job: pictures byte for byte, PDF documents with the
// same pages and text.
TEST_F(StockRunTest, SeveralJobsMakeWhatOneJobMakes)
{
    // Reads a file from the test data folder, or returns empty bytes when it cannot be opened,
    // which the ASSERTs below catch.
    const auto data = [](const char* name) {
        QFile file(QStringLiteral(QUORLIN_TEST_DATA_DIR "/") + QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray badPhoto = data("photo-bad.vcf");
    const QByteArray photo = data("photo-padded.vcf");
    ASSERT_FALSE(badPhoto.isEmpty());
    ASSERT_FALSE(photo.isEmpty());
    const QByteArray tooLongForQr = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Long Contact\r\nURL:https://example.org/"
                                    + QByteArray(3000, 'x') + "\r\nEND:VCARD\r\n";
    // The inputs mix a bad photo, a contact too long for a QR code, padded photos and an empty
    // file across four files, so the logs carry errors as well as pages.
    const QStringList files = {
        Write(QStringLiteral("in/a.vcf"), People(1, 12) + badPhoto + tooLongForQr + photo),
        Write(QStringLiteral("in/empty.vcf"), QByteArray()),
        Write(QStringLiteral("in/c.vcf"), photo + People(20, 7)),
        Write(QStringLiteral("in/d.vcf"), People(40, 1)),
    };

    struct Case {
        const char* name;
        output::SheetFormat format;
        batch::Fill fill;
        batch::Document document;
        batch::BackSide back;
        int start;
        const char* stock;
    };
    using batch::BackSide;
    using batch::Document;
    using batch::Fill;
    using output::SheetFormat;
    // Each case is run with one job and with two; formats, fills, document modes, backs, start
    // positions and stocks vary from case to case.
    const Case cases[] = {
        {"BMP, mixed, backs, from position 3", SheetFormat::Bmp, Fill::Mixed, Document::Contact, BackSide::QrCode, 3,
         "letter-10"},
        {"PNG, same, backs, from position 2", SheetFormat::Png, Fill::Same, Document::Contact, BackSide::QrCode, 2,
         "a4-10"},
        {"PDF, mixed, from position 2", SheetFormat::Pdf, Fill::Mixed, Document::Contact, BackSide::None, 2,
         "letter-10"},
        {"PDF, same, one document per file, backs", SheetFormat::Pdf, Fill::Same, Document::File, BackSide::QrCode, 1,
         "letter-10"},
        {"PDF, same, one document per contact", SheetFormat::Pdf, Fill::Same, Document::Contact, BackSide::None, 1,
         "a4-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Outcome {
            QString folder;
            QStringList log;
            batch::BatchSummary summary;
        };
        const auto run = [&](int jobs) {
            Outcome outcome;
            // A separate folder for each case and job count, using the case's index in the array.
            outcome.folder = Folder(QStringLiteral("out-%1-%2").arg(&c - cases).arg(jobs));
            batch::BatchOptions options;
            options.files = files;
            options.destination = output::Destination::IntoFolder(outcome.folder);
            options.format = c.format;
            options.fill = c.fill;
            options.document = c.document;
            options.back = c.back;
            options.startPosition = c.start;
            options.stock = page::FindStock(QString::fromLatin1(c.stock));
            options.dpi = kDpi;
            options.jobs = jobs;
            OrderedObserver observer;
            observer.m_folder = outcome.folder;
            const batch::RunContext stockRun{
                .options = options,
                .observer = observer,
                .stopping = [] { return false; },
                .enterFile = [](const QString&) {},
            };
            batch::RunStockPages(stockRun, outcome.summary);
            outcome.log = observer.log;
            return outcome;
        };
        const Outcome one = run(1);
        // Each case must make more than one sheet, and each case with backs must report the
        // contact too long for a QR code, so the comparison reaches those paths.
        ASSERT_GT(one.summary.sheets, 1);
        ASSERT_TRUE(one.log.join(QLatin1Char('\n')).contains(u"QR code") || c.back == BackSide::None);
        {
            const Outcome several = run(2);
            // Logs are compared line by line, in order.
            EXPECT_EQ(several.log, one.log);
            EXPECT_EQ(several.summary.entries, one.summary.entries);
            EXPECT_EQ(several.summary.converted, one.summary.converted);
            EXPECT_EQ(several.summary.failed, one.summary.failed);
            EXPECT_EQ(several.summary.sheets, one.summary.sheets);
            EXPECT_EQ(several.summary.contactsRead, one.summary.contactsRead);
            EXPECT_EQ(several.summary.contactsSelected, one.summary.contactsSelected);
            const QStringList names = FilesIn(one.folder);
            ASSERT_EQ(FilesIn(several.folder), names);
            for (const QString& name : names) {
                SCOPED_TRACE(name.toStdString());
                const QString first = one.folder + QLatin1Char('/') + name;
                const QString second = several.folder + QLatin1Char('/') + name;
                // Raster pages must match byte for byte; PDFs compare their page counts and, where
                // pdftotext is present, their text.
                if (c.format != SheetFormat::Pdf) {
                    QFile a(first);
                    QFile b(second);
                    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
                    EXPECT_TRUE(a.readAll() == b.readAll());
                    continue;
                }
                EXPECT_EQ(PdfPages(second), PdfPages(first));
                if (const std::optional<QString> text = poppler::Text(first)) {
                    // value_or yields an empty string when the second text cannot be read, so the
                    // comparison then fails.
                    EXPECT_EQ(poppler::Text(second).value_or(QString()), *text);
                }
            }
        }
    }
}
