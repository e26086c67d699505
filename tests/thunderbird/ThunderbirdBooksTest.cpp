// Thunderbird's address books: profiles found as Thunderbird lists them,
// books named as prefs.js names them, read read-only from real SQLite files
// (a current book of vCards, an older one of flat properties), each contact
// giving the card its vCard file gives.

#include "thunderbird/AddressBooks.h"

#include "contacts/ContactSource.h"

#include "CardOfContact.h"
#include "TempTree.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// A small PNG of one solid colour. It gives a valid photo that the book and the vCard file must
// both decode to the same picture.
QByteArray PngPhoto()
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Ann as Thunderbird 102 and later keep her: a vCard 4.0 with her photo.
QByteArray AnnVCard()
{
    // The PHOTO line is a data URL holding the PNG in base64. The same bytes go into the book and
    // into ann.vcf, so the two photos can be compared exactly.
    return "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\nORG:Acme;Sales\r\nTITLE:Buyer\r\n"
           "EMAIL;PREF=1:ann@example.com\r\nTEL;TYPE=work;VALUE=TEXT:+44 20 7946 0000\r\n"
           "ADR;TYPE=work:;;1 High Street;London;;N1 9GU;United Kingdom\r\n"
           "PHOTO;VALUE=URL:data:image/png;base64,"
           + PngPhoto().toBase64() + "\r\nEND:VCARD\r\n";
}

// Bo as an older Thunderbird kept him, property by property, and the same
// as a vCard.
const QList<std::pair<const char*, const char*>> kBoFlat = {
    {"FirstName", "Bo"},
    {"LastName", "Ek"},
    {"DisplayName", "Bo Ek"},
    {"PrimaryEmail", "bo@example.org"},
    {"WorkPhone", "+46 8 123 456"},
    {"CellularNumber", "+46 70 123 4567"},
    {"Company", "Ek & Co"},
    {"JobTitle", "Owner"},
    {"WorkAddress", "Storgatan 1"},
    {"WorkAddress2", "Box 12"},
    {"WorkCity", "Stockholm"},
    {"WorkZipCode", "111 22"},
    {"WorkCountry", "Sweden"},
    {"PopularityIndex", "3"},
};
// This is the kBoFlat contact as vCard 3.0. The two street lines are joined by an escaped newline
// in the street part, and the work and cell numbers are separate TEL lines; PopularityIndex has no
// vCard line.
const QByteArray kBoVCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bo Ek\r\nN:Ek;Bo;;;\r\nORG:Ek & Co\r\nTITLE:Owner\r\n"
    "EMAIL;TYPE=INTERNET,PREF:bo@example.org\r\nTEL;TYPE=WORK:+46 8 123 456\r\n"
    "TEL;TYPE=CELL:+46 70 123 4567\r\n"
    "ADR;TYPE=WORK:;;Storgatan 1\\nBox 12;Stockholm;;111 22;Sweden\r\nEND:VCARD\r\n";

// Writes a book: each card's properties, as Thunderbird's `properties`
// table holds them.
void MakeBook(const QString& path, const QList<QList<std::pair<QString, QString>>>& cards)
{
    {
        // A named connection leaves the default one alone. The inner block destroys the
        // QSqlDatabase and the QSqlQuery before removeDatabase, because Qt warns when a connection
        // is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"make-book"_s);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery query(db);
        query.exec(u"PRAGMA synchronous = OFF"_s);  // a test's file: no waiting for the disk
        ASSERT_TRUE(query.exec(u"CREATE TABLE properties (card TEXT, name TEXT, value TEXT)"_s));
        ASSERT_TRUE(query.exec(u"CREATE TABLE lists (uid TEXT PRIMARY KEY, name TEXT)"_s));
        // One prepared insert is reused for every row; each exec consumes the three values bound
        // since the previous exec, in that order.
        ASSERT_TRUE(query.prepare(u"INSERT INTO properties VALUES (?, ?, ?)"_s));
        // All rows are written in one transaction and committed at the end.
        ASSERT_TRUE(db.transaction());
        int number = 0;
        for (const auto& card : cards) {
            // Cards get the uids card-1, card-2 and so on, in list order; the rows that share a
            // uid make up one contact.
            const QString uid = u"card-%1"_s.arg(++number);
            for (const auto& [name, value] : card) {
                query.addBindValue(uid);
                query.addBindValue(name);
                query.addBindValue(value);
                ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
            }
        }
        ASSERT_TRUE(db.commit());
        db.close();
    }
    // No handle is left after the block, so the connection can be dropped and its name reused by
    // the next MakeBook call.
    QSqlDatabase::removeDatabase(u"make-book"_s);
}

