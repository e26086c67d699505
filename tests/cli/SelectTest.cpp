// Choosing contacts (--select, --match, inspect --list) and naming outputs
// after them (--name with fields), through the command line in process.
#include "CliRunner.h"

#include "batch/ContactFilter.h"
#include "output/OutputNames.h"
#include "output/PdfUpdate.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include "TempTree.h"

#include <gtest/gtest.h>

namespace {

// Exit status plus everything one in-process run wrote to its output and error streams, captured
// as text so tests can search it.
struct Outcome {
    int status;
    QString out;
    QString err;
};

// Runs one command through cli::RunCli with in-memory streams instead of the console, so nothing
// touches the real terminal. The returned status is compared against cli::kExitOk, kExitFailure or
// kExitUsage.
Outcome RunCommand(const QString& command, const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    QByteArray input;
    QBuffer buffer(&input);
    // Standard input is an empty buffer opened read-only, so any read the command makes from input
    // reaches its end at once.
    buffer.open(QIODevice::ReadOnly);
    cli::CliStreams io{outStream, errStream, false};
    io.in = &buffer;
    io.cores = 4;  // sheets rendered on workers, as by default
    // 64 << 30 bytes is 64 GiB. The qint64 cast comes before the shift because 2^36 does not fit
    // in an int.
    io.availableMemory = qint64(64) << 30;
    const int status = cli::RunCli(QStringList{command} + arguments, io);
    // QTextStream buffers its writes, so both streams are flushed before the strings are copied
    // out; otherwise the tail of a message could be missing.
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

// Builds one vCard 3.0 entry with CRLF line ends. ORG and EMAIL lines are added only when
// non-empty, so Card("Eve Noël") has just an FN line, and Card("", "") has an empty FN.
QByteArray Card(const QByteArray& name, const QByteArray& org = {}, const QByteArray& email = {})
{
    QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\n";
    if (!org.isEmpty())
        card += "ORG:" + org + "\r\n";
    if (!email.isEmpty())
        card += "EMAIL:" + email + "\r\n";
    return card + "END:VCARD\r\n";
}

// Fixture holding two input files of three contacts each, plus an output folder that each
// conversion empties first.
class SelectTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        // Both input files and the output folder are created under the temporary tree the base
        // SetUp prepares, so the base class must run first.
        TempTreeTest::SetUp();
        // Positions across the run: a.vcf 1-3, b.vcf 4-6.
        m_a = Write(QStringLiteral("a.vcf"), Card("Zoë Ångström", "Acme") + Card("Bob Stone", "Édition Lumière")
                                                   + Card("Carl Weiß", {}, "carl@example.org"));
        // "ACME Labs" differs from "Acme" only in case and suffix, so one --match term can hit
        // both organisations.
        m_b = Write(QStringLiteral("b.vcf"), Card("Dana Ruiz", "ACME Labs") + Card("Eve Noël") + Card("Fay Ode"));
        m_out = Folder(QStringLiteral("out"));
    }

    // The outputs a convert with `arguments` wrote, sorted.
    QStringList Converted(const QStringList& arguments, Outcome* outcome = nullptr)
    {
        // Clearing and recreating the folder means FilesIn lists only what this one run wrote.
        QDir(m_out).removeRecursively();
        QDir().mkpath(m_out);
        // PNG at 40 dpi keeps rendering cheap. The files follow the options in the order a then b,
        // which is what puts b.vcf's contacts at run positions 4 to 6.
        const Outcome run = RunCommand(QStringLiteral("convert"),
                                QStringList{QStringLiteral("-o"), m_out, QStringLiteral("--format"),
                                            QStringLiteral("png"), QStringLiteral("--dpi"), QStringLiteral("40")}
                                    + arguments + QStringList{m_a, m_b});
        // The caller passes an Outcome only when it also wants to check the status or messages.
        if (outcome)
            *outcome = run;
        return FilesIn(m_out);
    }

    QString m_a;
    QString m_b;
    QString m_out;
};

