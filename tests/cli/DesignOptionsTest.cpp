#include "CliRunner.h"

#include "Poppler.h"
#include "TempTree.h"

#include <QFile>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status;
    QString out;
    QString err;
};

Outcome RunQuorlin(const QStringList& arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    cli::CliStreams io{outStream, errStream, false};
    const int status = cli::RunCli(arguments, io);
    outStream.flush();
    errStream.flush();
    return {status, out, err};
}

const QByteArray kPartner = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Whitfield;James;;Mr.;\r\nFN:Mr. James Whitfield\r\n"
                            "TITLE:Partner\r\nORG:Whitfield & Hale LLP;Litigation\r\n"
                            "TEL;TYPE=WORK,VOICE:+44 20 7946 0321\r\nTEL;TYPE=CELL:+44 7700 900123\r\n"
                            "EMAIL;TYPE=INTERNET:j.whitfield@whitfieldhale.example\r\n"
                            "ADR;TYPE=WORK:;;12 Chancery Lane;London;;WC2A 1LS;United Kingdom\r\nEND:VCARD\r\n";

class DesignOptionsTest : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        // The user's designs folder is this test's own.
        qputenv("XDG_DATA_HOME", Folder(QStringLiteral("data")).toUtf8());
    }
    void TearDown() override
    {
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
    ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("classic"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("built in (default)")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("mine")));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("data/quorlin/designs/mine.xml")));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("modern")));
    // The file that does not load is named, with its line.
    EXPECT_TRUE(listed.err.contains(QStringLiteral("broken.xml:3:"))) << listed.err.toStdString();
}

TEST_F(DesignOptionsTest, ADesignThatCannotBeUsedIsAUsageErrorThatSaysWhere)
{
    const QString card = Write(QStringLiteral("a.vcf"), kPartner);
    const QString bad = Write(QStringLiteral("bad.xml"),
                              "<design version=\"1\" width=\"85\" height=\"55\">\n"
                              "  <text field=\"titel\" left=\"5\" top=\"5\" width=\"40\" height=\"6\" size=\"9\" "
                              "font=\"sans-serif\"/>\n</design>\n");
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
        EXPECT_TRUE(outcome.out.isEmpty());
    }
}

// The second design shows what the classic card has no room for (the job
// title, the mobile beside the work number, labelled) in the PDF as text.
TEST_F(DesignOptionsTest, ModernDesignPrintsTheTitleAndLabelledPhones)
{
    const QString card = Write(QStringLiteral("in/partner.vcf"), kPartner);
    const QString out = Folder(QStringLiteral("out"));
    const Outcome outcome = RunQuorlin({QStringLiteral("convert"), QStringLiteral("-o"), out, QStringLiteral("--design"),
                                 QStringLiteral("MODERN"), QStringLiteral("--stock"), QStringLiteral("letter-10"),
                                 QStringLiteral("--format"), QStringLiteral("pdf"), card});
    ASSERT_EQ(outcome.status, cli::kExitOk) << outcome.err.toStdString();
    const std::optional<QString> text = poppler::Text(Path(QStringLiteral("out/partner.pdf")));
    if (!text)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_EQ(text->count(QStringLiteral("Partner")), 10);
    EXPECT_EQ(text->count(QStringLiteral("T +44 20 7946 0321")), 10);
    EXPECT_EQ(text->count(QStringLiteral("M +44 7700 900123")), 10);

    const Outcome inspected = RunQuorlin({QStringLiteral("inspect"), QStringLiteral("--card"), QStringLiteral("--design"),
                                   QStringLiteral("modern"), QStringLiteral("--stock"), QStringLiteral("a4-10"), card});
    ASSERT_EQ(inspected.status, cli::kExitOk) << inspected.err.toStdString();
    EXPECT_TRUE(inspected.out.contains(QStringLiteral("\"Design\": \"modern\"")));
    EXPECT_TRUE(inspected.out.contains(QStringLiteral("{\"Element\": \"title\", \"Lines\": [\"Partner\"]")))
        << inspected.out.toStdString();
}

}  // namespace
