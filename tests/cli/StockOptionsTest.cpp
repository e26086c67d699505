/*
 * Runs the convert command in process and checks its stock options: the listing of built-in and
 * database stocks, filtering by category, pages made on a database stock's paper, usage errors,
 * choice values in any case, and a mixed fill that writes one named PDF. ConvertWith calls
 * cli::RunCli with streams that write into strings and returns the status and both texts. People
 * builds a vCard file body of any number of cards, which tests write through TempTreeTest's Write
 * before converting. Checks that need the template database skip when InstalledStocks reports no
 * template files, but only after the built-in stocks have been checked.
 */
#include "CliRunner.h"

#include "page/StockDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "TempTree.h"

#include <gtest/gtest.h>

namespace {

// What one run leaves behind: the exit status and all text written to standard output and standard
// error.
struct Outcome {
    int status;
    QString out;
    QString err;
};

// Puts the convert command in front of the arguments, so each case lists only its options and
// files.
Outcome ConvertWith(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    cli::CliStreams io{outStream, errStream, false};
    const int status = cli::RunCli(QStringList{QStringLiteral("convert")} + arguments, io);
    // The streams may still hold buffered text, so both are flushed before the strings are copied
    // into the Outcome.
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

// Builds count minimal version 3.0 vCards with CRLF line ends, named Person 1 to Person count;
// People(12) gives twelve cards, and People(0) gives empty bytes.
QByteArray People(int count)
{
    QByteArray bytes;
    for (int n = 1; n <= count; ++n)
        bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + QByteArray::number(n) + "\r\nEND:VCARD\r\n";
    return bytes;
}

using StockOptionsTest = TempTreeTest;

// The listing begins as it always did, one line per built-in stock; the
// stocks of the template database follow in a table.
TEST_F(StockOptionsTest, StockListShowsEveryStockWithItsGeometry)
{
    // The listing is asked for with no input file and must still end with the success status.
    const Outcome outcome = ConvertWith({QStringLiteral("--stock"), QStringLiteral("list")});
    EXPECT_EQ(outcome.status, cli::kExitOk);
    // Blank lines are dropped, so the indices below count text lines only.
    const QStringList lines = outcome.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // At least four lines, so lines[0] to lines[2] can be read without going out of range, with
    // room for more after them.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("sheet: ")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("letter-10: US Letter, 8.5 x 11 in, 10 cards")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("columns 95 mm apart")));
    // The six-card sheet, laid out in twips, is measured to 0.1 mm.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("columns 97.4 mm apart, rows 57.2 mm apart"))) << lines[0].toStdString();
    // Everything after this needs the template database; without its files the test ends as
    // skipped, with the built-in lines already checked.
    if (!page::InstalledStocks().templateFiles)
        GTEST_SKIP() << "the stock template database (package glabels-data) is not installed";
    // The heading is found by pattern, with any run of spaces between columns, so column widths
    // can change without breaking the test.
    const qsizetype heading = lines.indexOf(QRegularExpression(QStringLiteral("^NAME +BRAND +PART +DESCRIPTION +PAPER +CARD +CARDS$")));
    // The table must come after the built-in lines, at index 3 or later.
    ASSERT_GT(heading, 2) << outcome.out.toStdString();
    // Each database row is matched whole, from name to card count, with the paper and the card
    // size as the listing writes them.
    EXPECT_TRUE(lines.contains(QRegularExpression(QStringLiteral("^avery-8371 +Avery +8371 +Business Cards +US Letter +3.5 x 2 in +10$"))));
    EXPECT_TRUE(lines.contains(QRegularExpression(QStringLiteral("^zweckform-32010 +Zweckform +32010 +Business Cards +A4 +85 x 54 mm +10$"))));
    // A label folded into one card: the card is one half of it.
    EXPECT_TRUE(lines.contains(QRegularExpression(QStringLiteral("^rayfilm-viz3 +Rayfilm +VIZ3 +Business Cards +A4 +85 x 54 mm folded +5$"))));

    // Other categories: the business-card stocks, built-in ones included, are
    // not among the mailing labels; all shows both.
    const struct {
        // The value passed to --category; ALL is in capitals to check that the category is read in
        // any case.
        const char* category;
        // Whether the built-in lines, which start with "sheet: ", are listed.
        bool builtIn;
        // Whether the business-card row from the database is listed.
        bool businessCards;
        // Whether the address-label row from the database is listed.
        bool mailingLabels;
    } cases[] = {
        {"mail", false, false, true},
        {"ALL", true, true, true},
        {"business-card", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        const Outcome listed = ConvertWith({QStringLiteral("--stock=list"), QStringLiteral("--category"),
                                            QString::fromLatin1(c.category)});
        EXPECT_EQ(listed.status, cli::kExitOk) << listed.err.toStdString();
        // The built-in lines lead the output when they are printed, so startsWith tells whether
        // they were printed at all.
        EXPECT_EQ(listed.out.startsWith(QStringLiteral("sheet: ")), c.builtIn);
        // The leading newline anchors the stock name at the start of a row.
        EXPECT_EQ(listed.out.contains(QStringLiteral("\navery-8371 ")), c.businessCards);
        EXPECT_EQ(listed.out.contains(QRegularExpression(QStringLiteral("\\navery-5160 +Avery +5160 +Address Labels +US Letter +2.63 x 1 in +30\\n"))),
                  c.mailingLabels);
    }
}

// A stock of the database prints on its own paper: Avery 8371 (an
// equivalent of 5371) on Letter, Zweckform 32010 on A4.
TEST_F(StockOptionsTest, AStockOfTheDatabaseMakesPagesOfItsPaper)
{
    if (!page::InstalledStocks().templateFiles)
        GTEST_SKIP() << "the stock template database (package glabels-data) is not installed";
    // Twelve cards: a stock with ten cards a sheet needs two pages for them, while one with thirty
    // labels a page fits them on one.
    const QString file = Write(QStringLiteral("a.vcf"), People(12));
    const struct {
        // A stock may be named as the listing names it or by its brand and part number.
        const char* stock;
        // The page size as the PDF writes it, in points: 612 x 792 for US Letter, 595 x 842 for
        // A4.
        const char* mediaBox;
        int pages;
    } cases[] = {
        {"avery-8371", "/MediaBox [0 0 612.000000 792.000000]", 2},
        {"Zweckform 32010", "/MediaBox [0 0 595.000000 842.000000]", 2},
        {"Avery 5160", "/MediaBox [0 0 612.000000 792.000000]", 1},  // 30 labels a page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stock);
        // Each stock writes into a folder of its own name, so no run sees another run's PDF.
        const QString out = Folder(QString::fromLatin1(c.stock));
        // A mixed fill with --name puts every card into one cards.pdf in that folder.
        const Outcome outcome = ConvertWith({QStringLiteral("-o"), out, QStringLiteral("--stock"), QString::fromLatin1(c.stock),
                                             QStringLiteral("--fill=mixed"), QStringLiteral("--format"), QStringLiteral("pdf"),
                                             QStringLiteral("--name=cards"), file});
        ASSERT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
        // A successful run also writes nothing to standard error.
        EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
        QFile pdf(out + QStringLiteral("/cards.pdf"));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        // Pages are counted by their page-type entry; the trailing newline keeps "/Type /Pages"
        // from matching too.
        EXPECT_EQ(bytes.count("/Type /Page\n"), c.pages);
        EXPECT_TRUE(bytes.contains(c.mediaBox));
    }
}

TEST_F(StockOptionsTest, MisusedStockOptionsAreUsageErrorsThatSayWhy)
{
    // One card is enough, because every case must fail before anything is written.
    const QString file = Write(QStringLiteral("a.vcf"), People(1));
    const QString out = Folder(QStringLiteral("out"));
    const struct {
        const char* name;
        QStringList arguments;
        // Part of the expected error text, matched as a substring of standard error.
        const char* says;
    } cases[] = {
        {"unknown stock", {QStringLiteral("--stock=business"), file}, "unknown stock 'business'"},
        {"a built-in name mistyped", {QStringLiteral("--stock=leter-10"), file}, "did you mean letter-10?"},
        {"an unknown category", {QStringLiteral("--stock=list"), QStringLiteral("--category=napkins"), file},
         "unknown category 'napkins' (use all, business-card"},
        {"a category without the listing", {QStringLiteral("--stock=a4-10"), QStringLiteral("--category=mail"), file},
         "--category chooses what --stock list lists"},
        {"start beyond the page", {QStringLiteral("--stock"), QStringLiteral("letter-10"), QStringLiteral("--start"),
                                   QStringLiteral("11"), file}, "--start 11"},
        {"start beyond the six-card sheet", {QStringLiteral("--start=7"), file}, "has 6 cards"},
        {"start zero", {QStringLiteral("--stock=a4-10"), QStringLiteral("--start=0"), file}, "--start 0"},
        {"mixed fill beside the sources", {QStringLiteral("--fill=mixed"), QStringLiteral("--beside"), file},
         "--beside"},
        {"unknown fill", {QStringLiteral("--fill=random"), file}, "unknown fill 'random'"},
        {"a name without mixed fill", {QStringLiteral("--name=x"), QStringLiteral("-o"), out, file}, "--name"},
        {"an unknown back", {QStringLiteral("--stock=a4-10"), QStringLiteral("--back=photo"), file}, "'photo'"},
        {"a name with a folder", {QStringLiteral("--fill=mixed"), QStringLiteral("--name=../x"), file}, "--name"},
        // Listing the stocks does not pass over a mistake in the other options.
        {"a listing with an unknown fill", {QStringLiteral("--stock=list"), QStringLiteral("--fill=bogus")},
         "unknown fill 'bogus'"},
        // What --name gives is a file of the output folder that a later scan finds.
        {"a blank name", {QStringLiteral("--fill=mixed"), QStringLiteral("--name= "), file}, "--name needs a name, not ' '"},
        {"a hidden name", {QStringLiteral("--fill=mixed"), QStringLiteral("--name=.cards"), file},
         "--name '.cards' starts with \".\""},
        {"a name with an escape sequence", {QStringLiteral("--fill=mixed"), QStringLiteral("--name=a\x1b[2Jb"), file},
         "--name 'a\\x1B[2Jb' holds control characters"},
        {"a name with a tab for standard input", {QStringLiteral("--name=a\tb"), QStringLiteral("-")},
         "--name 'a\\x09b' holds control characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = ConvertWith(c.arguments);
        // Each misuse must give the usage exit status, not a general failure.
        EXPECT_EQ(outcome.status, cli::kExitUsage);
        EXPECT_TRUE(outcome.err.contains(QString::fromLatin1(c.says))) << outcome.err.toStdString();
    }
    // No case leaves a file in the out folder, not even the one that names it with -o.
    EXPECT_TRUE(FilesIn(out).isEmpty());
}

// Every choice value is read in any case, as format and stock names are.
TEST_F(StockOptionsTest, ChoiceValuesAreReadInAnyCase)
{
    const QString file = Write(QStringLiteral("a.vcf"), People(1));
    // Values are given both as separate words and joined with "=", and none of them is in lower
    // case.
    const QStringList runs[] = {
        {QStringLiteral("--back"), QStringLiteral("QR")},
        {QStringLiteral("--fill"), QStringLiteral("MIXED")},
        {QStringLiteral("--fill=Same"), QStringLiteral("--stock=A4-10")},
        {QStringLiteral("--format=PDF")},
    };
    for (const QStringList& options : runs) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        const Outcome outcome = ConvertWith(QStringList{QStringLiteral("-o"), Folder(QStringLiteral("out")), file} + options);
        EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    }
    // The listing keyword is read in any case as well, and still prints the built-in lines first.
    const Outcome listed = ConvertWith({QStringLiteral("--stock"), QStringLiteral("LIST")});
    EXPECT_EQ(listed.status, cli::kExitOk) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.startsWith(QStringLiteral("sheet: "))) << listed.out.toStdString();
}

TEST_F(StockOptionsTest, MixedFillWritesOneNamedPdfForTheRun)
{
    // Two files with 12 and 3 cards make 15 cards on a ten-card A4 stock: ten on the first page
    // and five on the second, so two pages.
    const QString a = Write(QStringLiteral("in/a.vcf"), People(12));
    const QString b = Write(QStringLiteral("in/b.vcf"), People(3));
    const QString out = Folder(QStringLiteral("out"));
    const Outcome outcome = ConvertWith({QStringLiteral("-o"), out, QStringLiteral("--stock"), QStringLiteral("a4-10"),
                                 QStringLiteral("--fill"), QStringLiteral("mixed"), QStringLiteral("--format"),
                                 QStringLiteral("pdf"), QStringLiteral("--crop-marks"), QStringLiteral("--name"),
                                 QStringLiteral("cards"), a, b});
    EXPECT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    // Only cards.pdf is written; no separate output is made for each input file.
    EXPECT_EQ(FilesIn(out), QStringList{QStringLiteral("cards.pdf")});
    QFile pdf(Path(QStringLiteral("out/cards.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n"), 2);
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 595.000000 842.000000]"));  // A4 in whole points
}

}  // namespace
