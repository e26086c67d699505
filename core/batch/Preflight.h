#pragma once

#include "card/SheetRenderer.h"
#include "contacts/Contact.h"
#include "page/DesignRenderer.h"

#include <QString>
#include <QStringList>

#include <array>

namespace batch {

// The card a contact gives, told in words before it is printed: the texts as
// they go on the card and what a person should check.
struct CardPreflight {
    QString name;
    QString organisation;
    std::array<QString, 5> address;  // the five address lines, empty where a slot is empty
    QString phone;
    QString email;
    QString web;
    // Plain sentences, in card order: a line drawn smaller or cut to fit, a
    // name set on two lines, a character no font can draw, a photo that
    // cannot be read or is smaller than the logo box at `dpi`, no name.
    // Empty when there is nothing to check.
    QStringList warnings;
};

// Places `contact` (PlaceContact), decodes its photo and lays the card out
// with `renderer`, the way a sheet is made (or, with the renderer of a
// page::PageComposer, a card on its stock); `dpi` is the resolution the
// output is meant for (the logo box is measured at it).
CardPreflight Preflight(const contacts::Contact& contact, card::SheetRenderer& renderer, int dpi);

// Print shops ask for pictures of at least this many pixels per inch at
// their printed size.
inline constexpr double kPrintPpi = 300;

// For a card of `design` (its renderer) of `cardMm`: one sentence for each
// picture shown on the card's front or back (the contact's photo or logo,
// or the design's own picture) that has fewer than kPrintPpi pixels per
// inch at the size it is printed. SVG drawings have no pixels and are
// never named.
QStringList PictureResolutionWarnings(const page::DesignRenderer& design, const contacts::Contact& contact,
                                      QSizeF cardMm);

// The warnings about characters that cannot be drawn: one sentence per card
// line that has any, naming the line and the characters. The first form
// takes a laid-out card; the second finds the same for a content without
// laying it out.
QStringList MissingCharacterWarnings(const card::CardCheck& check);
QStringList MissingCharacterWarnings(const card::SheetContent& content);

// `placementWarnings` (PlacementWarnings), then the MissingCharacterWarnings
// of `content`, each headed by the contact's name in quotes when it has one,
// as a run reports them.
QStringList NamedMissingCharacterWarnings(const card::SheetContent& content,
                                          const QStringList& placementWarnings = {});

}  // namespace batch
