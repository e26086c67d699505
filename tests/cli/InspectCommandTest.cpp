/*
 * Runs the inspect command in-process through cli::RunCli, capturing standard output and standard
 * error as strings, and checks the JSON array it prints. The array holds one object per contact,
 * or one per file when the file itself cannot be read. Expected() builds a whole object in which
 * every record member is empty except those given as JSON text, and Described() strips the card
 * members from an actual object. Together they let the exact-match tests compare record members,
 * Filename, Contact and errors while ignoring the card members. The remaining tests cover key
 * order, the --card and --stock additions, JSON escaping of control characters, folders, standard
 * input, CSV, usage errors, and a failed write ending the run.
 */
#include "CliRunner.h"
#include "TempTree.h"

#include "page/StockDatabase.h"
#include "report/VisibleText.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The members of the contact record, in record order.
const QStringList kMembers = {
    u"Photo"_s, u"PhotoExtension"_s, u"FirstName"_s, u"LastName"_s, u"Nickname"_s, u"Organization"_s,
    u"Birthday"_s, u"Title"_s, u"Role"_s, u"Emails"_s, u"Urls"_s, u"BusinessPhones"_s, u"HomePhones"_s,
    u"Notes"_s, u"BusinessAddress1"_s, u"BusinessAddress2"_s, u"BusinessCity"_s, u"BusinessState"_s,
    u"BusinessCountry"_s, u"BusinessPostal"_s, u"HomeAddress1"_s, u"HomeAddress2"_s, u"HomeCity"_s,
    u"HomeState"_s, u"HomeCountry"_s, u"HomePostal"_s, u"HomeFax"_s, u"Mobile"_s, u"Pager"_s,
    u"BusinessPostOfficeBox"_s, u"BusinessExtendedAddress"_s, u"HomePostOfficeBox"_s,
};

// The members added after them: what the card is made from.
const QStringList kCardMembers = {u"FormattedName"_s, u"StructuredName"_s, u"OrganizationUnits"_s,
                                  u"Addresses"_s,     u"Phones"_s,         u"EmailAddresses"_s};

// `object` without the card members, to compare with Expected().
QJsonObject Described(QJsonObject object)
{
    // QJsonObject::remove does nothing for a key the object lacks, so an object without card
    // members, such as a file's own error object, passes through unchanged.
    for (const QString& member : kCardMembers)
        object.remove(member);
    return object;
}

// These members default to an empty JSON array in Expected(); every other record member defaults
// to an empty string.
const QStringList kListMembers = {u"Emails"_s, u"Urls"_s, u"BusinessPhones"_s, u"HomePhones"_s};

// Joins the fixture name to the test-data folder the build defines; the macro and the slash are
// concatenated as string literals at compile time.
QString DataPath(const QString& name)
{
    return QStringLiteral(QUORLIN_TEST_DATA_DIR "/") + name;
}

// What one run leaves behind: its exit status and all the text written to standard output and
// standard error.
struct Outcome {
    int status;
    QString out;
    QString err;
};

// Prepends the inspect subcommand and runs the CLI in-process, so the output lands in strings
// rather than on a terminal; no input device is set on io.
Outcome Inspect(const QStringList& arguments)
{
    Outcome run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    cli::CliStreams io{out, err};
    run.status = cli::RunCli(QStringList{u"inspect"_s} + arguments, io);
    return run;
}

// When the output is not a JSON array, records a test failure carrying the parse error and the raw
// output, and still returns document.array(), which is then empty. Callers therefore go on to fail
// on a size check rather than crash.
QJsonArray ParseOutput(const Outcome& run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString()) << qPrintable(run.out);
    EXPECT_TRUE(document.isArray());
    return document.array();
}

