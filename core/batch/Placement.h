#pragma once

#include "batch/CardFields.h"
#include "card/SheetContent.h"
#include "contacts/Contact.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace batch {

// The card captions and logo-box settings of a card showing `fields`, the
// same on every copy: the name line (a lone space when there is no name),
// the organisation's units joined with ", " (none when they are the name: a
// company's own card), the address lines from the top slot down, the phone, e-mail and web address. The logo placeholder and its
// frame are hidden and the logo picture shown for every contact. The photo
// is left null: see DecodePhoto.
card::SheetContent PlaceFields(const CardFields& fields);

// The same for `contact` (CardFieldsOf). `warnings`, when given, receives
// what the owner should check on the card (PlacementWarnings).
card::SheetContent PlaceContact(const contacts::Contact& contact, QStringList* warnings = nullptr);
// The same with every field a card design can show (SheetContent::fields,
// DesignFieldsOf), for cards drawn from a design file whose texts show
// `addressLines` lines of the address (DesignRenderer::AddressLines): the
// address is fitted into that many (CardAddressLines). The classic card
// reads only the members PlaceContact fills.
card::SheetContent PlaceContactForDesign(const contacts::Contact& contact, int addressLines = kAddressLines);
card::SheetContent PlaceFieldsForDesign(const contacts::Contact& contact, const CardFields& fields,
                                        int addressLines = kAddressLines);

// What the placement of `fields` warns of: a contact with nothing to show
// (no field for the card and no photo), an address whose lines had to be
// joined to fit.
QStringList PlacementWarnings(const CardFields& fields, bool hasPhoto);

// Most pixels a photo may declare: 40 megapixels (a 7300 x 5500 picture),
// far beyond what a box of about a hundred pixels can show, and few enough
// that no decoder's working memory (about 6 bytes a pixel for a progressive
// JPEG) gets out of hand.
inline constexpr qint64 kMaxPhotoPixels = 40'000'000;

// Decodes the contact's photo bytes in any format Qt reads (the extension
// is only a hint). Empty bytes give a null image and no error. Otherwise
// `*error` is set when:
// - the picture declares more than kMaxPhotoPixels pixels: it is not
//   decoded at all (null image) and the error names the size and
//   `contactName`;
// - the bytes do not decode: null image, "Invalid picture";
// - the decoder warned while decoding (damaged or cut-off data, which may
//   decode to grey): the image as decoded, and "Damaged picture: " with
//   the decoder's words.
// A picture much larger than `box` is decoded at a reduced size no smaller
// than twice the box, since the card only ever shows the part of it that
// covers the box.
QImage DecodePhoto(const QByteArray& bytes, const QString& extension, QSize box, QString* error,
                   const QString& contactName = {});

// Decodes the contact's logo (vCard LOGO) as DecodePhoto does a photo; a
// logo that does not decode gives a null image and "The logo cannot be
// shown: ..." in `*error`.
QImage DecodeLogo(const QByteArray& bytes, QSize box, QString* error);

// The logo box's size in pixels at `dpi`: the box photos are decoded for.
QSize LogoBoxPixels(int dpi);

// Statement number under which a photo with `extension` is reported.
int PhotoLine(const QString& extension);

}  // namespace batch
