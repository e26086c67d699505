/*
 * Tests how a parsed vCard contact becomes the content of a printed card, and how photos are
 * decoded for it. Most tests are tables of vCard lines, each wrapped into a single vCard 3.0 and
 * read with vcard::ReadVCardBytes. Each row is then placed with batch::PlaceContact or
 * batch::PlaceContactForDesign, and the name, phone, e-mail, organisation, address slots or design
 * fields are compared. SCOPED_TRACE names the failing row. The photo tests build images in memory
 * with Qt. Some of them rewrite header bytes so that a picture declares a far larger size than its
 * data holds, and check that batch::DecodePhoto refuses it.
 */
#include "batch/Placement.h"
#include "vcard/VCardReader.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <array>

namespace {

// The card of a contact written as the lines of one vCard 3.0.
card::SheetContent CardOf(const char* lines, QStringList* warnings = nullptr)
{
    // The lines must each end in CRLF, because END:VCARD is appended right after them.
    const QByteArray text = QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n") + lines + "END:VCARD\r\n";
    const contacts::FileReading read = vcard::ReadVCardBytes(text, QStringLiteral("case.vcf"));
    EXPECT_EQ(read.contacts.size(), 1);
    // When parsing finds no contact, a default SheetContent is returned, so the row fails on its
    // own comparisons instead of indexing an empty list.
    return read.contacts.isEmpty() ? card::SheetContent() : batch::PlaceContact(read.contacts[0].contact, warnings);
}

QStringList AddressLinesOf(const card::SheetContent& content)
{
    // Gives the five address slots from top to bottom. Unused slots stay as empty strings, so a
    // comparison always covers all five.
    return {content.address1, content.address2, content.address3, content.address4, content.address5};
}

// The name line is the name as its owner wrote it: FN when there is one,
// whatever the order of FN and N, else N composed.
TEST(Placement, NameIsTheFormattedNameElseTheComposedOne)
{
    // Each row holds a description for the trace, the property lines, and the exact name line
    // expected.
    const struct {
        const char* name;
        const char* lines;
        const char* expected;
    } cases[] = {
        {"FN after N (Google, Thunderbird, iOS) keeps the formatted name",
         "N:one;contact;number;;\r\nFN:contact number one\r\n", "contact number one"},
        {"Family name first as written", "FN:Kovács János\r\nN:Kovács;János;;;\r\n", "Kovács János"},
        {"Formatted name is never extended by the family name", "N:dirk;Dirk;;;\r\nFN:Dirk\r\n", "Dirk"},
        {"Formatted name with title and middle name", "FN:Mr. John Richter\\, James Doe Sr.\r\nN:Doe;John;;;\r\n",
         "Mr. John Richter, James Doe Sr."},
        {"An empty FN does not wipe N", "N:Doe;Jane;;;\r\nFN:\r\n", "Jane Doe"},
        {"N:;;;; does not wipe FN", "FN:Jane Doe\r\nN:;;;;\r\n", "Jane Doe"},
        {"Without FN, N is composed with every part", "N:Doe;John;Richter;Mr.;Sr.\r\n", "Mr. John Richter Doe Sr."},
        {"A given name equal to the family name is kept", "N:Name;Name;;;\r\n", "Name Name"},
        {"Han names go family name first without a space", "N:张;伟;;;\r\n", "张伟"},
        {"Hangul names too", "N:김;민준;;;\r\n", "김민준"},
        {"Mixed scripts keep the western order", "N:张;Wei;;;\r\n", "Wei 张"},
        {"Of ALTID alternatives the first wins, accents kept",
         "FN;ALTID=1;LANGUAGE=de:Jürgen Müller\r\nFN;ALTID=1;LANGUAGE=en:Juergen Mueller\r\n", "Jürgen Müller"},
        {"Of ALTID alternatives the one without a language wins",
         "FN;ALTID=1;LANGUAGE=ja:山田太郎\r\nFN;ALTID=1:Taro Yamada\r\n", "Taro Yamada"},
        {"No name at all keeps the lone space", "ORG:Acme\r\n", " "},
    };
    // Expected names are UTF-8 literals, including Han, Hangul and accented text, so they are
    // converted with fromUtf8 before comparing.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(CardOf(test.lines).name, QString::fromUtf8(test.expected));
    }
}

