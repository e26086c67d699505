/*
 * Checks the vCard reader end to end: ReadVCardBytes over text built here, and ReadVCardFile over
 * fixture files, a regression folder and an optional corpus. Both return a contacts::FileReading
 * with one ContactReading per card, holding that card's errors, plus an optional file-wide error.
 * Given a callback, ReadVCardBytes instead passes on each reading with its index and the card
 * count, and returns only the optional error. Most rows read one card and turn one Contact member
 * into a string, so each row compares a single piece of text.
 */
#include "vcard/VCardReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Field = std::function<QString(const contacts::Contact&)>;

// TEXT and LIST turn a Contact getter into a Field. LIST joins a list member with "|", so two
// e-mails read "a|b" and no e-mails read as the empty string.
#define TEXT(Member) [](const contacts::Contact& c) { return c.Member(); }
#define LIST(Member) [](const contacts::Contact& c) { return c.Member().join(u'|'); }

// Photo bytes are shown as Latin-1 so each byte is one character, followed by "|" and the
// extension. "ABC|jpg" means the bytes ABC with extension jpg, and "|" means neither bytes nor
// extension.
const Field kPhoto = [](const contacts::Contact& c) { return QString::fromLatin1(c.Photo()) + u'|' + c.PhotoExtension(); };
// The logo and the photo: a logo is never taken for the photo.
const Field kLogo = [](const contacts::Contact& c) { return QString::fromLatin1(c.Logo()) + u'|' + QString::fromLatin1(c.Photo()); };
// Six members are joined with "|", so an empty member shows as two bars side by side. "1 Main
// St||Springfield|||" is Address1, an empty Address2, the city, then an empty state, postal code
// and country.
const Field kHomeAddress = [](const contacts::Contact& c) {
    return QStringList{c.HomeAddress1(), c.HomeAddress2(), c.HomeCity(), c.HomeState(), c.HomePostal(), c.HomeCountry()}
        .join(u'|');
};
const Field kBusinessAddress = [](const contacts::Contact& c) {
    return QStringList{c.BusinessAddress1(), c.BusinessAddress2(), c.BusinessCity(),
                       c.BusinessState(),    c.BusinessPostal(),   c.BusinessCountry()}
        .join(u'|');
};

QString DataPath(const QString& name)
{
    // QUORLIN_TEST_DATA_DIR is a string literal macro, so "/" is joined to it at compile time and
    // the name is appended at run time.
    return QStringLiteral(QUORLIN_TEST_DATA_DIR "/") + name;
}

// Reads `body` (lines separated by "\n") wrapped in one card, with `eol` as
// the line end.
contacts::FileReading ReadCard(const QString& body, const QString& eol = u"\r\n"_s)
{
    // The line end is swapped in after the whole card is built, so the BEGIN, VERSION and END
    // lines get the same end as the body. With "\r\r\n" every line carries an extra carriage
    // return that the reader must not keep.
    QString text = u"BEGIN:VCARD\nVERSION:3.0\n"_s + body + u"\nEND:VCARD\n"_s;
    text.replace(u'\n', eol);
    return vcard::ReadVCardBytes(text.toUtf8(), u"card.vcf"_s);
}

struct FieldCase {
    const char* name;
    QString body;
    Field field;
    QString expected;
};