// Output names are the file's base name plus the contact's position inside that file. For example,
// "--select 1,4-5" picks run position 1 (a-1) and positions 4 and 5, which are b's first and
// second contacts (b-1, b-2).
TEST_F(SelectTest, PositionsRangesAndMatchesChooseTheContacts)
{
    // Each case is a label for SCOPED_TRACE, the extra arguments, and the sorted outputs expected;
    // an empty list means the run must fail.
    const struct {
        const char* what;
        QStringList arguments;
        QStringList outputs;
    } cases[] = {
        {"one position", {"--select", "2"}, {"a-2.png"}},
        {"positions across files and a range", {"--select", "1,4-5"}, {"a-1.png", "b-1.png", "b-2.png"}},
        {"overlapping ranges, spaces", {"--select", "5-6, 6 ,2-2"}, {"a-2.png", "b-2.png", "b-3.png"}},
        {"two --select add up", {"--select", "1", "--select", "6"}, {"a-1.png", "b-3.png"}},
        {"name without its accents", {"--match", "angstrom"}, {"a-1.png"}},
        {"accented term on a plain name", {"--match", "NOËL"}, {"b-2.png"}},
        {"sharp s folds to ss", {"--match", "weiss"}, {"a-3.png"}},
        {"organisation, any case", {"--match", "acme"}, {"a-1.png", "b-1.png"}},
        {"organisation with accents", {"--match", "edition lumiere"}, {"a-2.png"}},
        {"e-mail", {"--match", "@EXAMPLE.org"}, {"a-3.png"}},
        {"any of several terms", {"--match", "bob", "--match", "fay"}, {"a-2.png", "b-3.png"}},
        {"both options: both must hold", {"--select", "1-4", "--match", "acme"}, {"a-1.png", "b-1.png"}},
        {"both options, one of them fails", {"--select", "2-3", "--match", "acme"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome run;
        EXPECT_EQ(Converted(c.arguments, &run), c.outputs);
        // When nothing is chosen, no sheet is written and the error names both options and the
        // total of 6 contacts.
        if (c.outputs.isEmpty()) {
            EXPECT_EQ(run.status, cli::kExitFailure);
            EXPECT_TRUE(run.err.contains(QStringLiteral("nothing matched --select and --match: none of the 6 contacts"
                                                        " was chosen")))
                << run.err.toStdString();
        } else {
            // For two outputs the summary must read "(2 sheets, 2 of 6 contacts chosen)". The
            // plural suffix is dropped only when exactly one sheet was written.
            EXPECT_EQ(run.status, cli::kExitOk) << run.err.toStdString();
            // The summary counts the chosen contacts only.
            EXPECT_TRUE(run.out.contains(QStringLiteral("(%1 sheet%2, %3 of 6 contacts chosen)")
                                             .arg(c.outputs.size())
                                             .arg(QLatin1String(c.outputs.size() == 1 ? "" : "s"))
                                             .arg(c.outputs.size())))
                << run.out.toStdString();
        }
    }
}

// With a multi-card stock, a match still narrows the run to just Dana Ruiz's output, b-1.png.
TEST_F(SelectTest, StockPagesAreChosenToo)
{
    Outcome run;
    EXPECT_EQ(Converted({"--stock", "a4-10", "--match", "ruiz"}, &run), QStringList{"b-1.png"});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err.toStdString();
    // Position 9 is past the 6 contacts, so even a mixed fill with a fixed --name writes nothing
    // and the run fails.
    EXPECT_EQ(Converted({"--stock", "a4-10", "--fill", "mixed", "--select", "9", "--name", "all"}, &run),
              QStringList{});
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--select 9: no such contact, the run has 6 contacts")))
        << run.err.toStdString();
}

// "2,6-9,12" keeps positions 2 and 6, which exist, and converts them. It reports only the missing
// part: 6-9 is cut to 7-9, then joined with 12.
TEST_F(SelectTest, PositionsPastTheEndAreNamedAndTheOthersConverted)
{
    Outcome run;
    // Outputs are written even though the status is a failure.
    EXPECT_EQ(Converted({"--select", "2,6-9,12"}, &run), (QStringList{"a-2.png", "b-3.png"}));
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_TRUE(run.err.contains(QStringLiteral("--select 7-9, 12: no such contact, the run has 6 contacts")))
        << run.err.toStdString();
    // Some contacts were chosen, so the "nothing matched" message must not appear alongside the
    // out-of-range one.
    EXPECT_FALSE(run.err.contains(QStringLiteral("nothing matched")));
}

// The second card in bad.vcf has a PHOTO whose base64 payload is not valid. Its name "Bad Photo"
// is the only one --match photo hits, so that card alone is converted.
TEST_F(SelectTest, AChosenContactsErrorsNameItsNumberInItsFile)
{
    // Ann comes first so the broken card is contact 2 of its file, the number the error message
    // must carry.
    const QString bad = Write(QStringLiteral("bad.vcf"),
                              Card("Ann") + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bad Photo\r\n"
                                            "PHOTO;ENCODING=b;TYPE=JPEG:!!!\r\nEND:VCARD\r\n");
    // Runs once on the default stock and once on a multi-card stock; the error must be located the
    // same way on both.
    for (const char* stock : {"sheet", "a4-10"}) {
        SCOPED_TRACE(stock);
        QDir(m_out).removeRecursively();
        QDir().mkpath(m_out);
        const Outcome run = RunCommand(QStringLiteral("convert"),
                                       {QStringLiteral("-o"), m_out, QStringLiteral("--stock"), QLatin1String(stock),
                                        QStringLiteral("--match"), QStringLiteral("photo"), m_a, bad});
        // The run fails, yet bad-2.bmp is still written. With no --format option the output
        // extension is .bmp.
        EXPECT_EQ(run.status, cli::kExitFailure);
        EXPECT_TRUE(run.err.contains(QStringLiteral("bad.vcf, contact 2"))) << run.err.toStdString();
        EXPECT_EQ(FilesIn(m_out), QStringList{QStringLiteral("bad-2.bmp")});
        // The file whose contacts were all left out is in no count.
        EXPECT_TRUE(run.out.contains(QStringLiteral("Converted 0 of 1 file (1 ")) ) << run.out.toStdString();
    }
}

// Each malformed option must give a usage status, the quoted message, and, for convert, no output
// at all. "-3" is read as a range with an empty start, hence the range message.
TEST_F(SelectTest, MalformedSelectionsAreUsageErrors)
{
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--select", "1,,3"}, "--select '1,,3' has an empty position"},
        {{"--select", "a-b"}, "--select 'a-b' in 'a-b' is not a range of positions"},
        {{"--select", "x"}, "--select 'x' in 'x' is not a position"},
        {{"--select", "5-2"}, "--select '5-2' in '5-2' runs backwards (write 2-5)"},
        {{"--select", "0"}, "--select '0' in '0': positions start at 1"},
        {{"--select", "-3"}, "is not a range of positions"},
        {{"--select", ""}, "has an empty position"},
        {{"--match", ""}, "--match needs a text to look for, not ''"},
        {{"--match", "  "}, "--match needs a text to look for"},
        {{"--name", "{nom}"}, "unknown field {nom} in --name '{nom}'"},
        {{"--name", "{name"}, "'{' without '}' in --name '{name'"},
        {{"--name", "{name}", "--fill", "mixed"}, "--name with fields names the output of each contact"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // Every case is checked on both commands, so selection parsing errors must match between
        // convert and inspect.
        for (const char* command : {"convert", "inspect"}) {
            // --name cases are skipped for inspect.
            if (QLatin1String(command) == QLatin1String("inspect") && c.arguments.first() == QLatin1String("--name"))
                continue;  // inspect writes no outputs
            Outcome run;
            if (QLatin1String(command) == QLatin1String("convert"))
                EXPECT_EQ(Converted(c.arguments, &run), QStringList{});
            else
                run = RunCommand(QString::fromLatin1(command), c.arguments + QStringList{m_a});
            EXPECT_EQ(run.status, cli::kExitUsage) << command;
            EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << command << ": " << run.err.toStdString();
        }
    }
}

// Each --list line has six tab-separated columns: run position, file path, position within the
// file, name, organisation and e-mail. Fields that are missing leave an empty column.
TEST_F(SelectTest, InspectListsOneLinePerContactForPicking)
{
    // The name holds a tab and the organisation an ESC sequence. Both must be neutralised so the
    // seventh line still splits into exactly six columns.
    const QString odd = Write(QStringLiteral("odd.vcf"), Card("Gil\tTab", "Org\x1b[2J"));
    Outcome run = RunCommand(QStringLiteral("inspect"), {QStringLiteral("--list"), m_a, m_b, odd});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err.toStdString();
    // Blank lines are skipped, so the size check counts contacts only: 3 + 3 + 1 = 7.
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << run.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("1\t%1\t1\tZoë Ångström\tAcme\t").arg(m_a));
    EXPECT_EQ(lines[2], QStringLiteral("3\t%1\t3\tCarl Weiß\t\tcarl@example.org").arg(m_a));
    EXPECT_EQ(lines[3], QStringLiteral("4\t%1\t1\tDana Ruiz\tACME Labs\t").arg(m_b));
    // A tab or an escape in the data cannot break the columns or the terminal.
    const QStringList columns = lines[6].split(u'\t');
    ASSERT_EQ(columns.size(), 6) << lines[6].toStdString();
    EXPECT_FALSE(lines[6].contains(QChar(0x1b)));

    // Filtered, the positions stay those of the whole run.
    run = RunCommand(QStringLiteral("inspect"), {QStringLiteral("--list"), QStringLiteral("--match"), QStringLiteral("acme"),
                                          m_a, m_b});
    // Dana keeps run position 4 even though she is the second line printed.
    EXPECT_EQ(run.status, cli::kExitOk);
    EXPECT_EQ(run.out.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("1\t%1\t1\tZoë Ångström\tAcme\t").arg(m_a),
                           QStringLiteral("4\t%1\t1\tDana Ruiz\tACME Labs\t").arg(m_b)}));

    // The JSON too keeps only the chosen contacts; nothing chosen fails.
    run = RunCommand(QStringLiteral("inspect"), {QStringLiteral("--select"), QStringLiteral("5"), m_a, m_b});
    EXPECT_EQ(run.status, cli::kExitOk);
    EXPECT_EQ(run.out.count(QStringLiteral("\"Contact\"")), 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Eve Noël")));
    // An empty selection still prints an empty JSON array on stdout, but the exit status is a
    // failure.
    run = RunCommand(QStringLiteral("inspect"), {QStringLiteral("--match"), QStringLiteral("nobody"), m_a});
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_EQ(run.out, QStringLiteral("[]\n"));
    EXPECT_TRUE(run.err.contains(QStringLiteral("nothing matched --match: none of the 3 contacts was chosen")));
    // --list and --card cannot be combined.
    EXPECT_EQ(RunCommand(QStringLiteral("inspect"), {QStringLiteral("--list"), QStringLiteral("--card"), m_a}).status,
              cli::kExitUsage);
}