// A whole expected object: every member empty unless `set` says otherwise.
QJsonObject Expected(const char* set, const QString& filename, int contact)
{
    // Starts from the defaults: list members get [], every other member gets "", and Photo is then
    // replaced by an object with size 0 and an empty format.
    QJsonObject object;
    for (const QString& member : kMembers)
        object[member] = kListMembers.contains(member) ? QJsonValue(QJsonArray()) : QJsonValue(u""_s);
    object[u"Photo"_s] = QJsonObject{{u"size"_s, 0}, {u"format"_s, u""_s}};
    // The overrides replace whole members, so a Photo or errors override supplies the entire
    // object or array rather than merging into the default. Text that is not a JSON object parses
    // to an empty object, which leaves only the defaults.
    const QJsonObject overrides = QJsonDocument::fromJson(set).object();
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        object[it.key()] = it.value();
    // Filename and Contact are written after the overrides, so `set` cannot change them. errors is
    // defaulted only when `set` gave none, so an error case supplies its own list.
    object[u"Filename"_s] = filename;
    object[u"Contact"_s] = contact;
    if (!object.contains(u"errors"_s))
        object[u"errors"_s] = QJsonArray();
    return object;
}

// Three files give four objects, because the third file holds two contacts; Contact counts from 1
// again in each file.
TEST(InspectCommand, ReadsExporterFilesExactly)
{
    const QString android = DataPath(u"android-21.vcf"_s);
    const QString apple = DataPath(u"apple-30.vcf"_s);
    const QString v4 = DataPath(u"v40.vcf"_s);
    const Outcome run = Inspect({android, apple, v4});
    EXPECT_EQ(run.status, cli::kExitOk) << qPrintable(run.err);
    const QJsonArray objects = ParseOutput(run);
    const QJsonObject expected[] = {
        // vCard 2.1: quoted-printable UTF-8, FN with parameters read after N,
        // a folded Base64 photo, a work address shifted by one component.
        Expected(R"({"Photo": {"size": 31, "format": "jpeg"}, "PhotoExtension": "jpg", "FirstName": "José Müller",
            "LastName": "Müller", "Organization": "Bäckerei Schön", "Title": "Verkaufsleiter",
            "Emails": ["jose@example.de"], "BusinessPhones": ["+49 30 1234567"], "HomePhones": ["030 7654321"],
            "Notes": "Erste Zeile Zweite Zeile, sehr lang, damit der Exporteur sie umbricht",
            "BusinessAddress1": "Hauptstraße 1", "BusinessAddress2": "Berlin", "BusinessState": "10115",
            "BusinessPostal": "Deutschland", "Mobile": "+49 170 1234567"})",
                 android, 1),
        // vCard 3.0 from a phone: CR CR LF, groups, folding, escapes, PNG
        // photo with Apple's crop parameter.
        Expected(R"({"Photo": {"size": 24, "format": "png"}, "PhotoExtension": "jpg",
            "FirstName": "Dr. Ann Marie Appleseed", "LastName": "Appleseed",
            "Organization": "Smith, Jones & Co.;Research", "Birthday": "1980-04-01", "Title": "Head of Research",
            "Emails": ["ann.appleseed@example.com"], "Urls": ["http://www.example.com/ann"],
            "BusinessPhones": ["+1 (408) 555-0199"], "Notes": "Met at WWDC, 10:30; bring slides",
            "HomeAddress1": "1 Infinite Loop Building 2", "HomeCity": "Cupertino", "HomeState": "CA",
            "HomeCountry": "United States", "HomePostal": "95014", "HomeFax": "+1 (408) 555-0198",
            "Mobile": "+1 (408) 555-0100"})",
                 apple, 1),
        // vCard 4.0: data-URI photo, tel: and mailto: URIs, a linked photo.
        Expected(R"({"Photo": {"size": 42, "format": "gif"}, "PhotoExtension": "gif", "FirstName": "Carla",
            "LastName": "Nguyen", "Emails": ["carla@example.org"], "Urls": ["https://example.org/carla"],
            "BusinessPhones": ["+1-555-0100"], "Mobile": "+1-555-0101"})",
                 v4, 1),
        Expected(R"({"FirstName": "Dan Okafor", "HomePhones": ["+1-555-0200"]})", v4, 2),
    };
    // ASSERT ends the test on a count mismatch, so the loop below never indexes past the end of
    // `expected`.
    ASSERT_EQ(objects.size(), std::size(expected));
    for (qsizetype i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        // The card members are dropped before the exact comparison and are checked in
        // PrintsWhatTheCardIsMadeFrom; the failure message prints the whole object, card members
        // included.
        EXPECT_EQ(Described(objects[i].toObject()), expected[i])
            << qPrintable(QJsonDocument(objects[i].toObject()).toJson());
    }
}