// One row per rule of the phone, e-mail, web and organisation lines.
TEST(Placement, PhoneEmailWebAndOrganisationFollowKindAndPreference)
{
    // Every row names the phone, e-mail and organisation it expects, and an empty string means the
    // line must be empty.
    const struct {
        const char* name;
        const char* lines;
        const char* phone;
        const char* email;
        const char* organisation;
        // The default member initializer leaves web null in rows with only five initializers, so
        // those rows skip the web check.
        const char* web = nullptr;  // not checked when null
    } cases[] = {
        {"A work address takes the work phone", "ADR;TYPE=WORK:;;1 Main St;Austin;TX;73301;USA\r\n"
                                                "TEL;TYPE=HOME:222\r\nTEL;TYPE=CELL:333\r\nTEL;TYPE=WORK:111\r\n",
         "111", "", ""},
        {"A home address takes the home phone", "ADR;TYPE=HOME:;;1 Main St;Austin;TX;73301;USA\r\n"
                                                "TEL;TYPE=WORK:111\r\nTEL;TYPE=HOME:222\r\nTEL;TYPE=CELL:333\r\n",
         "222", "", ""},
        {"Without a phone of the block's kind the mobile comes next",
         "ADR;TYPE=WORK:;;1 Main St;Austin;TX;73301;USA\r\nTEL;TYPE=HOME:222\r\nTEL;TYPE=CELL:333\r\n", "333", "",
         ""},
        {"A work phone without a work address still shows (no mobile)",
         "ADR;TYPE=HOME:;;1 Main St;Austin;TX;73301;USA\r\nTEL;TYPE=WORK,VOICE:111\r\n", "111", "", ""},
        {"A home phone alone shows beside a work address",
         "ADR;TYPE=WORK:;;1 Main St;Austin;TX;73301;USA\r\nTEL;TYPE=HOME:222\r\n", "222", "", ""},
        {"Fax and pager never show", "TEL;TYPE=WORK,FAX:444\r\nTEL;TYPE=PAGER:555\r\n", "", "", ""},
        {"The preferred work phone comes first (vCard 3.0)",
         "ADR;TYPE=WORK:;;1 Main St;Austin;TX;73301;USA\r\nTEL;TYPE=WORK:111\r\nTEL;TYPE=WORK,PREF:112\r\n", "112",
         "", ""},
        {"The preferred mobile comes first (vCard 4.0)",
         "TEL;TYPE=cell:331\r\nTEL;TYPE=cell;PREF=1:332\r\n", "332", "", ""},
        {"The preferred e-mail address comes first (PREF=1)",
         "EMAIL:a@x.example\r\nEMAIL;PREF=1:b@x.example\r\n", "", "b@x.example", ""},
        {"The preferred e-mail address comes first (TYPE=PREF)",
         "EMAIL;TYPE=INTERNET:a@x.example\r\nEMAIL;TYPE=INTERNET,PREF:c@x.example\r\n", "", "c@x.example", ""},
        {"Without a preference the first e-mail address", "EMAIL:a@x.example\r\nEMAIL:b@x.example\r\n", "",
         "a@x.example", ""},
        {"An e-mail address written with a name, or a stray semicolon, shows the address alone",
         "EMAIL;PREF=1:\"Omega\" <omega@x.example>\r\nEMAIL:a@x.example;\r\n", "", "omega@x.example", ""},
        {"Of the mobiles, one of the address's kind first",
         "ADR;TYPE=HOME:;;9 Elm St;Oslo;;0150;Norway\r\nTEL;CELL;WORK:331\r\nTEL;CELL;HOME:332\r\n", "332", "", ""},
        {"A number marked preferred comes before an earlier one of another kind",
         "TEL;TYPE=HOME:1\r\nTEL;TYPE=WORK,PREF:2\r\n", "2", "", ""},
        {"A preferred mobile comes before a work card's unmarked work number",
         "ADR;TYPE=WORK:;;1 Main St;Austin;TX;73301;USA\r\nTEL;TYPE=WORK:1\r\nTEL;TYPE=CELL,PREF:3\r\n", "3", "", ""},
        {"The preferred number of the card's kind comes before one preferred more of another kind",
         "ADR;TYPE=WORK:;;1 Main St;Austin;TX;73301;USA\r\nTEL;TYPE=CELL;PREF=1:3\r\nTEL;TYPE=WORK;PREF=2:1\r\n", "1",
         "", ""},
        {"A work card takes the work e-mail and web address over earlier home ones",
         "ADR;TYPE=WORK:;;1 Main St;Austin;TX;73301;USA\r\nEMAIL;TYPE=HOME:me@home.example\r\n"
         "EMAIL;TYPE=WORK:me@work.example\r\nURL;TYPE=HOME:https://home.example\r\n"
         "URL;TYPE=WORK:https://work.example\r\n",
         "", "me@work.example", "", "https://work.example"},
        {"A home card takes an unmarked e-mail and web address before a preferred work one",
         "ADR;TYPE=HOME:;;9 Elm St;Oslo;;0150;Norway\r\nEMAIL;TYPE=WORK,PREF:me@work.example\r\n"
         "EMAIL:me@mail.example\r\nURL;TYPE=WORK:https://work.example\r\nURL:https://me.example\r\n",
         "", "me@mail.example", "", "https://me.example"},
        {"Within the card's kind the preferred e-mail address",
         "ADR;TYPE=WORK:;;1 Main St;Austin;TX;73301;USA\r\nEMAIL;TYPE=WORK:a@work.example\r\n"
         "EMAIL;TYPE=HOME,PREF:me@home.example\r\nEMAIL;TYPE=WORK,PREF:b@work.example\r\n",
         "", "b@work.example", ""},
        {"Organisation units are joined, empty ones left out", "ORG:IBM;;Accounting;\r\n", "", "", "IBM, Accounting"},
        {"Units of an ORG with parameters are all shown", "ORG;CHARSET=UTF-8:Acme;Sales\r\n", "", "", "Acme, Sales"},
        {"An escaped semicolon stays inside its unit", "ORG:Smith\\; Sons;Repairs\r\n", "", "",
         "Smith; Sons, Repairs"},
    };
    // Each row is read and placed on its own, so cases share no state.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const card::SheetContent content = CardOf(test.lines);
        EXPECT_EQ(content.phone, QString::fromUtf8(test.phone));
        EXPECT_EQ(content.email, QString::fromUtf8(test.email));
        EXPECT_EQ(content.organisation, QString::fromUtf8(test.organisation));
        // Only rows that name a web address compare it.
        if (test.web) {
            EXPECT_EQ(content.web, QString::fromUtf8(test.web));
        }
    }
}

