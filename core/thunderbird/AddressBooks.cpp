/*
 * Finds the address books of the user's Thunderbird profiles and reads their contacts from the
 * SQLite files. Books walks up to three profile roots, each root's profiles.ini and each profile's
 * prefs.js, giving named books with the personal book first and the collected-addresses book last.
 * ReadSource picks books from that list by name, and ReadBooks opens every chosen book first to
 * count its cards, then streams each card to the sink with one running position and total. A card
 * stored as a whole vCard is parsed by the vCard reader, while one stored as separate properties
 * is rebuilt into vCard lines first.
 */
#include "thunderbird/AddressBooks.h"

#include "vcard/CardLines.h"
#include "vcard/VCardReader.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <atomic>

namespace thunderbird {
namespace {

report::Error MakeError(int number, const QString& description)
{
    // Every error carries the reader's source name, kReaderSource, beside its number.
    return report::Error(number, QString::fromLatin1(kReaderSource), description);
}

// The names Thunderbird gives its two own books.
const QString kPersonalBookName = QStringLiteral("Personal Address Book");
// Used as a book's name only when prefs.js gives no description for its file.
const QString kHistoryBookName = QStringLiteral("Collected Addresses");

// The string value of a user_pref line of prefs.js: a JavaScript string in
// double quotes with backslash escapes.
QString PrefString(QStringView quoted)
{
    QString value;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        // Each backslash is dropped and the next character kept, so an escaped quote gives a quote
        // and a doubled backslash one backslash; an escape such as \n gives just the letter. A
        // lone backslash at the end is kept.
        if (quoted[i] == u'\\' && i + 1 < quoted.size())
            ++i;
        value += quoted[i];
    }
    return value;
}

// The address-book entries of prefs.js: for each ldap_2.servers.<key>, its
// file name and description, in the order the file names them.
struct PrefBook {
    // The part of the pref name between "ldap_2.servers." and the next dot.
    QString key;
    QString fileName;
    QString description;
};

QList<PrefBook> PrefBooks(const QString& profile)
{
    QList<PrefBook> books;
    QFile prefs(QDir(profile).filePath(QStringLiteral("prefs.js")));
    if (!prefs.open(QIODevice::ReadOnly | QIODevice::Text))
        return books;
    // Captures the server key, which of the two fields the line sets and the quoted value with its
    // escapes; lines for other prefs, or whose value is not a string, do not match and are
    // skipped.
    static const QRegularExpression kLine(QStringLiteral(
        R"re(^\s*user_pref\(\s*"ldap_2\.servers\.([^".]+)\.(filename|description)"\s*,\s*"((?:[^"\\]|\\.)*)"\s*\)\s*;)re"));
    // Maps a server key to its index in `books`, so a book's filename and description lines merge
    // into one entry in whatever order they come, and the list keeps the order in which each key
    // first appears; a field set twice keeps the later line.
    QHash<QString, qsizetype> byKey;
    while (!prefs.atEnd()) {
        const QString line = QString::fromUtf8(prefs.readLine());
        const QRegularExpressionMatch match = kLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString key = match.captured(1);
        auto at = byKey.constFind(key);
        if (at == byKey.constEnd()) {
            at = byKey.insert(key, books.size());
            books.append({key, QString(), QString()});
        }
        // The reference is taken after any append, so it is not left pointing into storage the
        // append moved.
        PrefBook& book = books[*at];
        (match.captured(2) == u"filename" ? book.fileName : book.description) = PrefString(match.captured(3));
    }
    return books;
}