// The members the card is made from: the names, units, and every address,
// phone and e-mail address with its kinds and preference.
TEST(InspectCommand, PrintsWhatTheCardIsMadeFrom)
{
    const Outcome run = Inspect({DataPath(u"apple-30.vcf"_s)});
    const QJsonObject contact = ParseOutput(run)[0].toObject();
    EXPECT_EQ(contact[u"FormattedName"_s].toString(), u"Dr. Ann Marie Appleseed"_s);
    EXPECT_EQ(contact[u"StructuredName"_s].toObject()[u"family"_s].toString(), u"Appleseed"_s);
    // The record member Organization keeps "Smith, Jones & Co.;Research" as one string (see
    // ReadsExporterFilesExactly), while the card member splits it at the semicolon into two units;
    // the comma stays inside the first unit.
    EXPECT_EQ(contact[u"OrganizationUnits"_s].toArray(), (QJsonArray{u"Smith, Jones & Co."_s, u"Research"_s}));
    const QJsonArray addresses = contact[u"Addresses"_s].toArray();
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(addresses[0].toObject()[u"locality"_s].toString(), u"Cupertino"_s);
    EXPECT_EQ(addresses[0].toObject()[u"postcode"_s].toString(), u"95014"_s);
    EXPECT_FALSE(contact[u"Phones"_s].toArray().isEmpty());
    // Requires only that the first phone carries at least one kind, without fixing which kinds.
    EXPECT_EQ(contact[u"Phones"_s].toArray()[0].toObject()[u"kinds"_s].toArray().size() > 0, true);
    EXPECT_EQ(contact[u"EmailAddresses"_s].toArray()[0].toObject()[u"value"_s].toString(),
              u"ann.appleseed@example.com"_s);
}

TEST(InspectCommand, KeepsKeysInRecordOrder)
{
    const Outcome run = Inspect({DataPath(u"utf8-bom.vcf"_s)});
    QStringList keys;
    // Only a quote at exactly four spaces of indentation matches, which is the depth of an
    // object's own members. Deeper keys, such as those inside Photo or errors, are skipped. The
    // raw text is scanned because a parsed QJsonObject keeps its keys sorted and loses the printed
    // order.
    static const QRegularExpression kKey(QStringLiteral(R"re(^    "(\w+)": )re"), QRegularExpression::MultilineOption);
    for (auto it = kKey.globalMatch(run.out); it.hasNext();)
        keys.append(it.next().captured(1));
    // The expected list is one object's keys, so this fixture must yield exactly one contact:
    // record members in record order, then card members, then Filename, Contact and errors.
    const QStringList expected = kMembers + kCardMembers + QStringList{u"Filename"_s, u"Contact"_s, u"errors"_s};
    EXPECT_EQ(keys, expected);
}

