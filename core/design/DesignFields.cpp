/*
 * Holds the single table of design fields and answers lookups over it. Fields() hands out the
 * whole table, FindField() finds one entry by its exact name, and FieldNames() lists the names of
 * one kind. The table is a constexpr array of Field values whose name and description pointers
 * point to string literals, so the entries, and the pointers FindField returns, stay valid for the
 * whole program. Callers see the table's order: Fields() and FieldNames() keep it, and the
 * loader's error messages list known fields in that order.
 */
#include "design/DesignFields.h"

#include <array>

namespace design {
namespace {

using K = FieldKind;
using S = FieldSource;

// clang-format off
constexpr std::array kFields{
    Field{"name",               K::Text,    S::CardFields, "The name line: the formatted name (FN), else the structured name (N) put together in its script's order."},
    Field{"name.prefix",        K::Text,    S::CardFields, "The honorific prefixes of the structured name (N), e.g. \"Dr.\"."},
    Field{"name.given",         K::Text,    S::CardFields, "The given names of N."},
    Field{"name.additional",    K::Text,    S::CardFields, "The additional (middle) names of N."},
    Field{"name.family",        K::Text,    S::CardFields, "The family names of N."},
    Field{"name.suffix",        K::Text,    S::CardFields, "The honorific suffixes of N, e.g. \"Jr.\"."},
    Field{"nickname",           K::Text,    S::Contact,    "The nickname (NICKNAME)."},
    Field{"title",              K::Text,    S::Contact,    "The job title (TITLE), e.g. \"Sales Director\"."},
    Field{"role",               K::Text,    S::Contact,    "The role or occupation (ROLE)."},
    Field{"organisation",       K::Text,    S::CardFields, "The organisation and its units (ORG), joined with \", \"."},
    Field{"organisation.name",  K::Text,    S::Contact,    "The organisation's name alone: the first part of ORG."},
    Field{"organisation.units", K::Text,    S::Contact,    "The organisation's units, the later parts of ORG, joined with \", \"."},
    Field{"address1",           K::Text,    S::CardFields, "The first line of the card's address, laid out as its country writes addresses."},
    Field{"address2",           K::Text,    S::CardFields, "The second address line."},
    Field{"address3",           K::Text,    S::CardFields, "The third address line."},
    Field{"address4",           K::Text,    S::CardFields, "The fourth address line."},
    Field{"address5",           K::Text,    S::CardFields, "The fifth address line; later lines are joined onto it."},
    Field{"postal1",            K::Text,    S::CardFields, "The first line of the address as a mail piece carries it: laid out as address1, the country line left out for mail within the sender's country, else last and in capitals."},
    Field{"postal2",            K::Text,    S::CardFields, "The second line of the mailing address."},
    Field{"postal3",            K::Text,    S::CardFields, "The third line of the mailing address."},
    Field{"postal4",            K::Text,    S::CardFields, "The fourth line of the mailing address."},
    Field{"postal5",            K::Text,    S::CardFields, "The fifth line of the mailing address; later lines are joined onto it."},
    Field{"address.street",     K::Text,    S::CardFields, "The street of the card's address (ADR), as written."},
    Field{"address.locality",   K::Text,    S::CardFields, "The city or town of the card's address."},
    Field{"address.region",     K::Text,    S::CardFields, "The state, province or region of the card's address."},
    Field{"address.postcode",   K::Text,    S::CardFields, "The postal code of the card's address."},
    Field{"address.country",    K::Text,    S::CardFields, "The country of the card's address, as written."},
    Field{"phone",              K::Text,    S::CardFields, "The card's telephone number: one of the address's kind, else a mobile, else any voice number; never a fax or pager."},
    Field{"phone.main",         K::Text,    S::CardFields, "The work voice number; when the contact has neither a work nor a mobile number, the card's telephone number (a home or unmarked one)."},
    Field{"phone.work",         K::Text,    S::Contact,    "The most preferred work voice number (TEL;TYPE=work)."},
    Field{"phone.home",         K::Text,    S::Contact,    "The most preferred home voice number (TEL;TYPE=home)."},
    Field{"phone.mobile",       K::Text,    S::Contact,    "The most preferred mobile number (TEL;TYPE=cell)."},
    Field{"email",              K::Text,    S::CardFields, "The card's e-mail address: the most preferred, then the first."},
    Field{"email.1",            K::Text,    S::Contact,    "The first e-mail address in order of preference (the same as email)."},
    Field{"email.2",            K::Text,    S::Contact,    "The second e-mail address in order of preference."},
    Field{"web",                K::Text,    S::CardFields, "The first web address (URL)."},
    Field{"note",               K::Text,    S::Contact,    "The note (NOTE)."},
    Field{"photo",              K::Picture, S::Contact,    "The contact's photo (PHOTO)."},
    Field{"logo",               K::Picture, S::Contact,    "The organisation's logo (LOGO), else the company's (--company)."},
};
// clang-format on

}  // namespace

std::span<const Field> Fields()
{
    // The array converts to a span over its own static storage, so nothing is built per call. The
    // span stays valid for the life of the program.
    return kFields;
}

const Field* FindField(QStringView name)
{
    // A linear scan over the thirty-nine entries. The first entry whose name matches wins, so each
    // name must appear once in the table for a lookup to mean one field.
    for (const Field& f : kFields) {
        // The comparison is exact and case-sensitive: "Name" does not find "name".
        // QLatin1StringView wraps the Latin-1 table name, so no QString is built for each entry.
        if (name == QLatin1StringView(f.name))
            return &f;
    }
    // Unknown names give nullptr, and so does the empty name, since no entry is empty. ReadDesign
    // and ReadElement turn nullptr into an "unknown field" error.
    return nullptr;
}

QStringList FieldNames(FieldKind kind)
{
    // Built afresh on each call. The loader calls it only while composing an error message that
    // lists the known fields.
    QStringList names;
    for (const Field& f : kFields) {
        // Two entries, photo and logo, are pictures and all the others are text. So
        // FieldNames(FieldKind::Picture) gives just "photo" and "logo", in that order.
        if (f.kind == kind)
            names.append(QString::fromLatin1(f.name));
    }
    return names;
}

}  // namespace design
