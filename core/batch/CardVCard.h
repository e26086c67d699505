#pragma once

#include "vcard/Contact.h"

#include <QByteArray>

namespace batch {

// The fields a card shows, as a vCard 3.0 (UTF-8, CRLF line ends) for the QR
// code on the card's back: the name (N and FN), organisation, the address
// and telephone number of the block the card uses (business, else home;
// the mobile number when the block has none), the first e-mail address and
// the first web address. The address is one ADR with its parts where a
// vCard puts them (not the card's line order). Empty fields are left out; text values are escaped
// as vCard 3.0 asks (backslash, comma, semicolon, line break).
QByteArray CardVCard(const vcard::Contact& contact);

}  // namespace batch
