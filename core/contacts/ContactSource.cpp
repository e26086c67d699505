#include "contacts/ContactSource.h"

#include "contacts/CsvReader.h"
#include "paths/PathHelpers.h"

namespace contacts {

namespace {

bool MatchesPattern(const QString& fileName, const QString& pattern)
{
    // Every pattern of the table is "*" and a suffix.
    return fileName.endsWith(QStringView(pattern).sliced(1), Qt::CaseInsensitive);
}

const Reader* MatchingReader(const QString& path)
{
    const QString fileName = paths::GetFileName(path);
    for (const Reader& reader : Readers()) {
        for (const QString& pattern : reader.patterns) {
            if (MatchesPattern(fileName, pattern))
                return &reader;
        }
    }
    return nullptr;
}

}  // namespace

const QList<Reader>& Readers()
{
    static const QList<Reader> kReaders = {
        {QStringLiteral("vcard"), QStringLiteral("vCard"), {QStringLiteral("*.vcf"), QStringLiteral("*.vcard")},
         &vcard::ReadVCardFile, &vcard::ReadVCardBytes},
        {QStringLiteral("csv"), QStringLiteral("CSV"), {QStringLiteral("*.csv")}, &ReadCsvFile, &ReadCsvBytes},
    };
    return kReaders;
}

const Reader* ReaderNamed(QStringView name)
{
    for (const Reader& reader : Readers()) {
        if (name.compare(reader.name, Qt::CaseInsensitive) == 0)
            return &reader;
    }
    return nullptr;
}

const Reader& ReaderForPath(const QString& path)
{
    const Reader* reader = MatchingReader(path);
    return reader ? *reader : Readers().first();
}

bool HasContactFileName(const QString& path)
{
    return MatchingReader(path) != nullptr;
}

QStringList FilePatterns()
{
    QStringList patterns;
    for (const Reader& reader : Readers())
        patterns += reader.patterns;
    return patterns;
}

QString ReaderNames()
{
    QStringList names;
    for (const Reader& reader : Readers())
        names.append(reader.name);
    return names.join(u'|');
}

paths::TreeFiles ContactFilesInTree(const QString& folder, const paths::ScanOptions& options)
{
    return paths::FilesInTree(folder, FilePatterns().join(u';'), options);
}

std::optional<report::Error> ReadContacts(const QString& source, const ContactSink& sink)
{
    // A URL source (CardDAV) is to be recognised here, by its scheme, before
    // the file readers are chosen by name.
    return ReaderForPath(source).readFile(source, sink);
}

std::optional<report::Error> ReadContactBytes(const QByteArray& bytes, const Reader& reader, const QString& path,
                                              const ContactSink& sink)
{
    return reader.readBytes(bytes, path, sink);
}

FileReading ReadContacts(const QString& source)
{
    FileReading reading;
    reading.fileError = ReadContacts(source, [&reading](ContactReading&& contact, qsizetype index,
                                                        qsizetype count) {
        if (index == 0)
            reading.contacts.reserve(count);
        reading.contacts.append(std::move(contact));
        return true;
    });
    return reading;
}

bool NoContactsFound(const report::Error& error)
{
    return error.Number() == vcard::kNoVCardFound || error.Number() == kCsvNoContacts;
}

QString NoContactsText(const QString& source)
{
    if (&ReaderForPath(source) == &Readers().first())
        return vcard::NoVCardFoundText(source);
    return NoCsvContactText(source, QString());
}

}  // namespace contacts
