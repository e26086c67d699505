/*
 * Tests for the command-line design options: listing the designs, refusing a design that cannot be
 * used, what the modern and address-label designs print, and how company details and design backs
 * are applied. Each test writes its inputs into the fixture's temporary tree and runs the CLI in
 * the same process through RunQuorlin, which captures the exit status and both streams. It then
 * checks the exit code, the messages and the output files: PDF text through poppler::Text, and PNG
 * pixels directly. The fixture points XDG_DATA_HOME at the tree's data folder, so the only user
 * designs are those a test writes under data/quorlin/designs.
 */
#include "CliRunner.h"

#include "Poppler.h"
#include "TempTree.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Result of one in-process CLI run: the exit status plus everything written to standard output and
// standard error.
struct Outcome {
    int status;
    QString out;
    QString err;
};

// Binds both CLI streams to local strings, so no test touches the real console.
Outcome RunQuorlin(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    cli::CliStreams io{outStream, errStream, false};
    const int status = cli::RunCli(arguments, io);
    // Both streams are flushed before the strings are returned, because text still buffered in a
    // QTextStream would otherwise be missing from Outcome.
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

// A single contact with a title, work and cell numbers and a work postal address. The tests
// concatenate it to build multi-contact files.
const QByteArray kPartner = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Whitfield;James;;Mr.;\r\nFN:Mr. James Whitfield\r\n"
                            "TITLE:Partner\r\nORG:Whitfield & Hale LLP;Litigation\r\n"
                            "TEL;TYPE=WORK,VOICE:+44 20 7946 0321\r\nTEL;TYPE=CELL:+44 7700 900123\r\n"
                            "EMAIL;TYPE=INTERNET:j.whitfield@whitfieldhale.example\r\n"
                            "ADR;TYPE=WORK:;;12 Chancery Lane;London;;WC2A 1LS;United Kingdom\r\nEND:VCARD\r\n";

class DesignOptionsTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so the temporary tree exists before Folder builds the data
        // path from it.
        TempTreeTest::SetUp();
        // The user's designs folder is this test's own.
        qputenv("XDG_DATA_HOME", Folder(QStringLiteral("data")).toUtf8());
    }
    void TearDown() override
    {
        // The variable is cleared before the base TearDown, so no later test inherits a designs
        // folder that no longer exists.
        qunsetenv("XDG_DATA_HOME");
        TempTreeTest::TearDown();
    }
};

TEST_F(DesignOptionsTest, ListNamesEveryDesignAndWhereItComesFrom)
{
    Write(QStringLiteral("data/quorlin/designs/mine.xml"),
          "<design version=\"1\" title=\"Mine\" width=\"85\" height=\"55\">"
          "<text field=\"name\" left=\"5\" top=\"5\" width=\"40\" height=\"6\" font=\"sans-serif\" size=\"12\"/>"
          "</design>");
    Write(QStringLiteral("data/quorlin/designs/broken.xml"), "<design version=\"1\" width=\"85\"\n height=\"55\">\n<text/>");
    const Outcome listed = RunQuorlin({QStringLiteral("convert"), QStringLiteral("--design"), QStringLiteral("list")});
    EXPECT_EQ(listed.status, cli::kExitOk);
    const QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Expects five lines: four built-in designs plus mine.xml, in alphabetical order. The broken
    // file is reported on err and never listed.
    ASSERT_EQ(lines.size(), 5) << listed.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("address-label")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("band")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("classic"))) << lines[2].toStdString();
    // Each line ends with where the design comes from; classic is also flagged as the default.
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("built in (default)")));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("mine")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("data/quorlin/designs/mine.xml")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("modern")));
    // The file that does not load is named, with its line.
    EXPECT_TRUE(listed.err.contains(QStringLiteral("broken.xml:3:"))) << listed.err.toStdString();
}

