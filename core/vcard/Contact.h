#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vcard {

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
};

}  // namespace vcard
