#include "batch/Placement.h"

#include "batch/BatchConverter.h"
#include "card/CardTemplate.h"
#include "card/SheetRenderer.h"
#include "report/QtMessageCapture.h"

#include <QBuffer>
#include <QImageReader>

#include <vector>

namespace batch {
namespace {

// One address as the card lays it out: the street line gathers the post
// office box, the extended address (work addresses) and the street.
struct AddressBlock {
    QStringList streetParts;
    const QString& address2;
    const QString& city;
    const QString& state;
    const QString& country;
    const QString& postal;
    const QStringList& phones;

    bool IsEmpty() const;
};

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

bool AddressBlock::IsEmpty() const
{
    for (const QString& part : streetParts) {
        if (!IsBlank(part))
            return false;
    }
    return IsBlank(address2) && IsBlank(city) && IsBlank(state) && IsBlank(country) && IsBlank(postal);
}

// The parts that hold more than blanks, trimmed, joined with ", ". A single
// part is kept as it is, so a line with nothing to join looks as before.
QString JoinNonEmpty(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!IsBlank(part))
            kept.append(part);
    }
    if (kept.size() == 1)
        return kept.first();
    for (QString& part : kept)
        part = part.trimmed();
    return kept.join(QStringLiteral(", "));
}

// The organisation's units (ORG:Company;Department), split at the
// semicolons the record keeps.
QString OrganisationLine(const QString& organisation)
{
    if (!organisation.contains(QLatin1Char(';')))
        return organisation;
    return JoinNonEmpty(organisation.split(QLatin1Char(';')));
}

// True when `text` has letters and every letter is Han, Hiragana, Katakana
// or Hangul: names written so put the family name first.
bool IsEastAsianName(const QString& text)
{
    bool any = false;
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::script(c)) {
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Hangul:
            any = true;
            break;
        case QChar::Script_Common:
        case QChar::Script_Inherited:
            break;  // spaces, punctuation, the long-vowel mark, marks
        default:
            return false;
        }
    }
    return any;
}

QString FirstOf(const QStringList& list)
{
    return list.isEmpty() ? QString() : list.first();
}

bool IsWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('\'');
}

// True when `word` stands in `text` as a whole word (or words). Every
// occurrence is visited once by a Knuth-Morris-Pratt scan, so the check takes
// time linear in both lengths even when the word occurs at nearly every
// position ("aaa...a" in "aaaa...a") and only the boundaries differ.
bool ContainsWord(QStringView text, QStringView word)
{
    const qsizetype m = word.size();
    if (m == 0 || m > text.size())
        return false;
    // border[i]: length of the longest proper prefix of word[0..i] that is
    // also its suffix.
    std::vector<qsizetype> border(static_cast<size_t>(m), 0);
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && word[i] != word[k])
            k = border[static_cast<size_t>(k - 1)];
        if (word[i] == word[k])
            ++k;
        border[static_cast<size_t>(i)] = k;
    }
    for (qsizetype i = 0, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != word[k])
            k = border[static_cast<size_t>(k - 1)];
        if (text[i] == word[k])
            ++k;
        if (k == m) {
            const qsizetype at = i + 1 - m;
            const qsizetype end = i + 1;
            const bool startsWord = at == 0 || !IsWordCharacter(text[at - 1]);
            const bool endsWord = end == text.size() || !IsWordCharacter(text[end]);
            if (startsWord && endsWord)
                return true;
            k = border[static_cast<size_t>(k - 1)];
        }
    }
    return false;
}

// The size a picture declares: what the reader reports from the header,
// or for a GIF the larger of that and its logical screen, since Qt reports
// the first frame's size but draws every frame on a canvas of the screen's.
QSize DeclaredSize(const QByteArray& bytes, QSize readerSize)
{
    QSize size = readerSize.isValid() ? readerSize : QSize(0, 0);
    if ((bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) && bytes.size() >= 10) {
        const auto word = [&](int at) { return int(quint8(bytes[at])) | (int(quint8(bytes[at + 1])) << 8); };
        size = size.expandedTo(QSize(word(6), word(8)));
    }
    return size;
}

}  // namespace

QString NameLine(const QString& firstName, const QString& lastName)
{
    // Apple, Android and most exporters write N before FN, which leaves the
    // whole formatted name ("Anthony Clark") in FirstName. Adding the last
    // name to it would print "Anthony Clark Clark", so a first name that
    // already holds the last name as a word is shown alone.
    if (!firstName.isEmpty() && ContainsWord(firstName, lastName))
        return firstName;
    // Chinese, Japanese and Korean names go family name first, without a
    // space. Their words are not set apart by spaces, so the formatted name
    // ("张伟" after N:张;伟) is recognised by starting or ending with the
    // family name.
    if (!firstName.isEmpty() && !lastName.isEmpty() && IsEastAsianName(firstName) && IsEastAsianName(lastName)) {
        if (firstName.startsWith(lastName) || firstName.endsWith(lastName))
            return firstName;
        return lastName + firstName;
    }
    return firstName + QLatin1Char(' ') + lastName;
}