QList<std::pair<QString, QString>> VCardCard(const QByteArray& vcard)
{
    // A card of a current book: the whole vCard under `_vCard`, plus a PopularityIndex row.
    return {{u"_vCard"_s, QString::fromUtf8(vcard)}, {u"PopularityIndex"_s, u"0"_s}};
}

QList<std::pair<QString, QString>> FlatCard(const QList<std::pair<const char*, const char*>>& properties)
{
    // The older book's name and value pairs become rows unchanged, one row per property.
    QList<std::pair<QString, QString>> card;
    for (const auto& [name, value] : properties)
        card.append({QString::fromUtf8(name), QString::fromUtf8(value)});
    return card;
}

QByteArray SimpleCard(const QByteArray& name)
{
    // A vCard with only a formatted name, for contacts that only have to be counted and named.
    return "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + name + "\r\nEND:VCARD\r\n";
}

// The home folder used while it lives (Thunderbird's profiles are looked
// for there).
class HomeFolder {
public:
    // HOME is replaced for this scope and restored on destruction, so later tests do not go on
    // looking in a temporary home.
    explicit HomeFolder(const QString& home) : m_old(qgetenv("HOME")) { qputenv("HOME", home.toLocal8Bit()); }
    ~HomeFolder() { qputenv("HOME", m_old); }

private:
    QByteArray m_old;
};

QStringList NamesOf(const contacts::FileReading& reading)
{
    // The formatted names in reading order, so a whole reading can be compared with one list.
    QStringList names;
    for (const contacts::ContactReading& one : reading.contacts)
        names.append(one.contact.FormattedName());
    return names;
}

}  // namespace

