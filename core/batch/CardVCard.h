#pragma once

#include "contacts/Contact.h"

#include <QByteArray>

namespace batch {

struct CardFields;

// The fields a card shows, as a vCard 3.0 (UTF-8, CRLF line ends) for the QR
// code on the card's back, made from the same CardFields as the front: N
// with its parts as the contact had them (or the name line as the given name
// when it had none), FN as the name line, the organisation with its units,
// the card's address with all its parts (or its label), the card's phone,
// e-mail and web address. Empty fields are left out; text values are
// escaped as vCard 3.0 asks (backslash, comma, semicolon, line break).
QByteArray CardVCard(const CardFields& fields);
QByteArray CardVCard(const contacts::Contact& contact);

}  // namespace batch