// The address block: which address, and its lines from the top slot down
// with no empty slot between them and the postcode never under the country.
TEST(Placement, AddressBlockIsLaidOutAsItsCountryWritesIt)
{
    // Each row gives all five expected slots. Empty entries require the slot to stay empty, which
    // checks that lines start at the top with no gap.
    const struct {
        const char* name;
        const char* lines;
        std::array<const char*, 5> expected;
    } cases[] = {
        {"US work address", "ADR;TYPE=WORK:;;4200 Six Forks Rd;Raleigh;NC;27613-3502;USA\r\n",
         {"4200 Six Forks Rd", "Raleigh, NC 27613-3502", "USA", "", ""}},
        {"German home address", "ADR;TYPE=HOME:;;Wilhelmstraße 5;Wiesbaden;Hessen;65201;Germany\r\n",
         {"Wilhelmstraße 5", "65201 Wiesbaden", "Germany", "", ""}},
        {"Post office box, then the street; postcode not under the country",
         "ADR;TYPE=HOME:ASB-123;;15 Crescent moon drive;Albaney;New York;12345;United States of America\r\n",
         {"ASB-123", "15 Crescent moon drive", "Albaney, New York 12345", "United States of America", ""}},
        {"Line breaks inside a component stay line breaks",
         "ADR;TYPE=HOME:;Crescent moon drive\\n555-asd\\nNice Area\\, Albaney\\, New York 12345\\nUnited States of "
         "America;;;;;\r\n",
         {"Crescent moon drive", "555-asd", "Nice Area, Albaney, New York 12345", "United States of America", ""}},
        {"Japanese from large to small, the postcode first with its mark",
         "ADR;TYPE=HOME:;;丸の内1-9-1;千代田区;東京都;100-0005;日本\r\n",
         {"〒100-0005", "東京都千代田区", "丸の内1-9-1", "日本", ""}},
        {"A lone city stands in the top slot", "ADR;TYPE=HOME:;;;Paris;;;\r\n", {"Paris", "", "", "", ""}},
        {"A lone country stands in the top slot", "ADR;TYPE=WORK:;;;;;;Norway\r\n", {"Norway", "", "", "", ""}},
        {"The preferred of two work addresses",
         "ADR;TYPE=WORK:;;1 First St;Austin;TX;73301;USA\r\nADR;TYPE=WORK,PREF:;;2 Second St;Dallas;TX;75201;USA\r\n",
         {"2 Second St", "Dallas, TX 75201", "USA", "", ""}},
        {"A work address with a street wins over a home address",
         "ADR;TYPE=HOME:;;9 Home Rd;Boston;MA;02101;USA\r\nADR;TYPE=WORK:;Suite 400;1 Work St;Austin;TX;73301;USA\r\n",
         {"Suite 400", "1 Work St", "Austin, TX 73301", "USA", ""}},
        {"A work address with only a city gives way to a home address",
         "ADR;TYPE=WORK:;;;Austin;;;\r\nADR;TYPE=HOME:;;9 Home Rd;Boston;MA;02101;USA\r\n",
         {"9 Home Rd", "Boston, MA 02101", "USA", "", ""}},
        {"An address given only as a label", "LABEL;TYPE=WORK:100 Main St\\nSpringfield\\, IL 62701\\nUSA\r\n",
         {"100 Main St", "Springfield, IL 62701", "USA", "", ""}},
        {"A quoted-printable line break in a street is a line break (vCard 2.1)",
         "ADR;WORK;ENCODING=QUOTED-PRINTABLE:;;Building 7=0D=0A1 Contoso Way;Redmond;WA;98052;USA\r\n",
         {"Building 7", "1 Contoso Way", "Redmond, WA 98052", "USA", ""}},
        {"A quoted-printable label keeps its lines (vCard 2.1)",
         "LABEL;WORK;ENCODING=QUOTED-PRINTABLE:Unit 4, Block B=0D=0ASandyford Business Park=0D=0ADublin 18\r\n",
         {"Unit 4, Block B", "Sandyford Business Park", "Dublin 18", "", ""}},
        {"A label parameter holding colons does not shift the value",
         "ADR;TYPE=work;LABEL=Dummy-Strasse 1^nBad Homburg: BHG01:^nGERMANY:;;Dummy-Strasse 1;Bad Homburg;;61352;"
         "Germany\r\n",
         {"Dummy-Strasse 1", "61352 Bad Homburg", "Germany", "", ""}},
    };
    // The expected entries are gathered into a QStringList so that all five slots are compared in
    // one expectation and a failure prints the whole block.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QStringList expected;
        for (const char* line : test.expected)
            expected.append(QString::fromUtf8(line));
        EXPECT_EQ(AddressLinesOf(CardOf(test.lines)), expected);
    }
}

