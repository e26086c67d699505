#pragma once

#include "contacts/Contact.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <span>

// The record's plain fields as a table, for code that treats every field
// alike (writing each under its name, comparing two contacts field by
// field) instead of naming each one. The table is made from
// QUORLIN_CONTACT_FIELDS, the list the members are made from, so it holds
// every plain field, in record order. The structured members
// (StructuredName, Addresses, PhoneNumbers, EmailAddresses) are not in it.
namespace contacts {

// One plain field of the record.
struct ContactField {
    const char* name;  // the member's name, as its accessor is called: "FirstName"
    FieldKind kind;
    FieldGroup group;
    // The member's accessors: those of its kind; the others are null.
    const QString& (Contact::*text)() const;
    void (Contact::*setText)(const QString&);
    const QStringList& (Contact::*list)() const;
    void (Contact::*setList)(const QStringList&);
    const QByteArray& (Contact::*bytes)() const;
    void (Contact::*setBytes)(const QByteArray&);
};

// Every plain field, in record order.
std::span<const ContactField> ContactFields();

// The field called `name` (letter case counts, as in the accessor's name);
// null when none is.
const ContactField* ContactFieldNamed(QStringView name);

// The field's texts in `contact`: a text field's text as one value, or no
// value when it is empty; a list field's list as it is; no value for a
// bytes field (bytes are no text: read them through `bytes`).
QStringList ValuesOf(const Contact& contact, const ContactField& field);

}  // namespace contacts