// A home with Thunderbird's ordinary profile folder (two profiles, one
// with the personal, history, an older and a damaged book) and a Flatpak
// one.
class ThunderbirdBooks : public TempTreeTest {
protected:
    void SetUp() override
    {
        TempTreeTest::SetUp();
        m_home = Folder(u"home"_s);
        // Profile1 ("spare") comes first in the file, but Profile0 carries Default=1; the first
        // test expects the default profile to be listed first.
        Write(u"home/.thunderbird/profiles.ini"_s,
              "[General]\nStartWithLastProfile=1\nVersion=2\n\n"
              "[Profile1]\nName=spare\nIsRelative=1\nPath=Profiles/spare\n\n"
              "[Profile0]\nName=default\nIsRelative=1\nPath=Profiles/abc.default\nDefault=1\n\n"
              "[Install4F96D1932A9F858E]\nDefault=Profiles/abc.default\n");
        m_profile = Folder(u"home/.thunderbird/Profiles/abc.default"_s);
        Folder(u"home/.thunderbird/Profiles/spare"_s);
        // Neither pab nor history has a description, yet the tests expect them to be named
        // "Personal Address Book" and "Collected Addresses". "gone" names a file that is never
        // made, and "corp" has only a uri, so neither should be listed. The escaped quotes must
        // come out as plain quotes.
        Write(u"home/.thunderbird/Profiles/abc.default/prefs.js"_s,
              "// Mozilla User Preferences\n"
              "user_pref(\"ldap_2.servers.history.filename\", \"history.sqlite\");\n"
              "user_pref(\"ldap_2.servers.pab.filename\", \"abook.sqlite\");\n"
              "user_pref(\"ldap_2.servers.oldwork.description\", \"Old \\\"Work\\\"\");\n"
              "user_pref(\"ldap_2.servers.oldwork.filename\", \"abook-1.sqlite\");\n"
              "user_pref(\"ldap_2.servers.broken.description\", \"Broken\");\n"
              "user_pref(\"ldap_2.servers.broken.filename\", \"abook-2.sqlite\");\n"
              "user_pref(\"ldap_2.servers.gone.description\", \"Gone\");\n"
              "user_pref(\"ldap_2.servers.gone.filename\", \"abook-3.sqlite\");\n"
              "user_pref(\"ldap_2.servers.corp.description\", \"Corporate LDAP\");\n"
              "user_pref(\"ldap_2.servers.corp.uri\", \"ldap://ldap.example.com/dc=example\");\n");
        // The personal book holds two vCard cards, abook-1 holds one card of flat properties, and
        // history.sqlite holds one collected card.
        MakeBook(m_profile + u"/abook.sqlite"_s, {VCardCard(AnnVCard()), VCardCard(SimpleCard("Cid Ray"))});
        MakeBook(m_profile + u"/abook-1.sqlite"_s, {FlatCard(kBoFlat)});
        MakeBook(m_profile + u"/history.sqlite"_s, {VCardCard(SimpleCard("Collected Person"))});
        // 4096 bytes of 'x' make a non-empty file that is not SQLite: the broken book, which is
        // listed but cannot be read.
        Write(u"home/.thunderbird/Profiles/abc.default/abook-2.sqlite"_s, QByteArray(4096, 'x'));
        // This profile has an absolute path (IsRelative=0) outside its root and no prefs.js, yet
        // its abook.sqlite is expected to be listed as the personal book.
        Write(u"home/.var/app/org.mozilla.Thunderbird/.thunderbird/profiles.ini"_s,
              "[Profile0]\nName=flat\nIsRelative=0\nPath=" + Path(u"home/flatpak-profile"_s).toUtf8() + "\n");
        Folder(u"home/flatpak-profile"_s);
        MakeBook(Path(u"home/flatpak-profile/abook.sqlite"_s), {VCardCard(SimpleCard("Dee Fox"))});
    }

    QString m_home;
    QString m_profile;
};

TEST_F(ThunderbirdBooks, ProfilesAndBooksAreFoundAsThunderbirdListsThem)
{
    // The ordinary root comes before the Flatpak root.
    EXPECT_EQ(thunderbird::ProfileRoots(m_home),
              (QStringList{m_home + u"/.thunderbird"_s, m_home + u"/.var/app/org.mozilla.Thunderbird/.thunderbird"_s}));
    EXPECT_EQ(thunderbird::ProfilesIn(m_home + u"/.thunderbird"_s),
              (QStringList{m_profile, m_home + u"/.thunderbird/Profiles/spare"_s}));
    QStringList books;
    // Passing true includes the collected-addresses book; each entry becomes "name file", with "
    // history" added for that book.
    for (const thunderbird::Book& book : thunderbird::Books(m_home, true))
        books.append(
            u"%1 %2%3"_s.arg(book.name, QFileInfo(book.path).fileName(), book.history ? u" history"_s : QString()));
    // In the default profile, the history book is listed after the others although prefs.js names
    // it first. The spare profile holds no books, and the Flatpak book comes last.
    EXPECT_EQ(books, (QStringList{u"Personal Address Book abook.sqlite"_s, u"Old \"Work\" abook-1.sqlite"_s,
                                  u"Broken abook-2.sqlite"_s, u"Collected Addresses history.sqlite history"_s,
                                  u"Personal Address Book abook.sqlite"_s}))
        << "the book whose file is gone and the LDAP directory are not listed";
    // Four is the five books above minus the history one.
    EXPECT_EQ(thunderbird::Books(m_home).size(), 4) << "collected addresses left out by default";
    // The first book, the personal one, is a real SQLite file, so its size is above zero.
    EXPECT_GT(thunderbird::Books(m_home).first().size, 0);
}

