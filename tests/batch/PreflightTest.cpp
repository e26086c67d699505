/*
 * Checks batch::Preflight, which reads one contact through the vCard reader and reports, line by
 * line, the texts its card would show along with any warnings about them. It also checks
 * batch::PictureResolutionWarnings, which names photos and logos printed below 300 ppi. Cards are
 * built from short vCard 3.0 snippets, read with vcard::ReadVCardBytes and preflighted against a
 * card::SheetRenderer at 96 dpi unless a test asks for another resolution. A table of cases
 * compares the ten text lines and the single expected warning. Separate tests cover cut lines,
 * photo checks that depend on the resolution, names set on two lines and the tighter fit of a
 * stock's card renderer.
 */
#include "batch/Preflight.h"
#include "design/DesignLoader.h"
#include "card/SheetRenderer.h"
#include "page/PageComposer.h"
#include "page/Stock.h"
#include "vcard/VCardReader.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <array>

namespace {

// One vCard 3.0 card around `lines`.
QByteArray Card(const char* lines)
{
    // Each field in `lines` must end with CRLF; BEGIN, VERSION and END are added around it, so
    // every case is a complete card.
    return QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n") + lines + "END:VCARD\r\n";
}

// Reads `bytes` as one file and preflights its first contact; `dpi` is the resolution the
// preflight measures at, separate from the renderer's own 96 dpi.
batch::CardPreflight PreflightOf(const QByteArray& bytes, int dpi = 96)
{
    const contacts::FileReading reading = vcard::ReadVCardBytes(bytes, QStringLiteral("test.vcf"));
    // EXPECT rather than ASSERT, since this helper returns a value; if the count is wrong,
    // value(0) yields a default-constructed entry instead of reading past the end.
    EXPECT_EQ(reading.contacts.size(), 1);
    // Static, so every call shares one renderer, built on the first call.
    static card::SheetRenderer renderer(96);
    return batch::Preflight(reading.contacts.value(0).contact, renderer, dpi);
}

// Builds a PHOTO property holding a base64 PNG of a plain gray `width` x `height` image; it ends
// with CRLF so it can be placed inside Card().
QByteArray PhotoLine(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "PHOTO;ENCODING=b;TYPE=PNG:" + bytes.toBase64() + "\r\n";
}

// One table row: the vCard, the ten texts the preflight must report in the order the `expected`
// comment gives, and a word that the single warning must hold, compared case-insensitively.
struct CardCase {
    const char* name;
    QByteArray vcard;
    // name, organisation, five address lines, phone, e-mail, web
    std::array<const char*, 10> expected;
    const char* warning;  // a word the only warning holds; nullptr: no warning
};

// The no-name row expects a single space as the name text. The last two rows bound the logo box at
// 96 dpi: a 48 x 64 photo draws a warning naming that size, while a 120 x 160 photo draws none.
const CardCase kCases[] = {
    {"Organisation units joined, empty units dropped",
     Card("N:Lee;Ann\r\nORG:IBM;;Accounting;\r\n"),
     {"Ann Lee", "IBM, Accounting", "", "", "", "", "", "", "", ""}, nullptr},
    {"A trailing semicolon of ORG is not shown",
     Card("N:Lee;Ann\r\nORG:Smith Auto Repair;\r\n"),
     {"Ann Lee", "Smith Auto Repair", "", "", "", "", "", "", "", ""}, nullptr},
    {"Work address: post box, extended address and street each on a line, then city and postcode as the US writes "
     "them, the country last",
     Card("N:Lee;Ann\r\nADR;TYPE=WORK:PO Box 7;Suite 400;1 Main St;Springfield;;62701;USA\r\n"),
     {"Ann Lee", "", "PO Box 7", "Suite 400", "1 Main St", "Springfield, 62701", "USA", "", "", ""}, nullptr},
    {"Home address as Norway writes it, no empty slot between lines",
     Card("N:Lee;Ann\r\nADR;TYPE=HOME:;;Strandgaten 5;Bergen;;5013;Norge\r\n"),
     {"Ann Lee", "", "Strandgaten 5", "5013 Bergen", "Norge", "", "", "", "", ""}, nullptr},
    {"Han names: family name first, no space",
     Card("N:张;伟;;;\r\n"),
     {"张伟", "", "", "", "", "", "", "", "", ""}, nullptr},
    {"Japanese formatted name after N is shown alone",
     Card("N:田中;由紀;;;\r\nFN:田中 由紀\r\n"),
     {"田中 由紀", "", "", "", "", "", "", "", "", ""}, nullptr},
    {"Hangul names: family name first",
     Card("N:김;민준;;;\r\n"),
     {"김민준", "", "", "", "", "", "", "", "", ""}, nullptr},
    {"A long e-mail address is drawn smaller, whole",
     Card("N:Lee;Ann\r\nEMAIL:ann.marie.lee-henderson.accounts-receivable@northwind-traders.example\r\n"),
     {"Ann Lee", "", "", "", "", "", "", "", "ann.marie.lee-henderson.accounts-receivable@northwind-traders.example", ""},
     "smaller"},
    {"No name is a warning",
     Card("ORG:Acme\r\n"),
     {" ", "Acme", "", "", "", "", "", "", "", ""}, "no name"},
    {"A character no font has is named",
     Card("N:Lee;Ann\r\nTEL;TYPE=CELL:555 \xEE\x80\x80 1\r\n"),
     {"Ann Lee", "", "", "", "", "", "", "555 \xEE\x80\x80 1", "", ""}, "U+E000"},
    {"A photo smaller than the logo box is a warning",
     Card(("N:Lee;Ann\r\n" + PhotoLine(48, 64)).constData()),
     {"Ann Lee", "", "", "", "", "", "", "", "", ""}, "48 x 64"},
    {"A photo as large as the logo box is none",
     Card(("N:Lee;Ann\r\n" + PhotoLine(120, 160)).constData()),
     {"Ann Lee", "", "", "", "", "", "", "", "", ""}, nullptr},
};

TEST(Preflight, CardTextsFollowTheCardMends)
{
    for (const CardCase& test : kCases) {
        SCOPED_TRACE(test.name);
        const batch::CardPreflight card = PreflightOf(test.vcard);
        // Lists the fields in the same order as CardCase::expected; changing either order would
        // break every row.
        const QString actual[] = {card.name,       card.organisation, card.address[0], card.address[1],
                                  card.address[2], card.address[3],   card.address[4], card.phone,
                                  card.email,      card.web};
        // All ten lines are compared even after one fails, and the printed index tells them apart.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(actual[i].toStdString(), test.expected[i]) << "line " << i;
        if (test.warning) {
            // A row with a warning demands exactly one; the joined warnings are printed when the
            // count differs.
            ASSERT_EQ(card.warnings.size(), 1) << card.warnings.join(u'|').toStdString();
            EXPECT_TRUE(card.warnings[0].contains(QString::fromUtf8(test.warning), Qt::CaseInsensitive))
                << card.warnings[0].toStdString();
        } else {
            EXPECT_TRUE(card.warnings.isEmpty()) << card.warnings.join(u'|').toStdString();
        }
    }
}

TEST(Preflight, ACutLineShowsWhatIsPrintedAndSaysSo)
{
    // The site prefix plus 200 'x' characters, far longer than a card line, so the design has to
    // cut it.
    const QByteArray url = "https://www.example.com/" + QByteArray(200, 'x');
    const batch::CardPreflight card = PreflightOf(Card(("N:Lee;Ann\r\nURL:" + url + "\r\n").constData()));
    // Cut as designs cut a text: its start kept, an ellipsis for the rest.
    ASSERT_TRUE(card.web.endsWith(QChar(0x2026))) << card.web.toStdString();
    EXPECT_TRUE(card.web.startsWith(QStringLiteral("https://www.example.com/x")));
    EXPECT_LT(card.web.size(), url.size());
    // chopped(1) drops the ellipsis; what remains must be a true prefix of the URL, so the cut
    // keeps the start and adds nothing but the ellipsis.
    EXPECT_TRUE(QString::fromLatin1(url).startsWith(card.web.chopped(1)));
    ASSERT_EQ(card.warnings.size(), 1);
    // The single warning says the line was cut.
    EXPECT_TRUE(card.warnings[0].contains(QStringLiteral("cut"))) << card.warnings[0].toStdString();
}

TEST(Preflight, ThePhotoIsMeasuredAtTheChosenResolution)
{
    // A 240 x 320 photo is enough for the logo box at 96 dpi, but at 300 dpi the box needs more
    // pixels, so the warning then names that resolution.
    const QByteArray vcard = Card(("N:Lee;Ann\r\n" + PhotoLine(240, 320)).constData());
    EXPECT_TRUE(PreflightOf(vcard, 96).warnings.isEmpty());
    const batch::CardPreflight at300 = PreflightOf(vcard, 300);
    ASSERT_EQ(at300.warnings.size(), 1);
    EXPECT_TRUE(at300.warnings[0].contains(QStringLiteral("300 dpi"))) << at300.warnings[0].toStdString();
}

TEST(Preflight, ANameTooLongForOneLineIsSetOnTwoAndSaysSo)
{
    const batch::CardPreflight card =
        PreflightOf(Card("N:von Hohenzollern-Sigmaringen;Maximilian Alexander Friedrich\r\n"
                         "FN:Maximilian Alexander Friedrich von Hohenzollern-Sigmaringen\r\n"));
    // The name text is the whole FN value; the split over two lines shows only in the warning,
    // which quotes each of the two lines in double quotes.
    EXPECT_EQ(card.name, QStringLiteral("Maximilian Alexander Friedrich von Hohenzollern-Sigmaringen"))
        << "nothing of it is left out";
    ASSERT_EQ(card.warnings.size(), 1) << card.warnings.join(u'|').toStdString();
    const QString& warning = card.warnings[0];
    EXPECT_TRUE(warning.contains(QStringLiteral("two lines"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("\"Maximilian Alexander Friedrich\""))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("\"von Hohenzollern-Sigmaringen\""))) << warning.toStdString();
}

// A card on stock keeps its lines 1.5 mm inside the cut, the six-card
// sheet a little inside its outline: a line drawn as designed on stock is
// so on the sheet too, and the preflight made with the stock's renderer
// says when a line one character longer is drawn smaller there.
TEST(Preflight, OnStockLinesAreFittedInsideTheCut)
{
    // The six-card sheet's renderer at 96 dpi, compared below with the card renderer of the
    // letter-10 stock composer.
    card::SheetRenderer sheet(96);
    page::PageComposer stock(*page::FindStock(QStringLiteral("letter-10")), page::PageStyle{});
    // Preflights a contact whose e-mail address is `length` 'n' characters plus "@example.com",
    // measured at the renderer's own resolution.
    const auto preflight = [](card::SheetRenderer& renderer, int length) {
        const QByteArray email = "EMAIL:" + QByteArray(length, 'n') + "@example.com\r\n";
        const contacts::FileReading reading = vcard::ReadVCardBytes(Card(("N:Lee;Ann\r\n" + email).constData()),
                                                                 QStringLiteral("test.vcf"));
        return batch::Preflight(reading.contacts.value(0).contact, renderer, renderer.Dpi());
    };
    // The longest address the stock draws as designed.
    int length = 20;
    // Grows the local part until the stock renderer first warns; afterwards `length` is the
    // longest address the stock draws as designed, and `length + 1` the first that it draws
    // smaller.
    while (preflight(stock.CardRenderer(), length + 1).warnings.isEmpty())
        ++length;
    // A result of 200 or more fails here, before the comparisons below rely on it.
    ASSERT_LT(length, 200);
    // At the stock's longest length the six-card sheet still draws the address as designed, so the
    // sheet fits at least as much as the stock.
    EXPECT_TRUE(preflight(sheet, length).warnings.isEmpty());
    const batch::CardPreflight onStock = preflight(stock.CardRenderer(), length + 1);
    ASSERT_EQ(onStock.warnings.size(), 1) << onStock.warnings.join(u'|').toStdString();
    EXPECT_TRUE(onStock.warnings[0].contains(QStringLiteral("e-mail address is drawn smaller")))
        << onStock.warnings[0].toStdString();
    // The reported text is still the whole address; only its drawn size changes.
    EXPECT_EQ(onStock.email, QString(length + 1, u'n') + QStringLiteral("@example.com"));
}

}  // namespace