// Exports as phones, mail clients and address books write them, one per
// country or exporter (tests/data/exports): each gives the card its owner
// would hand out. Fields: name, organisation, address lines, phone, e-mail.
TEST(Placement, RealisticExportsGiveTheCardsTheirOwnersWouldHandOut)
{
    // Each file under the exports directory must hold one contact. The nine expected strings are,
    // in order: name, organisation, address slots one to five, phone and e-mail.
    const struct {
        const char* file;
        std::array<const char*, 9> expected;
    } cases[] = {
        // The mobile is marked preferred, the work number is not.
        {"apple-ios17.vcf",
         {"Søren Andersen", "Nordlys Design ApS", "Vesterbrogade 12", "3. sal", "1620 København V", "Danmark", "",
          "+45 20 12 34 56", "soren@nordlys.example"}},
        {"google-us.vcf",
         {"Laura Martinez", "Sunrise Dental", "Suite 210", "4501 Spicewood Springs Rd", "Austin, TX 78759",
          "United States", "", "(512) 555-0142", "laura@sunrisedental.example"}},
        {"outlook-uk.vcf",
         {"Mr. James Whitfield", "Whitfield & Hale LLP, Litigation", "12 Chancery Lane", "London", "WC2A 1LS",
          "United Kingdom", "", "+44 20 7946 0321", "j.whitfield@whitfieldhale.example"}},
        {"android-de.vcf",
         {"Jürgen Müller", "Müller Bau GmbH", "Wilhelmstraße 5", "65201 Wiesbaden", "Deutschland", "", "",
          "+49 611 123456", "j.mueller@mueller-bau.example"}},
        {"v4-brazil.vcf",
         {"Ana Beatriz Souza", "Souza & Filhos Comércio Ltda.", "Avenida Paulista, 1578", "Conjunto 42",
          "São Paulo-SP", "01310-200", "Brasil", "+55-11-3456-7890", "ana.souza@souzafilhos.example"}},
        {"japanese.vcf",
         {"山田 太郎", "株式会社サンプル, 営業部", "〒100-0005", "東京都千代田区", "丸の内1-9-1 丸の内ビル5階", "日本", "",
          "03-1234-5678", "t.yamada@sample.example.jp"}},
        {"hebrew.vcf",
         {"דנה כהן", "סטודיו אור", "רחוב הרצל 10", "תל אביב-יפו 6100000", "ישראל", "", "", "+972-54-123-4567",
          "dana@or-studio.example"}},
        {"arabic.vcf",
         {"أحمد المنصوري", "شركة الخليج للتجارة", "ص.ب. 12345", "شارع الشيخ زايد", "دبي", "الإمارات العربية المتحدة", "",
          "+971 4 123 4567", "ahmed@gulf-trading.example"}},
        {"samsung-pl.vcf",
         {"Piotr Kowalski", "", "ul. Marszałkowska 10/12 m. 5", "00-590 Warszawa", "Polska", "", "", "+48 22 123 45 67",
          "piotr.k@poczta.example"}},
        {"hungarian.vcf",
         {"Nagy Péter", "Duna Kft.", "Váci út 45.", "1134 Budapest", "Magyarország", "", "", "+36 1 234 5678",
          "nagy.peter@duna.example"}},
        {"swiss.vcf",
         {"Anna Fischer", "Fischer Office Supplies", "Bahnhofstrasse 10", "8001 Zürich", "Schweiz", "", "",
          "+41 44 123 45 67", "anna.fischer@office-fixtures.example"}},
        {"quebec.vcf",
         {"Marie-Claude Tremblay", "Boulangerie Tremblay inc.", "1234 rue Saint-Jean", "Québec QC G1R 1R5", "Canada", "",
          "", "+1 418-555-0147", "mc@boulangerie-tremblay.example"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.file);
        // The test data directory comes from a macro, and the file name is appended to its exports
        // folder.
        const contacts::FileReading read =
            vcard::ReadVCardFile(QStringLiteral(QUORLIN_TEST_DATA_DIR "/exports/") + QLatin1String(test.file));
        // An ASSERT inside the loop ends the whole test, so a file that does not give one contact
        // stops the remaining files from being checked.
        ASSERT_EQ(read.contacts.size(), 1);
        QStringList warnings;
        const card::SheetContent c = batch::PlaceContact(read.contacts[0].contact, &warnings);
        // The order matches the nine expected entries, so index i in the failure message names the
        // field.
        const QString actual[] = {c.name,     c.organisation, c.address1, c.address2, c.address3,
                                  c.address4, c.address5,     c.phone,    c.email};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(actual[i].toStdString(), test.expected[i]) << "line " << i;
        // The warnings are joined with a bar so that all of them show in a single failure message.
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'|').toStdString();
    }
}

