#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

#include <optional>

class QLineEdit;

namespace app {

// "Add Address Book": the URL of a CardDAV address book (or of the account
// that holds it), the user name and the password.
class AddressBookDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddressBookDialog(QWidget* parent = nullptr);

    QString Url() const;
    QString User() const;
    QString Password() const;

    // The list entry of the address book at `url` for `user`: the URL with
    // the user put in (https://user@host/...) and any password taken out.
    // Empty, with `error` set, for a URL the reader refuses
    // (carddav::ProblemWithUrl) or one that is no http(s) URL.
    static QString EntryFor(const QString& url, const QString& user, QString* error);

private:
    QLineEdit* m_url;
    QLineEdit* m_user;
    QLineEdit* m_password;
};

// The passwords of the listed address books, by entry: kept in memory for
// the session and, where a system keyring runs, in it through QtKeychain
// (service "Quorlin", the entry as the key), never in the settings. Without
// a keyring a password is asked for again in each session.
class AddressBookPasswords {
public:
    explicit AddressBookPasswords(bool useKeyring) : m_useKeyring(useKeyring) {}

    // Keeps `password` for `entry`, and stores it in the keyring.
    void Remember(const QString& entry, const QString& password);
    // The password of `entry`: this session's, else the keyring's (read
    // while a local event loop waits for it); none when neither has it.
    std::optional<QString> Find(const QString& entry);

private:
    bool m_useKeyring;
    QHash<QString, QString> m_known;
};

}  // namespace app
