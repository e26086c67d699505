/*
 * Checks the CSV contact reader by feeding bytes to ReadCsvBytes with a sink callback and looking
 * at what comes back: the contacts handed to the sink in order, the count announced with each, and
 * the error returned. ReadCsv gathers those into a Read, and CardOf flattens a contact through
 * batch::CardFieldsOf so that cases can be compared as the card would show them. The tests cover
 * delimiters, byte encodings, several header styles, agreement with the vCard reader, rows left
 * out and how the error lists them, files with no contacts, and a sink that stops.
 */
#include "contacts/CsvReader.h"

#include "batch/CardFields.h"
#include "contacts/ContactFields.h"
#include "vcard/VCardReader.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Everything one read produced. announced stays -1 when the sink was never called, so a test can
// tell no call apart from a count of zero.
struct Read {
    QList<contacts::ContactReading> contacts;
    std::optional<report::Error> error;
    qsizetype announced = -1;  // the count the sink was told
};

// Each sink call is checked and recorded. The index must equal the number collected so far, and
// the count is overwritten so the last one wins. The sink always returns true so the whole file is
// read. The default path matters because contacts carry it as their filename and errors quote it.
Read ReadCsv(const QByteArray& bytes, const QString& path = u"people.csv"_s)
{
    Read read;
    read.error = contacts::ReadCsvBytes(bytes, path, [&](contacts::ContactReading&& reading, qsizetype index,
                                                         qsizetype count) {
        // Indexes count contacts handed over, not rows: in the bad-rows test Eve is row 6 yet
        // arrives with index 2.
        EXPECT_EQ(index, read.contacts.size());
        read.announced = count;
        read.contacts.append(std::move(reading));
        return true;
    });
    return read;
}

// WriteBom puts the byte-order mark first. The UTF-16 cases rely on it for the reader to tell the
// encoding and the byte order.
QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// What a card shows, flattened for comparison.
struct Card {
    QString name;
    QString organisation;
    QStringList address;
    QString phone;
    QString email;
    QString web;
};

// The organisation units are joined with " / ", so a two-unit organisation compares as "Acme /
// Research". Only the phone's value is kept, so the cases check which number the card picks, not
// its kind.
Card CardOf(const contacts::Contact& contact)
{
    const batch::CardFields fields = batch::CardFieldsOf(contact);
    return {fields.name, fields.organisation.join(u" / "), fields.addressLines, fields.phone.value, fields.email,
            fields.web};
}

void ExpectCard(const Card& actual, const Card& expected)
{
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.organisation, expected.organisation);
    EXPECT_EQ(actual.address, expected.address);
    EXPECT_EQ(actual.phone, expected.phone);
    EXPECT_EQ(actual.email, expected.email);
    EXPECT_EQ(actual.web, expected.web);
}