// One connection of Qt's SQLite driver to a book, read-only and immutable
// (no lock is taken or looked at, nothing is written: a running Thunderbird
// is not disturbed), removed again when it goes.
class BookConnection {
public:
    explicit BookConnection(const QString& path)
    {
        // Each connection needs its own name because Qt registers connections globally by name;
        // the atomic counter keeps names distinct across threads.
        static std::atomic<int> next{0};
        m_name = QStringLiteral("quorlin-thunderbird-%1").arg(next.fetch_add(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        // mode=ro opens the file read-only and immutable=1 lets SQLite skip locking; the driver
        // reads these only because QSQLITE_OPEN_URI makes it take the name as a URI.
        uri.setQuery(QStringLiteral("mode=ro&immutable=1"));
        // Fully encoded, so characters such as spaces or "%" in the path are escaped and not read
        // as part of the query.
        db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        m_opened = db.open();
        if (!m_opened)
            m_error = db.lastError().text();
    }
    // Every QSqlDatabase and QSqlQuery taken from Database() must be gone before this runs, since
    // Qt warns when a connection still in use is removed.
    ~BookConnection() { QSqlDatabase::removeDatabase(m_name); }
    BookConnection(const BookConnection&) = delete;
    BookConnection& operator=(const BookConnection&) = delete;

    // Passing false means fetching the handle never tries to open a connection whose opening
    // failed.
    QSqlDatabase Database() const { return QSqlDatabase::database(m_name, false); }
    bool IsOpen() const { return m_opened; }
    const QString& Error() const { return m_error; }

private:
    QString m_name;
    bool m_opened = false;
    QString m_error;
};

// The vCard lines of a card kept as flat properties (the books before
// Thunderbird 102), as its vCard would have them.
QString FlatCardLines(const QHash<QString, QString>& p)
{
    // An absent property reads as "", which `property` skips.
    const auto v = [&p](const char* name) { return p.value(QLatin1String(name)); };
    QString out;
    const auto property = [&out](const char* name, const char* kinds, const QString& value) {
        if (!value.isEmpty())
            vcard::AppendProperty(out, name, QLatin1String(kinds), value);
    };
    const auto street = [&v](const char* first, const char* second) {
        const QString a = v(first), b = v(second);
        // The two street lines are joined by a newline only when both exist: "1 Main St" with an
        // empty second line stays "1 Main St".
        return a.isEmpty() || b.isEmpty() ? a + b : a + u'\n' + b;
    };
    property("FN", "", v("DisplayName"));
    vcard::AppendStructured(out, "N", QString(), {v("LastName"), v("FirstName"), {}, {}, {}});
    property("NICKNAME", "", v("NickName"));
    property("EMAIL", "INTERNET,PREF", v("PrimaryEmail"));
    property("EMAIL", "INTERNET", v("SecondEmail"));
    property("TEL", "WORK", v("WorkPhone"));
    property("TEL", "HOME", v("HomePhone"));
    property("TEL", "CELL", v("CellularNumber"));
    property("TEL", "FAX", v("FaxNumber"));
    property("TEL", "PAGER", v("PagerNumber"));
    vcard::AppendStructured(out, "ORG", QString(), {v("Company"), v("Department")});
    property("TITLE", "", v("JobTitle"));
    const QString workStreet = street("WorkAddress", "WorkAddress2");
    vcard::AppendStructured(out, "ADR", QStringLiteral("WORK"),
                            {{}, {}, workStreet, v("WorkCity"), v("WorkState"), v("WorkZipCode"), v("WorkCountry")});
    const QString homeStreet = street("HomeAddress", "HomeAddress2");
    vcard::AppendStructured(out, "ADR", QStringLiteral("HOME"),
                            {{}, {}, homeStreet, v("HomeCity"), v("HomeState"), v("HomeZipCode"), v("HomeCountry")});
    property("URL", "WORK", v("WebPage1"));
    property("URL", "HOME", v("WebPage2"));
    property("NOTE", "", v("Notes"));
    // BDAY needs all three parts; month and day are zero-padded, so 1980, 3 and 7 give
    // "1980-03-07".
    if (!v("BirthYear").isEmpty() && !v("BirthMonth").isEmpty() && !v("BirthDay").isEmpty())
        property(
            "BDAY", "",
            QStringLiteral("%1-%2-%3")
                .arg(v("BirthYear"), v("BirthMonth").rightJustified(2, u'0'), v("BirthDay").rightJustified(2, u'0')));
    return out;
}

QString ShownBook(const QString& name, const QString& path)
{
    // "name (path)" in messages, or only the path when the book has no name.
    return name.isEmpty() ? path : QStringLiteral("%1 (%2)").arg(name, path);
}

// The contacts of one open book, their positions running on from
// `*handed` (the contacts handed on before) of `total`; `*stopped` set when
// the sink stopped the reading.
std::optional<report::Error> ReadCards(const QSqlDatabase& db, const QString& path, const QString& name,
                                       const contacts::ContactSink& sink, qsizetype total, qsizetype* handed,
                                       bool* stopped)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The cards in the order they were added, each card's properties together.
    if (!query.exec(QStringLiteral("SELECT p.card, p.name, p.value FROM properties p JOIN "
                                   "(SELECT card, MIN(rowid) AS added FROM properties GROUP BY card) c "
                                   "ON c.card = p.card ORDER BY c.added, p.rowid"))) {
        return MakeError(kUnreadableBook, QStringLiteral("Cannot read the Thunderbird address book %1: %2.")
                                              .arg(ShownBook(name, path), query.lastError().text()));
    }
    QString card;
    QHash<QString, QString> properties;
    // Builds one reading from the properties collected for `card`, passes it on at position
    // *handed and advances it; returns the sink's answer, false meaning stop.
    const auto handOn = [&]() {
        contacts::ContactReading reading;
        // When a card has a "_vCard" property, its text alone makes the contact and the card's
        // other properties are not used.
        const QString vcardText = properties.value(QStringLiteral("_vCard"));
        if (!vcardText.isEmpty()) {
            bool read = false;
            vcard::ReadVCardBytes(vcardText.toUtf8(), path,
                                  [&reading, &read](contacts::ContactReading&& one, qsizetype, qsizetype) {
                                      reading = std::move(one);
                                      read = true;
                                      return false;  // one card per row
                                  });
            // A vCard text yielding no card still gives a reading, one carrying an error, so the
            // positions handed on keep matching the count taken in Open.
            if (!read) {
                reading.contact.SetFilename(path);
                reading.errors.append(
                    MakeError(vcard::kNoVCardFound,
                              QStringLiteral("The card %1 of %2 holds no vCard.").arg(card, ShownBook(name, path))));
            }
        } else {
            reading.contact = vcard::ReadCardLines(FlatCardLines(properties));
            reading.contact.SetFilename(path);
        }
        return sink(std::move(reading), (*handed)++, total);
    };
    while (query.next()) {
        const QString nextCard = query.value(0).toString();
        // The query returns each card's rows together, so a new card id means the previous card is
        // complete; `properties` is empty only before the first row.
        if (nextCard != card && !properties.isEmpty()) {
            if (!handOn()) {
                *stopped = true;
                return std::nullopt;
            }
            properties.clear();
        }
        card = nextCard;
        // A name repeated within one card keeps the value of its last row in rowid order.
        properties.insert(query.value(1).toString(), query.value(2).toString());
    }
    // next() also returns false on a failure; lastError tells that apart from the end, and in that
    // case the card being collected is not handed on.
    if (query.lastError().isValid())
        return MakeError(kUnreadableBook, QStringLiteral("Cannot read the Thunderbird address book %1: %2.")
                                              .arg(ShownBook(name, path), query.lastError().text()));
    // The last card has no following row to trigger it, so it is handed on here.
    if (!properties.isEmpty() && !handOn())
        *stopped = true;
    return std::nullopt;
}

struct OpenBook {
    QString path;
    QString name;
    std::unique_ptr<BookConnection> connection;
    // The number of distinct card ids, set by Open and summed into the total.
    qsizetype count = 0;
};

std::optional<report::Error> Open(OpenBook& book)
{
    // Checked first, so a missing driver is reported even when the file is missing too.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return MakeError(kNoSqliteDriver, QStringLiteral("Cannot read the Thunderbird address book %1: Qt's SQLite "
                                                         "driver is not installed (libqt6sql6-sqlite).")
                                              .arg(ShownBook(book.name, book.path)));
    if (!QFileInfo(book.path).isFile())
        return MakeError(
            kNoBook,
            QStringLiteral("The Thunderbird address book %1 does not exist.").arg(ShownBook(book.name, book.path)));
    // The connection stays in the book even when opening fails; ReadBooks resets it so that book
    // is skipped.
    book.connection = std::make_unique<BookConnection>(book.path);
    const auto unreadable = [&book](const QString& why) {
        return MakeError(kUnreadableBook, QStringLiteral("Cannot read the Thunderbird address book %1: %2.")
                                              .arg(ShownBook(book.name, book.path), why));
    };
    if (!book.connection->IsOpen())
        return unreadable(book.connection->Error());
    QSqlQuery count(book.connection->Database());
    // One reading is handed on per distinct card id, so this count matches what ReadCards will
    // pass on; a file without a properties table fails here.
    if (!count.exec(QStringLiteral("SELECT COUNT(DISTINCT card) FROM properties")) || !count.next())
        return unreadable(count.lastError().text());
    book.count = count.value(0).toLongLong();
    return std::nullopt;
}

