#pragma once

#include "contacts/ContactSink.h"
#include "contacts/SourceAccess.h"
#include "report/Error.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Thunderbird's address books: found in the profiles of the user's
// Thunderbird (the ordinary install, Flatpak and Snap), read read-only from
// their SQLite files so that a running Thunderbird is never disturbed.
namespace thunderbird {

// The list entry of every book ("thunderbird:") or of the books of one name
// ("thunderbird:Work").
inline constexpr const char* kSourcePrefix = "thunderbird:";

// Numbers and source of the errors.
inline constexpr int kNoBook = report::kFileNotFound;
inline constexpr int kUnreadableBook = report::kDeviceIoError;
inline constexpr int kNoSqliteDriver = report::kInvalidArgument;
inline constexpr const char* kReaderSource = "ReadThunderbirdBook";

// The file names of the two books every profile has.
inline constexpr const char* kPersonalBookFile = "abook.sqlite";
inline constexpr const char* kHistoryBookFile = "history.sqlite";

struct Book {
    QString name;          // as Thunderbird shows it: "Personal Address Book", "Work", ...
    QString path;          // its SQLite file
    qint64 size = 0;       // the file's size in bytes
    bool history = false;  // "Collected Addresses", left out unless asked for
};

// The folders below `home` where Thunderbird keeps its profiles (those that
// exist): ~/.thunderbird, Flatpak's ~/.var/app/org.mozilla.Thunderbird/
// .thunderbird and Snap's ~/snap/thunderbird/common/.thunderbird.
QStringList ProfileRoots(const QString& home);

// The profile folders profiles.ini lists in `root` (relative or absolute
// paths), those that exist, in the order listed.
QStringList ProfilesIn(const QString& root);

// The address books of one profile folder: abook.sqlite, history.sqlite
// and every other book prefs.js lists (ldap_2.servers.*.filename), each
// named as prefs.js names it (its description), in prefs.js's order after
// the personal book. Only books whose file exists.
QList<Book> BooksOfProfile(const QString& profile);

// Every book of every profile below `home`; the history books only with
// `withHistory`.
QList<Book> Books(const QString& home, bool withHistory = false);

// Reads the book file at `path` into `sink`: each card's vCard (current
// books keep it in the property _vCard) through the vCard reader, or a card
// of flat properties (older books: FirstName, LastName, DisplayName,
// PrimaryEmail, WorkPhone, ...) mapped to the same vCard properties. Opened
// read-only and immutable through Qt's SQLite driver. Each contact's
// Filename is `path`. An unreadable or damaged file gives an error naming
// `name` and the file.
std::optional<report::Error> ReadBook(const QString& path, const QString& name, const contacts::ContactSink& sink);

// The source "thunderbird:" or "thunderbird:NAME" (name matched without
// letter case) read from the user's home: every book (but the collected
// addresses) or those named so. A missing profile or book says where it was
// looked for and which books there are; a book that cannot be read is
// reported and the others are still read.
std::optional<report::Error> ReadSource(const QString& source, const contacts::SourceAccess& access,
                                        const contacts::ContactSink& sink);

// The path outputs of `source` are named after: "thunderbird.vcf" for
// every book, "<NAME>.vcf" for one.
QString NamingPath(const QString& source);

}  // namespace thunderbird