TEST(CsvReader, FilesOfEveryShapeGiveTheCardsTheirRowsDescribe)
{
    // Shared by the encoding cases, so the same non-ASCII name must come out of UTF-8, UTF-16 in
    // both byte orders and Windows-1252 input.
    const QString ann = u"Ann Ångström"_s;
    // In the first case the quoted street "1 Main St\r\nSuite 5" becomes two address lines, then
    // City and Postcode join as "Springfield, 12345", and the country follows. Where a State
    // column exists it sits between them, as "Austin, TX 78701", whatever order the columns come
    // in. Where a work or business phone stands beside a mobile, the card shows the work one. Of
    // several e-mails it shows the one marked "* Work", and of a " ::: "-joined value only the
    // first.
    const struct {
        const char* name;
        QByteArray bytes;
        qsizetype contacts;
        Card first;  // the first contact's card
    } cases[] = {
        {"Quoted fields hold delimiters, doubled quotes and line breaks",
         "Name,Organization,Street,City,Postcode,Country\r\n"
         "\"Lee, Ann\",\"The \"\"Best\"\" Co\",\"1 Main St\r\nSuite 5\",Springfield,12345,United States\r\n"
         "Bob,Other,,,,\r\n",
         2,
         {u"Lee, Ann"_s, u"The \"Best\" Co"_s, {u"1 Main St"_s, u"Suite 5"_s, u"Springfield, 12345"_s,
          u"United States"_s}, {}, {}, {}}},
        {"Semicolons are found from the header, commas in fields stay text",
         "name;org;email;phone\nAnn Lee;Smith, Jones & Co;ann@example.com;+44 20 7946 0000\n",
         1,
         {u"Ann Lee"_s, u"Smith, Jones & Co"_s, {}, u"+44 20 7946 0000"_s, u"ann@example.com"_s, {}}},
        {"Tabs are found from the header",
         "Name\tOrg\tWeb\nAnn Lee\tAcme; Ltd\thttps://acme.example\n",
         1,
         {u"Ann Lee"_s, u"Acme; Ltd"_s, {}, {}, {}, u"https://acme.example"_s}},
        {"UTF-8 with a byte-order mark, and no line break at the end",
         "\xEF\xBB\xBFName,Email\nAnn \xC3\x85ngstr\xC3\xB6m,ann@example.com",
         1,
         {ann, {}, {}, {}, u"ann@example.com"_s, {}}},
        {"UTF-16 LE with a byte-order mark",
         Utf16(u"Name,Email\r\n%1,ann@example.com\r\n"_s.arg(ann), QStringConverter::Utf16LE),
         1,
         {ann, {}, {}, {}, u"ann@example.com"_s, {}}},
        {"UTF-16 BE with a byte-order mark",
         Utf16(u"Name;Email\r\n%1;ann@example.com\r\n"_s.arg(ann), QStringConverter::Utf16BE),
         1,
         {ann, {}, {}, {}, u"ann@example.com"_s, {}}},
        {"Windows-1252 when the bytes are not UTF-8",
         "Name,Organization\r\nAnn \xC5ngstr\xF6m,Caf\xE9 \x80 Co\r\n",
         1,
         {ann, u"Café € Co"_s, {}, {}, {}, {}}},
        {"Old Google export: Given/Family Name, numbered groups with their Type",
         "Name,Given Name,Family Name,Organization 1 - Name,Organization 1 - Title,E-mail 1 - Type,"
         "E-mail 1 - Value,Phone 1 - Type,Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Address 1 - Type,"
         "Address 1 - Formatted,Address 1 - Street,Address 1 - City,Address 1 - Region,Address 1 - Postal Code,"
         "Address 1 - Country,Website 1 - Type,Website 1 - Value,Photo\r\n"
         "Ann Lee,Ann,Lee,Acme,Engineer,* Work,ann@acme.example ::: ann.lee@acme.example,Mobile,+1 555 0199,"
         "Work,+1 555 0100,Work,\"1 Main St\nAustin, TX 78701\",1 Main St,Austin,TX,78701,USA,Profile,"
         "https://ann.example,https://lh3.googleusercontent.com/photo.jpg\r\n",
         1,
         {u"Ann Lee"_s, u"Acme"_s, {u"1 Main St"_s, u"Austin, TX 78701"_s, u"USA"_s}, u"+1 555 0100"_s,
          u"ann@acme.example"_s, u"https://ann.example"_s}},
        {"New Google export: First/Last Name, Labels, no Name column",
         "First Name,Middle Name,Last Name,Organization Name,Organization Title,E-mail 1 - Label,E-mail 1 - Value,"
         "E-mail 2 - Label,E-mail 2 - Value,Phone 1 - Label,Phone 1 - Value\n"
         "Ann,B.,Lee,Acme,CTO,Home,ann@home.example,* Work,ann@acme.example,Mobile,+1 555 0199\n",
         1,
         {u"Ann B. Lee"_s, u"Acme"_s, {}, u"+1 555 0199"_s, u"ann@acme.example"_s, {}}},
        {"Outlook export: Title is the name's prefix beside Job Title; the business address and phone",
         "Title,First Name,Last Name,Suffix,Company,Department,Job Title,Business Street,Business Street 2,"
         "Business City,Business State,Business Postal Code,Business Country/Region,Home Street,Home City,"
         "Business Phone,Home Phone,Mobile Phone,E-mail Address,Web Page\r\n"
         "Dr.,Ann,Lee,PhD,Acme,Research,Chief Scientist,1 Main St,Floor 2,Boston,MA,02110,United States of America,"
         "9 Elm Rd,Salem,+1 617 555 0100,+1 978 555 0111,+1 617 555 0199,ann@acme.example,www.acme.example\r\n",
         1,
         {u"Dr. Ann Lee PhD"_s, u"Acme / Research"_s, {u"1 Main St"_s, u"Floor 2"_s, u"Boston, MA 02110"_s,
          u"United States of America"_s}, u"+1 617 555 0100"_s, u"ann@acme.example"_s, u"www.acme.example"_s}},
        {"Plain names in any case and spacing; lines ending in CR alone",
         "  FULL NAME ,Company,  E-Mail,Mobile,Street,Town,ZIP,State,Country\r"
         "Ann Lee,Acme,ann@acme.example,+1 555 0199,1 Main St,Austin,78701,TX,USA\r",
         1,
         {u"Ann Lee"_s, u"Acme"_s, {u"1 Main St"_s, u"Austin, TX 78701"_s, u"USA"_s}, u"+1 555 0199"_s,
          u"ann@acme.example"_s, {}}},
        {"Blank rows and rows of empty fields are no contacts; a trailing delimiter is no extra field",
         "Name,Email,\n\n,,\nAnn Lee,ann@example.com,\n\n",
         1,
         {u"Ann Lee"_s, {}, {}, {}, u"ann@example.com"_s, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadCsv(c.bytes);
        // The text after << is built only when the expectation fails, that is when error holds a
        // value, so the dereference never runs on an empty optional.
        EXPECT_FALSE(read.error) << read.error->Description().toStdString();
        // ASSERT rather than EXPECT, because contacts[0] is read next; a failure leaves the whole
        // test and skips the remaining cases.
        ASSERT_EQ(read.contacts.size(), c.contacts);
        EXPECT_EQ(read.announced, c.contacts);
        EXPECT_EQ(read.contacts[0].contact.Filename(), u"people.csv"_s);
        ExpectCard(CardOf(read.contacts[0].contact), c.first);
    }
}

// A row fills the record through the vCard reader: every member, the flat
// ones and the card's, is what the vCard with the same data gives.
TEST(CsvReader, ARowReadsAsTheVCardOfTheSameData)
{
    // Each CSV column has a vCard counterpart below. The quoted note keeps its comma, which the
    // vCard writes escaped as \,. The business street's two lines match the ADR street written
    // with \n. The Home Street and Home City columns become a second, home address.
    const QByteArray csv =
        "Name,Given Name,Family Name,Nickname,Organization,Department,Title,Role,Note,Birthday,Work Email,"
        "Email,Business Phone,Mobile,Fax,Web,Business Street,Business City,Business Postal Code,"
        "Business Country/Region,Home Street,Home City\n"
        "Ann Lee,Ann,Lee,Annie,Acme,Research,Chief Scientist,Lead,\"Met at a fair, 2024\",1990-01-02,"
        "ann@acme.example,ann@home.example,+1 617 555 0100,+1 617 555 0199,+1 617 555 0101,https://acme.example,"
        "\"1 Main St\nFloor 2\",Boston,02110,USA,9 Elm Rd,Salem\n";
    const QByteArray vcf =
        "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nN:Lee;Ann;;;\nORG:Acme;Research\nTITLE:Chief Scientist\n"
        "ROLE:Lead\nNICKNAME:Annie\nBDAY:1990-01-02\nNOTE:Met at a fair\\, 2024\n"
        "EMAIL;TYPE=work:ann@acme.example\nEMAIL:ann@home.example\nTEL;TYPE=work:+1 617 555 0100\n"
        "TEL;TYPE=cell:+1 617 555 0199\nTEL;TYPE=fax:+1 617 555 0101\nURL:https://acme.example\n"
        "ADR;TYPE=work:;;1 Main St\\nFloor 2;Boston;;02110;USA\nADR;TYPE=home:;;9 Elm Rd;Salem;;;\nEND:VCARD\n";
    const Read read = ReadCsv(csv);
    ASSERT_FALSE(read.error);
    ASSERT_EQ(read.contacts.size(), 1);
    const contacts::FileReading vcard = vcard::ReadVCardBytes(vcf, u"people.csv"_s);
    ASSERT_EQ(vcard.contacts.size(), 1);
    const contacts::Contact& a = read.contacts[0].contact;
    const contacts::Contact& b = vcard.contacts[0].contact;

    EXPECT_EQ(a.Title(), u"Chief Scientist"_s);
    EXPECT_EQ(a.Role(), u"Lead"_s);
    EXPECT_EQ(a.Nickname(), u"Annie"_s);
    EXPECT_EQ(a.Notes(), u"Met at a fair, 2024"_s);
    // Compares every listed contact field; the streamed name says which field differed.
    for (const contacts::ContactField& field : contacts::ContactFields()) {
        EXPECT_EQ(contacts::ValuesOf(a, field), contacts::ValuesOf(b, field)) << field.name;
    }
    EXPECT_EQ(a.StructuredName().family, b.StructuredName().family);
    EXPECT_EQ(a.StructuredName().given, b.StructuredName().given);
    ASSERT_EQ(a.Addresses().size(), 2);
    // Phones must match the vCard's in order and kinds: business, mobile and fax become work, cell
    // and fax.
    ASSERT_EQ(a.PhoneNumbers().size(), b.PhoneNumbers().size());
    for (qsizetype i = 0; i < a.PhoneNumbers().size(); ++i) {
        EXPECT_EQ(a.PhoneNumbers()[i].value, b.PhoneNumbers()[i].value);
        EXPECT_EQ(a.PhoneNumbers()[i].kinds, b.PhoneNumbers()[i].kinds);
    }
    ASSERT_EQ(a.EmailAddresses().size(), 2);
    EXPECT_EQ(a.EmailAddresses()[0].kinds, unsigned(contacts::kKindWork));
    const Card card = CardOf(a);
    ExpectCard(card, CardOf(b));
    // There is no region column, so the postcode follows the city after a comma, "Boston, 02110";
    // a state would have given "Boston, MA 02110".
    EXPECT_EQ(card.address, (QStringList{u"1 Main St"_s, u"Floor 2"_s, u"Boston, 02110"_s, u"USA"_s}));
}

// A Google address given only as its formatted text is the address's
// label, kept with its line breaks; characters that mean something in a
// vCard (";", ",", "\", quotes, "^") stay text.
TEST(CsvReader, AFormattedAddressAndSpecialCharactersStayAsWritten)
{
    // Reading a quoted field undoes only the doubled quotes. The name field reads A;B\C "^n", with
    // its semicolon and backslash kept. The organisation's comma and semicolon stay inside one
    // unit.
    const QByteArray csv =
        "Name,Organization,Address 1 - Type,Address 1 - Formatted\n"
        "\"A;B\\C \"\"^n\"\"\",\"x,y;z\",Work,\"Unit 5: Harbour Rd\nLeeds \"\"North\"\"\"\n";
    const Read read = ReadCsv(csv);
    ASSERT_FALSE(read.error);
    ASSERT_EQ(read.contacts.size(), 1);
    const contacts::Contact& contact = read.contacts[0].contact;
    EXPECT_EQ(contact.FormattedName(), u"A;B\\C \"^n\""_s);
    EXPECT_EQ(contact.OrganizationUnits(), QStringList{u"x,y;z"_s});
    ASSERT_EQ(contact.Addresses().size(), 1);
    EXPECT_EQ(contact.Addresses()[0].label, u"Unit 5: Harbour Rd\nLeeds \"North\""_s);
    EXPECT_EQ(contact.Addresses()[0].kinds, unsigned(contacts::kKindWork));
}

// A row that cannot be read is named with its row and line, and left out;
// the rows before and after it are read.
TEST(CsvReader, ARowThatCannotBeReadIsNamedAndTheOthersGoOn)
{
    const QByteArray csv =
        "Name,Email\n"                  // row 1
        "Ann,ann@example.com\n"         // row 2
        "\"Bob\nBrown\" Jr,x\n"          // row 3 (lines 3-4): a line break in quotes; text after the quote kept
        "Cid,cid@example.com,extra\n"   // row 4 (line 5): more fields than the header
        "\"Dee,dee@example.com\n"       // row 5 (line 6): a quote that never closes
        "Eve,eve@example.com\n";        // row 6 (line 7), read again after row 5's first line
    const Read read = ReadCsv(csv, u"team.csv"_s);
    ASSERT_EQ(read.contacts.size(), 3);
    EXPECT_EQ(read.announced, 3);
    EXPECT_EQ(read.contacts[0].contact.FormattedName(), u"Ann"_s);
    // The line break inside the quotes comes out as a space in the formatted name, and " Jr" after
    // the closing quote is kept.
    EXPECT_EQ(read.contacts[1].contact.FormattedName(), u"Bob Brown Jr"_s);
    EXPECT_EQ(read.contacts[2].contact.FormattedName(), u"Eve"_s);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->Number(), contacts::kCsvBadRows);
    EXPECT_EQ(read.error->Description(),
              u"2 rows of team.csv left out: row 4 (line 5) has 3 fields, the header 2; row 5 (line 6) opens a "
              "quoted field that never closes."_s);
}

// Millions of bad rows make an error of one short line: the first three
// rows and how many more (here 200,000 rows with more fields than the header).
TEST(CsvReader, ManyBadRowsAreCountedNotListed)
{
    QByteArray csv = "Name,Email\nAnn,ann@example.com\n";
    for (int i = 0; i < 200000; ++i)
        csv += "x,y,z\n";
    const Read read = ReadCsv(csv, u"many.csv"_s);
    ASSERT_EQ(read.contacts.size(), 1);
    ASSERT_TRUE(read.error);
    // Only the first three bad rows are spelled out; the rest is a count, 200000 - 3 = 199997.
    EXPECT_EQ(read.error->Description(),
              u"200000 rows of many.csv left out: row 3 (line 3) has 3 fields, the header 2; row 4 (line 4) has 3 "
              "fields, the header 2; row 5 (line 5) has 3 fields, the header 2; and 199997 more."_s);
}

TEST(CsvReader, AFileWithoutContactsSaysWhy)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"Empty", "", u"it has no header row."_s},
        {"Blank lines only", "\r\n\r\n", u"it has no header row."_s},
        {"No column Quorlin reads", "\nFoo,Bar\n1,2\n",
         u"its header row (line 2) names no column Quorlin reads, such as Name, First Name, Organization or "
         "E-mail."_s},
        {"A header without rows", "Name,Email\n", u"it has no row after its header."_s},
        {"A header whose quote never closes", "\"Name,Email\nAnn,ann@example.com\n",
         u"its header row (line 1) opens a quoted field that never closes."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadCsv(c.bytes, u"x.csv"_s);
        EXPECT_TRUE(read.contacts.isEmpty());
        ASSERT_TRUE(read.error);
        EXPECT_EQ(read.error->Number(), contacts::kCsvNoContacts);
        EXPECT_EQ(read.error->Description(), u"No contact found in x.csv: "_s + c.reason);
    }
}