// Fields are substituted, then unsafe characters become '_'. "..Hidden" with org "A/B" gives
// "__Hidden (A_B)", and the BEL in "Bell\x07Ring" becomes '_'. With an empty name and org the
// literal text " ()" remains. The second "Bob Stone" gets " (2)" before the extension.
TEST_F(SelectTest, NamePatternsNameOutputsAfterTheirContacts)
{
    const QString odd = Write(QStringLiteral("odd.vcf"),
                              Card("..Hidden", "A/B") + Card("Bell\x07Ring", "") + Card("", "") + Card("Bob Stone")
                                  + Card("Bob Stone"));
    QDir(m_out).removeRecursively();
    QDir().mkpath(m_out);
    Outcome run = RunCommand(QStringLiteral("convert"), {QStringLiteral("-o"), m_out, QStringLiteral("--format"),
                                                  QStringLiteral("png"), QStringLiteral("--dpi"), QStringLiteral("40"),
                                                  QStringLiteral("--name"), QStringLiteral("{name} ({org})"), odd});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err.toStdString();
    // Expected names are listed in FilesIn's sorted order, which is why " ()" comes first and "Bob
    // Stone () (2)" sorts before "Bob Stone ()".
    EXPECT_EQ(FilesIn(m_out), (QStringList{QStringLiteral(" ().png"), QStringLiteral("Bell_Ring ().png"),
                                           QStringLiteral("Bob Stone () (2).png"), QStringLiteral("Bob Stone ().png"),
                                           QStringLiteral("__Hidden (A_B).png")}));
}