TEST(InspectCommand, CardAddsTheCardTextsAndLeavesTheRestAsItIs)
{
    const QStringList files = {DataPath(u"multi.vcf"_s), DataPath(u"not-a-vcard.vcf"_s)};
    const Outcome plain = Inspect(files);
    const Outcome withCard = Inspect(QStringList{u"--card"_s} + files);
    // Adding --card must not change the exit status, even with a file that is not a vCard in the
    // list.
    EXPECT_EQ(withCard.status, plain.status);
    EXPECT_FALSE(plain.out.contains(u"\"Card\""_s));
    const QJsonArray before = ParseOutput(plain);
    const QJsonArray after = ParseOutput(withCard);
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        QJsonObject object = after[i].toObject();
        // Contact 0 marks the object standing for a file's own error, as the missing-file case in
        // ReportsErrorsPerFileAndContact shows; contacts count from 1.
        const bool isContact = object.value(u"Contact"_s).toInt() > 0;
        // A file's own error object has no card.
        EXPECT_EQ(object.contains(u"Card"_s), isContact);
        if (isContact) {
            const QJsonObject card = object.value(u"Card"_s).toObject();
            // Seven keys: the five text members checked below, Address and Warnings.
            EXPECT_EQ(card.keys().size(), 7);
            for (const QString& key : {u"Name"_s, u"Organization"_s, u"Phone"_s, u"Email"_s, u"Web"_s})
                EXPECT_TRUE(card.value(key).isString()) << key.toStdString();
            // The address always comes as an array of five entries on these fixtures.
            EXPECT_EQ(card.value(u"Address"_s).toArray().size(), 5);
            EXPECT_TRUE(card.value(u"Warnings"_s).isArray());
        }
        // With Card removed, each object must equal its counterpart from the plain run, which
        // shows that --card adds exactly one member and changes nothing else.
        object.remove(u"Card"_s);
        EXPECT_EQ(object, before[i].toObject());
    }
    // --dpi is refused without --card, and a resolution of 9 is refused even with --card.
    EXPECT_EQ(Inspect({u"--dpi"_s, u"300"_s, DataPath(u"multi.vcf"_s)}).status, cli::kExitUsage);
    EXPECT_EQ(Inspect({u"--card"_s, u"--dpi"_s, u"9"_s, DataPath(u"multi.vcf"_s)}).status, cli::kExitUsage);
}

TEST(InspectCommand, ReportsErrorsPerFileAndContact)
{
    const QString missing = DataPath(u"no-such-file.vcf"_s);
    const QString bad = DataPath(u"photo-bad.vcf"_s);
    const QString multi = DataPath(u"multi.vcf"_s);
    const Outcome run = Inspect({missing, bad, multi});
    // A single unreadable file makes the whole run exit with kExitFailure, even though the other
    // files were read.
    EXPECT_EQ(run.status, cli::kExitFailure);
    const QJsonArray objects = ParseOutput(run);
    // Five objects: one for the missing file, one contact from the file with the bad photo, and
    // three from multi.vcf.
    ASSERT_EQ(objects.size(), 5);

    // A file that cannot be opened gives one object with Contact 0, every member empty, and a
    // single error numbered 53 from ReadVCardFile whose description ends with the path. The path
    // is spliced into the JSON text as UTF-8 bytes.
    EXPECT_EQ(Described(objects[0].toObject()),
              Expected(R"({"errors": [{"number": 53, "source": "ReadVCardFile",
                           "description": "File not found: )" + missing.toUtf8() + R"("}]})",
                       missing, 0));
    // A bad Base64 photo is reported on its contact rather than on the file. The contact keeps the
    // members read, including an e-mail address that comes after the photo, while Photo stays at
    // size 0 with its extension still jpg.
    EXPECT_EQ(Described(objects[1].toObject()),
              Expected(R"({"PhotoExtension": "jpg", "FirstName": "Bad Photo", "Emails": ["after@example.com"],
                           "errors": [{"number": 2, "source": "Base64Decode",
                                       "description": "Bad character In Base64 string."}]})",
                       bad, 1));
    // The contacts of multi.vcf are numbered 1, 2, 3 in file order, and each carries the file's
    // path.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(objects[2 + i].toObject()[u"Contact"_s].toInt(), i + 1);
        EXPECT_EQ(objects[2 + i].toObject()[u"Filename"_s].toString(), multi);
    }
}

using InspectCommandFiles = TempTreeTest;

