#pragma once

#include "address/AddressFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The contact record every reader fills (vCard, CSV, an address book on a
// server) and every consumer reads (cards, inspect, the filters). It sits
// below the readers: this header needs only the address library's
// PostalAddress, so the readers can depend on it without depending on one
// another (see core/contacts/CMakeLists.txt for the layering).
namespace contacts {

// The kinds a TEL, ADR, EMAIL, URL or LABEL is marked with: the words of its TYPE
// parameters, and vCard 2.1's bare parameters (TEL;WORK;FAX).
enum Kind : unsigned {
    kKindWork = 1,
    kKindHome = 2,
    kKindCell = 4,
    kKindFax = 8,
    kKindPager = 16,
    kKindVoice = 32,
};

// How strongly a property is preferred: PREF=1 (vCard 4.0) is the most
// preferred, PREF=100 the least; TYPE=PREF (vCard 3.0) and a bare PREF (2.1)
// count as 1. A property without any of these comes after every marked one.
inline constexpr int kNotPreferred = 101;

// The parts of the structured name (N), as written.
struct NameParts {
    QString family;
    QString given;
    QString additional;
    QString prefixes;
    QString suffixes;

    bool IsEmpty() const;
};

// One postal address as the card needs it: the seven components of ADR as
// written (a line break inside a component stays '\n') and the ISO country
// code a CC parameter or an Apple X-ABADR line gives (the base), with the
// formatted label (a LABEL parameter of the ADR, or a LABEL property of the
// same kind) with its line breaks, its kinds and its preference.
struct PostalAddress : address::PostalAddress {
    QString label;
    unsigned kinds = 0;
    int preference = kNotPreferred;

