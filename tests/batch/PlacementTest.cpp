#include "batch/Placement.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using vcard::Contact;

struct PlacementCase {
    const char* name;
    std::function<void(Contact&)> fill;
    // name, organisation, address lines 1 to 5, phone, e-mail, web
    std::array<const char*, 10> expected;
};

// A contact with both blocks filled, so each case shows which one wins.
Contact BothBlocks()
{
    Contact c;
    c.SetFirstName(QStringLiteral("Ann"));
    c.SetLastName(QStringLiteral("Lee"));
    c.SetOrganization(QStringLiteral("Acme"));
    c.SetBusinessAddress1(QStringLiteral("1 Work St"));
    c.SetBusinessAddress2(QStringLiteral("Floor 2"));
    c.SetBusinessCity(QStringLiteral("Austin"));
    c.SetBusinessState(QStringLiteral("TX"));
    c.SetBusinessCountry(QStringLiteral("USA"));
    c.SetBusinessPostal(QStringLiteral("73301"));
    c.SetBusinessPhones({QStringLiteral("111"), QStringLiteral("112")});
    c.SetHomeAddress1(QStringLiteral("9 Home Rd"));
    c.SetHomeAddress2(QStringLiteral("Flat 3"));
    c.SetHomeCity(QStringLiteral("Boston"));
    c.SetHomeState(QStringLiteral("MA"));
    c.SetHomeCountry(QStringLiteral("Canada"));
    c.SetHomePostal(QStringLiteral("02101"));
    c.SetHomePhones({QStringLiteral("222")});
    c.SetMobile(QStringLiteral("333"));
    c.SetEmails({QStringLiteral("a@x.example"), QStringLiteral("b@x.example")});
    c.SetUrls({QStringLiteral("https://x.example"), QStringLiteral("https://y.example")});
    return c;
}