// Base64 photo data may run over unindented lines until a padded group, an empty line or the next
// property ends it. So "QU", "JD", "QQ==" give ABCA, while "QQ==" followed by "QUJD" gives only A.
TEST(VCardReader, AppliesFieldRules)
{
    // Similar rows differ on purpose. ORG keeps "Acme;Sales" whole without parameters but only
    // "Acme" with them. Values lose spaces but keep a tab, and TEL values are not trimmed at all.
    // Lower-case "photo;value=url;type=gif" gives jpg while the upper-case header gives gif. A
    // quoted-printable LABEL ending in "=" takes in the next line, so the first EMAIL is lost. A
    // failed photo keeps the earlier bytes but takes the failed line's extension.
    const FieldCase cases[] = {
        // Overwrite order and names.
        {"N then FN leaves the formatted name", u"N:Smith;John;;;\nFN:John Smith"_s, TEXT(FirstName), u"John Smith"_s},
        {"FN then N leaves the given name", u"FN:John Smith\nN:Smith;John;;;"_s, TEXT(FirstName), u"John"_s},
        {"N with a parameter is a name", u"N;CHARSET=UTF-8:Smith;John"_s, TEXT(LastName), u"Smith"_s},
        {"FN with a parameter is read like FN", u"FN;CHARSET=UTF-8:Ann"_s, TEXT(FirstName), u"Ann"_s},
        {"TITLE with a parameter is a title", u"TITLE;LANGUAGE=en:Boss"_s, TEXT(Title), u"Boss"_s},
        {"A quoted-printable TITLE is a title", u"TITLE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Gesch=C3=A4ftsf=C3=BChrer"_s,
         TEXT(Title), u"Geschäftsführer"_s},
        {"Of TITLE alternatives the first read wins", u"TITLE:Chef\nTITLE;LANGUAGE=en:Boss"_s, TEXT(Title), u"Chef"_s},
        {"Values are trimmed of spaces only", u"TITLE:  Boss\t "_s, TEXT(Title), u"Boss\t"_s},
        {"A second colon stays in the value", u"TITLE:Dr: Head"_s, TEXT(Title), u"Dr: Head"_s},
        {"An escaped colon does not", u"TITLE:Dr\\: Head"_s, TEXT(Title), u"Dr: Head"_s},
        {"ORG without parameters keeps its units", u"ORG:Acme;Sales"_s, TEXT(Organization), u"Acme;Sales"_s},
        {"ORG with parameters keeps the first unit", u"ORG;CHARSET=UTF-8:Acme;Sales"_s, TEXT(Organization), u"Acme"_s},
        {"Escaped comma in ORG", u"ORG:Smith\\, Jones & Co."_s, TEXT(Organization), u"Smith, Jones & Co."_s},
        {"Escaped semicolon does not split N", u"N:O\\;Brien;Pat"_s, TEXT(LastName), u"O;Brien"_s},
        {"Escapes in notes", u"NOTE:a\\nb\\Nc\\\\d\\xe"_s, TEXT(Notes), u"a b c\\d\\xe"_s},
        // E-mail, web and telephone values keep their colons.
        {"Grouped e-mail", u"item1.EMAIL;type=INTERNET:ann@example.com"_s, LIST(Emails), u"ann@example.com"_s},
        {"mailto: is dropped", u"EMAIL:mailto:ann@example.com\nEMAIL: MailTo:bo@example.com "_s, LIST(Emails),
         u"ann@example.com|bo@example.com"_s},
        {"URL keeps its colons, escapes decoded", u"URL:http\\://example.com:8080/x"_s, LIST(Urls),
         u"http://example.com:8080/x"_s},
        {"NOTE keeps its colons", u"NOTE:Call at 10:30"_s, TEXT(Notes), u"Call at 10:30"_s},
        // Telephones.
        {"Work fax is the fax", u"TEL;TYPE=WORK,FAX:1"_s, TEXT(HomeFax), u"1"_s},
        {"Cell is the mobile", u"TEL;TYPE=CELL:2"_s, TEXT(Mobile), u"2"_s},
        {"Work cell is the mobile", u"TEL;TYPE=WORK,CELL:3"_s, TEXT(Mobile), u"3"_s},
        {"Pager", u"TEL;TYPE=PAGER:4"_s, TEXT(Pager), u"4"_s},
        {"Work phones in order", u"TEL;WORK;VOICE:5\nTEL;type=work:6"_s, LIST(BusinessPhones), u"5|6"_s},
        {"Other phones are home phones", u"TEL:7\nTEL;TYPE=HOME:8"_s, LIST(HomePhones), u"7|8"_s},
        {"tel: URI", u"TEL;VALUE=uri;TYPE=work:tel:+1-555-0100"_s, LIST(BusinessPhones), u"+1-555-0100"_s},
        {"Phones are not trimmed", u"TEL: 555 "_s, LIST(HomePhones), u" 555 "_s},
        // Addresses.
        {"Home address", u"ADR;TYPE=HOME:;;1 Main St;Springfield;IL;AB1;USA"_s, kHomeAddress,
         u"1 Main St||Springfield|IL|AB1|USA"_s},
        {"Work address shifts by one component", u"ADR;TYPE=WORK:;;1 Main St;Springfield;IL;AB1;USA"_s, kBusinessAddress,
         u"1 Main St|Springfield|IL|AB1|USA|"_s},
        {"Extended address first", u"ADR:;Suite 5;1 Main St;Springfield"_s, kHomeAddress,
         u"Suite 5|1 Main St|Springfield|||"_s},
        {"Line break escape in a street", u"ADR:;;1 Main St\\nRear;Town"_s, kHomeAddress, u"1 Main St Rear||Town|||"_s},
        {"Quoted-printable line break in a street", u"ADR;ENCODING=QUOTED-PRINTABLE:;;1 Main St=0D=0ARear;Town"_s,
         kHomeAddress, u"1 Main St Rear||Town|||"_s},
        {"Escaped semicolon in a street", u"ADR:;;Unit 1\\; Block B;Town"_s, kHomeAddress, u"Unit 1; Block B||Town|||"_s},
        {"Folded address", u"ADR:;;1 Main\n  St;Spring\n\tfield"_s, kHomeAddress, u"1 Main St||Springfield|||"_s},
        // Quoted-printable.
        {"Soft line break", u"NOTE;ENCODING=QUOTED-PRINTABLE:First=0D=0A=\nSecond"_s, TEXT(Notes), u"First Second"_s},
        {"Bare parameter and charset", u"N;QUOTED-PRINTABLE;CHARSET=UTF-8:M=C3=BCller;Jos=C3=A9"_s, TEXT(FirstName),
         u"José"_s},
        {"No charset means UTF-8", u"N;ENCODING=QUOTED-PRINTABLE:=C3=A9"_s, TEXT(LastName), u"é"_s},
        {"Bytes that are not UTF-8 fall back to Windows-1252", u"N;ENCODING=QUOTED-PRINTABLE:Jos=E9"_s,
         TEXT(LastName), u"José"_s},
        {"Named charset", u"N;ENCODING=QUOTED-PRINTABLE;CHARSET=WINDOWS-1251:=C8=E2=E0=ED"_s, TEXT(LastName),
         u"Иван"_s},
        {"A malformed escape stays", u"N;ENCODING=QUOTED-PRINTABLE:a=ZZb=4"_s, TEXT(LastName), u"a=ZZb=4"_s},
        {"Continuation of an ignored property is not a property",
         u"LABEL;ENCODING=QUOTED-PRINTABLE:x=\nEMAIL:no@example.com\nEMAIL:yes@example.com"_s, LIST(Emails),
         u"yes@example.com"_s},
        // Photos.
        {"Listed header", u"PHOTO;TYPE=JPEG;ENCODING=BASE64:QUJD"_s, kPhoto, u"ABC|jpg"_s},
        {"Parameters in another order", u"PHOTO;ENCODING=BASE64;TYPE=JPEG:QUJD"_s, kPhoto, u"ABC|jpg"_s},
        {"Group prefix and lower case", u"item1.photo;encoding=b:QUJD"_s, kPhoto, u"ABC|jpg"_s},
        {"Outlook picture", u"X-MS-CARDPICTURE;ENCODING=BASE64;TYPE=JPEG:QUJD"_s, kPhoto, u"ABC|jpg"_s},
        {"Listed GIF header", u"PHOTO;VALUE=URL;TYPE=GIF:QUJD"_s, kPhoto, u"ABC|gif"_s},
        {"Listed GIF header in lower case", u"photo;value=url;type=gif:QUJD"_s, kPhoto, u"ABC|jpg"_s},
        {"Bare GIF parameter", u"PHOTO;GIF;ENCODING=BASE64:QUJD"_s, kPhoto, u"ABC|gif"_s},
        {"GIF type in another spelling", u"PHOTO;ENCODING=b;TYPE=\"image/gif\":QUJD"_s, kPhoto, u"ABC|gif"_s},
        {"Data URI", u"PHOTO;VALUE=URI:data:image/gif;base64,QUJD"_s, kPhoto, u"ABC|gif"_s},
        {"Data URI with an escaped comma", u"PHOTO;VALUE=URI:DATA:image/jpeg;base64\\,QUJD"_s, kPhoto, u"ABC|jpg"_s},
        {"A link is skipped", u"PHOTO;VALUE=URI:https://example.com/a.jpg"_s, kPhoto, u"|"_s},
        {"Unindented Base64 lines", u"PHOTO;ENCODING=b:QU\nJD\nQQ=="_s, kPhoto, u"ABCA|jpg"_s},
        {"Padding ends the data", u"PHOTO;ENCODING=b:QQ==\nQUJD"_s, kPhoto, u"A|jpg"_s},
        {"Unpadded data stops at the next property",
         u"PHOTO;ENCODING=b:QUJD\nNOTE;ENCODING=QUOTED-PRINTABLE:a=3D=3Db"_s, kPhoto, u"ABC|jpg"_s},
        {"An empty line ends the data", u"PHOTO;ENCODING=b:QUJD\n\nQUJD"_s, kPhoto, u"ABC|jpg"_s},
        {"Folded data", u"PHOTO;ENCODING=b:QU\n JD"_s, kPhoto, u"ABC|jpg"_s},
        {"Blanks and carriage returns inside the data", u"PHOTO;ENCODING=b:Q U\rJ\tD\r"_s, kPhoto, u"ABC|jpg"_s},
        {"Reading goes on after a failed photo", u"PHOTO;ENCODING=b:QU-D\nEMAIL:after@example.com"_s, LIST(Emails),
         u"after@example.com"_s},
        {"A failed photo keeps the earlier one", u"PHOTO;ENCODING=b:QUJD\nPHOTO;GIF;ENCODING=b:QU-D"_s, kPhoto,
         u"ABC|gif"_s},
        // Logos, read as photos are.
        {"Inline logo", u"LOGO;ENCODING=b;TYPE=PNG:QUJD"_s, kLogo, u"ABC|"_s},
        {"Logo as a data URI", u"LOGO:data:image/png;base64,QUJD"_s, kLogo, u"ABC|"_s},
        {"Folded logo with a group", u"item2.LOGO;ENCODING=b:QU\n JD"_s, kLogo, u"ABC|"_s},
        {"A logo link is never fetched", u"LOGO;VALUE=URI:https://example.com/logo.png"_s, kLogo, u"|"_s},
        {"The first logo is the card's", u"LOGO;ENCODING=b:QUJD\nLOGO;ENCODING=b:QQ=="_s, kLogo, u"ABC|"_s},
        {"Logo and photo apart", u"PHOTO;ENCODING=b:QQ==\nLOGO;ENCODING=b:QUJD"_s, kLogo, u"ABC|A"_s},
        {"A bad logo loses nothing else", u"LOGO;ENCODING=b:QU-D\nEMAIL:after@example.com"_s, LIST(Emails),
         u"after@example.com"_s},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const contacts::FileReading reading = ReadCard(c.body);
        // ASSERT ends the whole test at the first row that does not give exactly one contact,
        // because the field lambda reads contacts[0].
        ASSERT_EQ(reading.contacts.size(), 1);
        EXPECT_EQ(c.field(reading.contacts[0].contact), c.expected);
    }
}