TEST_F(InspectCommandFiles, EscapesTextForJson)
{
    // The C string holds a real tab, double quotes, two backslash characters that vCard unescaping
    // reduces to one, and a 0x01 control character; the file name contains quotes too.
    const QString path =
        Write(u"odd \"name\".vcf"_s, "BEGIN:VCARD\nFN:Tab\there \"quoted\" back\\\\slash \x01\nEND:VCARD\n");
    const Outcome run = Inspect({path});
    EXPECT_EQ(run.status, cli::kExitOk);
    const QJsonArray objects = ParseOutput(run);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0].toObject()[u"FirstName"_s].toString(), u"Tab\there \"quoted\" back\\slash \u0001"_s);
    EXPECT_EQ(objects[0].toObject()[u"Filename"_s].toString(), path);
}

// What a terminal would obey beyond the C0 controls (a C1 control sequence
// introducer, a right-to-left override) is written as a JSON escape too:
// the output can be shown as it is, and reads back as the same text.
TEST_F(InspectCommandFiles, EscapesWhatATerminalWouldObey)
{
    const QString path = Write(u"evil\x1b]0;X\x07\x9B" "2J.vcf"_s, "BEGIN:VCARD\nFN:Ann \xE2\x80\xAE" "eeL\nEND:VCARD\n");
    const Outcome run = Inspect({path});
    EXPECT_EQ(run.status, cli::kExitOk);
    // Each output line is checked separately; a line holding a control character fails with an
    // escaped copy of itself, so the failure message can be printed safely.
    for (const QString& line : run.out.split(u'\n'))
        EXPECT_FALSE(report::HoldsControlCharacters(line)) << report::EscapeControls(line).toStdString();
    // The raw text must carry the JSON escape spelled in lower-case hex rather than the character
    // itself, while parsing it back (checked below) yields the original character.
    EXPECT_TRUE(run.out.contains(uR"("FirstName": "Ann \u202eeeL")"_s)) << run.out.toStdString();
    // The control characters in the file name are escaped the same way, the C1 one included.
    EXPECT_TRUE(run.out.contains(uR"(evil\u001b]0;X\u0007\u009b2J.vcf")"_s)) << run.out.toStdString();
    const QJsonArray objects = ParseOutput(run);
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects[0].toObject()[u"FirstName"_s].toString(), u"Ann \u202EeeL"_s);
    EXPECT_EQ(objects[0].toObject()[u"Filename"_s].toString(), path);
}

// A folder is read as convert reads it: its vCard files and those of its
// sub-folders, each in place; a folder without any says so.
TEST_F(InspectCommandFiles, AFolderGivesTheContactsOfItsFiles)
{
    const QString a = Write(u"in/a.vcf"_s, "BEGIN:VCARD\nFN:Ann\nEND:VCARD\n");
    const QString b = Write(u"in/deeper/b.vcf"_s, "BEGIN:VCARD\nFN:Bo\nEND:VCARD\nBEGIN:VCARD\nFN:Cy\nEND:VCARD\n");
    // A .txt file is skipped even though it holds a vCard, because only the extensions named in
    // the folder error message are read.
    Write(u"in/notes.txt"_s, "BEGIN:VCARD\nFN:Not me\nEND:VCARD\n");
    const QString empty = Folder(u"empty"_s);
    // The in folder yields a.vcf's one contact and then deeper/b.vcf's two, in that order; the
    // empty folder yields one error object, four objects in all.
    const Outcome run = Inspect({Path(u"in"_s), empty});
    EXPECT_EQ(run.status, cli::kExitFailure) << "the empty folder";
    const QJsonArray objects = ParseOutput(run);
    ASSERT_EQ(objects.size(), 4);
    const QString expected[][2] = {{a, u"Ann"_s}, {b, u"Bo"_s}, {b, u"Cy"_s}, {empty, u""_s}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Both sides go through QDir::cleanPath, so a doubled or differing separator in the path
        // the command builds from the folder does not fail the comparison.
        EXPECT_EQ(QDir::cleanPath(objects[i].toObject()[u"Filename"_s].toString()), QDir::cleanPath(expected[i][0]));
        EXPECT_EQ(objects[i].toObject()[u"FirstName"_s].toString(), expected[i][1]);
    }
    // The empty folder's object has an empty FirstName and a single error whose description names
    // the folder.
    EXPECT_EQ(objects[3].toObject()[u"errors"_s].toArray()[0].toObject()[u"description"_s].toString(),
              u"The folder %1 holds no contact file (*.vcf, *.vcard, *.csv; its sub-folders included)."_s.arg(empty));
}