TEST_F(DesignOptionsTest, ADesignThatCannotBeUsedIsAUsageErrorThatSaysWhere)
{
    const QString card = Write(QStringLiteral("a.vcf"), kPartner);
    // The field name on the file's second line is unknown, so the error must cite bad.xml:2.
    const QString bad = Write(QStringLiteral("bad.xml"),
                              "<design version=\"1\" width=\"85\" height=\"55\">\n"
                              "  <text field=\"titel\" left=\"5\" top=\"5\" width=\"40\" height=\"6\" size=\"9\" "
                              "font=\"sans-serif\"/>\n</design>\n");
    // Each row holds a label for SCOPED_TRACE, the full argument list, and a substring expected in
    // standard error.
    const struct {
        const char* what;
        QStringList arguments;
        const char* says;
    } cases[] = {
        {"an unknown field", {QStringLiteral("convert"), QStringLiteral("--design"), bad, card}, "bad.xml:2:"},
        {"a missing file", {QStringLiteral("convert"), QStringLiteral("--design=nothing/here.xml"), card}, "here.xml"},
        {"an unknown name", {QStringLiteral("convert"), QStringLiteral("--design=fancy"), card},
         "no design called \"fancy\""},
        {"inspect too", {QStringLiteral("inspect"), QStringLiteral("--card"), QStringLiteral("--design"), bad, card},
         "bad.xml:2:"},
        {"inspect's design needs --card", {QStringLiteral("inspect"), QStringLiteral("--design=modern"), card},
         "--design needs --card"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunQuorlin(c.arguments);
        EXPECT_EQ(outcome.status, cli::kExitUsage);
        EXPECT_TRUE(outcome.err.contains(QString::fromUtf8(c.says))) << outcome.err.toStdString();
        // A refused run must print nothing to standard output, not even partial results.
        EXPECT_TRUE(outcome.out.isEmpty());
    }
}

// The second design shows what the classic card has no room for (the job
// title, the mobile beside the work number, labelled) in the PDF as text.
TEST_F(DesignOptionsTest, ModernDesignPrintsTheTitleAndLabelledPhones)
{
    const QString card = Write(QStringLiteral("in/partner.vcf"), kPartner);
    const QString out = Folder(QStringLiteral("out"));
    // The design is given as MODERN but inspected below as modern, so this test requires design
    // names to match regardless of case.
    const Outcome outcome = RunQuorlin({QStringLiteral("convert"), QStringLiteral("-o"), out, QStringLiteral("--design"),
                                 QStringLiteral("MODERN"), QStringLiteral("--stock"), QStringLiteral("letter-10"),
                                 QStringLiteral("--format"), QStringLiteral("pdf"), card});
    ASSERT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    const std::optional<QString> text = poppler::Text(Path(QStringLiteral("out/partner.pdf")));
    // poppler::Text returns no value when pdftotext is unavailable; the text checks are then
    // skipped rather than failed.
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Each count is 10 because the one contact fills all ten cards of the letter-10 sheet. The T
    // and M prefixes are the phone labels the modern design adds.
    EXPECT_EQ(text->count(QStringLiteral("Partner")), 10);
    EXPECT_EQ(text->count(QStringLiteral("T +44 20 7946 0321")), 10);
    EXPECT_EQ(text->count(QStringLiteral("M +44 7700 900123")), 10);

    const Outcome inspected = RunQuorlin({QStringLiteral("inspect"), QStringLiteral("--card"), QStringLiteral("--design"),
                                   QStringLiteral("modern"), QStringLiteral("--stock"), QStringLiteral("a4-10"), card});
    ASSERT_EQ(inspected.status, cli::kExitOk) << inspected.err.toStdString();
    EXPECT_TRUE(inspected.out.contains(QStringLiteral("\"Design\": \"modern\"")));
    // inspect --card reports the chosen design and each element's lines, so the title element must
    // carry the contact's title.
    EXPECT_TRUE(inspected.out.contains(QStringLiteral("{\"Element\": \"title\", \"Lines\": [\"Partner\"]")))
        << inspected.out.toStdString();
}

// Address labels are made for the contacts with a postal address; the
// others are left out with a note, unless chosen by position.
TEST_F(DesignOptionsTest, AddressLabelsLeaveOutContactsWithoutAnAddress)
{
    // Three contacts; only the middle one, at position 2, has no ADR line.
    const QString cards = Write(QStringLiteral("in/people.vcf"),
                                kPartner + "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:No Address\r\nEMAIL:n@example.org\r\nEND:VCARD\r\n"
                                    + kPartner);
    const QString out = Folder(QStringLiteral("out"));
    const QStringList common{QStringLiteral("convert"), QStringLiteral("-o"), out, QStringLiteral("--design"),
                             QStringLiteral("address-label"), QStringLiteral("--stock=letter-10"),
                             QStringLiteral("--fill=mixed"), QStringLiteral("--format=pdf")};
    const Outcome all = RunQuorlin(common + QStringList{QStringLiteral("--name=all"), cards});
    ASSERT_EQ(all.status, cli::kExitOk) << all.err.toStdString();
    // The note names the file and the contact's position, and gives the missing postal address as
    // the reason.
    EXPECT_TRUE(all.err.contains(QStringLiteral("people.vcf, contact 2")) && all.err.contains(QStringLiteral("postal address")))
        << all.err.toStdString();
    const std::optional<QString> text = poppler::Text(Path(QStringLiteral("out/all.pdf")));
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Two labels carry the street, one for each contact with an address; the title never appears
    // on a label.
    EXPECT_EQ(text->count(QStringLiteral("12 Chancery Lane")), 2);
    EXPECT_FALSE(text->contains(QStringLiteral("No Address")));
    EXPECT_FALSE(text->contains(QStringLiteral("Partner")));  // a label shows no title

    // Choosing contact 2 by position with --select keeps it, even though it has no postal address.
    const Outcome chosen = RunQuorlin(common + QStringList{QStringLiteral("--name=chosen"), QStringLiteral("--select=2"), cards});
    ASSERT_EQ(chosen.status, cli::kExitOk) << chosen.err.toStdString();
    EXPECT_TRUE(poppler::Text(Path(QStringLiteral("out/chosen.pdf")))->contains(QStringLiteral("No Address")));
}

}  // namespace

