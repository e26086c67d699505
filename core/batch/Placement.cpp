#include "batch/Placement.h"

#include "batch/BatchConverter.h"
#include "card/CardTemplate.h"
#include "card/SheetRenderer.h"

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

QImage DecodePhoto(const QByteArray& bytes, const QString& extension, QSize box, QString* error)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    Q_UNUSED(extension);
    // A phone's multi-megapixel photo would cost tens of milliseconds to
    // decode in full for a box of about a hundred pixels; JPEG decodes
    // straight to a smaller size.
    const QSize size = reader.size();
    if (box.isValid() && size.isValid() && size.width() > 4 * box.width() && size.height() > 4 * box.height())
        reader.setScaledSize(size.scaled(box * 2, Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = QStringLiteral("Invalid picture");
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
