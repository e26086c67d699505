#pragma once

#include "card/CardTemplate.h"

#include <QImage>
#include <QString>

namespace card {

// What one sheet shows: the captions of the card labels and the logo box's
// picture and visibilities. Every one of the six copies shows the same
// content. A null `photo` leaves the logo box without a picture.
struct SheetContent {
    QString name;          // a1
    QString organisation;  // b1
    QString address1;      // c1 to g1: the five address lines, top to bottom
    QString address2;
    QString address3;
    QString address4;
    QString address5;
    QString email;         // h1
    QString phone;         // i1
    QString web;           // j1, right-aligned
    QImage photo;
    // Visibilities start as designed: the logo box shows its placeholder
    // (the "Company Logo" caption in a dotted frame); the two photo holders
    // are hidden until a contact is placed.
    bool fullPhotoVisible = false;        // imgPrev2: the photo at natural size
    bool photoVisible = false;            // imgLogoPrev: the photo in the logo box
    bool logoPlaceholderVisible = true;   // lblPrevLogo: the "Company Logo" caption
    bool logoFrameVisible = true;         // Shape3: the logo box's dotted frame

    // The field that holds label `id`'s caption, or nullptr for an element
    // whose text the content does not set (lblPrevLogo keeps its design
    // caption).
    const QString* CaptionOf(ElementId id) const;
    QString* CaptionOf(ElementId id);

    // The sheet as designed: the element table's placeholder captions ("Your
    // Company Name Here", "Company Tagline", ...), no photo, the design
    // visibilities.
    static SheetContent Design();
};

}  // namespace card