const PlacementCase kCases[] = {
    {"Business street selects the business block; only first phone, e-mail and web address",
     [](Contact&) {},
     {"Ann Lee", "Acme", "1 Work St", "Floor 2", "Austin, TX", "USA", "73301", "111", "a@x.example", "https://x.example"}},
    {"Business country alone still selects the business block",
     [](Contact& c) { c.SetBusinessAddress1({}); },
     {"Ann Lee", "Acme", "", "Floor 2", "Austin, TX", "USA", "73301", "111", "a@x.example", "https://x.example"}},
    {"Without business street and country the home block is used",
     [](Contact& c) { c.SetBusinessAddress1({}); c.SetBusinessCountry({}); },
     {"Ann Lee", "Acme", "9 Home Rd", "Flat 3", "Boston, MA", "Canada", "02101", "222", "a@x.example", "https://x.example"}},
    {"City without state has no stray comma",
     [](Contact& c) { c.SetBusinessState({}); },
     {"Ann Lee", "Acme", "1 Work St", "Floor 2", "Austin", "USA", "73301", "111", "a@x.example", "https://x.example"}},
    {"State without city has no leading comma",
     [](Contact& c) { c.SetBusinessCity({}); },
     {"Ann Lee", "Acme", "1 Work St", "Floor 2", "TX", "USA", "73301", "111", "a@x.example", "https://x.example"}},
    {"A blank city counts as empty",
     [](Contact& c) { c.SetBusinessCity(QStringLiteral(" ")); },
     {"Ann Lee", "Acme", "1 Work St", "Floor 2", "TX", "USA", "73301", "111", "a@x.example", "https://x.example"}},
    {"Work extended address and post office box join the street line",
     [](Contact& c) { c.SetBusinessExtendedAddress(QStringLiteral("Suite 400")); c.SetBusinessPostOfficeBox(QStringLiteral("PO Box 7")); },
     {"Ann Lee", "Acme", "PO Box 7, Suite 400, 1 Work St", "Floor 2", "Austin, TX", "USA", "73301", "111", "a@x.example", "https://x.example"}},
    {"Work extended address alone selects the business block",
     [](Contact& c) { c.SetBusinessAddress1({}); c.SetBusinessCountry({}); c.SetBusinessExtendedAddress(QStringLiteral("Suite 400")); },
     {"Ann Lee", "Acme", "Suite 400", "Floor 2", "Austin, TX", "", "73301", "111", "a@x.example", "https://x.example"}},
    {"Home post office box joins the home street line",
     [](Contact& c) { c.SetBusinessAddress1({}); c.SetBusinessCountry({}); c.SetHomePostOfficeBox(QStringLiteral("P.O. Box 101")); },
     {"Ann Lee", "Acme", "P.O. Box 101, 9 Home Rd", "Flat 3", "Boston, MA", "Canada", "02101", "222", "a@x.example", "https://x.example"}},
    {"A work address without street or country is shown when there is no home address",
     [](Contact& c) {
         c.SetBusinessAddress1({}); c.SetBusinessCountry({});
         for (auto set : {&Contact::SetHomeAddress1, &Contact::SetHomeAddress2, &Contact::SetHomeCity, &Contact::SetHomeState,
                          &Contact::SetHomeCountry, &Contact::SetHomePostal})
             (c.*set)({});
     },
     {"Ann Lee", "Acme", "", "Floor 2", "Austin, TX", "", "73301", "111", "a@x.example", "https://x.example"}},
    {"Organisation units are joined with a comma, empty units dropped",
     [](Contact& c) { c.SetOrganization(QStringLiteral("IBM;;Accounting;")); },
     {"Ann Lee", "IBM, Accounting", "1 Work St", "Floor 2", "Austin, TX", "USA", "73301", "111", "a@x.example", "https://x.example"}},
    {"An organisation with a trailing semicolon loses it",
     [](Contact& c) { c.SetOrganization(QStringLiteral("Smith Auto Repair;")); },
     {"Ann Lee", "Smith Auto Repair", "1 Work St", "Floor 2", "Austin, TX", "USA", "73301", "111", "a@x.example", "https://x.example"}},
    {"Neither city nor state gives an empty line",
     [](Contact& c) { c.SetBusinessCity({}); c.SetBusinessState({}); },
     {"Ann Lee", "Acme", "1 Work St", "Floor 2", "", "USA", "73301", "111", "a@x.example", "https://x.example"}},
    {"No business phone falls back to the mobile, not the home phone",
     [](Contact& c) { c.SetBusinessPhones({}); },
     {"Ann Lee", "Acme", "1 Work St", "Floor 2", "Austin, TX", "USA", "73301", "333", "a@x.example", "https://x.example"}},
    {"Home block without home phone falls back to the mobile",
     [](Contact& c) { c.SetBusinessAddress1({}); c.SetBusinessCountry({}); c.SetHomePhones({}); },
     {"Ann Lee", "Acme", "9 Home Rd", "Flat 3", "Boston, MA", "Canada", "02101", "333", "a@x.example", "https://x.example"}},
    {"No phone and no mobile give an empty phone line",
     [](Contact& c) { c.SetBusinessPhones({}); c.SetMobile({}); },
     {"Ann Lee", "Acme", "1 Work St", "Floor 2", "Austin, TX", "USA", "73301", "", "a@x.example", "https://x.example"}},
    {"Empty name gives a single space; no e-mail or web address gives empty lines",
     [](Contact& c) { c.SetFirstName({}); c.SetLastName({}); c.SetEmails({}); c.SetUrls({}); },
     {" ", "Acme", "1 Work St", "Floor 2", "Austin, TX", "USA", "73301", "111", "", ""}},
    {"A last name alone keeps the leading space",
     [](Contact& c) { c.SetFirstName({}); },
     {" Lee", "Acme", "1 Work St", "Floor 2", "Austin, TX", "USA", "73301", "111", "a@x.example", "https://x.example"}},
};