// Builds the NameFields that the pattern and naming tests feed to output::ExpandNamePattern and
// OutputNames::ClaimPattern.
output::NameFields Fields(const QString& name, const QString& org, const QString& file, int n, int page)
{
    output::NameFields fields;
    fields.name = name;
    fields.org = org;
    fields.file = file;
    fields.n = n;
    fields.page = page;
    return fields;
}

// The outline of a PDF as a viewer's sidebar shows it: for each entry, in
// order, its title and the 1-based page it shows. Read from the objects as
// written (the latest version of each, as an incremental update leaves
// them); nothing when the document has no outline.
struct OutlineEntry {
    // Decoded from the hex UTF-16 /Title; empty when the entry has none.
    QString title;
    // 0 when the entry has no /Dest of the form [N 0 R /Fit], or when it points at an object not
    // listed in the page tree.
    int page = 0;
    // Defaulted equality lets a whole expected outline be compared with EXPECT_EQ.
    bool operator==(const OutlineEntry&) const = default;
};

// Follows trailer → Root catalog → Outlines → First, then walks the /Next chain. Each /Dest is
// mapped to a page number through the page tree's /Kids order.
QList<OutlineEntry> ReadOutline(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pdf = file.readAll();
    // Looks up the last "\nN 0 obj" in the file, so the newest copy written by an incremental
    // update wins. The leading newline stops "2 0 obj" from matching inside "12 0 obj". The body
    // runs up to the next "endobj".
    const auto object = [&](int number) {
        const QByteArray start = "\n" + QByteArray::number(number) + " 0 obj";
        const qsizetype at = pdf.lastIndexOf(start);
        if (at < 0)
            return QByteArray();
        return pdf.mid(at + start.size(), pdf.indexOf("endobj", at) - at - start.size());
    };
    // Returns N from "/Key N 0 R", or 0 when the key is missing. Object 0 never has a "\n0 0 obj"
    // header, so a missing link yields an empty body.
    const auto ref = [](const QByteArray& body, const char* key) {
        const QRegularExpression re(QStringLiteral("/%1\\s+(\\d+)\\s+0\\s+R").arg(QLatin1String(key)));
        const QRegularExpressionMatch m = re.match(QString::fromLatin1(body));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    // The last trailer is used, since an update appends a newer one.
    const QByteArray trailer = pdf.mid(pdf.lastIndexOf("trailer"));
    const QByteArray catalog = object(ref(trailer, "Root"));
    QList<int> pages;
    // Only the /Kids array of the root Pages object is read, up to its first ']'. Page numbers
    // therefore come from that flat list.
    const QByteArray tree = object(ref(catalog, "Pages"));
    const QRegularExpression kid(QStringLiteral("(\\d+)\\s+0\\s+R"));
    const QString kids = QString::fromLatin1(tree.mid(tree.indexOf("/Kids")));
    for (const QRegularExpressionMatch& m : kid.globalMatch(kids.left(kids.indexOf(u']'))))
        pages.append(m.captured(1).toInt());
    QList<OutlineEntry> entries;
    // An absent /Outlines or /First makes item 0, so the loop never runs and the list stays empty.
    int item = ref(object(ref(catalog, "Outlines")), "First");
    // The 1000-entry cap stops a /Next cycle from looping forever.
    while (item != 0 && entries.size() < 1000) {
        const QByteArray body = object(item);
        OutlineEntry entry;
        const QRegularExpressionMatch title =
            QRegularExpression(QStringLiteral("/Title\\s*<FEFF([0-9A-Fa-f]*)>")).match(QString::fromLatin1(body));
        // Hex pairs become bytes, and each two bytes form one big-endian UTF-16 unit. A trailing
        // odd byte is dropped by the loop condition.
        const QByteArray utf16 = QByteArray::fromHex(title.captured(1).toLatin1());
        for (qsizetype i = 0; i + 1 < utf16.size(); i += 2)
            entry.title += QChar(char16_t((uchar(utf16[i]) << 8) | uchar(utf16[i + 1])));
        const QRegularExpressionMatch dest = QRegularExpression(QStringLiteral("/Dest\\s*\\[\\s*(\\d+)\\s+0\\s+R\\s*/Fit\\s*\\]"))
                                                 .match(QString::fromLatin1(body));
        // indexOf returns -1 for an object not in /Kids, which becomes page 0. The first kid gives
        // page 1.
        entry.page = dest.hasMatch() ? int(pages.indexOf(dest.captured(1).toInt())) + 1 : 0;
        entries.append(entry);
        // A last entry without /Next gives 0, which ends the loop.
        item = ref(body, "Next");
    }
    return entries;
}

// The number of pages pdfinfo reads in `path` (0 when it cannot).
int PdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray pdf = file.readAll();
    // [^>]* keeps /Type /Pages and /Count inside one dictionary, since the match cannot pass the
    // first '>'. /Count must follow /Type there.
    const QRegularExpression count(QStringLiteral("/Type\\s*/Pages\\b[^>]*/Count\\s+(\\d+)"));
    QRegularExpressionMatch last;
    // Keeps the last match, so an updated page tree appended later overrides the original.
    for (const QRegularExpressionMatch& m : count.globalMatch(QString::fromLatin1(pdf)))
        last = m;
    return last.hasMatch() ? last.captured(1).toInt() : 0;
}

