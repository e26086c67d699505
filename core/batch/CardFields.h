#pragma once

#include "contacts/Contact.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace batch {

// The address slots of the card.
inline constexpr int kAddressLines = 5;

// What a contact's card shows, worked out once: the front (PlaceContact)
// and the QR code on the back (CardVCard) are both made from it, so they
// never disagree.
struct CardFields {
    QString name;                 // the name line (see CardName)
    contacts::NameParts nameParts;   // N as the contact had it
    QString formattedName;        // FN as the contact had it
    QStringList organisation;     // the organisation's units, empty ones left out
    // The address the card shows (IsEmpty() and no label when there is
    // none), whether it is the work address, and its lines as the card
    // lays them out: at most kAddressLines, none of them empty.
    contacts::PostalAddress address;
    bool workAddress = false;
    QStringList addressLines;
    bool addressJoined = false;   // lines had to be joined to fit the slots
    contacts::ContactValue phone;    // value empty when the contact has none
    QString email;
    QString web;

    // True when nothing would show on the card: no name, organisation,
    // address, phone, e-mail, web address.
    bool IsBlank() const;
};

// The name line: the formatted name (FN) when the contact has a non-empty
// one; else N composed as prefix, given, additional names, family name and
// suffix, or for names written in Han, Kana or Hangul the family name first
// without a space; else empty.
QString CardName(const contacts::Contact& contact);

// The fields of `contact`'s card:
// - the address: the work address when the contact has one with a street,
//   post office box, extended address, country or label, or has no other
//   address; else the home (or untyped) address. Of several of one kind the
//   most preferred, then the first. Laid out as its country writes it
//   (address/AddressFormat.h), or from its label when it has no components.
// - the phone: the first number of the address's kind (work numbers for a
//   work address, home and untyped ones for a home address), else the first
//   mobile, else any other voice number: work, mobile, then home. Never a
//   fax or pager. Within a kind the most preferred comes first, and a number
//   marked preferred comes before those of other kinds unless the address's
//   kind has a preferred number of its own.
// - the e-mail and web address: those of the address's kind first (for a
//   work address TYPE=WORK, then those marked neither work nor home, then
//   home ones; for a home address the other way round), the most preferred
//   first within each, then the first. Without an address, the most
//   preferred, then the first.
CardFields CardFieldsOf(const contacts::Contact& contact);

// The lines of the card's address (`fields.address`) fitted into at most
// `maxLines` lines: a label's lines joined from the top, an address's by
// the address's own rule (address::AddressLines: street lines first, the
// country kept on its line). `*joined` tells whether any were joined.
// CardFieldsOf fills `addressLines` with this for kAddressLines.
QStringList CardAddressLines(const CardFields& fields, int maxLines, bool* joined);

// The lines of the card's address as a mail piece carries it, fitted into
// at most `maxLines` lines as CardAddressLines fits them: for mail within
// the sender's country (address::HomeCountry) no country line; else the
// destination country's English name in capitals on the last line (the
// written country in capitals when it is not known). A label's lines stay
// as written.
QStringList PostalAddressLines(const CardFields& fields, int maxLines, bool* joined);

// Only the name line, organisation and e-mail address of CardFieldsOf (the
// other members left empty), for what looks at those alone: a fraction of
// the cost, the address and phone not being chosen. The e-mail address is
// chosen as for a card without an address.
CardFields CardTextFieldsOf(const contacts::Contact& contact);

// The values of the design fields (design/DesignFields.h) beyond those a
// card's SheetContent holds as members, by field name, for `contact` whose
// card fields are `fields`; blank values are left out. The phones by kind
// are each the most preferred voice number of that kind (never a fax or
// pager); "phone.home" takes numbers marked home only.
QHash<QString, QString> DesignFieldsOf(const contacts::Contact& contact, const CardFields& fields);

}  // namespace batch
