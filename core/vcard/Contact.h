#pragma once

#include "address/AddressFormat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vcard {

// The kinds a TEL, ADR, EMAIL or LABEL is marked with: the words of its TYPE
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

// A telephone number or e-mail address with its kinds and preference.
struct ContactValue {
    QString value;
    unsigned kinds = 0;
    int preference = kNotPreferred;
};

// The flat record of one contact as the reader understood it. Text members
// start empty; list members are empty lists. `Photo` holds the decoded bytes
// of the inline photo and `PhotoExtension` "jpg", "gif" or "" when there is
// none. `Filename` is the path of the file the contact came from.
class Contact {
public:
#define QUORLIN_CONTACT_TEXT(Name) \
    const QString& Name() const { return m_##Name; } \
    void Set##Name(const QString& value) { m_##Name = value; }
#define QUORLIN_CONTACT_LIST(Name) \
    const QStringList& Name() const { return m_##Name; } \
    void Set##Name(const QStringList& value) { m_##Name = value; } \
    void Append##Name(const QString& value) { m_##Name.append(value); }

    const QByteArray& Photo() const { return m_Photo; }
    void SetPhoto(const QByteArray& bytes) { m_Photo = bytes; }
    QUORLIN_CONTACT_TEXT(PhotoExtension)
    QUORLIN_CONTACT_TEXT(FirstName)
    QUORLIN_CONTACT_TEXT(LastName)
    QUORLIN_CONTACT_TEXT(Nickname)
    QUORLIN_CONTACT_TEXT(Organization)
    QUORLIN_CONTACT_TEXT(Birthday)
    QUORLIN_CONTACT_TEXT(Title)
    QUORLIN_CONTACT_TEXT(Role)
    QUORLIN_CONTACT_LIST(Emails)
    QUORLIN_CONTACT_LIST(Urls)
    QUORLIN_CONTACT_LIST(BusinessPhones)
    QUORLIN_CONTACT_LIST(HomePhones)
    QUORLIN_CONTACT_TEXT(Notes)
    QUORLIN_CONTACT_TEXT(BusinessAddress1)
    QUORLIN_CONTACT_TEXT(BusinessAddress2)
    QUORLIN_CONTACT_TEXT(BusinessCity)
    QUORLIN_CONTACT_TEXT(BusinessState)
    QUORLIN_CONTACT_TEXT(BusinessCountry)
    QUORLIN_CONTACT_TEXT(BusinessPostal)
    QUORLIN_CONTACT_TEXT(HomeAddress1)
    QUORLIN_CONTACT_TEXT(HomeAddress2)
    QUORLIN_CONTACT_TEXT(HomeCity)
    QUORLIN_CONTACT_TEXT(HomeState)
    QUORLIN_CONTACT_TEXT(HomeCountry)
    QUORLIN_CONTACT_TEXT(HomePostal)
    QUORLIN_CONTACT_TEXT(HomeFax)
    QUORLIN_CONTACT_TEXT(Mobile)
    QUORLIN_CONTACT_TEXT(Pager)
    QUORLIN_CONTACT_TEXT(BusinessPostOfficeBox)
    QUORLIN_CONTACT_TEXT(BusinessExtendedAddress)
    QUORLIN_CONTACT_TEXT(HomePostOfficeBox)
    QUORLIN_CONTACT_TEXT(Filename)

    // What the card is made from, beside the members above (which keep the
    // flat record's rules): the formatted name (FN) and the structured name
    // (N) each as the best of their lines (see VCardReader.h), the
    // organisation's units, and every address, telephone number and e-mail
    // address in file order with its kinds and preference.
    QUORLIN_CONTACT_TEXT(FormattedName)
    const NameParts& StructuredName() const { return m_StructuredName; }
    void SetStructuredName(const NameParts& parts) { m_StructuredName = parts; }
    QUORLIN_CONTACT_LIST(OrganizationUnits)
    const QList<PostalAddress>& Addresses() const { return m_Addresses; }
    QList<PostalAddress>& Addresses() { return m_Addresses; }
    const QList<ContactValue>& PhoneNumbers() const { return m_PhoneNumbers; }
    QList<ContactValue>& PhoneNumbers() { return m_PhoneNumbers; }
    const QList<ContactValue>& EmailAddresses() const { return m_EmailAddresses; }
    QList<ContactValue>& EmailAddresses() { return m_EmailAddresses; }

#undef QUORLIN_CONTACT_TEXT
#undef QUORLIN_CONTACT_LIST

private:
    QByteArray m_Photo;
    QString m_PhotoExtension, m_FirstName, m_LastName, m_Nickname, m_Organization, m_Birthday, m_Title, m_Role;
    QStringList m_Emails, m_Urls, m_BusinessPhones, m_HomePhones;
    QString m_Notes;
    QString m_BusinessAddress1, m_BusinessAddress2, m_BusinessCity, m_BusinessState, m_BusinessCountry, m_BusinessPostal;
    QString m_HomeAddress1, m_HomeAddress2, m_HomeCity, m_HomeState, m_HomeCountry, m_HomePostal;
    QString m_HomeFax, m_Mobile, m_Pager;
    QString m_BusinessPostOfficeBox, m_BusinessExtendedAddress, m_HomePostOfficeBox;
    QString m_Filename;
    QString m_FormattedName;
    NameParts m_StructuredName;
    QStringList m_OrganizationUnits;
    QList<PostalAddress> m_Addresses;
    QList<ContactValue> m_PhoneNumbers;
    QList<ContactValue> m_EmailAddresses;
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

}  // namespace vcard