// Reads `text` (lines separated by "\n", CR LF written) through the
// streaming reader, keeping what the sink was given.
struct Streamed {
    // Each reading the callback received, in the order it arrived.
    QList<contacts::ContactReading> contacts;
    QList<std::pair<qsizetype, qsizetype>> positions;   // index, count per call
    // The reader's return value: set only when the file as a whole failed, including by an
    // exception raised while a reading was handed on.
    std::optional<report::Error> fileError;
};

// text is taken by value, so the CR LF swap works on a copy. The callback returns false once
// stopAfter readings have arrived. With the default of -1 the size, at least one inside the
// callback, never matches, so reading runs to the end.
Streamed Stream(QString text, qsizetype stopAfter = -1)
{
    text.replace(u'\n', u"\r\n"_s);
    Streamed streamed;
    streamed.fileError = vcard::ReadVCardBytes(
        text.toUtf8(), u"cards.vcf"_s, [&](contacts::ContactReading&& reading, qsizetype index, qsizetype count) {
            streamed.contacts.append(std::move(reading));
            streamed.positions.append({index, count});
            return streamed.contacts.size() != stopAfter;
        });
    return streamed;
}

TEST(VCardReader, StreamsContactsWithTheirPositions)
{
    const QString text = u"BEGIN:VCARD\nFN:One\nEND:VCARD\nBEGIN:VCARD\nFN:Two\nEND:VCARD\n"
                         u"BEGIN:VCARD\nFN:Three\nEND:VCARD\n"_s;
    const Streamed all = Stream(text);
    EXPECT_FALSE(all.fileError.has_value());
    ASSERT_EQ(all.contacts.size(), 3);
    EXPECT_EQ(all.contacts[2].contact.FirstName(), u"Three"_s);
    EXPECT_EQ(all.contacts[2].contact.Filename(), u"cards.vcf"_s);
    // The count is the file's card total and is already 3 at the first call, so the total is known
    // before the first card is handed on.
    const QList<std::pair<qsizetype, qsizetype>> expected = {{0, 3}, {1, 3}, {2, 3}};
    EXPECT_EQ(all.positions, expected);

    // Returning false stops the reading; that is not an error.
    const Streamed stopped = Stream(text, 2);
    EXPECT_FALSE(stopped.fileError.has_value());
    ASSERT_EQ(stopped.contacts.size(), 2);
    EXPECT_EQ(stopped.contacts[1].contact.FirstName(), u"Two"_s);

    // The whole-file functions collect the same contacts.
    const contacts::FileReading whole = vcard::ReadVCardBytes(QString(text).replace(u'\n', u"\r\n"_s).toUtf8(), u"x"_s);
    ASSERT_EQ(whole.contacts.size(), 3);
    EXPECT_EQ(whole.contacts[1].contact.FirstName(), u"Two"_s);
}