TEST(InspectCommand, HandlesUsage)
{
    const struct {
        const char* name;
        QStringList arguments;
        int status;
        const char* expectedOut;
    } cases[] = {
        {"Help", {u"--help"_s}, cli::kExitOk, "Usage: quorlin-cli inspect"},
        {"Short help", {u"-h"_s}, cli::kExitOk, "Exit status"},
        {"No file", {}, cli::kExitUsage, ""},
        {"Unknown option", {u"--json"_s, DataPath(u"multi.vcf"_s)}, cli::kExitUsage, ""},
        {"Options end at --", {u"--"_s, u"--help"_s}, cli::kExitFailure, "\"Contact\": 0"},
    };
    // An empty expectedOut matches any output, since every string contains the empty string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Inspect(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.expectedOut))) << qPrintable(run.out);
        // A usage error is said in one line and points to the help, as
        // convert does, instead of printing the whole help.
        if (c.status == cli::kExitUsage) {
            EXPECT_TRUE(run.err.startsWith(u"quorlin-cli inspect: "_s)) << qPrintable(run.err);
            EXPECT_TRUE(run.err.endsWith(u"\nRun 'quorlin-cli inspect --help' for the options.\n"_s)) << qPrintable(run.err);
            // Exactly two newlines: one ending the error message line and one ending the line that
            // points to the help.
            EXPECT_EQ(run.err.count(u'\n'), 2) << qPrintable(run.err);
        }
    }
}

// --stock lays the card out as that stock's pages do: at the layout
// resolution of PDF and printing unless --dpi says otherwise, and fitted
// inside the stock card's cut.
TEST_F(InspectCommandFiles, CardOnStockIsTheCardThatStockPrints)
{
    // CRLF line endings and an unusually long e-mail address, which overflows its field so that
    // the card raises a warning quoting a pixel size.
    const QString vcf = Write(u"long.vcf"_s, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\n"
                                             "EMAIL:ann.marie.lee-henderson.accounts-receivable@northwind-traders.example\r\n"
                                             "END:VCARD\r\n");
    // Runs with --card plus the given options, then joins the first object's card warnings with
    // '|' so a check can look for a phrase in any of them.
    const auto warnings = [&](const QStringList& options) {
        const Outcome run = Inspect(QStringList{u"--card"_s} + options + QStringList{vcf});
        EXPECT_EQ(run.status, cli::kExitOk) << qPrintable(run.err);
        QStringList texts;
        for (const QJsonValue& warning : ParseOutput(run)[0].toObject()[u"Card"_s].toObject()[u"Warnings"_s].toArray())
            texts.append(warning.toString());
        return texts.join(u'|');
    };
    // The e-mail address: 11 pixels designed on the 96-dpi sheet, 34 at the
    // 300 dpi stock pages are laid out at.
    EXPECT_TRUE(warnings({}).contains(u"instead of 11 pixels"_s)) << qPrintable(warnings({}));
    // Naming the sheet stock gives the same warnings as naming no stock.
    EXPECT_EQ(warnings({u"--stock"_s, u"sheet"_s}), warnings({}));
    QStringList stocks{u"letter-10"_s, u"a4-10"_s};
    // The stock from the template database is tried only when template files are installed, so the
    // test still runs without them.
    if (page::InstalledStocks().templateFiles > 0)
        stocks.append(u"Avery 8371"_s);  // a stock of the template database, by brand and part
    for (const QString& stock : stocks) {
        SCOPED_TRACE(stock.toStdString());
        // 11 × 300 / 96 = 34.375, which gives the 34 pixels; adding --dpi 96 returns a stock to
        // the sheet's 11.
        EXPECT_TRUE(warnings({u"--stock"_s, stock}).contains(u"instead of 34 pixels"_s));
        EXPECT_TRUE(warnings({u"--stock"_s, stock, u"--dpi"_s, u"96"_s}).contains(u"instead of 11 pixels"_s));
    }

    const Outcome unknown = Inspect({u"--card"_s, u"--stock"_s, u"napkin"_s, vcf});
    // An unknown stock name is a usage error whose message lists the names the command accepts.
    EXPECT_EQ(unknown.status, cli::kExitUsage);
    EXPECT_TRUE(unknown.err.contains(u"unknown stock 'napkin' (use sheet, letter-10, a4-10, or a stock "
                                     "'quorlin-cli convert --stock list' shows)"_s))
        << qPrintable(unknown.err);
    const Outcome withoutCard = Inspect({u"--stock"_s, u"a4-10"_s, vcf});
    // --stock without --card is a usage error as well.
    EXPECT_EQ(withoutCard.status, cli::kExitUsage);
    EXPECT_TRUE(withoutCard.err.contains(u"--stock needs --card"_s)) << qPrintable(withoutCard.err);
}