// "--document file" gathers each input file's chosen contacts into one PDF, one page per contact.
// Each page gets an outline entry with the contact's name, and the summary counts 6 pages over 2
// files.
TEST_F(SelectTest, DocumentFileGivesOnePdfPerFileWithAPagePerContactAndItsName)
{
    Outcome run;
    const QStringList pdf{QStringLiteral("--format"), QStringLiteral("pdf")};
    QDir(m_out).removeRecursively();
    QDir().mkpath(m_out);
    run = RunCommand(QStringLiteral("convert"),
                     QStringList{QStringLiteral("-o"), m_out} + pdf
                         + QStringList{QStringLiteral("--document"), QStringLiteral("file"), m_a, m_b});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err.toStdString();
    // ASSERT stops the test here if the names differ, since every later read opens these two
    // paths.
    ASSERT_EQ(FilesIn(m_out), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
    EXPECT_EQ(PdfPages(m_out + QStringLiteral("/a.pdf")), 3);
    EXPECT_EQ(ReadOutline(m_out + QStringLiteral("/a.pdf")),
              (QList<OutlineEntry>{{QStringLiteral("Zoë Ångström"), 1}, {QStringLiteral("Bob Stone"), 2},
                                   {QStringLiteral("Carl Weiß"), 3}}));
    EXPECT_EQ(ReadOutline(m_out + QStringLiteral("/b.pdf")),
              (QList<OutlineEntry>{{QStringLiteral("Dana Ruiz"), 1}, {QStringLiteral("Eve Noël"), 2},
                                   {QStringLiteral("Fay Ode"), 3}}));
    // The summary counts pages, not sheets, when documents are gathered.
    EXPECT_TRUE(run.out.contains(QStringLiteral("Converted 2 of 2 files (6 pages)"))) << run.out.toStdString();

    // Chosen contacts only; a file none of whose contacts is chosen gives no document.
    QDir(m_out).removeRecursively();
    QDir().mkpath(m_out);
    // Positions 2 and 3 both lie in a.vcf, so b.vcf has nothing chosen and no b.pdf is written.
    run = RunCommand(QStringLiteral("convert"), QStringList{QStringLiteral("-o"), m_out} + pdf
                                                    + QStringList{QStringLiteral("--document"), QStringLiteral("file"),
                                                                  QStringLiteral("--select"), QStringLiteral("2-3"),
                                                                  m_a, m_b});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err.toStdString();
    EXPECT_EQ(FilesIn(m_out), QStringList{QStringLiteral("a.pdf")});
    EXPECT_EQ(ReadOutline(m_out + QStringLiteral("/a.pdf")),
              (QList<OutlineEntry>{{QStringLiteral("Bob Stone"), 1}, {QStringLiteral("Carl Weiß"), 2}}));

    // One document for the run, with back pages between the fronts.
    QDir(m_out).removeRecursively();
    QDir().mkpath(m_out);
    // --match acme picks Zoë and Dana. With --back each front page is followed by its back, so 2
    // contacts give 4 pages, the backs titled "<name> (back)". --name sets the single output's
    // base name.
    run = RunCommand(QStringLiteral("convert"),
                     QStringList{QStringLiteral("-o"), m_out} + pdf
                         + QStringList{QStringLiteral("--document"), QStringLiteral("run"), QStringLiteral("--name"),
                                       QStringLiteral("team"), QStringLiteral("--back"), QStringLiteral("qr"),
                                       QStringLiteral("--match"), QStringLiteral("acme"), m_a, m_b});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err.toStdString();
    EXPECT_EQ(FilesIn(m_out), QStringList{QStringLiteral("team.pdf")});
    EXPECT_EQ(ReadOutline(m_out + QStringLiteral("/team.pdf")),
              (QList<OutlineEntry>{{QStringLiteral("Zoë Ångström"), 1},
                                   {QStringLiteral("Zoë Ångström (back)"), 2},
                                   {QStringLiteral("Dana Ruiz"), 3},
                                   {QStringLiteral("Dana Ruiz (back)"), 4}}));

    // Mixed fill: a page's entry names its cards' contacts.
    QDir(m_out).removeRecursively();
    QDir().mkpath(m_out);
    // A mixed fill puts positions 1, 2 and 6 on one page. Its single outline entry joins the three
    // names with ", ", and the one output is a.pdf.
    run = RunCommand(QStringLiteral("convert"), QStringList{QStringLiteral("-o"), m_out} + pdf
                                                    + QStringList{QStringLiteral("--fill"), QStringLiteral("mixed"),
                                                                  QStringLiteral("--select"), QStringLiteral("1-2,6"),
                                                                  m_a, m_b});
    EXPECT_EQ(run.status, cli::kExitOk) << run.err.toStdString();
    EXPECT_EQ(ReadOutline(m_out + QStringLiteral("/a.pdf")),
              (QList<OutlineEntry>{{QStringLiteral("Zoë Ångström, Bob Stone, Fay Ode"), 1}}));

    // Today's default, a PDF per contact, is unchanged.
    EXPECT_EQ(Converted({"--format", "pdf", "--document", "contact", "--select", "1"}), QStringList{"a-1.pdf"});
}

// Every conflicting combination must stop with a usage status before any file is written.
TEST_F(SelectTest, DocumentUsageErrors)
{
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--document", "book"}, "unknown document 'book' (use contact, file or run)"},
        {{"--document", "file"}, "--document gathers the pages of PDF documents: use it with --format pdf"},
        {{"--format", "pdf", "--fill", "mixed", "--document", "file"}, "--fill mixed makes one document for the run"},
        {{"--format", "pdf", "--document", "file", "--name", "{name}"}, "--name with fields names the output"},
        {{"--format", "pdf", "--document", "file", "--name", "all"}, "--name names the one output of --fill mixed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        Outcome run;
        QDir(m_out).removeRecursively();
        QDir().mkpath(m_out);
        // Only a.vcf is given; each rejected combination still receives one valid input.
        run = RunCommand(QStringLiteral("convert"), QStringList{QStringLiteral("-o"), m_out} + c.arguments + QStringList{m_a});
        EXPECT_EQ(run.status, cli::kExitUsage);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        // Checks that nothing was written before the option check failed.
        EXPECT_EQ(FilesIn(m_out), QStringList{});
    }
    // --beside is rejected with --document run, which writes one output for all files.
    const Outcome beside = RunCommand(QStringLiteral("convert"), {QStringLiteral("--beside"), QStringLiteral("--format"),
                                                                  QStringLiteral("pdf"), QStringLiteral("--document"),
                                                                  QStringLiteral("run"), m_a});
    EXPECT_EQ(beside.status, cli::kExitUsage);
    EXPECT_TRUE(beside.err.contains(QStringLiteral("--document run writes one output for all files")));
}

TEST(NamePatternTest, FieldsAreFilledAndUnsafeCharactersReplaced)
{
    // n = 7 and page = 12 show up in the expected "team-7-12".
    const output::NameFields fields = Fields(QStringLiteral("Zoë Ångström"), QStringLiteral("A/B, C"), QStringLiteral("team"), 7, 12);
    const struct {
        const char* pattern;
        output::NameFields fields;
        const char* expected;
    } cases[] = {
        {"{name}", fields, "Zoë Ångström"},
        {"{file}-{n}-{page}", fields, "team-7-12"},
        {"{org} {name}", fields, "A_B, C Zoë Ångström"},
        {"{name}", Fields(QStringLiteral("..x"), {}, QStringLiteral("f"), 2, 0), "__x"},
        {"{name}", Fields(QStringLiteral("a\nb\tc"), {}, QStringLiteral("f"), 2, 0), "a_b_c"},
        {"{name}", Fields(QString(QChar(0)) + u'z', {}, QStringLiteral("f"), 2, 0), "_z"},
        {"{name}", Fields({}, {}, QStringLiteral("f"), 2, 0), "f-2"},
        {"{org}", Fields({}, QStringLiteral("   "), QStringLiteral("f"), 3, 0), "f-3"},
        {"card of {name}", Fields(QStringLiteral("Ann"), {}, QStringLiteral("f"), 0, 0), "card of Ann"},
    };
    // Patterns and expectations are UTF-8 literals, so accented names are compared after the same
    // decoding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(output::ExpandNamePattern(QString::fromUtf8(c.pattern), c.fields), QString::fromUtf8(c.expected));
    }
    // A 400-character name is cut to exactly kMaxPatternName characters.
    const QString longName(400, u'x');
    EXPECT_EQ(output::ExpandNamePattern(QStringLiteral("{name}"), Fields(longName, {}, {}, 0, 0)).size(), output::kMaxPatternName);
}