// An exception thrown while contacts are handed on (here by the receiver;
// running out of memory inside the reader takes the same path) comes back as
// the file's error instead of ending the program.
TEST(VCardReader, ExceptionsBecomeTheFileError)
{
    const QByteArray text = "BEGIN:VCARD\r\nFN:One\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Two\r\nEND:VCARD\r\n";
    int calls = 0;
    // Throws on the second card (index 1). calls reaching 2 shows that the first card was handed
    // on before the throw.
    const auto exhausted = [&](contacts::ContactReading&&, qsizetype index, qsizetype) -> bool {
        ++calls;
        if (index == 1)
            throw std::bad_alloc();
        return true;
    };
    std::optional<report::Error> error;
    EXPECT_NO_THROW(error = vcard::ReadVCardBytes(text, u"cards.vcf"_s, exhausted));
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(error.has_value());
    // The error gives ReadVCardFile as its source even though ReadVCardBytes was called, and its
    // description carries the name passed in.
    EXPECT_EQ(error->Number(), vcard::kOutOfMemory);
    EXPECT_EQ(error->Source(), u"ReadVCardFile"_s);
    EXPECT_EQ(error->Description(), u"Out of memory while reading cards.vcf."_s);
}

// Which lines make which contacts: nested cards, lost and stray END lines.
TEST(VCardReader, SplitsCardsAtTheirOwnEnd)
{
    // Only lines at the outer card's own level count. In the nested rows, TEL:2 and TEL:3 sit
    // inside inner cards and are dropped, leaving phones {1}. In the lost-END row One never
    // closes, yet Two and Three still come out as contacts, and One keeps only its own TEL:1.
    const struct {
        const char* name;
        QString text;
        QStringList firstNames;   // one per contact
        QStringList phones;       // home phones of the first contact
    } cases[] = {
        {"A nested card belongs to the outer one, whose later lines are kept",
         u"BEGIN:VCARD\nN:;Outer\nAGENT:\nBEGIN:VCARD\nN:;Agent\nTEL:2\nEND:VCARD\nTEL:1\nEND:VCARD\n"
         u"BEGIN:VCARD\nN:;Next\nEND:VCARD"_s,
         {u"Outer"_s, u"Next"_s}, {u"1"_s}},
        {"Nested twice",
         u"BEGIN:VCARD\nN:;Outer\nBEGIN:VCARD\nBEGIN:VCARD\nTEL:3\nEND:VCARD\nTEL:2\nEND:VCARD\nTEL:1\nEND:VCARD"_s,
         {u"Outer"_s}, {u"1"_s}},
        {"A lost END: a card that never closes although its nested card did",
         u"BEGIN:VCARD\nN:;One\nTEL:1\nBEGIN:VCARD\nN:;Two\nEND:VCARD\nBEGIN:VCARD\nN:;Three\nEND:VCARD"_s,
         {u"One"_s, u"Two"_s, u"Three"_s}, {u"1"_s}},
        {"A truncated last card runs to the end of the file",
         u"BEGIN:VCARD\nN:;One\nEND:VCARD\nBEGIN:VCARD\nN:;Two\nTEL:2"_s, {u"One"_s, u"Two"_s}, {}},
        {"Stray END lines outside a card are ignored", u"END:VCARD\nBEGIN:VCARD\nN:;One\nEND:VCARD\nEND:VCARD"_s,
         {u"One"_s}, {}},
        {"Delimiters in any case, with blanks", u" begin : vcard \nN:;One\nEnd :\tVCard "_s, {u"One"_s}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Streamed streamed = Stream(c.text);
        EXPECT_FALSE(streamed.fileError.has_value());
        QStringList names;
        for (const contacts::ContactReading& reading : streamed.contacts)
            names.append(reading.contact.FirstName());
        EXPECT_EQ(names, c.firstNames);
        // The guard keeps contacts[0] from being read when a row yields nothing, and lets the
        // remaining rows run.
        if (!streamed.contacts.isEmpty()) {
            EXPECT_EQ(streamed.contacts[0].contact.HomePhones(), c.phones);
        }
    }
}

// A million BEGIN lines that never close are one card, read in one pass.
TEST(VCardReader, MillionNestedBeginsAreOneCard)
{
    const QByteArray line = "BEGIN:VCARD\r\n";
    QByteArray bytes;
    // Each line is 13 bytes, so the BEGIN lines take 13,000,000 bytes, with 16 to spare for the
    // 9-byte FN line.
    bytes.reserve(line.size() * 1000000 + 16);
    for (int i = 0; i < 1000000; ++i)
        bytes += line;
    bytes += "FN:Deep\r\n";
    qsizetype calls = 0;
    // No card is ever closed, yet the reader must return no error and call back exactly once, with
    // a count of 1.
    const auto error = vcard::ReadVCardBytes(bytes, u"deep.vcf"_s, [&](contacts::ContactReading&& reading, qsizetype, qsizetype count) {
        ++calls;
        EXPECT_EQ(count, 1);
        EXPECT_EQ(reading.contact.FirstName(), QString());   // inside the nested cards
        return true;
    });
    EXPECT_FALSE(error.has_value());
    EXPECT_EQ(calls, 1);
}

// One card of vCard 2.1 around `body` (lines separated by "\n"), as CR LF
// bytes: the raw bytes matter for the charset rows.
QByteArray Card21(const QByteArray& body)
{
    // Built from bytes rather than QString, so bytes that are not valid UTF-8 reach the reader as
    // written. replace changes the bytes in place and its result is returned.
    QByteArray bytes = "BEGIN:VCARD\nVERSION:2.1\n" + body + "\nEND:VCARD\n";
    return bytes.replace("\n", "\r\n");
}

QByteArray Utf16BigEndianWithBom(const QString& text)
{
    // FE FF is the big-endian byte-order mark. Each QChar is one UTF-16 code unit written high
    // byte first, so Ω (U+03A9) becomes 03 A9 and ë becomes 00 EB.
    QByteArray bytes("\xFE\xFF", 2);
    for (const QChar c : text) {
        bytes += static_cast<char>(c.unicode() >> 8);
        bytes += static_cast<char>(c.unicode() & 0xFF);
    }
    return bytes;
}

using ReadingField = std::function<QString(const contacts::ContactReading&)>;
// MEMBER lifts a Contact-level Field, such as TEXT(Notes) or kHomeAddress, to a whole
// ContactReading. Mend rows can then mix these with lambdas that also look at errors.
#define MEMBER(Field) [](const contacts::ContactReading& r) { return Field(r.contact); }

struct MendCase {
    const char* name;
    QByteArray file;
    ReadingField field;
    QString expected;
    // How many contacts the file must give; only the first of them is compared.
    int contacts = 1;
};

// The faults mended in what the reader makes of real exports: one row (or a
// few) per mend, each failing on the fault it names.
TEST(VCardReader, MendsWhatRealExportsBroke)
{
    // Joins the five phone members with "|" and the lists inside them with ",". "|123|||" means
    // one home phone and nothing else, and "1,2,3,4||5|6|" means four work phones, a fax and a
    // mobile.
    const auto phones = [](const contacts::ContactReading& r) {
        const contacts::Contact& c = r.contact;
        return QStringList{c.BusinessPhones().join(u','), c.HomePhones().join(u','), c.HomeFax(), c.Mobile(), c.Pager()}
            .join(u'|');
    };
    // Photo bytes followed by the card's error count, so "ABC|0" is a clean decode and "|1" a
    // failed one that kept no bytes.
    const auto photo = [](const contacts::ContactReading& r) {
        return QString::fromLatin1(r.contact.Photo()) + u'|' + QString::number(r.errors.size());
    };
    // A line without CHARSET is decoded in the charset another line names, even a later line or
    // another card of the same file. One trailing "=" after complete Base64 data is accepted
    // ("QUJD=" is five characters). Data cut short, as seven-character "QUJDQ==" is, or made only
    // of pads still fails. A tel: URI's ext parameter comes out as " ext. " and the number.
    const MendCase cases[] = {
        // 1. Nested cards.
        {"A vCard 2.1 AGENT card belongs to the outer card",
         Card21("N:;Outer\nAGENT:\nBEGIN:VCARD\nVERSION:2.1\nN:;Agent\nTEL;CELL:2\nEND:VCARD\nTEL;CELL:1"),
         [](const contacts::ContactReading& r) { return r.contact.FirstName() + u'|' + r.contact.Mobile(); }, u"Outer|1"_s},
        // 2. Quoted-printable soft break on the last line.
        {"A soft break on the card's last line leaves no \"=\"",
         Card21("N:Smith;Ann\nNOTE;ENCODING=QUOTED-PRINTABLE:Call me=0D=0Atomorrow="), MEMBER(TEXT(Notes)),
         u"Call me tomorrow"_s},
        // 3. The card's charset for lines that name none.
        {"Greek Windows-1253: N without CHARSET, LABEL with it",
         Card21("N:\xD0\xE1\xF0\xE1\xE4\xFC\xF0\xEF\xF5\xEB\xEF\xF2;\xC3\xE9\xFE\xF1\xE3\xEF\xF2\n"
                "LABEL;CHARSET=Windows-1253:\xC1\xE8\xDE\xED\xE1"),
         MEMBER(TEXT(LastName)), u"Παπαδόπουλος"_s},
        {"Greek quoted-printable without CHARSET",
         Card21("N;ENCODING=QUOTED-PRINTABLE:;=C3=E9=FE=F1=E3=EF=F2\nORG;CHARSET=WINDOWS-1253:\xC1"),
         MEMBER(TEXT(FirstName)), u"Γιώργος"_s},
        {"A card without a charset takes the one the file names",
         Card21("N:;\xC3\xE9\xFE\xF1\xE3\xEF\xF2") + Card21("N;CHARSET=WINDOWS-1253:\xD0;\xC1"),
         MEMBER(TEXT(FirstName)), u"Γιώργος"_s, 2},
        // 4. UTF-8 decided per line.
        {"One Windows-1252 byte garbles no UTF-8 line",
         Card21("FN:Jos\xC3\xA9 M\xC3\xBC" "ller\nNOTE:caf\xE9"),
         [](const contacts::ContactReading& r) { return r.contact.FirstName() + u'|' + r.contact.Notes(); },
         u"José Müller|café"_s},
        // 5. UTF-16 big-endian.
        {"UTF-16 big-endian with its byte-order mark",
         Utf16BigEndianWithBom(u"BEGIN:VCARD\r\nFN:Zoë Ωmega\r\nEND:VCARD\r\n"_s), MEMBER(TEXT(FirstName)),
         u"Zoë Ωmega"_s},
        // 6. Property names matched exactly after the group.
        {"FBURL is not a web address", Card21("FBURL:http://free.example/busy\nURL:http://www.example"),
         MEMBER(LIST(Urls)), u"http://www.example"_s},
        {"X-MS-TEL is not a telephone", Card21("X-MS-TEL:555\nTEL:123"), phones, u"|123|||"_s},
        {"A group's label line is not an e-mail",
         Card21("workEmail.EMAIL:ann@example.com\nworkEmail.X-ABLabel:work\nX-EMAIL-COUNT:2"), MEMBER(LIST(Emails)),
         u"ann@example.com"_s},
        {"Apple's address format line is not an address",
         Card21("item1.ADR;type=HOME:;;1 Main St;Town\nitem1.X-ABADR:us"),
         MEMBER(kHomeAddress), u"1 Main St||Town|||"_s},
        // 7. TYPE values as whole words.
        {"A label holding WORK, FAX or CELL marks nothing",
         Card21("TEL;X-LABEL=Network:1\nTEL;X-NOTE=FAXES:2\nTEL;TYPE=CELLAR:3"), phones, u"|1,2,3|||"_s},
        {"TYPE words in every version's form",
         Card21("TEL;TYPE=WORK:1\nTEL;type=work,voice:2\nTEL;WORK;VOICE:3\nTEL;TYPE=\"work,voice\":4\n"
                "TEL;TYPE=voice;TYPE=fax:5\nTEL;VOICE;CELL:6"),
         phones, u"1,2,3,4||5|6|"_s},
        {"An address labelled Network is a home address",
         Card21("ADR;X-LABEL=Network:;;1 Main St;Town"), MEMBER(kHomeAddress), u"1 Main St||Town|||"_s},
        {"An address with the word WORK is a work address",
         Card21("ADR;TYPE=\"work,postal\":;;1 Main St;Town"), MEMBER(kBusinessAddress), u"1 Main St|Town||||"_s},
        {"E-mail TYPE words change nothing",
         Card21("EMAIL;X-LABEL=Network:a@example.com\nEMAIL;TYPE=WORK:b@example.com"), MEMBER(LIST(Emails)),
         u"a@example.com|b@example.com"_s},
        // 8. Empty values are no values.
        {"An empty e-mail is not listed", Card21("EMAIL;INTERNET:\nEMAIL:mailto:\nEMAIL:ann@example.com"),
         MEMBER(LIST(Emails)), u"ann@example.com"_s},
        {"An empty telephone is not listed and clears no mobile",
         Card21("TEL:\nTEL;CELL:5\nTEL;CELL:\nTEL;VALUE=uri:tel:"), phones, u"|||5|"_s},
        {"An empty web address is not listed", Card21("URL:\nURL;WORK: \nURL:http://x.example"), MEMBER(LIST(Urls)),
         u"http://x.example"_s},
        // 9. FN with parameters.
        {"FN with CHARSET", Card21("FN;CHARSET=UTF-8:Ann Lee"), MEMBER(TEXT(FirstName)), u"Ann Lee"_s},
        {"FN with LANGUAGE, quoted-printable",
         Card21("FN;LANGUAGE=de;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:J=C3=B6rg"), MEMBER(TEXT(FirstName)),
         u"Jörg"_s},
        // 10. Colons inside values.
        {"A colon in an address", Card21("ADR;WORK:;;Unit 5: Harbour Road;Cork"), MEMBER(kBusinessAddress),
         u"Unit 5: Harbour Road|Cork||||"_s},
        {"A colon in a name and an organisation", Card21("N:Doe: Jr;John\nORG:Acme: West"),
         [](const contacts::ContactReading& r) { return r.contact.LastName() + u'|' + r.contact.Organization(); },
         u"Doe: Jr|Acme: West"_s},
        // 11. Base64 with a superfluous "=".
        {"Complete data followed by \"=\" decodes", Card21("PHOTO;ENCODING=BASE64;TYPE=JPEG:QUJD="), photo,
         u"ABC|0"_s},
        {"Padded data followed by \"=\" decodes", Card21("PHOTO;ENCODING=BASE64;TYPE=JPEG:QUJDQQ===\n"), photo,
         u"ABCA|0"_s},
        {"Data cut short still fails", Card21("PHOTO;ENCODING=BASE64;TYPE=JPEG:QUJDQ=="), photo, u"|1"_s},
        {"Nothing but padding still fails", Card21("PHOTO;ENCODING=BASE64;TYPE=JPEG:====="), photo, u"|1"_s},
        // 12. A second address replaces the first whole.
        {"A second home address replaces the first",
         Card21("ADR;HOME:;Suite 5;1 Main St;Springfield;IL;62701;USA\nADR;HOME:;;2 Oak Ave;Shelbyville"),
         MEMBER(kHomeAddress), u"2 Oak Ave||Shelbyville|||"_s},
        {"A second work address replaces the first",
         Card21("ADR;WORK:;;1 Main St;Springfield;IL;62701;USA\nADR;WORK:;;2 Oak Ave;Shelbyville"),
         MEMBER(kBusinessAddress), u"2 Oak Ave|Shelbyville||||"_s},
        {"Post boxes and a work address's extended address are kept beside",
         Card21("ADR;WORK:PO Box 7;Suite 400;1 Main St;Town\nADR;HOME:Box 9;;2 Oak Ave;Town\n"
                "ADR;WORK:;Floor 2;3 Elm St;Town"),
         [](const contacts::ContactReading& r) {
             // The second work address replaces the first whole, so its empty PO box wins over PO
             // Box 7. The home address keeps its own PO box, Box 9.
             const contacts::Contact& c = r.contact;
             return QStringList{c.BusinessPostOfficeBox(), c.BusinessExtendedAddress(), c.BusinessAddress1(),
                                c.HomePostOfficeBox(), c.HomeAddress1()}
                 .join(u'|');
         },
         u"|Floor 2|3 Elm St|Box 9|2 Oak Ave"_s},
        {"An empty address replaces nothing", Card21("ADR;HOME:;;1 Main St;Town\nADR;HOME:;;;;;;"),
         MEMBER(kHomeAddress), u"1 Main St||Town|||"_s},
        // 13. tel: URI parameters.
        {"A tel: extension as people write it",
         Card21("TEL;VALUE=uri;TYPE=work:tel:+1-555-555-5555;ext=102"), phones, u"+1-555-555-5555 ext. 102||||"_s},
    };
    for (const MendCase& c : cases) {
        SCOPED_TRACE(c.name);
        const contacts::FileReading reading = vcard::ReadVCardBytes(c.file, u"card.vcf"_s);
        // A mend must never turn into a file-wide error. Only the first contact's field is
        // compared, even in rows that expect two contacts.
        EXPECT_FALSE(reading.fileError.has_value());
        EXPECT_EQ(reading.contacts.size(), c.contacts);
        if (!reading.contacts.isEmpty()) {
            EXPECT_EQ(c.field(reading.contacts[0]), c.expected);
        }
    }
}

// What the card is made from: every address with its kinds, preference,
// country code and label, line breaks kept; phones and e-mail addresses with
// theirs.
TEST(VCardReader, KeepsAddressesPhonesAndEmailsWithKindAndPreference)
{
    // The four expected addresses come in line order: the item1 work address, the item2 home
    // address, and the CC=de home address. Last is an address made from the POSTAL LABEL, which
    // has no address of its kind to join.
    const contacts::FileReading reading = ReadCard(
        u"item1.ADR;TYPE=WORK;TYPE=PREF:;;1 Main St\\nFloor 2;Austin;TX;73301;USA\n"
        u"item1.X-ABADR:us\n"
        u"item2.ADR;TYPE=HOME:;;9 Elm St;Oslo;;0150;\n"
        u"item2.X-ABADR:Silicon Alley\n"
        u"ADR;TYPE=home;CC=de;LABEL=\"Wilhelmstr. 5^n65201 Wiesbaden\":;;Wilhelmstr. 5;Wiesbaden;;65201;\n"
        u"LABEL;TYPE=WORK:Tower 3\\nDubai\n"
        u"LABEL;TYPE=POSTAL:PO Box 1\\nNowhere\n"
        u"TEL;TYPE=work,voice;PREF=2:111\n"
        u"TEL;CELL:222\n"
        u"EMAIL;TYPE=INTERNET,PREF:a@x.example"_s);
    ASSERT_EQ(reading.contacts.size(), 1);
    const contacts::Contact& c = reading.contacts[0].contact;
    ASSERT_EQ(c.Addresses().size(), 4);
    // TYPE=PREF gives preference 1. The X-ABADR line in the same item1 group sets the country
    // code, with "us" upper-cased to US, and the WORK LABEL joins this address as the first work
    // one.
    const contacts::PostalAddress& work = c.Addresses()[0];
    EXPECT_EQ(work.street, u"1 Main St\nFloor 2"_s);
    EXPECT_EQ(work.kinds, unsigned(contacts::kKindWork));
    EXPECT_EQ(work.preference, 1);
    EXPECT_EQ(work.countryCode, u"US"_s);
    EXPECT_EQ(work.label, u"Tower 3\nDubai"_s) << "a LABEL joins the first address of its kind";
    EXPECT_EQ(c.Addresses()[1].countryCode, QString()) << "X-ABADR text that is no code is ignored";
    EXPECT_EQ(c.Addresses()[1].preference, contacts::kNotPreferred);
    // CC=de gives DE, and in the LABEL parameter "^n" is read as a line break.
    EXPECT_EQ(c.Addresses()[2].countryCode, u"DE"_s);
    EXPECT_EQ(c.Addresses()[2].label, u"Wilhelmstr. 5\n65201 Wiesbaden"_s);
    EXPECT_TRUE(c.Addresses()[3].IsEmpty()) << "a LABEL without an address of its kind stands alone";
    EXPECT_EQ(c.Addresses()[3].label, u"PO Box 1\nNowhere"_s);
    // The flat record keeps its rules: a line break in a street is a space.
    EXPECT_EQ(c.BusinessAddress1(), u"1 Main St Floor 2"_s);

    ASSERT_EQ(c.PhoneNumbers().size(), 2);
    // Kinds are bit flags, so work plus voice is the two values combined with or. PREF=2 keeps its
    // number.
    EXPECT_EQ(c.PhoneNumbers()[0].kinds, unsigned(contacts::kKindWork | contacts::kKindVoice));
    EXPECT_EQ(c.PhoneNumbers()[0].preference, 2);
    EXPECT_EQ(c.PhoneNumbers()[1].kinds, unsigned(contacts::kKindCell));
    ASSERT_EQ(c.EmailAddresses().size(), 1);
    EXPECT_EQ(c.EmailAddresses()[0].preference, 1);
}

TEST(VCardReader, LineEndsNeverReachTheMembers)
{
    const QString body = u"NOTE:Hello\nADR:;;1 Main St;Town;ST;12345;Country\nTEL:555\nURL:http://x"_s;
    // Bare LF, CR LF, and CR CR LF; in the last, every line has a stray carriage return before its
    // CR LF, and it must stay out of each value.
    for (const QString& eol : {u"\n"_s, u"\r\n"_s, u"\r\r\n"_s}) {
        // The length of the line end (1, 2 or 3) tells the three runs apart in a failure.
        SCOPED_TRACE(eol.size());
        const contacts::FileReading reading = ReadCard(body, eol);
        ASSERT_EQ(reading.contacts.size(), 1);
        const contacts::Contact& c = reading.contacts[0].contact;
        EXPECT_EQ(c.Notes(), u"Hello"_s);
        EXPECT_EQ(c.HomeCountry(), u"Country"_s);
        EXPECT_EQ(c.HomePhones(), QStringList{u"555"_s});
        EXPECT_EQ(c.Urls(), QStringList{u"http://x"_s});
    }
}

// In a file that is not UTF-8 each value is decoded in its own charset; a
// quoted parameter holding a colon must not move where the value starts.
TEST(VCardReader, LegacyLineValueStartsAfterQuotedParameters)
{
    // The expected names hold only if the value starts at the colon after CHARSET=WINDOWS-1251,
    // not at the one inside the quoted X-LABEL.
    const QByteArray bytes = "BEGIN:VCARD\r\nN;X-LABEL=\"a:b\";CHARSET=WINDOWS-1251:\xCF\xE5\xF2\xF0\xEE\xE2;\xC8\xE2\xE0\xED\r\n"
                             "END:VCARD\r\n";
    const contacts::FileReading reading = vcard::ReadVCardBytes(bytes, u"card.vcf"_s);
    ASSERT_EQ(reading.contacts.size(), 1);
    EXPECT_EQ(reading.contacts[0].contact.LastName(), u"Петров"_s);
    EXPECT_EQ(reading.contacts[0].contact.FirstName(), u"Иван"_s);
}

TEST(VCardReader, FailedPhotoIsReportedOnceAfterTheCard)
{
    const contacts::FileReading reading = vcard::ReadVCardFile(DataPath(u"photo-bad.vcf"_s));
    ASSERT_EQ(reading.contacts.size(), 1);
    const contacts::ContactReading& card = reading.contacts[0];
    EXPECT_EQ(card.contact.Emails(), QStringList{u"after@example.com"_s});
    EXPECT_TRUE(card.contact.Photo().isEmpty());
    // The extension is set even though no photo bytes were kept.
    EXPECT_EQ(card.contact.PhotoExtension(), u"jpg"_s);
    ASSERT_EQ(card.errors.size(), 1);   // the second bad photo adds nothing
    // 2 is Base64Decode's bad-character number, and the card's error keeps Base64Decode as its
    // source rather than the reader's name.
    EXPECT_EQ(card.errors[0].Number(), 2);
    EXPECT_EQ(card.errors[0].Source(), u"Base64Decode"_s);
    EXPECT_FALSE(reading.fileError.has_value());
}

struct FileCase {
    const char* file;
    int contact;
    Field field;
    QString expected;
};

TEST(VCardReader, ReadsFixtureFiles)
{
    const FileCase cases[] = {
        {"utf16le.vcf", 0, TEXT(LastName), u"Müller"_s},
        {"utf16le.vcf", 0, LIST(Emails), u"jose@example.com"_s},
        {"utf8-bom.vcf", 0, TEXT(FirstName), u"José Müller"_s},
        {"legacy-charsets.vcf", 0, TEXT(FirstName), u"José Müller"_s},
        {"legacy-charsets.vcf", 0, TEXT(LastName), u"Петров"_s},
        {"legacy-charsets.vcf", 0, TEXT(Organization), u"ソハー"_s},
        {"legacy-charsets.vcf", 0, TEXT(Notes), u"łódż"_s},
        {"photo-padded.vcf", 0, [](const contacts::Contact& c) { return QString::number(c.Photo().size()); }, u"31"_s},
        {"photo-unpadded.vcf", 0, [](const contacts::Contact& c) { return QString::number(c.Photo().size()); }, u"30"_s},
        {"photo-unpadded.vcf", 0, TEXT(Notes), u"a=b"_s},
        {"photo-unpadded.vcf", 0, LIST(BusinessPhones), u"555-0100"_s},
        {"multi.vcf", 0, TEXT(FirstName), u"First Person"_s},
        {"multi.vcf", 1, LIST(Emails), u"second@example.com"_s},
        {"multi.vcf", 2, TEXT(FirstName), u"Third Person"_s},
        {"multi.vcf", 2, TEXT(Filename), DataPath(u"multi.vcf"_s)},
    };
    for (const FileCase& c : cases) {
        // c.file is a plain char pointer, so a std::string is built for the trace, which reads
        // like "multi.vcf #2".
        SCOPED_TRACE(std::string(c.file) + " #" + std::to_string(c.contact));
        const contacts::FileReading reading = vcard::ReadVCardFile(DataPath(QString::fromLatin1(c.file)));
        // gtest builds the streamed message only when the assertion fails, so fileError is
        // dereferenced only when it holds a value.
        ASSERT_FALSE(reading.fileError.has_value()) << qPrintable(reading.fileError->Description());
        ASSERT_GT(reading.contacts.size(), c.contact);
        // A card error fails the row even when the field compares equal.
        EXPECT_TRUE(reading.contacts[c.contact].errors.isEmpty());
        EXPECT_EQ(c.field(reading.contacts[c.contact].contact), c.expected);
    }
    // The rows above show multi.vcf holds at least three cards; this shows it holds exactly three.
    EXPECT_EQ(vcard::ReadVCardFile(DataPath(u"multi.vcf"_s)).contacts.size(), 3);
}

TEST(VCardReader, FileWithoutContactSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString large = dir.filePath(u"large.vcf"_s);
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(vcard::kMaxVCardFileSize + 1));   // sparse: nothing is written
    }
    // The too-large description spells out the sizes: 67108865 is kMaxVCardFileSize + 1, so this
    // row holds only while the limit is 67108864 bytes.
    const struct {
        QString path;
        int number;
        QString description;
    } cases[] = {
        {DataPath(u"empty.vcf"_s), vcard::kNoVCardFound, u"No vCard found in "_s + DataPath(u"empty.vcf"_s) + u'.'},
        {DataPath(u"not-a-vcard.vcf"_s), vcard::kNoVCardFound,
         u"No vCard found in "_s + DataPath(u"not-a-vcard.vcf"_s) + u'.'},
        {dir.filePath(u"missing.vcf"_s), report::kFileNotFound, u"File not found: "_s + dir.filePath(u"missing.vcf"_s)},
        {dir.path(), report::kPathFileAccessError, dir.path() + u" is a folder, not a file."_s},
        {large, vcard::kFileTooLarge,
         large + u" is too large to be a contact file (67108865 bytes; at most 67108864 bytes are read)."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        // Each case must end with no contacts and a file error whose source is ReadVCardFile. A
        // folder gives kPathFileAccessError, not kFileNotFound.
        const contacts::FileReading reading = vcard::ReadVCardFile(c.path);
        EXPECT_TRUE(reading.contacts.isEmpty());
        ASSERT_TRUE(reading.fileError.has_value());
        EXPECT_EQ(reading.fileError->Number(), c.number);
        EXPECT_EQ(reading.fileError->Source(), u"ReadVCardFile"_s);
        EXPECT_EQ(reading.fileError->Description(), c.description);
    }
}