    // True when every component is blank (the label is no component).
    bool IsEmpty() const;
};

// A telephone number, e-mail or web address with its kinds and preference.
struct ContactValue {
    QString value;
    unsigned kinds = 0;
    int preference = kNotPreferred;
};

// What a plain field holds: one text (QString), a list of texts
// (QStringList) or bytes (QByteArray).
enum class FieldKind { Text, List, Bytes };

// What a plain field is for.
enum class FieldGroup {
    Flat,    // the flat record: one value per field, business and home apart
    Source,  // where the contact was read from
    Card,    // what the card is made from, beside the flat record
};

// The plain fields of the record, each named once, in record order, as
// X(kind, Name, group). The members, their accessors (Name(), SetName(),
// and AppendName() for a list) and the field table (ContactFields.h) are
// all made from this one list, so a field added here is a member, has
// accessors and is in the table at once.
//
// The flat record: text members start empty, list members are empty lists.
// `Photo` holds the decoded bytes of the inline photo and `PhotoExtension`
// "jpg", "gif" or "" when there is none. `Filename` is the path of the file
// the contact came from. Then what the card is made from: the formatted
// name (FN) as the best of its lines (see vcard/VCardReader.h), the
// organisation's units and the decoded bytes of its inline logo (LOGO).
#define QUORLIN_CONTACT_FIELDS(X)          \
    X(Bytes, Photo, Flat)                  \
    X(Text, PhotoExtension, Flat)          \
    X(Text, FirstName, Flat)               \
    X(Text, LastName, Flat)                \
    X(Text, Nickname, Flat)                \
    X(Text, Organization, Flat)            \
    X(Text, Birthday, Flat)                \
    X(Text, Title, Flat)                   \
    X(Text, Role, Flat)                    \
    X(List, Emails, Flat)                  \
    X(List, Urls, Flat)                    \
    X(List, BusinessPhones, Flat)          \
    X(List, HomePhones, Flat)              \
    X(Text, Notes, Flat)                   \
    X(Text, BusinessAddress1, Flat)        \
    X(Text, BusinessAddress2, Flat)        \
    X(Text, BusinessCity, Flat)            \
    X(Text, BusinessState, Flat)           \
    X(Text, BusinessCountry, Flat)         \
    X(Text, BusinessPostal, Flat)          \
    X(Text, HomeAddress1, Flat)            \
    X(Text, HomeAddress2, Flat)            \
    X(Text, HomeCity, Flat)                \
    X(Text, HomeState, Flat)               \
    X(Text, HomeCountry, Flat)             \
    X(Text, HomePostal, Flat)              \
    X(Text, HomeFax, Flat)                 \
    X(Text, Mobile, Flat)                  \
    X(Text, Pager, Flat)                   \
    X(Text, BusinessPostOfficeBox, Flat)   \
    X(Text, BusinessExtendedAddress, Flat) \
    X(Text, HomePostOfficeBox, Flat)       \
    X(Text, Filename, Source)              \
    X(Text, FormattedName, Card)           \
    X(List, OrganizationUnits, Card)       \
    X(Bytes, Logo, Card)

// The C++ type of a field of kind `kind`.
template <FieldKind kind>
struct FieldTypeOf;
template <>
struct FieldTypeOf<FieldKind::Text> {
    using Type = QString;
};
template <>
struct FieldTypeOf<FieldKind::List> {
    using Type = QStringList;
};
template <>
struct FieldTypeOf<FieldKind::Bytes> {
    using Type = QByteArray;
};
template <FieldKind kind>
using FieldType = typename FieldTypeOf<kind>::Type;

// One contact as its reader understood it: the plain fields above, and the
// structured members below them.
class Contact {
public:
#define QUORLIN_CONTACT_ACCESSORS_Text(Name) \
    const QString& Name() const { return m_##Name; } \
    void Set##Name(const QString& value) { m_##Name = value; }
#define QUORLIN_CONTACT_ACCESSORS_List(Name) \
    const QStringList& Name() const { return m_##Name; } \
    void Set##Name(const QStringList& value) { m_##Name = value; } \
    void Append##Name(const QString& value) { m_##Name.append(value); }
#define QUORLIN_CONTACT_ACCESSORS_Bytes(Name) \
    const QByteArray& Name() const { return m_##Name; } \
    void Set##Name(const QByteArray& bytes) { m_##Name = bytes; }
#define QUORLIN_CONTACT_ACCESSORS(kind, Name, group) QUORLIN_CONTACT_ACCESSORS_##kind(Name)
    QUORLIN_CONTACT_FIELDS(QUORLIN_CONTACT_ACCESSORS)
#undef QUORLIN_CONTACT_ACCESSORS
#undef QUORLIN_CONTACT_ACCESSORS_Text
#undef QUORLIN_CONTACT_ACCESSORS_List
#undef QUORLIN_CONTACT_ACCESSORS_Bytes

    // The structured members, written by hand because a field of the table
    // holds texts, and these hold parts with their kinds and preference:
    // the structured name (N) as the best of its lines (see
    // vcard/VCardReader.h), and every address, telephone number and e-mail
    // address in file order with its kinds and preference. The lists are
    // filled in place, hence their non-const accessors.
    const NameParts& StructuredName() const { return m_StructuredName; }
    void SetStructuredName(const NameParts& parts) { m_StructuredName = parts; }
    const QList<PostalAddress>& Addresses() const { return m_Addresses; }
    QList<PostalAddress>& Addresses() { return m_Addresses; }
    const QList<ContactValue>& PhoneNumbers() const { return m_PhoneNumbers; }
    QList<ContactValue>& PhoneNumbers() { return m_PhoneNumbers; }
    const QList<ContactValue>& EmailAddresses() const { return m_EmailAddresses; }
    QList<ContactValue>& EmailAddresses() { return m_EmailAddresses; }
    // The web addresses with their kinds, as far as the reader knows them
    // (Urls() holds every one as text).
    const QList<ContactValue>& WebAddresses() const { return m_WebAddresses; }
    QList<ContactValue>& WebAddresses() { return m_WebAddresses; }

private:
#define QUORLIN_CONTACT_MEMBER(kind, Name, group) FieldType<FieldKind::kind> m_##Name;
    QUORLIN_CONTACT_FIELDS(QUORLIN_CONTACT_MEMBER)
#undef QUORLIN_CONTACT_MEMBER
    NameParts m_StructuredName;
    QList<PostalAddress> m_Addresses;
    QList<ContactValue> m_PhoneNumbers;
    QList<ContactValue> m_EmailAddresses;
    QList<ContactValue> m_WebAddresses;
};

inline bool NameParts::IsEmpty() const
{
    return family.trimmed().isEmpty() && given.trimmed().isEmpty() && additional.trimmed().isEmpty()
           && prefixes.trimmed().isEmpty() && suffixes.trimmed().isEmpty();
}

inline bool PostalAddress::IsEmpty() const
{
    for (const QString* part : {&postOfficeBox, &extended, &street, &locality, &region, &postcode, &country}) {
        if (!part->trimmed().isEmpty())
            return false;
    }
    return true;
}

}  // namespace contacts