// The same expanded name collides regardless of which source path asked for it: the second and
// third claims of "Ann" get " (2)" and " (3)" inserted before the extension.
TEST(NamePatternTest, PatternsCollideIntoNumberedCopies)
{
    // The name set is built with ".pdf", the extension each expected claimed name ends in.
    output::OutputNames names(QStringLiteral(".pdf"));
    const output::NameFields ann = Fields(QStringLiteral("Ann"), {}, QStringLiteral("f"), 1, 0);
    EXPECT_EQ(names.ClaimPattern(QStringLiteral("out/f.pdf"), QStringLiteral("{name}"), ann), QStringLiteral("out/Ann.pdf"));
    EXPECT_EQ(names.ClaimPattern(QStringLiteral("out/g.pdf"), QStringLiteral("{name}"), ann),
              QStringLiteral("out/Ann (2).pdf"));
    EXPECT_EQ(names.ClaimPattern(QStringLiteral("out/f.pdf"), QStringLiteral("{name}"), ann),
              QStringLiteral("out/Ann (3).pdf"));
    // A plain sheet name claimed before is a collision too.
    EXPECT_EQ(names.Claim(QStringLiteral("out/Bob.pdf"), 0, 1), QStringLiteral("out/Bob.pdf"));
    EXPECT_EQ(names.ClaimPattern(QStringLiteral("out/f.pdf"), QStringLiteral("{name}"), Fields(QStringLiteral("Bob"), {}, {}, 0, 0)),
              QStringLiteral("out/Bob (2).pdf"));
}