TEST(CsvReader, DelimiterIsTheHeadersCommonestOutsideQuotes)
{
    // The commonest delimiter outside quotes wins: "a;b;c,d" has two semicolons against one comma.
    // In the tab case the three semicolons are inside quotes and are not counted. A header with no
    // delimiter falls back to a comma. Leading blank lines are skipped and only the first
    // non-blank line counts, so the later line's three commas lose.
    EXPECT_EQ(contacts::CsvDelimiterOf(u"a,b,c"), u',');
    EXPECT_EQ(contacts::CsvDelimiterOf(u"a;b;c,d"), u';');
    EXPECT_EQ(contacts::CsvDelimiterOf(u"a\tb\t\"c;d;e\""), u'\t');
    EXPECT_EQ(contacts::CsvDelimiterOf(u"name"), u',');
    EXPECT_EQ(contacts::CsvDelimiterOf(u"\n\na;b\nc,d,e,f"), u';');  // blank lines before the header
}

TEST(CsvReader, StoppingTheSinkStopsTheReading)
{
    qsizetype handed = 0;
    // The sink refuses the first contact, and reading stops after that one call. The count of 3
    // was already known when it was called, and stopping is no error.
    const std::optional<report::Error> error = contacts::ReadCsvBytes(
        "Name\nA\nB\nC\n", u"x.csv"_s, [&](contacts::ContactReading&&, qsizetype, qsizetype count) {
            EXPECT_EQ(count, 3);
            ++handed;
            return false;
        });
    EXPECT_FALSE(error);
    EXPECT_EQ(handed, 1);
}

}  // namespace