// The address has seven parts: a PO box, three lines from the extended field, a street, the city
// line and the country. Five slots cannot hold them one per line.
TEST(Placement, WarnsOfJoinedAddressLinesAndOfContactsWithNothingToShow)
{
    QStringList warnings;
    const card::SheetContent content =
        CardOf("ADR;TYPE=HOME:PO Box 7;Building 2\\nFloor 3\\nWing B;1 Long Road;Austin;TX;73301;USA\r\n", &warnings);
    // With seven parts for five slots, every slot is filled. Every part must still appear
    // somewhere, so the parts are joined rather than dropped.
    for (const QString& line : AddressLinesOf(content))
        EXPECT_FALSE(line.isEmpty());
    // The slots are joined with a bar only so that each expected part can be searched in one
    // string.
    const QString joined = AddressLinesOf(content).join(QLatin1Char('|'));
    for (const char* part : {"PO Box 7", "Building 2", "Floor 3", "Wing B", "1 Long Road", "Austin, TX 73301", "USA"})
        EXPECT_TRUE(joined.contains(QLatin1String(part))) << part << " in " << joined.toStdString();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QLatin1String("joined"))) << warnings[0].toStdString();

    // The warnings list is not cleared before this call, yet only one warning may remain. So
    // placing a contact must leave only its own warnings in the list.
    CardOf("NOTE:nothing for the card\r\n", &warnings);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QLatin1String("nothing to show"))) << warnings[0].toStdString();
    // An e-mail address alone is something to show, so this contact gives no warning.
    CardOf("EMAIL:a@x.example\r\n", &warnings);
    EXPECT_TRUE(warnings.isEmpty());
}

// A card of a design that shows fewer address lines is placed for that
// many, joined by the address's own rule (street lines first, the country
// on its own line), not cut off.
TEST(Placement, DesignCardsGetTheAddressFittedToTheirLines)
{
    // John's address has three street lines, a city line and a country, which is exactly five
    // lines. Ann has only a LABEL of five lines.
    const QByteArray text = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:John Doe\r\n"
                            "ADR;TYPE=WORK:;;Street4\\nBuilding 6\\nFloor 8;New York;;12345;USA\r\n"
                            "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\n"
                            "LABEL;TYPE=WORK:Unit 1\\nMill Yard\\nHigh Street\\nLeeds\\nLS1 1AA\r\n"
                            "END:VCARD\r\n";
    const contacts::FileReading read = vcard::ReadVCardBytes(text, QStringLiteral("case.vcf"));
    ASSERT_EQ(read.contacts.size(), 2);
    const contacts::Contact& john = read.contacts[0].contact;
    const contacts::Contact& ann = read.contacts[1].contact;

    // Without a line count, John's five address lines fit the card unchanged, and addressJoined
    // stays false.
    const card::SheetContent five = batch::PlaceContactForDesign(john);
    EXPECT_EQ(AddressLinesOf(five), (QStringList{"Street4", "Building 6", "Floor 8", "New York, 12345", "USA"}));
    EXPECT_FALSE(five.addressJoined);
    // With four lines, the first two street lines are joined with a comma, while the city line and
    // the country keep their own lines. The name is unaffected.
    const card::SheetContent four = batch::PlaceContactForDesign(john, 4);
    EXPECT_EQ(AddressLinesOf(four), (QStringList{"Street4, Building 6", "Floor 8", "New York, 12345", "USA", ""}));
    EXPECT_TRUE(four.addressJoined);
    EXPECT_EQ(four.name, five.name);

    // Ann's five label lines in three slots: the first three are joined so that the last two stay
    // on their own lines.
    const card::SheetContent label = batch::PlaceContactForDesign(ann, 3);
    EXPECT_EQ(AddressLinesOf(label), (QStringList{"Unit 1, Mill Yard, High Street", "Leeds", "LS1 1AA", "", ""}));
    EXPECT_TRUE(label.addressJoined);
    // A count of zero gives the same address slots as PlaceContact.
    EXPECT_EQ(AddressLinesOf(batch::PlaceContactForDesign(ann, 0)), AddressLinesOf(batch::PlaceContact(ann)));
}