card::SheetContent PlaceContact(const vcard::Contact& c)
{
    card::SheetContent content;
    content.name = NameLine(c.FirstName(), c.LastName());
    content.organisation = OrganisationLine(c.Organization());

    const AddressBlock work{{c.BusinessPostOfficeBox(), c.BusinessExtendedAddress(), c.BusinessAddress1()},
                            c.BusinessAddress2(), c.BusinessCity(), c.BusinessState(),
                            c.BusinessCountry(), c.BusinessPostal(), c.BusinessPhones()};
    const AddressBlock home{{c.HomePostOfficeBox(), c.HomeAddress1()},
                            c.HomeAddress2(), c.HomeCity(), c.HomeState(),
                            c.HomeCountry(), c.HomePostal(), c.HomePhones()};
    const QString workStreet = JoinNonEmpty(work.streetParts);
    // The work address is shown when it has a street line or a country, and
    // also when it is the only address there is.
    const bool business = !workStreet.isEmpty() || !c.BusinessCountry().isEmpty()
                          || (home.IsEmpty() && !work.IsEmpty());
    const AddressBlock& block = business ? work : home;
    content.address1 = business ? workStreet : JoinNonEmpty(block.streetParts);
    content.address2 = block.address2;
    content.address3 = JoinNonEmpty({block.city, block.state});
    content.address4 = block.country;
    content.address5 = block.postal;
    content.phone = block.phones.isEmpty() ? c.Mobile() : block.phones.first();

    content.email = FirstOf(c.Emails());
    content.web = FirstOf(c.Urls());

    content.fullPhotoVisible = false;
    content.photoVisible = true;
    content.logoPlaceholderVisible = false;
    content.logoFrameVisible = false;
    return content;
}

QImage DecodePhoto(const QByteArray& bytes, const QString& extension, QSize box, QString* error,
                   const QString& contactName)
{
    if (bytes.isEmpty())
        return {};
    QString failure;
    QImage image;
    {
        // The decoders tell of damage (a cut-off JPEG decodes to grey) only
        // through Qt warnings; they become the photo's error.
        report::QtMessageCapture warnings;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setDecideFormatFromContent(true);
        Q_UNUSED(extension);
        // The declared size comes from the header alone. A few hundred bytes
        // can declare 45000 x 45000 pixels, and some decoders (progressive
        // JPEG) hold the whole picture's data whatever size they are asked to
        // deliver: such a photo is refused before any decoding.
        const QSize size = reader.size();
        const QSize declared = DeclaredSize(bytes, size);
        if (qint64(declared.width()) * declared.height() > kMaxPhotoPixels) {
            const QString owner = contactName.trimmed();
            failure = QStringLiteral("The photo%1 is %2 x %3 pixels; photos of more than %4 megapixels are not read.")
                          .arg(owner.isEmpty() ? QString() : QStringLiteral(" of ") + owner,
                               QString::number(declared.width()), QString::number(declared.height()),
                               QString::number(kMaxPhotoPixels / 1000000));
        } else {
            // A phone's multi-megapixel photo would cost tens of milliseconds
            // to decode in full for a box of about a hundred pixels; JPEG
            // decodes straight to a smaller size.
            if (box.isValid() && size.isValid() && size.width() > 4 * box.width() && size.height() > 4 * box.height())
                reader.setScaledSize(size.scaled(box * 2, Qt::KeepAspectRatioByExpanding));
            image = reader.read();
            if (image.isNull())
                failure = QStringLiteral("Invalid picture");
            else if (!warnings.Messages().isEmpty())
                failure = QStringLiteral("Damaged picture: ") + warnings.Messages().join(QStringLiteral("; "));
        }
    }
    if (error && !failure.isEmpty())
        *error = failure;
    return image;
}

QSize LogoBoxPixels(int dpi)
{
    const card::Element& logo = card::ElementFor(card::ElementId::LogoPhoto);
    return QSize(card::TwipsToPixels(logo.width, dpi), card::TwipsToPixels(logo.height, dpi));
}

int PhotoLine(const QString& extension)
{
    return extension == QLatin1String("gif") ? kGifPhotoLine : kPhotoLine;
}

}  // namespace batch
