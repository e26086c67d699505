#pragma once

#include "card/SheetContent.h"
#include "vcard/Contact.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace batch {

// The card captions and logo-box settings for `contact`, the same on every
// copy. The business block (street line, second line, city and state,
// country, postal code, first business phone) is used when its street line
// or `BusinessCountry` is set, or when the home block is empty; else the
// home block. The street line joins the post office box, a work address's
// extended address and the street; the organisation joins its units (ORG
// Company;Department); both with ", ", as does city and state, and only
// between parts that are not empty. The telephone falls back to `Mobile`.
// Only the first e-mail and web address reach the card. The logo
// placeholder and its frame are hidden and the logo picture shown for every
// contact. The photo is left null: see DecodePhoto.
card::SheetContent PlaceContact(const vcard::Contact& contact);

// The name line of a card: first name, a space, last name (a lone space when
// both are empty). A first name that already holds the last name as a word,
// as the whole formatted name does, is shown alone. When both names are
// written in Han, Hiragana, Katakana or Hangul, the family name comes first
// and no space is put between ("张伟", "田中由紀"); a first name starting or
// ending with the family name is the formatted name and is shown alone.
QString NameLine(const QString& firstName, const QString& lastName);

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
// than twice the box, since the card only ever shows it stretched into the
// box.
QImage DecodePhoto(const QByteArray& bytes, const QString& extension, QSize box, QString* error,
                   const QString& contactName = {});

// The logo box's size in pixels at `dpi`: the box photos are decoded for.
QSize LogoBoxPixels(int dpi);

// Statement number under which a photo with `extension` is reported.
int PhotoLine(const QString& extension);

}  // namespace batch
