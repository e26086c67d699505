#include "batch/Placement.h"

#include "batch/BatchConverter.h"
#include "card/CardTemplate.h"
#include "card/SheetRenderer.h"

#include <QBuffer>
#include <QImageReader>

#include <vector>

namespace batch {
namespace {

struct AddressBlock {
    const QString& address1;
    const QString& address2;
    const QString& city;
    const QString& state;
    const QString& country;
    const QString& postal;
    const QStringList& phones;
};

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
    return firstName + QLatin1Char(' ') + lastName;
}

card::SheetContent PlaceContact(const vcard::Contact& c)
{
    card::SheetContent content;
    content.name = NameLine(c.FirstName(), c.LastName());
    content.organisation = c.Organization();

    const bool business = !c.BusinessAddress1().isEmpty() || !c.BusinessCountry().isEmpty();
    const AddressBlock block = business
        ? AddressBlock{c.BusinessAddress1(), c.BusinessAddress2(), c.BusinessCity(), c.BusinessState(),
                       c.BusinessCountry(), c.BusinessPostal(), c.BusinessPhones()}
        : AddressBlock{c.HomeAddress1(), c.HomeAddress2(), c.HomeCity(), c.HomeState(),
                       c.HomeCountry(), c.HomePostal(), c.HomePhones()};
    content.address1 = block.address1;
    content.address2 = block.address2;
    if (!block.city.isEmpty() || !block.state.isEmpty())
        content.address3 = block.city + QStringLiteral(", ") + block.state;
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