// Reads the books in order as one source: the positions run on across
// them. A book that cannot be opened is left out; the first such error is
// returned after the others are read.
std::optional<report::Error> ReadBooks(std::vector<OpenBook>& books, const contacts::ContactSink& sink)
{
    std::optional<report::Error> firstError;
    qsizetype total = 0;
    // The first pass opens every book and sums their counts so that every reading carries the
    // final total; the connections stay open until the second pass reads them.
    for (OpenBook& book : books) {
        if (auto error = Open(book)) {
            book.connection.reset();
            if (!firstError)
                firstError = std::move(error);
            continue;
        }
        // Books with 3 and 5 cards give a total of 8, and the second book's cards get positions 3
        // to 7.
        total += book.count;
    }
    qsizetype handed = 0;
    for (OpenBook& book : books) {
        if (!book.connection)
            continue;
        bool stopped = false;
        auto error = ReadCards(book.connection->Database(), book.path, book.name, sink, total, &handed, &stopped);
        book.connection.reset();
        // When the sink stops, nothing is returned even if an earlier book failed to open;
        // connections not yet read close when `books` is destroyed.
        if (stopped)
            return std::nullopt;
        if (error && !firstError)
            firstError = std::move(error);
    }
    // Reached only when every book opened and was read without error yet none holds a card.
    if (!firstError && total == 0 && !books.empty())
        return MakeError(vcard::kNoVCardFound,
                         QStringLiteral("No contact found in %1.")
                             .arg(books.size() == 1 ? ShownBook(books[0].name, books[0].path)
                                                    : QStringLiteral("the Thunderbird address books")));
    return firstError;
}

}  // namespace

