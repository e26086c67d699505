/*
 * Builds vCard 3.0 texts from fixed tables of names, companies, addresses and phones, drawing
 * every choice from one seeded mt19937. Each Next call increments the card count, then draws in a
 * fixed order, so the same seed repeats the same files, while any added or moved draw changes
 * every card after it. Lines go through AppendLine, which folds them, and text fields through
 * Escape; MakePhoto paints and encodes the optional JPEG from the same engine.
 */
#include "VCardGenerator.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <array>
#include <string_view>

namespace bench {
namespace {

constexpr std::array kFirstNames = {
    "James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda", "David", "Elizabeth",
    "William", "Barbara", "Richard", "Susan", "Joseph", "Jessica", "Thomas", "Sarah", "Charles", "Karen",
    "Christopher", "Nancy", "Daniel", "Lisa", "Matthew", "Margaret", "Anthony", "Sandra", "Mark", "Ashley",
};
constexpr std::array kLastNames = {
    "Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Rodriguez", "Martinez",
    "Hernandez", "Lopez", "Gonzalez", "Wilson", "Anderson", "Taylor", "Moore", "Jackson", "Martin", "Lee",
    "Thompson", "White", "Harris", "Clark", "Lewis", "Robinson", "Walker", "Young", "Allen", "King",
};
// Names with letters outside ASCII, as UTF-8.
constexpr std::array kUtf8Names = {
    std::pair{"José", "Müller"},   std::pair{"Zoë", "Ångström"},     std::pair{"Łukasz", "Żółkiewski"},
    std::pair{"Søren", "Kjær"},    std::pair{"Renée", "Dubois-Lefèvre"}, std::pair{"Ines", "Großmann"},
    std::pair{"Çağla", "Yılmaz"},  std::pair{"Dmitri", "Иванов"},     std::pair{"Νίκος", "Παπαδόπουλος"},
};
constexpr std::array kCompanies = {
    "Acme Corporation", "Globex Industries", "Initech LLC", "Umbrella Holdings", "Stark Logistics",
    "Wayne Enterprises", "Hooli Software GmbH", "Vandelay Import & Export", "Soylent Foods", "Tyrell Systems",
};
constexpr std::array kTitles = {"Sales Manager", "Software Engineer", "Director of Operations", "Accountant",
                                "Chief Executive Officer", "Office Assistant", "Product Designer"};
constexpr std::array kStreets = {"Main Street", "Oak Avenue", "Maple Drive", "Cedar Lane", "Park Road",
                                 "Elm Street", "Washington Boulevard", "Lake View Terrace"};
constexpr std::array kCities = {std::pair{"Springfield", "IL"}, std::pair{"Portland", "OR"},
                                std::pair{"Austin", "TX"},      std::pair{"Boston", "MA"},
                                std::pair{"Denver", "CO"},      std::pair{"Madison", "WI"}};
constexpr std::array kCountries = {"USA", "United States of America", "Canada", "Deutschland"};

template <typename T, size_t N>
const T& Pick(const std::array<T, N>& items, std::mt19937& random)
{
    // Uniform over indices 0 to N-1, both included, with N taken from the array's type.
    return items[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

int Number(std::mt19937& random, int low, int high)
{
    // Both bounds are included, so Number(random, 0, 9) == 0 holds one time in ten.
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Appends one content line, folded as RFC 6350 says: lines of at most 75
// octets, continuation lines starting with a space. UTF-8 sequences are
// never split.
void AppendLine(QByteArray& out, const QByteArray& line)
{
    qsizetype start = 0;
    qsizetype limit = 75;
    // Trace for a 200-octet ASCII line: 75 octets, then 74 plus the leading space, then the last
    // 51 fit and end the loop.
    while (line.size() - start > limit) {
        qsizetype cut = start + limit;
        // cut is always below line.size() here; stepping back over bytes of the form 10xxxxxx ends
        // the segment before the lead byte of a character.
        while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        out += line.mid(start, cut - start);
        out += "\r\n ";
        start = cut;
        // Later lines keep one octet for the space that starts them, so each stays at 75 octets.
        limit = 74;
    }
    out += line.mid(start);
    out += "\r\n";
}

QByteArray Escape(QByteArray text)
{
    // Backslashes are doubled first; doing it after the others would double the backslashes just
    // added, e.g. "a,b" must become a\,b, not a\\,b.
    return text.replace("\\", "\\\\").replace(",", "\\,").replace(";", "\\;");
}

}  // namespace

VCardGenerator::VCardGenerator(std::uint32_t seed)
    : m_random(seed)
{
}

QByteArray VCardGenerator::MakePhoto()
{
    // A small portrait-like picture: a two-colour background, a head and
    // shoulders, some noise so the JPEG is a few kilobytes as real ones are.
    const int size = Number(m_random, 96, 160);
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 0, size);
    background.setColorAt(0, QColor::fromHsv(Number(m_random, 0, 359), 80, 230));
    background.setColorAt(1, QColor::fromHsv(Number(m_random, 0, 359), 120, 120));
    painter.fillRect(image.rect(), background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(Number(m_random, 10, 40), 90, Number(m_random, 120, 240)));
    painter.drawEllipse(QPointF(size / 2.0, size * 0.4), size * 0.2, size * 0.25);
    painter.setBrush(QColor::fromHsv(Number(m_random, 0, 359), 150, 90));
    painter.drawEllipse(QPointF(size / 2.0, size * 1.05), size * 0.45, size * 0.4);
    // The painter is finished before pixels are read and changed directly.
    painter.end();
    // Changes size² / 8 random pixels, e.g. 2048 for a side of 128, shifting all three channels by
    // the same amount clamped to 0 to 255.
    for (int i = 0; i < size * size / 8; ++i) {
        const int x = Number(m_random, 0, size - 1);
        const int y = Number(m_random, 0, size - 1);
        const QRgb pixel = image.pixel(x, y);
        const int delta = Number(m_random, -24, 24);
        image.setPixel(x, y, qRgb(qBound(0, qRed(pixel) + delta, 255), qBound(0, qGreen(pixel) + delta, 255),
                                  qBound(0, qBlue(pixel) + delta, 255)));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoded at quality 80 into memory; the caller base64-encodes the bytes.
    image.save(&buffer, "JPEG", 80);
    return jpeg;
}

QByteArray VCardGenerator::Next(QByteArray* name)
{
    // Tests the count before Next increments it, so cards 2, 5, 8 and so on get a photo.
    return Next(m_count % 3 == 1, name);
}

QByteArray VCardGenerator::Next(bool withPhoto, QByteArray* name)
{
    // Counted first, so the stem, email and URL of the first card carry 1.
    ++m_count;
    QByteArray first;
    QByteArray last;
    // One card in ten takes a pair from the non-ASCII table.
    if (Number(m_random, 0, 9) == 0) {
        const auto& pair = Pick(kUtf8Names, m_random);
        first = pair.first;
        last = pair.second;
    } else {
        first = Pick(kFirstNames, m_random);
        last = Pick(kLastNames, m_random);
    }
    if (name)
        *name = first + '-' + last + '-' + QByteArray::number(quint64(m_count));

    QByteArray out;
    out.reserve(withPhoto ? 8192 : 1024);
    AppendLine(out, "BEGIN:VCARD");
    AppendLine(out, "VERSION:3.0");
    // Family name, given name and three empty components, e.g. N:Smith;James;;;.
    AppendLine(out, "N:" + Escape(last) + ';' + Escape(first) + ";;;");
    AppendLine(out, "FN:" + Escape(first + ' ' + last));
    const QByteArray company = Pick(kCompanies, m_random);
    AppendLine(out, "ORG:" + Escape(company));
    AppendLine(out, QByteArray("TITLE:") + Pick(kTitles, m_random));
    const auto& city = Pick(kCities, m_random);
    const QByteArray street = QByteArray::number(Number(m_random, 1, 9999)) + ' ' + Pick(kStreets, m_random);
    const QByteArray postal = QByteArray::number(Number(m_random, 10000, 99999));
    // Draws 1 and 2 of 0 to 2 give a business card, so two in three.
    const bool business = Number(m_random, 0, 2) != 0;
    // The empty component after the colon is the post office box; a suite number fills the
    // extended address one time in four.
    AppendLine(out, QByteArray(business ? "ADR;TYPE=WORK,PREF:;" : "ADR;TYPE=HOME:;")
                        + (Number(m_random, 0, 3) == 0 ? QByteArray("Suite ") + QByteArray::number(Number(m_random, 100, 999)) : QByteArray())
                        + ';' + street + ';' + city.first + ';' + city.second + ';' + postal + ';'
                        + Escape(Pick(kCountries, m_random)));
    auto phone = [&] {
        return "+1-" + QByteArray::number(Number(m_random, 200, 989)) + '-'
            + QByteArray::number(Number(m_random, 200, 999)) + '-' + QByteArray::number(Number(m_random, 1000, 9999));
    };
    // Each phone() call draws its own three numbers, so the two numbers on a card differ.
    AppendLine(out, QByteArray(business ? "TEL;TYPE=WORK,VOICE:" : "TEL;TYPE=HOME,VOICE:") + phone());
    AppendLine(out, "TEL;TYPE=CELL:" + phone());
    // E.g. Vandelay Import & Export becomes vandelayimportexport, giving addresses under the
    // reserved .example domain.
    QByteArray domain = company.toLower();
    domain.replace(' ', "").replace('&', "").replace(',', "").replace('.', "");
    // The local part draws a fresh first name, not the contact's, and adds the count so addresses
    // stay distinct.
    AppendLine(out, "EMAIL;TYPE=INTERNET,WORK:" + QByteArray(Pick(kFirstNames, m_random)).toLower() + '.'
                        + QByteArray::number(quint64(m_count)) + '@' + domain + ".example");
    // A URL on about half the cards.
    if (Number(m_random, 0, 1) == 0)
        AppendLine(out, "URL:https://www." + domain + ".example/people/" + QByteArray::number(quint64(m_count)));
    // The literal already holds the escapes \, and \; so it does not go through Escape, which
    // would double them.
    if (Number(m_random, 0, 3) == 0)
        AppendLine(out, "NOTE:Met at the regional trade fair\\, booth " + QByteArray::number(Number(m_random, 1, 300))
                            + ". Interested in the annual service contract and a follow-up call in spring\\; "
                              "prefers e-mail over telephone.");
    if (withPhoto)
        AppendLine(out, "PHOTO;ENCODING=b;TYPE=JPEG:" + MakePhoto().toBase64());
    // A fixed revision time keeps files with the same seed byte for byte equal.
    AppendLine(out, "REV:2021-08-31T12:00:00Z");
    AppendLine(out, "END:VCARD");
    return out;
}

}  // namespace bench
