/*
 * Holds the one table of readers and every lookup over it. A source is first matched against the
 * URL prefixes of each row. Failing that, its file name is matched against the patterns of the
 * rows that read bytes, and the first row (vCard) is the fallback. ReadContacts calls the chosen
 * row's readSource, and the collecting overload gathers every contact into a FileReading. Rows
 * with a namingPath supply the name that outputs take for sources that are not files.
 */
#include "contacts/ContactSource.h"

#include "carddav/AddressBookReader.h"
#include "carddav/AddressBookUrl.h"
#include "contacts/CsvReader.h"
#include "directory/DirectoryReader.h"
#include "thunderbird/AddressBooks.h"
#include "paths/PathHelpers.h"

namespace contacts {

namespace {

// For "*.vcf" the suffix ".vcf" is compared with the end of the name without letter case, so
// "Card.VCF" matches.
bool MatchesPattern(const QString& fileName, const QString& pattern)
{
    // Every pattern of the table is "*" and a suffix.
    return fileName.endsWith(QStringView(pattern).sliced(1), Qt::CaseInsensitive);
}

const Reader* MatchingReader(const QString& path)
{
    const QString fileName = paths::GetFileName(path);
    for (const Reader& reader : Readers()) {
        // Only rows that can read bytes are matched by name; the URL rows carry no patterns and
        // are skipped here.
        if (!reader.IsFileFormat())
            continue;
        for (const QString& pattern : reader.patterns) {
            if (MatchesPattern(fileName, pattern))
                return &reader;
        }
    }
    return nullptr;
}

// Adapts a file reader that takes no access to the ReadSourceFunction signature by dropping
// `access`. The function is a template argument, so each instance is a plain function and its
// address fits the table's pointer field.
template <std::optional<report::Error> (*readFile)(const QString&, const ContactSink&)>
std::optional<report::Error> ReadFile(const QString& path, const SourceAccess&, const ContactSink& sink)
{
    return readFile(path, sink);
}

QString AddressBookNamingPath(const QString& source)
{
    // ".vcf" is the extension OutputBaseName takes off: a name with dots
    // of its own ("dav.example.org") stays whole.
    return carddav::AddressBookBaseName(source) + QStringLiteral(".vcf");
}

}  // namespace

const QList<Reader>& Readers()
{
    // Built once, on the first call. Row order matters: the first row is the fallback for
    // unmatched names, and both MatchingReader and UrlReaderOf return the first row that matches.
    static const QList<Reader> kReaders = {
        {.name = QStringLiteral("vcard"),
         .title = QStringLiteral("vCard"),
         .patterns = {QStringLiteral("*.vcf"), QStringLiteral("*.vcard")},
         .readSource = &ReadFile<&vcard::ReadVCardFile>,
         .readBytes = &vcard::ReadVCardBytes},
        {.name = QStringLiteral("csv"),
         .title = QStringLiteral("CSV"),
         .patterns = {QStringLiteral("*.csv")},
         .readSource = &ReadFile<&ReadCsvFile>,
         .readBytes = &ReadCsvBytes},
        {.name = QStringLiteral("carddav"),
         .title = QStringLiteral("CardDAV"),
         .urlPrefixes = {QStringLiteral("http://"), QStringLiteral("https://")},
         .readSource = &carddav::ReadAddressBook,
         .namingPath = &AddressBookNamingPath},
        {.name = QStringLiteral("ldap"),
         .title = QStringLiteral("LDAP"),
         .urlPrefixes = {QStringLiteral("ldap://"), QStringLiteral("ldaps://")},
         .readSource = &directory::ReadDirectory,
         .namingPath = &directory::NamingPath},
        {.name = QStringLiteral("thunderbird"),
         .title = QStringLiteral("Thunderbird"),
         .urlPrefixes = {QString::fromLatin1(thunderbird::kSourcePrefix)},
         .readSource = &thunderbird::ReadSource,
         .namingPath = &thunderbird::NamingPath},
    };
    return kReaders;
}

const Reader* ReaderNamed(QStringView name)
{
    for (const Reader& reader : Readers()) {
        // URL rows are skipped, so ReaderNamed("carddav") returns null even though a row has that
        // name.
        if (reader.IsFileFormat() && name.compare(reader.name, Qt::CaseInsensitive) == 0)
            return &reader;
    }
    return nullptr;
}

const Reader& ReaderForPath(const QString& path)
{
    const Reader* reader = MatchingReader(path);
    // An unmatched name falls back to the first row: "notes.txt" is read as vCard.
    return reader ? *reader : Readers().first();
}

const Reader* UrlReaderOf(const QString& source)
{
    for (const Reader& reader : Readers()) {
        for (const QString& prefix : reader.urlPrefixes) {
            if (source.startsWith(prefix, Qt::CaseInsensitive))
                return &reader;
        }
    }
    return nullptr;
}

const Reader& ReaderForSource(const QString& source)
{
    const Reader* reader = UrlReaderOf(source);
    return reader ? *reader : ReaderForPath(source);
}

QString NamingPath(const QString& source)
{
    const Reader& reader = ReaderForSource(source);
    // A row without namingPath is a file format, and its outputs are named after the source
    // itself.
    return reader.namingPath ? reader.namingPath(source) : source;
}

bool HasContactFileName(const QString& path)
{
    return MatchingReader(path) != nullptr;
}

QStringList FilePatterns()
{
    QStringList patterns;
    // URL rows have empty pattern lists, so only file formats add patterns here.
    for (const Reader& reader : Readers())
        patterns += reader.patterns;
    return patterns;
}

QString ReaderNames()
{
    QStringList names;
    for (const Reader& reader : Readers()) {
        if (reader.IsFileFormat())
            names.append(reader.name);
    }
    return names.join(u'|');
}

paths::TreeFiles ContactFilesInTree(const QString& folder, const paths::ScanOptions& options)
{
    // The patterns are joined with ';' into the single filter string that FilesInTree takes.
    return paths::FilesInTree(folder, FilePatterns().join(u';'), options);
}

std::optional<report::Error> ReadContacts(const QString& source, const ContactSink& sink, const SourceAccess& access)
{
    return ReaderForSource(source).readSource(source, access, sink);
}

std::optional<report::Error> ReadContactBytes(const QByteArray& bytes, const Reader& reader, const QString& path,
                                              const ContactSink& sink)
{
    return reader.readBytes(bytes, path, sink);
}

FileReading ReadContacts(const QString& source, const SourceAccess& access)
{
    FileReading reading;
    // The sink keeps every contact and never stops the reading. Any error the reader returns is
    // stored next to the contacts gathered before it.
    reading.fileError = ReadContacts(
        source,
        [&reading](ContactReading&& contact, qsizetype index, qsizetype count) {
            // The count is known when the first contact arrives, so reserving at index 0 makes one
            // allocation for the whole file.
            if (index == 0)
                reading.contacts.reserve(count);
            reading.contacts.append(std::move(contact));
            return true;
        },
        access);
    return reading;
}

bool NoContactsFound(const report::Error& error)
{
    return error.Number() == vcard::kNoVCardFound || error.Number() == kCsvNoContacts;
}

QString NoContactsText(const QString& source)
{
    // This compares addresses, not names. Every source whose name is not matched to the CSV row
    // resolves to the first row and gets the vCard text; only a CSV name gets the generic text.
    if (&ReaderForPath(source) == &Readers().first())
        return vcard::NoVCardFoundText(source);
    return NoCsvContactText(source, QString());
}

}  // namespace contacts