// Accepts `capacity` bytes, then fails every write, as a full disk does;
// counts every byte offered.
class FullDevice : public QIODevice {
public:
    // Opens itself write-only on construction, so a QTextStream can write to it at once.
    explicit FullDevice(qint64 capacity) : m_capacity(capacity) { open(QIODevice::WriteOnly); }
    // Grows on every writeData call, refused ones included, so the test can bound how much the run
    // tried to write.
    qint64 offered = 0;

protected:
    // Nothing reads from this device; -1 reports a read error.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        offered += size;
        // A write that would cross the capacity is refused whole, so m_written never exceeds
        // m_capacity. With capacity 1000 and 900 bytes written, a 200-byte write fails and 900
        // stays accepted.
        if (m_written + size > m_capacity) {
            setErrorString(u"No space left on device"_s);
            return -1;
        }
        m_written += size;
        return size;
    }

private:
    qint64 m_capacity;
    qint64 m_written = 0;
};

// A write that fails is an error with a message, not a run that exits 0 with
// its JSON cut off; and the objects are written as they are produced, so the
// run ends at the first failed write instead of building the rest.
TEST_F(InspectCommandFiles, FailedWriteIsAnErrorAndEndsTheRun)
{
    // 3,000 contacts, each with a distinct name.
    QByteArray many;
    for (int i = 0; i < 3000; ++i)
        many += "BEGIN:VCARD\r\nN:Lee;Ann" + QByteArray::number(i) + ";;;\r\nEND:VCARD\r\n";
    const QString path = Write(u"many.vcf"_s, many);
    // A 1,000-byte capacity, so the first flush that passes it fails.
    FullDevice full(1000);
    QTextStream out(&full);
    QString err;
    QTextStream errStream(&err);
    cli::CliStreams io{out, errStream};
    // The same file is given twice, so a run that ignored the failure would go on to produce a
    // second file's worth of objects.
    const int status = cli::RunCli({u"inspect"_s, path, path}, io);
    // Flushes err so its text is in the QString before the comparison.
    errStream.flush();
    EXPECT_EQ(status, cli::kExitFailure);
    EXPECT_EQ(err, u"quorlin-cli: cannot write to standard output: No space left on device\n"_s);
    // Two files of 3,000 objects of about 1 KB each would be 6 MB.
    EXPECT_LT(full.offered, 200 * 1024);
}


