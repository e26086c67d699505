#pragma once

#include "card/CardTemplate.h"

#include <QImage>
#include <QString>

namespace card {

// What one sheet shows: the captions of the card labels and the logo box's
// picture and visibilities. Every one of the six copies shows the same
// content. A null `photo` leaves the logo box without a picture.
struct SheetContent {
    QString a1;  // name
    QString b1;  // organisation
    QString c1;  // address lines
    QString d1;
    QString e1;
    QString f1;
    QString g1;
    QString h1;  // e-mail
    QString i1;  // telephone
    QString j1;  // web address (right-aligned)
    QImage photo;
    // Visibilities start as designed: the logo box shows its placeholder
    // (the "Company Logo" caption in a dotted frame); the two photo holders
    // are hidden until a contact is placed.
    bool imgPrev2Visible = false;
    bool imgLogoPrevVisible = false;
    bool lblPrevLogoVisible = true;
    bool shape3Visible = true;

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
