#pragma once

// What a contact's card shows, as one text, for tests that check that a
// source gives the same card as the same contact's vCard file (header only).

#include "batch/Placement.h"
#include "contacts/Contact.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>

inline QString CardOfContact(const contacts::Contact& contact)
{
    const card::SheetContent c = batch::PlaceContactForDesign(contact);
    QStringList parts{c.name,
                      c.organisation,
                      c.address1,
                      c.address2,
                      c.address3,
                      c.address4,
                      c.address5,
                      c.email,
                      c.phone,
                      c.web,
                      QString::fromLatin1(c.code.toHex())};
    QStringList fields;
    for (auto it = c.fields.cbegin(); it != c.fields.cend(); ++it)
        fields.append(it.key() + u'=' + it.value());
    std::sort(fields.begin(), fields.end());
    parts += fields;
    const QImage photo = c.photo.convertToFormat(QImage::Format_ARGB32);
    parts.append(QString::fromLatin1(
        QCryptographicHash::hash(QByteArrayView(photo.constBits(), photo.sizeInBytes()), QCryptographicHash::Sha1)
            .toHex()));
    return parts.join(u'|');
}