// Every contact of a book gives the card its vCard file gives, the current
// book's vCards and the older book's flat properties alike.
TEST_F(ThunderbirdBooks, EachBookGivesTheCardsOfTheSameContactsVCardFiles)
{
    // The .vcf files hold the same contacts, and reading them through ReadContacts gives the
    // reference cards.
    const QString annFile = Write(u"ann.vcf"_s, AnnVCard());
    const QString boFile = Write(u"bo.vcf"_s, kBoVCard);
    contacts::FileReading ann;
    // ReadBook returns an error only on failure, so an empty result means success. The callback
    // keeps every contact it is given.
    ann.fileError = thunderbird::ReadBook(m_profile + u"/abook.sqlite"_s, u"Personal Address Book"_s,
                                          [&ann](contacts::ContactReading&& one, qsizetype, qsizetype) {
                                              ann.contacts.append(std::move(one));
                                              return true;
                                          });
    ASSERT_FALSE(ann.fileError) << ann.fileError->Description().toStdString();
    ASSERT_EQ(NamesOf(ann), (QStringList{u"Ann Lee"_s, u"Cid Ray"_s}));
    // value(0) yields a default contact when the file gives none, so the photo check below fails
    // instead of indexing past the end.
    const contacts::Contact annFromFile = contacts::ReadContacts(annFile).contacts.value(0).contact;
    ASSERT_FALSE(annFromFile.Photo().isEmpty());
    // CardOfContact covers every placed caption, the code, the extra fields and a hash of the
    // photo; the photos are also compared directly on the next line.
    EXPECT_EQ(CardOfContact(ann.contacts[0].contact), CardOfContact(annFromFile));
    EXPECT_EQ(ann.contacts[0].contact.Photo(), annFromFile.Photo());
    // A contact read from a book names the book's file as its file.
    EXPECT_EQ(ann.contacts[0].contact.Filename(), m_profile + u"/abook.sqlite"_s);

    contacts::FileReading bo;
    // The older book has no `_vCard` row, so this contact is built from flat properties alone and
    // must still match the vCard 3.0 file's card.
    bo.fileError = thunderbird::ReadBook(m_profile + u"/abook-1.sqlite"_s, u"Old"_s,
                                         [&bo](contacts::ContactReading&& one, qsizetype, qsizetype) {
                                             bo.contacts.append(std::move(one));
                                             return true;
                                         });
    ASSERT_FALSE(bo.fileError);
    ASSERT_EQ(bo.contacts.size(), 1);
    EXPECT_EQ(CardOfContact(bo.contacts[0].contact),
              CardOfContact(contacts::ReadContacts(boFile).contacts.value(0).contact));
}