// Fold lowercases and strips accents, and splits the "ﬁ" ligature into "fi". AddRange merges
// overlaps and keeps ranges sorted: 3-5 and 4-8 become 3-8, and 10-10 stays separate.
// PositionsBeyond(n) lists what lies above n as text: beyond 5 gives "6-8, 10".
TEST(ContactFilterTest, FoldingIgnoresCaseAndAccents)
{
    EXPECT_EQ(batch::ContactFilter::Fold(QStringLiteral("Ångström")), batch::ContactFilter::Fold(QStringLiteral("ANGSTROM")));
    EXPECT_EQ(batch::ContactFilter::Fold(QStringLiteral("ﬁle Noël")), QStringLiteral("file noel"));
    // A default-constructed filter gets only position ranges here.
    batch::ContactFilter filter;
    filter.AddRange(3, 5);
    filter.AddRange(10, 10);
    filter.AddRange(4, 8);
    ASSERT_EQ(filter.Positions().size(), 2u);
    EXPECT_EQ(filter.Positions()[0].first, 3);
    EXPECT_EQ(filter.Positions()[0].last, 8);
    // With no --match terms, Accepts decides by position alone, so an empty contact is enough.
    const contacts::Contact nobody;
    for (qsizetype p : {1, 2, 9, 11})
        EXPECT_FALSE(filter.Accepts(p, nobody)) << p;
    for (qsizetype p : {3, 8, 10})
        EXPECT_TRUE(filter.Accepts(p, nobody)) << p;
    // 3-8 lies wholly at or below 9, so only 10 remains.
    EXPECT_EQ(filter.PositionsBeyond(9), QStringLiteral("10"));
    EXPECT_EQ(filter.PositionsBeyond(5), QStringLiteral("6-8, 10"));
    // Nothing lies past 10, so the result is an empty string.
    EXPECT_EQ(filter.PositionsBeyond(10), QString());
}

}  // namespace