TEST(Placement, NameLineNeverRepeatsTheLastName)
{
    struct {
        const char* first;
        const char* last;
        const char* expected;
    } const cases[] = {
        {"Ann", "Lee", "Ann Lee"},
        {"Anthony Clark", "Clark", "Anthony Clark"},          // FN after N: the whole name
        {"Zhang Wei", "Zhang", "Zhang Wei"},                  // family name first
        {"Dr. Anne van der Berg Jr.", "van der Berg", "Dr. Anne van der Berg Jr."},
        {"Clarkson", "Clark", "Clarkson Clark"},              // only whole words count
        {"Mary-Clark", "Clark", "Mary-Clark Clark"},
        {"Clark-Clark Clark", "Clark", "Clark-Clark Clark"},  // a whole word after failed matches
        {"Anan Ana", "Ana", "Anan Ana"},                      // overlapping occurrences
        {"Ana", "Anan", "Ana Anan"},                          // last name longer than first
        {"", "Lee", " Lee"},
        {"Ann", "", "Ann "},
        {"", "", " "},
        // Chinese, Japanese and Korean names: family name first, no space.
        {"伟", "张", "张伟"},
        {"由紀", "田中", "田中由紀"},
        {"ゆき", "たなか", "たなかゆき"},
        {"ユキ", "タナカ", "タナカユキ"},
        {"민준", "김", "김민준"},
        {"张伟", "张", "张伟"},              // FN after N: the whole name
        {"田中 由紀", "田中", "田中 由紀"},
        {"김민준", "김", "김민준"},
        {"Wei", "张", "Wei 张"},             // mixed scripts keep the described order
        {"伟", "Zhang", "伟 Zhang"},
        {"Анна", "Иванова", "Анна Иванова"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(batch::NameLine(QString::fromUtf8(c.first), QString::fromUtf8(c.last)), QString::fromUtf8(c.expected));
    }
}

// The word check once restarted its search after every occurrence that was
// not a whole word: these two names took seconds on the thread that feeds
// the batch. The bound is generous; a linear check needs about a millisecond.
TEST(Placement, NameLineIsLinearInTheNameLengths)
{
    const QString first(200000, QLatin1Char('a'));
    const QString last(100000, QLatin1Char('a'));
    QElapsedTimer clock;
    clock.start();
    const QString line = batch::NameLine(first, last);
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(line, first + QLatin1Char(' ') + last);
    EXPECT_LT(elapsed, 500);
}

TEST(Placement, FollowsThePlacementTable)
{
    for (const PlacementCase& test : kCases) {
        SCOPED_TRACE(test.name);
        Contact contact = BothBlocks();
        test.fill(contact);
        const card::SheetContent content = batch::PlaceContact(contact);
        const QString actual[] = {content.name, content.organisation, content.address1, content.address2, content.address3,
                                  content.address4, content.address5, content.phone, content.email, content.web};
        const char* names[] = {"a1", "b1", "c1", "d1", "e1", "f1", "g1", "i1", "h1", "j1"};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(actual[i], QString::fromUtf8(test.expected[i])) << names[i];
        // The logo placeholder goes for every contact, photo or not.
        EXPECT_FALSE(content.fullPhotoVisible);
        EXPECT_TRUE(content.photoVisible);
        EXPECT_FALSE(content.logoPlaceholderVisible);
        EXPECT_FALSE(content.logoFrameVisible);
        EXPECT_TRUE(content.photo.isNull());
    }
}

QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(Placement, DecodesPhotosOfAnyFormatQtReads)
{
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
        {"bytes of no picture format", QByteArray("not a picture at all"), "jpg", false},
        {"truncated JPEG", Encoded(image, "JPEG").left(20), "jpg", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QString error;
        const QImage decoded = batch::DecodePhoto(test.bytes, QString::fromLatin1(test.extension), QSize(109, 105), &error);
        EXPECT_EQ(!decoded.isNull(), test.decodes);
        EXPECT_EQ(error.isEmpty(), test.decodes);
        if (test.decodes) {
            EXPECT_EQ(decoded.size(), QSize(40, 30));
        }
    }
    QString error;
    EXPECT_TRUE(batch::DecodePhoto({}, QStringLiteral("jpg"), QSize(109, 105), &error).isNull());
    EXPECT_TRUE(error.isEmpty()) << "no photo is no error";
}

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
    QByteArray bytes = Encoded(image, "JPEG");
    const qsizetype frame = bytes.indexOf("\xFF\xC0");
    bytes[frame + 1] = '\xC2';
    PutBigEndian(bytes, frame + 5, side, 2);
    PutBigEndian(bytes, frame + 7, side, 2);
    const qsizetype scan = bytes.indexOf("\xFF\xDA");
    const qsizetype end = scan + 2 + ((quint8(bytes[scan + 2]) << 8) | quint8(bytes[scan + 3]));
    bytes.truncate(end);
    bytes.replace(end - 3, 3, QByteArray(3, '\0'));
    return bytes + "\xFF\xD9";
}

// A PNG whose header declares `side` x `side` pixels (checksum fixed).
QByteArray PngBomb(const QImage& image, quint32 side)
{
    QByteArray bytes = Encoded(image, "PNG");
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
    bytes[6] = bytes[8] = char(side & 0xFF);
    bytes[7] = bytes[9] = char(side >> 8);
    return bytes;
}

// A photo that declares more pixels than a card photo may have is refused
// from its header, before any decoding: a 341-byte progressive JPEG of
// 45000 x 45000 once took 6 GB and a minute, and the run exited 0.
TEST(Placement, PhotoDeclaringTooManyPixelsIsRefusedBeforeDecoding)
{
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
    const QImage decoded =
        batch::DecodePhoto(whole.left(whole.size() * 2 / 3), QStringLiteral("jpg"), QSize(109, 105), &error);
    EXPECT_EQ(decoded.size(), QSize(200, 160));
    EXPECT_TRUE(error.startsWith(QLatin1String("Damaged picture: "))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("JPEG"))) << error.toStdString();
}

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

TEST(Placement, GifPhotosReportAtTheGifStatement)
{
    EXPECT_EQ(batch::PhotoLine(QStringLiteral("gif")), 196);
    EXPECT_EQ(batch::PhotoLine(QStringLiteral("jpg")), 210);
    EXPECT_EQ(batch::PhotoLine(QString()), 210);
}

}  // namespace