TEST_F(ThunderbirdBooks, TheSourceReadsEveryBookOrOneByNameAndReportsTheBadOnes)
{
    // The "thunderbird:" source looks for profiles under HOME, so HOME points at the fixture's
    // home for the whole loop.
    HomeFolder home(m_home);
    const struct {
        const char* source;
        QStringList names;
        const char* error;  // a part of the error, or nothing
    } kCases[] = {
        {"thunderbird:", {u"Ann Lee"_s, u"Cid Ray"_s, u"Bo Ek"_s, u"Dee Fox"_s}, "Broken"},
        {"thunderbird:old \"work\"", {u"Bo Ek"_s}, nullptr},
        {"THUNDERBIRD:Collected Addresses", {u"Collected Person"_s}, nullptr},
        {"thunderbird:Personal Address Book", {u"Ann Lee"_s, u"Cid Ray"_s, u"Dee Fox"_s}, nullptr},
        {"thunderbird:Broken", {}, "Cannot read the Thunderbird address book Broken ("},
        {"thunderbird:Nobody",
         {},
         "No Thunderbird address book is named Nobody (there are: Personal Address Book, "
         "Old \"Work\", Broken, Collected Addresses)"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.source);
        // `positions` and `total` record the index and count arguments of each call.
        QList<qsizetype> positions;
        qsizetype total = -1;
        contacts::FileReading reading;
        reading.fileError = contacts::ReadContacts(
            QString::fromUtf8(c.source), [&](contacts::ContactReading&& one, qsizetype index, qsizetype count) {
                positions.append(index);
                total = count;
                reading.contacts.append(std::move(one));
                return true;
            });
        EXPECT_EQ(NamesOf(reading), c.names);
        // Indexes run 0, 1, 2… across every book the source reads, not starting again for each
        // book.
        for (qsizetype i = 0; i < positions.size(); ++i)
            EXPECT_EQ(positions[i], i);
        if (!c.names.isEmpty()) {
            // The count is the size of the whole source, and it is checked only when contacts
            // came.
            EXPECT_EQ(total, c.names.size());
        }
        if (c.error) {
            ASSERT_TRUE(reading.fileError);
            EXPECT_TRUE(reading.fileError->Description().contains(QString::fromUtf8(c.error)))
                << reading.fileError->Description().toStdString();
        } else {
            EXPECT_FALSE(reading.fileError) << reading.fileError->Description().toStdString();
        }
    }
    // The source with no book name is named "thunderbird.vcf"; a slash in a book name becomes an
    // underscore.
    EXPECT_EQ(contacts::NamingPath(u"thunderbird:"_s), u"thunderbird.vcf"_s);
    EXPECT_EQ(contacts::NamingPath(u"thunderbird:Work/Team"_s), u"Work_Team.vcf"_s);
}

TEST_F(ThunderbirdBooks, AHomeWithoutThunderbirdSaysWhereItLooked)
{
    // An empty home has no profile root at all, so the error has to say where it looked.
    HomeFolder home(Folder(u"empty-home"_s));
    const contacts::FileReading reading = contacts::ReadContacts(u"thunderbird:"_s);
    ASSERT_TRUE(reading.fileError);
    EXPECT_TRUE(
        reading.fileError->Description().startsWith(u"No Thunderbird profile found (looked in ~/.thunderbird"_s))
        << reading.fileError->Description().toStdString();
}

// A book Thunderbird holds open and locked is read as it is, and nothing
// is written beside it or into it.
TEST_F(ThunderbirdBooks, ABookIsReadWithoutDisturbingARunningThunderbird)
{
    // The file's bytes, its modification time and the folder listing are taken before the read, to
    // compare afterwards.
    const QString path = m_profile + u"/abook.sqlite"_s;
    const QDateTime modified = QFileInfo(path).lastModified();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QStringList filesBefore = FilesIn(m_profile);
    {
        // This second connection stands in for a running Thunderbird. In SQLite's default journal
        // mode, an exclusive transaction keeps other connections from reading, yet ReadBook must
        // return no error and both contacts.
        QSqlDatabase running = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"running-thunderbird"_s);
        running.setDatabaseName(path);
        ASSERT_TRUE(running.open());
        QSqlQuery lock(running);
        ASSERT_TRUE(lock.exec(u"BEGIN EXCLUSIVE"_s)) << lock.lastError().text().toStdString();
        qsizetype read = 0;
        EXPECT_FALSE(thunderbird::ReadBook(path, u"Personal Address Book"_s,
                                           [&read](contacts::ContactReading&&, qsizetype, qsizetype) {
                                               ++read;
                                               return true;
                                           }));
        EXPECT_EQ(read, 2);
        // Rolling back releases the lock; the transaction wrote nothing.
        ASSERT_TRUE(lock.exec(u"ROLLBACK"_s));
        running.close();
    }
    // The connection is dropped only once the block has destroyed its handles, as in MakeBook.
    QSqlDatabase::removeDatabase(u"running-thunderbird"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unchanged bytes, modification time and folder listing show that nothing was written into the
    // book and no journal or other file was left beside it.
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), modified);
    EXPECT_EQ(FilesIn(m_profile), filesBefore);
}
