/*
 * Turns a contact's placement, and the renderer's check of it, into readable warnings before a
 * card is made. Preflight places the contact and decodes its photo for the logo box at the given
 * dpi. It then asks the renderer which text each line shows and whether that line was shrunk,
 * wrapped or clipped, and phrases each outcome. MissingCharacterWarnings reports characters no
 * font draws. PictureResolutionWarnings compares the pixels of the photo, the logo and the
 * design's pictures with the size their boxes print them at.
 */
#include "batch/Preflight.h"

#include "batch/Placement.h"
#include "card/CardFonts.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace batch {
namespace {

// How a card line is named in a warning.
QString LineName(card::ElementId id)
{
    using E = card::ElementId;
    switch (id) {
    case E::Name: return QStringLiteral("name");
    case E::Organisation: return QStringLiteral("organisation");
    case E::Address1: return QStringLiteral("address line 1");
    case E::Address2: return QStringLiteral("address line 2");
    case E::Address3: return QStringLiteral("address line 3");
    case E::Address4: return QStringLiteral("address line 4");
    case E::Address5: return QStringLiteral("address line 5");
    case E::Phone: return QStringLiteral("phone number");
    case E::Email: return QStringLiteral("e-mail address");
    case E::Web: return QStringLiteral("web address");
    // Any other element is called simply "text".
    default: return QStringLiteral("text");
    }
}

QString Capitalised(const QString& text)
{
    return text.isEmpty() ? text : text.front().toUpper() + text.sliced(1);
}

QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// U+0E01 "ก", ... for the characters.
QString CharacterList(const QList<char32_t>& characters)
{
    QStringList named;
    for (const char32_t c : characters) {
        // Code points are written in upper-case hex padded to four digits, so U+E01 becomes
        // U+0E01; those beyond four digits keep all their digits.
        named.append(QStringLiteral("U+") + QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0')
                     + QLatin1Char(' ') + Quoted(QString::fromUcs4(&c, 1)));
    }
    return named.join(QStringLiteral(", "));
}

}  // namespace

QStringList MissingCharacterWarnings(const card::CardCheck& check)
{
    QStringList warnings;
    for (const card::LabelCheck& label : check.labels) {
        // Only lines with missing characters are reported, one warning per line listing all of its
        // characters.
        if (label.missing.isEmpty())
            continue;
        warnings.append(QStringLiteral("The %1 has %2 that no installed font can draw, shown as an empty box: %3.")
                            .arg(LineName(label.id),
                                 label.missing.size() == 1 ? QStringLiteral("a character")
                                                           : QStringLiteral("characters"),
                                 CharacterList(label.missing)));
    }
    return warnings;
}

QStringList MissingCharacterWarnings(const card::SheetContent& content)
{
    card::CardCheck check;
    for (const card::Element& e : card::Elements()) {
        // Elements with no text are skipped, and so are those whose shown flag is false in this
        // content, so hidden lines give no warning.
        if (!e.text || (e.shown && !(content.*e.shown)))
            continue;
        card::LabelCheck label;
        label.id = e.id;
        label.missing = card::MissingCharacters(e.font, content.*e.text);
        if (!label.missing.isEmpty())
            check.labels.append(label);
    }
    return MissingCharacterWarnings(check);
}

namespace {

// The pixel size `bytes` declare; invalid when they are no picture.
QSize DeclaredPixels(const QByteArray& bytes)
{
    // No bytes means no picture, and the invalid size makes the callers skip it.
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Only the header is read, so even a huge picture costs little to measure here.
    return reader.size();
}

}  // namespace