namespace {

// Encodes a dark blue `width` x `height` PNG and returns the raw bytes, as Contact::SetPhoto and
// SetLogo take them.
QByteArray PngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A photo or logo with fewer than 300 pixels per inch at the size it is
// printed is named, with its size and resolution; one with enough is not.
// A 20 mm box needs 237 pixels.
TEST(PictureResolutionWarnings, NamePicturesBelow300PpiAtTheirPrintedSize)
{
    // An 85 x 55 mm design with a 20 x 20 mm cover photo on the front and a 40 x 20 mm logo box on
    // the back.
    const QByteArray xml = "<design version=\"1\" width=\"85\" height=\"55\" safe-area=\"3\">"
                           "<image field=\"photo\" fit=\"cover\" left=\"5\" top=\"5\" width=\"20\" height=\"20\"/>"
                           "<back><image field=\"logo\" left=\"5\" top=\"5\" width=\"40\" height=\"20\"/></back>"
                           "</design>";
    QString error;
    const std::optional<design::CardDesign> design = design::LoadDesignFromBytes(xml, QStringLiteral("t.xml"), &error);
    ASSERT_TRUE(design) << error.toStdString();
    // The renderer shares ownership of a copy of the loaded design.
    const page::DesignRenderer renderer(std::make_shared<const design::CardDesign>(*design));
    struct Row {
        const char* what;
        QSize photo;  // empty: none
        QSize logo;
        QStringList expected;  // how the warnings start
    };
    // Worked numbers: 200 pixels over 20 mm is 200 / (20 / 25.4) = 254 ppi, below 300. Cover
    // scales a 400 x 200 photo until its 200-pixel height fills 20 mm, which makes it 40 mm wide,
    // again 254 ppi. A 400 x 100 logo contained in 40 x 20 mm is limited by its width and printed
    // 40 x 10 mm.
    const Row rows[] = {
        {"sharp enough", QSize(240, 240), QSize(480, 240), {}},
        {"a small photo", QSize(200, 200), QSize(), {QStringLiteral("The photo (200 x 200 pixels) is printed 20.0 x 20.0 mm: 254 ppi")}},
        // Covering its box, a wide photo is printed wider than the box:
        // its height fills the box.
        {"a wide photo covering its box", QSize(480, 240), QSize(), {}},
        {"a wide photo too small covering its box", QSize(400, 200), QSize(),
         {QStringLiteral("The photo (400 x 200 pixels) is printed 40.0 x 20.0 mm: 254 ppi")}},
        {"a wide logo contained", QSize(), QSize(400, 100),
         {QStringLiteral("The logo (400 x 100 pixels) is printed 40.0 x 10.0 mm on the card's back: 254 ppi")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        contacts::Contact contact;
        contact.SetFormattedName(QStringLiteral("Ann Lee"));
        // An empty size leaves that picture unset, so only a picture that is set can be named.
        if (!row.photo.isEmpty())
            contact.SetPhoto(PngBytes(row.photo.width(), row.photo.height()));
        if (!row.logo.isEmpty())
            contact.SetLogo(PngBytes(row.logo.width(), row.logo.height()));
        // The card size in mm is passed separately from the design.
        const QStringList warnings = batch::PictureResolutionWarnings(renderer, contact, QSizeF(85, 55));
        ASSERT_EQ(warnings.size(), row.expected.size()) << warnings.join(QLatin1Char('\n')).toStdString();
        // Only the start of each warning is fixed; the text after it is not checked.
        for (qsizetype i = 0; i < warnings.size(); ++i)
            EXPECT_TRUE(warnings[i].startsWith(row.expected[i])) << warnings[i].toStdString();
    }
}

}  // namespace