// The values designs show beside the classic card's: one row per rule.
TEST(Placement, DesignFieldsShowWhatTheContactWrote)
{
    // The field column is either organisation, which is a member of SheetContent, or a key into
    // its fields map such as title or phone.main.
    const struct {
        const char* name;
        const char* lines;
        const char* field;
        const char* expected;
    } cases[] = {
        {"A quoted-printable title with a charset (vCard 2.1)",
         "TITLE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Gesch=C3=A4ftsf=C3=BChrerin\r\n", "title", "Geschäftsführerin"},
        {"The main number is the work number", "TEL;TYPE=CELL:3\r\nTEL:7\r\nTEL;TYPE=WORK:1\r\n", "phone.main", "1"},
        {"The main number is an unmarked one when there is no work or mobile number", "TEL:7\r\n", "phone.main",
         "7"},
        {"The main number is a home one when there is no work or mobile number", "TEL;TYPE=HOME:8\r\n", "phone.main",
         "8"},
        {"A mobile alone is no main number", "TEL;TYPE=CELL:3\r\nTEL:7\r\n", "phone.main", ""},
        {"A company's own card shows its name once", "FN:Acme Tools\r\nORG:Acme Tools\r\n", "organisation", ""},
        {"A person's card keeps the organisation", "FN:Ann Lee\r\nORG:Acme Tools\r\n", "organisation", "Acme Tools"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray text = QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n") + test.lines + "END:VCARD\r\n";
        const contacts::FileReading read = vcard::ReadVCardBytes(text, QStringLiteral("case.vcf"));
        ASSERT_EQ(read.contacts.size(), 1);
        const card::SheetContent content = batch::PlaceContactForDesign(read.contacts[0].contact);
        const QString field = QString::fromLatin1(test.field);
        // A key missing from the map yields an empty string, which is what the rows expecting an
        // empty field rely on.
        EXPECT_EQ(field == QLatin1String("organisation") ? content.organisation : content.fields.value(field),
                  QString::fromUtf8(test.expected));
    }
}

// A label's address as the post wants it: no country line for domestic
// mail, else the destination's name last, in capitals, in a language the
// sender's post office reads.
TEST(Placement, PostalLinesCarryTheCountryOnlyAbroad)
{
    // The home column sets the sender's country for the row, and an empty string means no sender's
    // country.
    const struct {
        const char* name;
        const char* home;
        const char* lines;
        std::array<const char*, 5> expected;
    } cases[] = {
        {"Domestic: no country line", "US", "ADR;TYPE=WORK:;;4200 Six Forks Rd;Raleigh;NC;27613;USA\r\n",
         {"4200 Six Forks Rd", "Raleigh, NC 27613", "", "", ""}},
        {"Abroad: the country last in capitals", "DE", "ADR;TYPE=WORK:;;4200 Six Forks Rd;Raleigh;NC;27613;USA\r\n",
         {"4200 Six Forks Rd", "Raleigh, NC 27613", "UNITED STATES", "", ""}},
        {"A country in a script the sender's post cannot read is named in English", "DE",
         "ADR;TYPE=HOME:;;丸の内1-9-1;千代田区;東京都;100-0005;日本\r\n", {"〒100-0005", "東京都千代田区", "丸の内1-9-1", "JAPAN", ""}},
        {"A country written first at home comes last", "US",
         "ADR;TYPE=HOME:;;南山区科苑路15号;深圳市;广东省;518057;中国\r\n", {"518057", "广东省深圳市", "南山区科苑路15号", "CHINA", ""}},
        {"No sender's country: the country named abroad", "",
         "ADR;TYPE=HOME:;;Wilhelmstraße 5;Wiesbaden;;65201;Deutschland\r\n", {"Wilhelmstraße 5", "65201 Wiesbaden", "GERMANY", "", ""}},
        {"An unknown country in capitals as written", "US", "ADR;TYPE=HOME:;;1 Ocean Way;Poseidonia;;12345;Atlantis\r\n",
         {"1 Ocean Way", "12345 Poseidonia", "ATLANTIS", "", ""}},
        {"No country: domestic", "GB", "ADR;TYPE=HOME:;;27 Gloucester Road;London;;SW7 4PL;\r\n",
         {"27 Gloucester Road", "London", "SW7 4PL", "", ""}},
    };
    // The home country is changed for each row and read by the placement code, so the value in
    // force before the test is saved here and set back at the end.
    const QString before = address::HomeCountry();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        address::SetHomeCountry(QString::fromLatin1(test.home));
        const QByteArray text = QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\n") + test.lines + "END:VCARD\r\n";
        const contacts::FileReading read = vcard::ReadVCardBytes(text, QStringLiteral("case.vcf"));
        ASSERT_EQ(read.contacts.size(), 1);
        // The postal lines are read from the fields map under postal1 to postal5.
        const card::SheetContent content = batch::PlaceContactForDesign(read.contacts[0].contact);
        QStringList postal, expected;
        for (int k = 0; k < 5; ++k) {
            postal.append(content.fields.value(QStringLiteral("postal%1").arg(k + 1)));
            expected.append(QString::fromUtf8(test.expected[k]));
        }
        EXPECT_EQ(postal, expected);
    }
    address::SetHomeCountry(before);
}

