/*
 * Collects a CardDAV address book's URL, user and password in a modal form, turns the URL and user
 * into a list entry that carries no password, and keeps passwords by entry. The dialog's accessors
 * are read after exec(). EntryFor is static and checks the text with the carddav helpers before
 * building the entry string. AddressBookPasswords uses that entry string as its key. It answers
 * from an in-memory hash first and, when built with the keychain library and enabled, writes to
 * and reads from the system keyring under one fixed service name.
 */
#include "AddressBookDialog.h"

#include "carddav/AddressBookUrl.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#ifdef QUORLIN_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace app {
namespace {

// The keyring service every password is filed under; Remember and Find both use it, so a password
// written by one is found by the other.
constexpr const char* kKeyringService = "Quorlin";

}  // namespace

AddressBookDialog::AddressBookDialog(QWidget* parent)
    : QDialog(parent), m_url(new QLineEdit(this)), m_user(new QLineEdit(this)), m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("AddressBookDialog"));
    setWindowTitle(tr("Add Address Book"));
    m_url->setObjectName(QStringLiteral("AddressBookUrl"));
    m_url->setPlaceholderText(QStringLiteral("https://dav.example.org/addressbooks/me/contacts/"));
    m_url->setMinimumWidth(420);
    m_user->setObjectName(QStringLiteral("AddressBookUser"));
    m_password->setObjectName(QStringLiteral("AddressBookPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    // The layout is parented to the dialog, and the widgets added to it end up owned by the dialog
    // too.
    auto* layout = new QFormLayout(this);
    auto* explanation = new QLabel(tr("The address book's URL on its CardDAV server (Nextcloud, iCloud, Fastmail, "
                                      "Radicale, ...), or your account's: every address book found there is read."),
                                   this);
    explanation->setWordWrap(true);
    layout->addRow(explanation);
    layout->addRow(tr("&URL:"), m_url);
    layout->addRow(tr("U&ser:"), m_user);
    layout->addRow(tr("&Password:"), m_password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A user typed into the URL fills the user box.
    connect(m_url, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only for typing, not for setText. A user the box already holds is never
        // overwritten.
        const QUrl url(text.trimmed());
        if (m_user->text().isEmpty() && !url.userName().isEmpty())
            m_user->setText(url.userName());
    });
}

QString AddressBookDialog::Url() const
{
    return m_url->text().trimmed();
}

QString AddressBookDialog::User() const
{
    return m_user->text().trimmed();
}

QString AddressBookDialog::Password() const
{
    // Unlike Url() and User(), the password comes back as typed, spaces included.
    return m_password->text();
}

QString AddressBookDialog::EntryFor(const QString& text, const QString& user, QString* error)
{
    QUrl url(text.trimmed());
    // The check and the QUrl both use the trimmed text, so a user typed into the URL survives
    // unless `user` replaces it.
    if (!carddav::IsAddressBookUrl(text.trimmed())) {
        if (error)
            *error = tr("%1 is not the URL of an address book: it starts with https://.")
                         .arg(carddav::ShownUrl(text.trimmed()));
        return QString();
    }
    // The entry is the key a password is stored under, so it must not carry one itself.
    url.setPassword(QString());
    if (!user.isEmpty())
        url.setUserName(user);
    // Checked after the user is put in, so the problem reported is that of the entry actually
    // returned.
    const QString problem = carddav::ProblemWithUrl(url);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem + u'.';
        return QString();
    }
    return url.toString();
}

void AddressBookPasswords::Remember(const QString& entry, const QString& password)
{
    // Set first and unconditionally, so Find answers for the rest of the session even when the
    // keyring is off or its write fails. A second call for the same entry replaces the password.
    m_known.insert(entry, password);
#ifdef QUORLIN_HAVE_KEYCHAIN
    if (!m_useKeyring)
        return;
    // Written in the background; a failure (no keyring) only means the
    // password is asked for in the next session.
    auto* job = new QKeychain::WritePasswordJob(QString::fromLatin1(kKeyringService));
    // The job deletes itself when done, so Remember neither waits for it nor keeps a pointer to
    // it.
    job->setAutoDelete(true);
    job->setKey(entry);
    job->setTextData(password);
    job->start();
#endif
}

std::optional<QString> AddressBookPasswords::Find(const QString& entry)
{
    // A password known this session never costs a keyring read.
    if (m_known.contains(entry))
        return m_known.value(entry);
#ifdef QUORLIN_HAVE_KEYCHAIN
    if (!m_useKeyring)
        return std::nullopt;
    QKeychain::ReadPasswordJob job(QString::fromLatin1(kKeyringService));
    // The job lives on the stack and its result is read after the loop, so it must not delete
    // itself.
    job.setAutoDelete(false);
    job.setKey(entry);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Blocks this call until the job's finished signal quits the loop. User input is held back
    // meanwhile, but other events still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() == QKeychain::NoError) {
        // Cached so the next Find skips the keyring. A failed read is not cached and is tried
        // again on the next call.
        m_known.insert(entry, job.textData());
        return job.textData();
    }
#endif
    return std::nullopt;
}

}  // namespace app