namespace {

// OutlineObjects numbers new objects from end.size: the outline root is 10 and the two titled
// entries are 11 and 12, so size becomes 13. The untitled middle page gets no entry, and "Bø"
// keeps page object 5.
TEST(PdfOutlineTest, UntitledPagesGetNoEntryAndTheOthersKeepTheirPages)
{
    // The other DocumentEnd fields are left at their defaults.
    output::pdf::DocumentEnd end;
    end.size = 10;
    end.catalogObject = 1;
    // The existing /Outlines 9 0 R must be replaced by the new root rather than kept beside it.
    end.catalog = {{"Pages", "2 0 R"}, {"Outlines", "9 0 R"}, {"Type", "/Catalog"}};
    // Page objects 3, 4 and 5 line up with the three titles in order.
    end.pages = {3, 4, 5};
    int size = 0;
    const auto objects = output::pdf::OutlineObjects(end, {QStringLiteral("Ann"), QString(), QStringLiteral("Bø")}, &size);
    EXPECT_EQ(size, 13);
    ASSERT_EQ(objects.size(), 4);
    // The catalog is rewritten under its own object number, 1. Its other keys keep their order,
    // and /PageMode /UseOutlines is appended.
    EXPECT_EQ(objects[0].first, 1);
    // An outline the catalog had is replaced, not listed twice.
    EXPECT_EQ(objects[0].second, "<< /Pages 2 0 R /Type /Catalog /Outlines 10 0 R /PageMode /UseOutlines >>");
    // /Count is 2, the number of titled pages.
    EXPECT_EQ(objects[1].second, "<< /Type /Outlines /First 11 0 R /Last 12 0 R /Count 2 >>");
    // Each title is FEFF followed by four hex digits per UTF-16 unit: "Ann" is 0041 006E 006E. The
    // entries are chained through /Next and /Prev under /Parent 10.
    EXPECT_EQ(objects[2].second, "<< /Title <FEFF0041006E006E> /Parent 10 0 R /Next 12 0 R /Dest [3 0 R /Fit] >>");
    EXPECT_EQ(objects[3].second, "<< /Title <FEFF004200F8> /Parent 10 0 R /Prev 11 0 R /Dest [5 0 R /Fit] >>");

    // No titles, or no catalog read: the document is left as it is.
    EXPECT_TRUE(output::pdf::OutlineObjects(end, {QString(), QStringLiteral(" ")}, &size).isEmpty());
    // When every title is empty or blank, no objects are returned and size is set back to
    // end.size, 10.
    EXPECT_EQ(size, 10);
    // An empty catalog means there is nothing to rewrite, so OutlineObjects returns nothing even
    // with a title present.
    end.catalog.clear();
    EXPECT_TRUE(output::pdf::OutlineObjects(end, {QStringLiteral("Ann")}, &size).isEmpty());
}

}  // namespace
