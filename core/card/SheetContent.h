#pragma once

#include "card/CardTemplate.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

namespace card {

// What one sheet shows: the texts of the card's lines and the logo box's
// picture and visibilities. Every one of the six copies shows the same
// content. A null `photo` leaves the logo box without a picture. Which
// element shows which field is the element table's business
// (CardTemplate.cpp).
struct SheetContent {
    QString name;          // the large line at the top
    QString organisation;  // under the name
    QString address1;      // the five address lines, top to bottom
    QString address2;
    QString address3;
    QString address4;
    QString address5;
    // The address had more lines than the slots it was placed in (five, or
    // fewer for a design that shows fewer) and some were joined.
    bool addressJoined = false;
    QString email;         // the bottom line
    QString phone;         // above the e-mail line
    QString web;           // right-aligned under the lower strip
    QImage photo;
    // The organisation's logo (vCard LOGO, or the company's), for designs
    // that show one; null when there is none.
    QImage logo;
    // Visibilities start as designed: the logo box shows its placeholder
    // (the "Company Logo" caption in a dotted frame); the two photo holders
    // are hidden until a contact is placed.
    bool fullPhotoVisible = false;        // the photo at natural size over the logo box
    bool photoVisible = false;            // the photo fitted into the logo box
    bool logoPlaceholderVisible = true;   // the "Company Logo" caption
    bool logoFrameVisible = true;         // the logo box's dotted frame

    // The card's other fields, for designs that show more than the lines
    // above: every text field of design/DesignFields.h that has a value,
    // by field name ("title", "phone.mobile", "email.2", ...). The fields
    // the members above hold ("name", "organisation", "address1", ...) are
    // not repeated here.
    QHash<QString, QString> fields;
    // The contact as a vCard, for a QR code on the card's front; empty when
    // the run asks for none.
    QByteArray code;
    // The blank card: the design shown without a contact, with its sample
    // texts and placeholders (Design()).
    bool blank = false;

    // The sheet as designed: the element table's placeholder captions ("Your
    // Company Name Here", "Company Tagline", ...), no photo, the design
    // visibilities.
    static SheetContent Design();
};

}  // namespace card