// A contact with only a name still shows the photo holder, while the full photo, the logo
// placeholder and the logo frame stay hidden. With no photo given, the image is null.
TEST(Placement, LogoBoxShowsThePhotoHolderForEveryContact)
{
    const card::SheetContent content = CardOf("FN:Ann Lee\r\n");
    EXPECT_FALSE(content.fullPhotoVisible);
    EXPECT_TRUE(content.photoVisible);
    EXPECT_FALSE(content.logoPlaceholderVisible);
    EXPECT_FALSE(content.logoFrameVisible);
    EXPECT_TRUE(content.photo.isNull());
}

// Encodes the image in memory in the named format through a QBuffer. If Qt has no writer for the
// format, save fails and the bytes stay empty.
QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Each row gives the photo bytes, the extension handed to DecodePhoto, and whether decoding must
// succeed.
TEST(Placement, DecodesPhotosOfAnyFormatQtReads)
{
    // A small solid image, 40 by 30, is encoded in several formats below.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* extension;
        bool decodes;
    } cases[] = {
        {"JPEG", Encoded(image, "JPEG"), "jpg", true},
        {"PNG named as JPEG by the reader", Encoded(image, "PNG"), "jpg", true},
        {"PNG without extension", Encoded(image, "PNG"), "", true},
        {"WebP (Qt's image format plugins)", Encoded(image, "WEBP"), "jpg", true},
        {"bytes of no picture format", QByteArray("not a picture at all"), "jpg", false},
        {"truncated JPEG", Encoded(image, "JPEG").left(20), "jpg", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QString error;
        const QImage decoded = batch::DecodePhoto(test.bytes, QString::fromLatin1(test.extension), QSize(109, 105), &error);
        // Success and error are tied together: a decoded image comes with an empty error, and a
        // null image comes with a message. The truncated JPEG is cut to its first 20 bytes.
        EXPECT_EQ(!decoded.isNull(), test.decodes);
        EXPECT_EQ(error.isEmpty(), test.decodes);
        if (test.decodes) {
            EXPECT_EQ(decoded.size(), QSize(40, 30));
        }
    }
    QString error;
    // Empty bytes give a null image without an error, so a contact with no photo is not reported.
    EXPECT_TRUE(batch::DecodePhoto({}, QStringLiteral("jpg"), QSize(109, 105), &error).isNull());
    EXPECT_TRUE(error.isEmpty()) << "no photo is no error";
}

// Computes the standard CRC-32 that PNG chunks carry, bit by bit. The mask 0u - (crc & 1u) is all
// ones when the low bit is set and zero otherwise, so the polynomial is applied only on a set bit.
quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes width bytes, most significant first, starting at offset at. For example, 7000 with width
// 2 becomes the two bytes 0x1B and 0x58.
void PutBigEndian(QByteArray& bytes, qsizetype at, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)));
}

// A small JPEG made to declare `side` x `side` pixels in a progressive frame
// header, cut after its scan header: a few hundred bytes whose decoding would
// hold the whole declared picture's data.
QByteArray JpegBomb(const QImage& image, quint32 side)
{
    // The encoded JPEG is expected to have a baseline frame header. Changing its marker's second
    // byte makes it a progressive frame.
    QByteArray bytes = Encoded(image, "JPEG");
    const qsizetype frame = bytes.indexOf("\xFF\xC0");
    bytes[frame + 1] = '\xC2';
    // In the frame header, the height and width follow the two-byte length and the one-byte
    // precision, at offsets five and seven from the marker.
    PutBigEndian(bytes, frame + 5, side, 2);
    PutBigEndian(bytes, frame + 7, side, 2);
    const qsizetype scan = bytes.indexOf("\xFF\xDA");
    // The two bytes after the scan marker give the scan header's length, which counts itself. So
    // end is the first byte after the scan header.
    const qsizetype end = scan + 2 + ((quint8(bytes[scan + 2]) << 8) | quint8(bytes[scan + 3]));
    bytes.truncate(end);
    // The last three bytes of the scan header, the spectral selection and approximation fields,
    // are zeroed. The image data is dropped and an end-of-image marker closes the file.
    bytes.replace(end - 3, 3, QByteArray(3, '\0'));
    return bytes + "\xFF\xD9";
}

