#include "batch/Placement.h"

#include "batch/BatchConverter.h"
#include "batch/CardFields.h"
#include "card/CardTemplate.h"
#include "card/SheetRenderer.h"
#include "report/QtMessageCapture.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace batch {
namespace {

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

// The address slots from the top down, the rest left empty.
void SetAddressSlots(card::SheetContent& content, const QStringList& lines)
{
    QString* const addressSlots[kAddressLines] = {&content.address1, &content.address2, &content.address3,
                                           &content.address4, &content.address5};
    for (int k = 0; k < kAddressLines; ++k)
        *addressSlots[k] = k < lines.size() ? lines[k] : QString();
}

}  // namespace

card::SheetContent PlaceFields(const CardFields& fields)
{
    card::SheetContent content;
    // A card without a name still has its name line: a lone space, so that
    // the line keeps its height as it always has.
    content.name = fields.name.isEmpty() ? QStringLiteral(" ") : fields.name;
    content.addressJoined = fields.addressJoined;
    content.organisation = fields.organisation.join(QStringLiteral(", "));
    // A company's own card (the name is the organisation) shows it once.
    if (content.organisation.simplified().compare(fields.name.simplified(), Qt::CaseInsensitive) == 0)
        content.organisation.clear();
    SetAddressSlots(content, fields.addressLines);
    content.phone = fields.phone.value;
    content.email = fields.email;
    content.web = fields.web;

    content.fullPhotoVisible = false;
    content.photoVisible = true;
    content.logoPlaceholderVisible = false;
    content.logoFrameVisible = false;
    return content;
}

QStringList PlacementWarnings(const CardFields& fields, bool hasPhoto)
{
    QStringList warnings;
    if (fields.IsBlank() && !hasPhoto)
        warnings.append(QStringLiteral("The contact has nothing to show on a card: no name, organisation, address, "
                                       "phone, e-mail or web address."));
    if (fields.addressJoined)
        warnings.append(QStringLiteral("The address has more lines than the card's %1; some are joined with commas.")
                            .arg(kAddressLines));
    return warnings;
}

card::SheetContent PlaceContact(const contacts::Contact& contact, QStringList* warnings)
{
    const CardFields fields = CardFieldsOf(contact);
    if (warnings)
        *warnings = PlacementWarnings(fields, !contact.Photo().isEmpty());
    return PlaceFields(fields);
}

card::SheetContent PlaceFieldsForDesign(const contacts::Contact& contact, const CardFields& fields, int addressLines)
{
    card::SheetContent content = PlaceFields(fields);
    content.fields = DesignFieldsOf(contact, fields);
    if (addressLines >= 1 && addressLines < kAddressLines && fields.addressLines.size() > addressLines) {
        SetAddressSlots(content, CardAddressLines(fields, addressLines, &content.addressJoined));
    }
    if (!fields.address.IsEmpty() || !fields.address.label.trimmed().isEmpty()) {
        bool joined = false;
        const int postalLines = addressLines >= 1 ? std::min(addressLines, kAddressLines) : kAddressLines;
        const QStringList postal = PostalAddressLines(fields, postalLines, &joined);
        for (int k = 0; k < postal.size(); ++k)
            content.fields.insert(QStringLiteral("postal%1").arg(k + 1), postal[k]);
    }
    return content;
}

card::SheetContent PlaceContactForDesign(const contacts::Contact& contact, int addressLines)
{
    return PlaceFieldsForDesign(contact, CardFieldsOf(contact), addressLines);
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

QImage DecodeLogo(const QByteArray& bytes, QSize box, QString* error)
{
    QString problem;
    QImage logo = DecodePhoto(bytes, QString(), box, &problem);
    if (!problem.isEmpty()) {
        logo = QImage();
        if (error)
            *error = QStringLiteral("The logo cannot be shown: %1").arg(problem);
    }
    return logo;
}

int PhotoLine(const QString& extension)
{
    return extension == QLatin1String("gif") ? kGifPhotoLine : kPhotoLine;
}

}  // namespace batch
