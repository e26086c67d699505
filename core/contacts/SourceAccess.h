#pragma once

#include <QHash>
#include <QString>

// How the contact sources that are reached over a network (address books
// on a server, directories) are reached: the account and the trust. Every
// such source takes the same, so that a caller reads any source kind the
// same way (contacts::ReadContacts).
namespace contacts {

// How long a request may go without a byte arriving before it is given up.
// Generous: a server may think for half a minute before it answers the
// listing of a large address book (Radicale, 5,000 cards, its cache cold).
inline constexpr int kDefaultTimeoutMs = 60000;
// Entries asked for at once: cards in one CardDAV addressbook-multiget,
// entries in one page of an LDAP search.
inline constexpr int kDefaultMultigetBatch = 250;

// The password is only ever sent over TLS or to the loopback host, and
// appears in no message.
struct SourceAccess {
    QString user;                       // when the URL names none (user@host names its own)
    QString password;                   // for every source without its own in `passwords`
    QHash<QString, QString> passwords;  // by the entry as listed
    QString caFile;                     // PEM or DER certificates trusted besides the system's
    int timeoutMs = kDefaultTimeoutMs;
    int multigetBatch = kDefaultMultigetBatch;

    // The password for `entry`: its own, else the common one.
    QString PasswordFor(const QString& entry) const { return passwords.value(entry, password); }
};

}  // namespace contacts