QStringList ProfileRoots(const QString& home)
{
    QStringList roots;
    const QDir dir(home);
    // The plain home-folder root, then the Flatpak and Snap ones; each that exists is returned, in
    // this order.
    for (const char* relative :
         {".thunderbird", ".var/app/org.mozilla.Thunderbird/.thunderbird", "snap/thunderbird/common/.thunderbird"}) {
        const QString root = dir.filePath(QLatin1String(relative));
        if (QFileInfo(root).isDir())
            roots.append(root);
    }
    return roots;
}

QStringList ProfilesIn(const QString& root)
{
    QStringList profiles;
    const QString ini = QDir(root).filePath(QStringLiteral("profiles.ini"));
    if (!QFileInfo(ini).isFile())
        return profiles;
    QSettings settings(ini, QSettings::IniFormat);
    QStringList groups = settings.childGroups();
    // Profile0, Profile1, ... in their numbers' order.
    std::sort(groups.begin(), groups.end(),
              [](const QString& a, const QString& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    for (const QString& group : std::as_const(groups)) {
        if (!group.startsWith(QLatin1String("Profile")))
            continue;
        const QString path = settings.value(group + QStringLiteral("/Path")).toString();
        if (path.isEmpty())
            continue;
        // A missing IsRelative counts as relative, and a relative path is taken from the root
        // folder.
        const bool relative = settings.value(group + QStringLiteral("/IsRelative"), 1).toInt() != 0;
        const QString folder = QDir::cleanPath(relative ? QDir(root).filePath(path) : path);
        // After cleanPath, a folder listed by two groups is kept once.
        if (QFileInfo(folder).isDir() && !profiles.contains(folder))
            profiles.append(folder);
    }
    return profiles;
}

QList<Book> BooksOfProfile(const QString& profile)
{
    QList<Book> books;
    const QDir dir(profile);
    const auto add = [&](const QString& fileName, const QString& name, bool history) {
        const QFileInfo file(dir.filePath(fileName));
        // Only existing files directly in the profile folder are taken; a file name holding a "/"
        // is skipped, as is a path already listed.
        if (!file.isFile() || fileName.contains(u'/'))
            return;
        for (const Book& book : std::as_const(books)) {
            if (book.path == file.filePath())
                return;
        }
        books.append({name, file.filePath(), file.size(), history});
    };
    const QList<PrefBook> prefs = PrefBooks(profile);
    const auto described = [&prefs](const QString& fileName, const QString& fallback) {
        for (const PrefBook& book : prefs) {
            if (book.fileName == fileName && !book.description.isEmpty())
                return book.description;
        }
        return fallback;
    };
    // The personal book comes first, then the other books in prefs.js order, then the history
    // book; when prefs.js names the personal file again, add skips it as a path already listed.
    add(QLatin1String(kPersonalBookFile), described(QLatin1String(kPersonalBookFile), kPersonalBookName), false);
    for (const PrefBook& book : prefs) {
        // Entries whose file name does not end in ".sqlite" are left out, and so is the history
        // file, which is added last below.
        if (!book.fileName.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive)
            || book.fileName == QLatin1String(kHistoryBookFile))
            continue;
        // Without a description, the file name itself is the book's name.
        add(book.fileName, book.description.isEmpty() ? book.fileName : book.description, false);
    }
    add(QLatin1String(kHistoryBookFile), described(QLatin1String(kHistoryBookFile), kHistoryBookName), true);
    return books;
}

QList<Book> Books(const QString& home, bool withHistory)
{
    QList<Book> books;
    for (const QString& root : ProfileRoots(home)) {
        for (const QString& profile : ProfilesIn(root)) {
            for (const Book& book : BooksOfProfile(profile)) {
                // The history book is kept only when withHistory is set.
                if (withHistory || !book.history)
                    books.append(book);
            }
        }
    }
    return books;
}

std::optional<report::Error> ReadBook(const QString& path, const QString& name, const contacts::ContactSink& sink)
{
    std::vector<OpenBook> books;
    books.push_back({path, name, nullptr, 0});
    return ReadBooks(books, sink);
}

std::optional<report::Error> ReadSource(const QString& source, const contacts::SourceAccess&,
                                        const contacts::ContactSink& sink)
{
    // The text after kSourcePrefix is the wanted book's name; empty means every book.
    const QString wanted = source.mid(qsizetype(qstrlen(kSourcePrefix))).trimmed();
    const QString home = QDir::homePath();
    // The history book is offered only when a name is asked for, so it can be chosen by name but
    // is not read when all books are.
    const QList<Book> all = Books(home, !wanted.isEmpty());
    if (ProfileRoots(home).isEmpty())
        return MakeError(kNoBook,
                         QStringLiteral("No Thunderbird profile found (looked in %1).")
                             .arg(QStringList{QStringLiteral("~/.thunderbird"),
                                              QStringLiteral("~/.var/app/org.mozilla.Thunderbird/.thunderbird"),
                                              QStringLiteral("~/snap/thunderbird/common/.thunderbird")}
                                      .join(QStringLiteral(", "))));
    std::vector<OpenBook> books;
    QStringList names;
    for (const Book& book : all) {
        names.append(book.name);
        // Names match without regard to letter case, and every book with the wanted name is read,
        // across all profiles.
        if (wanted.isEmpty() || book.name.compare(wanted, Qt::CaseInsensitive) == 0)
            books.push_back({book.path, book.name, nullptr, 0});
    }
    if (books.empty()) {
        // The names listed in the message, each once.
        names.removeDuplicates();
        const QString found = names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
        return MakeError(
            kNoBook,
            wanted.isEmpty()
                ? QStringLiteral("The Thunderbird profiles hold no address book.")
                : QStringLiteral("No Thunderbird address book is named %1 (there are: %2).").arg(wanted, found));
    }
    return ReadBooks(books, sink);
}

QString NamingPath(const QString& source)
{
    // " Work/Home " after the prefix gives "Work_Home.vcf"; no name gives "thunderbird.vcf".
    QString name = source.mid(qsizetype(qstrlen(kSourcePrefix))).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("thunderbird");
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return name + QStringLiteral(".vcf");
}

}  // namespace thunderbird