// Inputs that once broke the reader: it must read them without crashing.
TEST(VCardReader, SurvivesRegressionInputs)
{
    // Only the regular files directly in the regressions folder; subfolders are not searched.
    QDirIterator it(DataPath(u"regressions"_s), QDir::Files);
    int count = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(qPrintable(path));
        const contacts::FileReading reading = vcard::ReadVCardFile(path);
        // A file passes by giving a contact or a file error; an empty result with no error fails.
        EXPECT_TRUE(!reading.contacts.isEmpty() || reading.fileError.has_value());
        ++count;
    }
    // With the folder missing or empty the loop would run zero times and pass, so at least one
    // file is required.
    EXPECT_GT(count, 0);
}

// Real files from many exporters, when the corpus is present.
TEST(VCardReader, ReadsEveryCorpusFile)
{
    // The corpus is optional. QUORLIN_CORPUS_DIR is a string literal macro, so it joins the skip
    // message at compile time.
    if (!QDir(QStringLiteral(QUORLIN_CORPUS_DIR)).exists())
        GTEST_SKIP() << "no corpus at " QUORLIN_CORPUS_DIR;
    // Searches subfolders too, taking only .vcf files.
    QDirIterator it(QStringLiteral(QUORLIN_CORPUS_DIR), {u"*.vcf"_s}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    int contacts = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(qPrintable(path));
        const contacts::FileReading reading = vcard::ReadVCardFile(path);
        EXPECT_TRUE(!reading.contacts.isEmpty() || reading.fileError.has_value());
        for (const contacts::ContactReading& contact : reading.contacts) {
            // A carriage return in any of these members means part of a line end leaked into a
            // value.
            for (const QString& member : {contact.contact.FirstName(), contact.contact.LastName(),
                                          contact.contact.Notes(), contact.contact.HomeCountry()})
                EXPECT_FALSE(member.contains(u'\r'));
        }
        ++files;
        contacts += reading.contacts.size();
    }
    EXPECT_GT(files, 0);
    // Files that give no contact are allowed as long as the total reaches half the file count,
    // rounded down; for example, 5 files need at least 2 contacts.
    EXPECT_GE(contacts, files / 2);
}

}  // namespace