namespace {

// The company's own vCard: a logo (a red PNG), its address, number and web
// address.
QByteArray CompanyVCard()
{
    // A solid 120 by 40 red logo (192, 0, 0) is encoded as PNG in memory and embedded in LOGO as a
    // base64 data URI.
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(QColor(0xC0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nordwind\r\nORG:Nordwind Instruments GmbH\r\n"
           "ADR;TYPE=WORK:;;Hafenstrasse 12;Hamburg;;20457;Germany\r\nTEL;TYPE=WORK:+49 40 123 456\r\n"
           "URL:https://nordwind.example\r\nLOGO:data:image/png;base64,"
           + png.toBase64() + "\r\nEND:VCARD\r\n";
}

}  // namespace

// --company gives a staff member's card the company's details it lacks,
// its logo included, and keeps what the contact has; --back design prints
// the design's back, and is a usage error for a design without one.
TEST_F(DesignOptionsTest, CompanyDetailsAndDesignBacks)
{
    const QString company = Write(QStringLiteral("company.vcf"), CompanyVCard());
    // The staff card has its own URL and mobile but no ORG, ADR or work number, so those have to
    // come from the company card.
    const QString staff = Write(QStringLiteral("in/greta.vcf"),
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Greta Lindqvist\r\nTITLE:Field Engineer\r\n"
                                "TEL;TYPE=CELL:+49 170 555 0101\r\nURL:https://greta.example\r\nEND:VCARD\r\n");
    const QString out = Folder(QStringLiteral("out"));
    // --back design writes a second image for the back, named greta-back.png, beside the front
    // image greta.png.
    const Outcome outcome = RunQuorlin({QStringLiteral("convert"), QStringLiteral("-o"), out, QStringLiteral("--design"),
                                        QStringLiteral("band"), QStringLiteral("--stock"), QStringLiteral("letter-10"),
                                        QStringLiteral("--format"), QStringLiteral("png"), QStringLiteral("--dpi"),
                                        QStringLiteral("150"), QStringLiteral("--back"), QStringLiteral("design"),
                                        QStringLiteral("--company"), company, staff});
    ASSERT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    const QImage front(Path(QStringLiteral("out/greta.png")));
    ASSERT_FALSE(front.isNull());
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("out/greta-back.png"))));
    // The company's red logo in its place on the first card (letter-10's
    // first card starts 19.05 mm from the left, 12.7 mm from the top).
    int red = 0;
    // Pixels per millimetre at 150 dpi, about 5.906. The sampled box runs from 6 to 15 mm down and
    // 6 to 35 mm across within the first card. That gives y from 110 to 162 and x from 147 to 318,
    // about 9,100 pixels, of which more than 1,000 must be strongly red.
    const double px = 150 / 25.4;
    for (int y = static_cast<int>((12.7 + 6) * px); y < static_cast<int>((12.7 + 15) * px); ++y) {
        for (int x = static_cast<int>((19.05 + 6) * px); x < static_cast<int>((19.05 + 35) * px); ++x) {
            const QRgb p = front.pixel(x, y);
            red += qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60;
        }
    }
    EXPECT_GT(red, 1000) << "the company's logo is not on the card";

    // inspect with the band design and no --company must still succeed for a card that lacks the
    // company fields.
    const Outcome inspected = RunQuorlin({QStringLiteral("inspect"), QStringLiteral("--card"), QStringLiteral("--design"),
                                          QStringLiteral("band"), QStringLiteral("--stock"), QStringLiteral("letter-10"),
                                          staff});
    ASSERT_EQ(inspected.status, cli::kExitOk) << inspected.err.toStdString();

    // What the card shows: the contact's own web address, the company's
    // organisation and number.
    const Outcome pdf = RunQuorlin({QStringLiteral("convert"), QStringLiteral("-o"), out, QStringLiteral("--design"),
                                    QStringLiteral("band"), QStringLiteral("--stock"), QStringLiteral("letter-10"),
                                    QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--company"),
                                    company, staff});
    ASSERT_EQ(pdf.status, cli::kExitOk) << pdf.err.toStdString();
    const std::optional<QString> text = poppler::Text(Path(QStringLiteral("out/greta.pdf")));
    // Without pdftotext only these text checks are passed over; the usage-error rows below still
    // run.
    if (text) {
        EXPECT_EQ(text->count(QStringLiteral("Nordwind Instruments GmbH")), 10);
        EXPECT_EQ(text->count(QStringLiteral("+49 40 123 456")), 10);
        // The contact's own web address is kept, and the company's web address never appears, so
        // its count is 0.
        EXPECT_EQ(text->count(QStringLiteral("https://greta.example")), 10);
        EXPECT_EQ(text->count(QStringLiteral("nordwind.example")), 0);
    }

    struct Row {
        const char* what;
        QStringList arguments;
        const char* message;
    };
    // A company file holding two contacts is refused, since the company details must come from a
    // single contact.
    const QString two = Write(QStringLiteral("two.vcf"), CompanyVCard() + CompanyVCard());
    const Row rows[] = {
        {"a design without a back", {QStringLiteral("--design"), QStringLiteral("classic"), QStringLiteral("--back"),
                                      QStringLiteral("design")},
         "--back design prints the design's own back, and the design classic has none"},
        {"--flip without --back", {QStringLiteral("--flip"), QStringLiteral("short")}, "--flip says how back pages"},
        {"a company file of two", {QStringLiteral("--company"), two}, "holds 2 contacts"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome refused =
            RunQuorlin(QStringList{QStringLiteral("convert"), QStringLiteral("-o"), out} + row.arguments + QStringList{staff});
        EXPECT_EQ(refused.status, cli::kExitUsage);
        EXPECT_TRUE(refused.err.contains(QString::fromUtf8(row.message))) << refused.err.toStdString();
    }
}