// A PNG whose header declares `side` x `side` pixels (checksum fixed).
QByteArray PngBomb(const QImage& image, quint32 side)
{
    QByteArray bytes = Encoded(image, "PNG");
    // The width and height follow the IHDR chunk type, four bytes each. The CRC covers the type
    // and the 13 data bytes, 17 bytes in all, and sits right after them.
    const qsizetype header = bytes.indexOf("IHDR");
    PutBigEndian(bytes, header + 4, side, 4);
    PutBigEndian(bytes, header + 8, side, 4);
    PutBigEndian(bytes, header + 17, Crc32(bytes.mid(header, 17)), 4);
    return bytes;
}

// A 2 x 2 GIF whose logical screen, the canvas its frames are drawn on, is
// `side` x `side` pixels.
QByteArray GifBomb(quint16 side)
{
    QByteArray bytes = QByteArray::fromHex("47494638396102000200f00000ff0000000000000021f90400000000002c00000000"
                                           "020002000002028451003b");
    // The logical screen width and height are little-endian at bytes 6 to 9. Both get the same
    // side.
    bytes[6] = bytes[8] = char(side & 0xFF);
    bytes[7] = bytes[9] = char(side >> 8);
    return bytes;
}

// A photo that declares more pixels than a card photo may have is refused
// from its header, before any decoding: a 341-byte progressive JPEG of
// 45000 x 45000 once took 6 GB and a minute, and the run exited 0.
TEST(Placement, PhotoDeclaringTooManyPixelsIsRefusedBeforeDecoding)
{
    // Each case declares more pixels than the limit: 7000 x 7000 is 49 million and 45000 x 45000
    // about two billion, against 40 megapixels. Each must come back null with the exact message.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* size;
    } cases[] = {
        {"progressive JPEG", JpegBomb(image, 7000), "7000 x 7000"},
        {"PNG", PngBomb(image, 45000), "45000 x 45000"},
        {"GIF", GifBomb(45000), "45000 x 45000"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QString error;
        const QImage decoded =
            batch::DecodePhoto(test.bytes, QStringLiteral("jpg"), QSize(109, 105), &error, QStringLiteral("Ann Lee"));
        EXPECT_TRUE(decoded.isNull());
        EXPECT_EQ(error, QStringLiteral("The photo of Ann Lee is %1 pixels; photos of more than 40 megapixels are not read.")
                             .arg(QLatin1String(test.size)));
    }
    // Just within the limit by its declaration, the photo is read as usual.
    QString error;
    // The undamaged 40 by 30 PNG declares 1200 pixels and decodes with no error.
    EXPECT_FALSE(batch::DecodePhoto(Encoded(image, "PNG"), QStringLiteral("jpg"), QSize(109, 105), &error).isNull());
    EXPECT_TRUE(error.isEmpty());
}

// A cut-off JPEG decodes (to grey where the data ends): the decoder's
// warning is the photo's error, so the conversion is not counted clean.
TEST(Placement, DamagedPhotoReportsTheDecodersWarning)
{
    QImage image(200, 160, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QByteArray whole = Encoded(image, "JPEG");
    QString error;
    // Two thirds of an encoded 200 by 160 JPEG. The decoded image keeps the declared size, and the
    // error begins with the fixed prefix and includes the decoder's own message, which mentions
    // JPEG.
    const QImage decoded =
        batch::DecodePhoto(whole.left(whole.size() * 2 / 3), QStringLiteral("jpg"), QSize(109, 105), &error);
    EXPECT_EQ(decoded.size(), QSize(200, 160));
    EXPECT_TRUE(error.startsWith(QLatin1String("Damaged picture: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("JPEG"))) << error.toStdString();
}

// A 2000 by 1600 JPEG must come back narrower than 2000 but at least 218 by 210, which is twice
// the 109 by 105 box.
TEST(Placement, HugePhotoIsDecodedSmallerButNotBelowTwiceTheBox)
{
    QImage image(2000, 1600, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QImage decoded = batch::DecodePhoto(Encoded(image, "JPEG"), QStringLiteral("jpg"), QSize(109, 105), nullptr);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_LT(decoded.width(), 2000);
    EXPECT_GE(decoded.width(), 218);
    EXPECT_GE(decoded.height(), 210);
}

// Only the gif extension gives a different value. Both jpg and an empty extension give the same
// one.
TEST(Placement, GifPhotosReportAtTheGifStatement)
{
    EXPECT_EQ(batch::PhotoLine(QStringLiteral("gif")), 196);
    EXPECT_EQ(batch::PhotoLine(QStringLiteral("jpg")), 210);
    EXPECT_EQ(batch::PhotoLine(QString()), 210);
}

}  // namespace