// "-" is standard input; its objects carry "Filename": "-".
TEST_F(InspectCommandFiles, DashReadsStandardInput)
{
    QByteArray input = "BEGIN:VCARD\r\nN:Lee;Ann;;;\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:Ek;Bo;;;\r\nEND:VCARD\r\n";
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    Outcome run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    cli::CliStreams io{out, err};
    // Setting io.in makes "-" read this buffer in place of the process's standard input.
    io.in = &in;
    run.status = cli::RunCli({u"inspect"_s, u"-"_s}, io);
    EXPECT_EQ(run.status, cli::kExitOk) << qPrintable(run.err);
    const QJsonArray objects = ParseOutput(run);
    ASSERT_EQ(objects.size(), 2);
    // With no FN, the N value "Lee;Ann" gives LastName Lee and FirstName Ann; Filename is "-" and
    // Contact is 1.
    EXPECT_EQ(Described(objects[0].toObject()), Expected(R"({"FirstName": "Ann", "LastName": "Lee"})", u"-"_s, 1));
    EXPECT_EQ(objects[1].toObject()[u"Filename"_s].toString(), u"-"_s);
}

// CSV files are read by their name, standard input with --input csv; a
// row that cannot be read is the file's error, after the rows read.
TEST_F(InspectCommandFiles, CsvFilesAndStandardInputWithInputCsv)
{
    // A semicolon-separated header, one good row, and then a row that opens a quoted field and
    // never closes it.
    const QString csv = Write(u"people.csv"_s, "Given Name;Family Name;E-mail 1 - Value\nAnn;Lee;ann@example.com\n"
                                               "\"Bo;Ek\n");
    // --list prints one tab-separated line per contact instead of JSON.
    Outcome listed = Inspect({u"--list"_s, csv});
    // The unreadable row makes the run exit with kExitFailure even though one row was read.
    EXPECT_EQ(listed.status, cli::kExitFailure);
    EXPECT_EQ(listed.out, u"1\t%1\t1\tAnn Lee\t\tann@example.com\n"_s.arg(csv));
    // The message goes to standard error, counts the rows left out, and names the row and line
    // where the unclosed quote begins.
    EXPECT_EQ(listed.err, u"quorlin-cli: %1: 1 row of %1 left out: row 3 (line 3) opens a quoted field that never "
                          "closes.\n"_s.arg(csv));

    // Same as Inspect, but with the given bytes served as standard input through a QBuffer.
    const auto fromInput = [](QByteArray input, const QStringList& arguments) {
        QBuffer in(&input);
        in.open(QIODevice::ReadOnly);
        Outcome run;
        QTextStream out(&run.out);
        QTextStream err(&run.err);
        cli::CliStreams io{out, err};
        io.in = &in;
        run.status = cli::RunCli(QStringList{u"inspect"_s} + arguments, io);
        return run;
    };
    // The format name is matched without regard to case: "CSV" is accepted although the usage
    // message lists "csv".
    const Outcome run = fromInput("Name,Title\nAnn Lee,Engineer\n", {u"--input"_s, u"CSV"_s, u"-"_s});
    EXPECT_EQ(run.status, cli::kExitOk) << qPrintable(run.err);
    const QJsonArray objects = ParseOutput(run);
    ASSERT_EQ(objects.size(), 1);
    // A comma-separated file with a Name column gives FormattedName "Ann Lee", and the Title
    // column fills Title.
    EXPECT_EQ(objects[0].toObject()[u"FormattedName"_s].toString(), u"Ann Lee"_s);
    EXPECT_EQ(objects[0].toObject()[u"Title"_s].toString(), u"Engineer"_s);
    EXPECT_EQ(objects[0].toObject()[u"Filename"_s].toString(), u"-"_s);

    // The same bytes as a vCard (the default) hold no contact.
    const Outcome asVCard = fromInput("Name,Title\nAnn Lee,Engineer\n", {u"-"_s});
    EXPECT_EQ(asVCard.status, cli::kExitFailure);
    EXPECT_TRUE(asVCard.out.contains(u"No vCard found on standard input."_s)) << qPrintable(asVCard.out);

    const Outcome unknown = Inspect({u"--input"_s, u"ldif"_s, u"-"_s});
    EXPECT_EQ(unknown.status, cli::kExitUsage);
    // The usage error lists the input formats accepted.
    EXPECT_TRUE(unknown.err.contains(u"unknown input format 'ldif' (use vcard, csv)"_s)) << qPrintable(unknown.err);
}

}  // namespace