QStringList PictureResolutionWarnings(const page::DesignRenderer& design, const contacts::Contact& contact,
                                      QSizeF cardMm)
{
    // The design's own count of address lines shapes the content, so the boxes are measured as the
    // design lays them out.
    card::SheetContent content = PlaceContactForDesign(contact, design.AddressLines());
    const QSize photo = DeclaredPixels(contact.Photo());
    const QSize logo = DeclaredPixels(contact.Logo());
    // Stand-ins: only whether a picture is there plays a part in the layout.
    if (photo.isValid())
        content.photo = QImage(1, 1, QImage::Format_RGB32);
    if (logo.isValid())
        content.logo = QImage(1, 1, QImage::Format_RGB32);
    QStringList warnings;
    const auto check = [&](const QList<design::Element>& elements, page::Face face) {
        for (const design::Element& e : elements) {
            const design::Image* image = e.As<design::Image>();
            if (!image)
                continue;
            const std::optional<QRectF> box = design.ElementRect(e, content, cardMm, face);
            if (!box || box->isEmpty())
                continue;
            QSize pixels;
            QString what;
            // The contact's photo and logo count by their declared size. A design's own picture
            // counts by its raster size, and an SVG is skipped.
            if (image->field == QLatin1String("photo") && photo.isValid()) {
                pixels = photo;
                what = QStringLiteral("The photo");
            } else if (image->field == QLatin1String("logo") && logo.isValid()) {
                pixels = logo;
                what = QStringLiteral("The logo");
            } else if (image->picture && !image->picture->IsSvg()) {
                pixels = image->picture->raster.size();
                what = QStringLiteral("The design's picture %1").arg(image->src);
            }
            if (pixels.isEmpty())
                continue;
            // The size it is printed at: contained in its box, or covering it.
            const bool cover = image->fit == design::ImageFit::Cover && image->field != QLatin1String("logo");
            const QSizeF printed =
                QSizeF(pixels).scaled(box->size(), cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
            // ppi is pixels across divided by printed inches: 300 pixels printed 50.8 mm wide give
            // 150 ppi.
            const double ppi = pixels.width() / (printed.width() / 25.4);
            // Adding 0.5 lets a value that rounds to kPrintPpi pass, so a warning never reports
            // the very ppi asked for as too low.
            if (ppi + 0.5 >= kPrintPpi)
                continue;
            warnings.append(QStringLiteral("%1 (%2 x %3 pixels) is printed %4 x %5 mm%6: %7 ppi, less than the %8 "
                                           "ppi print shops ask for.")
                                .arg(what)
                                .arg(pixels.width())
                                .arg(pixels.height())
                                .arg(QString::number(printed.width(), 'f', 1), QString::number(printed.height(), 'f', 1),
                                     face == page::Face::Back ? QStringLiteral(" on the card's back") : QString())
                                .arg(std::lround(ppi))
                                .arg(kPrintPpi));
        }
    };
    check(design.Design().elements, page::Face::Front);
    // Elements on the back go through the same check, and their warnings say so.
    check(design.Design().backElements, page::Face::Back);
    return warnings;
}

QStringList NamedMissingCharacterWarnings(const card::SheetContent& content, const QStringList& placementWarnings)
{
    // The contact's name goes before each warning so that warnings from many contacts can be told
    // apart; a card with no name leaves them as they are.
    QStringList warnings = placementWarnings + MissingCharacterWarnings(content);
    const QString name = content.name.trimmed();
    if (!name.isEmpty()) {
        for (QString& warning : warnings)
            warning = QStringLiteral("\"%1\": %2").arg(name, warning);
    }
    return warnings;
}

CardPreflight Preflight(const contacts::Contact& contact, card::SheetRenderer& renderer, int dpi)
{
    CardPreflight preflight;
    QStringList placementWarnings;
    card::SheetContent content = PlaceContact(contact, &placementWarnings);
    const QSize box = LogoBoxPixels(dpi);
    QString photoError;
    // The photo is decoded for this dpi's logo box, as the card will be, so the size warning below
    // sees what will be drawn.
    content.photo = DecodePhoto(contact.Photo(), contact.PhotoExtension(), box, &photoError);
    const card::CardCheck check = renderer.Check(content);

    // A line that the check does not list shows as empty.
    const auto shown = [&check](card::ElementId id) {
        const card::LabelCheck* label = check.Label(id);
        return label ? label->shown : QString();
    };
    using E = card::ElementId;
    preflight.name = shown(E::Name);
    preflight.organisation = shown(E::Organisation);
    preflight.address = {shown(E::Address1), shown(E::Address2), shown(E::Address3), shown(E::Address4),
                         shown(E::Address5)};
    preflight.phone = shown(E::Phone);
    preflight.email = shown(E::Email);
    preflight.web = shown(E::Web);

    QStringList& warnings = preflight.warnings;
    // A name made only of spaces counts as none; PlaceFields turns an empty name into a lone
    // space, and this test catches it.
    if (content.name.trimmed().isEmpty())
        warnings.append(QStringLiteral("The card has no name."));
    warnings += placementWarnings;
    for (const card::LabelCheck& label : check.labels) {
        const QString line = LineName(label.id);
        // A wrapped label with exactly two lines names both lines and their pixel sizes, giving
        // one size when they are equal. A wrapped label with any other line count falls through to
        // the clipped or shrunk cases.
        if (label.wrapped && label.lines.size() == 2) {
            const int first = label.linePixels.value(0);
            const int second = label.linePixels.value(1);
            const QString sizes = first == second
                ? QString::number(first)
                : QStringLiteral("%1 and %2").arg(first).arg(second);
            warnings.append(QStringLiteral("%1 is too long for one line even drawn smaller: it is set on two lines, %2 "
                                           "and %3, drawn at %4 instead of %5 pixels.")
                                .arg(Capitalised(QStringLiteral("the ") + line), Quoted(label.lines[0]),
                                     Quoted(label.lines[1]), sizes, QString::number(label.designPixels)));
        } else if (label.clipped) {
            // Only the web address is reported as losing its beginning; every other line loses its
            // end.
            const QString lost = label.id == E::Web
                ? QStringLiteral("its beginning is left out")
                : QStringLiteral("its end is left out");
            warnings.append(QStringLiteral("%1 is too long for the card even drawn at %2 instead of %3 pixels: it is cut to %4 "
                                           "(%5).")
                                .arg(Capitalised(QStringLiteral("the ") + line))
                                .arg(label.pixels)
                                .arg(label.designPixels)
                                .arg(Quoted(label.shown), lost));
        } else if (label.shrunk) {
            warnings.append(QStringLiteral("%1 is drawn smaller to fit the card: %2 instead of %3 pixels.")
                                .arg(Capitalised(QStringLiteral("the ") + line))
                                .arg(label.pixels)
                                .arg(label.designPixels));
        }
    }
    warnings += MissingCharacterWarnings(check);
    // A photo error takes precedence, so a damaged photo that did decode gets no size warning.
    if (!photoError.isEmpty()) {
        warnings.append(QStringLiteral("The photo cannot be read (%1); the logo box stays empty.").arg(photoError));
    } else if (!content.photo.isNull()
               && (content.photo.width() < box.width() || content.photo.height() < box.height())) {
        warnings.append(QStringLiteral("The photo (%1 x %2 pixels) is smaller than the logo box (%3 x %4 pixels at "
                                       "%5 dpi) and is enlarged to fill it.")
                            .arg(content.photo.width())
                            .arg(content.photo.height())
                            .arg(box.width())
                            .arg(box.height())
                            .arg(dpi));
    }
    return preflight;
}

}  // namespace batch
