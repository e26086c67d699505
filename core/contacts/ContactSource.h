#pragma once

#include "contacts/ContactSink.h"
#include "paths/FolderScan.h"
#include "report/Error.h"
#include "vcard/VCardReader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Where contacts come from: every caller that reads contacts (the batch,
// the desktop's list, preview and printing, the command line's inspect)
// reads them through ReadContacts, which picks the reader for the source
// from the table of readers. A new input format is one new row of that
// table (ContactSource.cpp) with its reading function.
namespace contacts {

// Reads a file, or bytes of one format, into a sink; `path` names the bytes
// (each contact's Filename, and the error texts). Returns the source's
// error, or nothing (vcard::ReadVCardFile and vcard::ReadVCardBytes state
// the contract). A file reader holds the file's bytes no longer than it
// needs them.
using ReadFileFunction = std::optional<report::Error> (*)(const QString& path, const ContactSink& sink);
using ReadBytesFunction = std::optional<report::Error> (*)(const QByteArray& bytes, const QString& path,
                                                          const ContactSink& sink);

// One input format.
struct Reader {
    QString name;          // "vcard", "csv": what `--input` takes
    QString title;         // "vCard", "CSV": for file dialogs and help
    QStringList patterns;  // the file names it reads ("*.vcf", "*.vcard"), matched without letter case
    ReadFileFunction readFile;
    ReadBytesFunction readBytes;
};

// Every reader, the default (vCard) first.
const QList<Reader>& Readers();

// The reader `name` names (letter case ignored); null when none does.
const Reader* ReaderNamed(QStringView name);

// The reader for a file: the one whose pattern its name matches; the vCard
// reader for any other name (a vCard saved under another name is still
// read).
const Reader& ReaderForPath(const QString& path);

// True when the file's name matches a reader's pattern.
bool HasContactFileName(const QString& path);

// Every reader's file patterns, in table order ("*.vcf", "*.vcard", "*.csv").
QStringList FilePatterns();

// The names of the readers joined for help texts: "vcard|csv".
QString ReaderNames();

// Every file below `folder` whose name matches a reader's pattern, as
// paths::FilesInTree finds them.
paths::TreeFiles ContactFilesInTree(const QString& folder, const paths::ScanOptions& options = {});

// Reads the contacts of the source `source` into `sink` (ContactSink's
// contract): a file, by the reader ReaderForPath chooses. A source that
// holds no contact returns an error saying so (NoContactsFound tells it
// apart). Never throws.
//
// Every source today is a file. An address book on a server (a CardDAV
// URL) is the next kind: its reader would be chosen here by the source's
// scheme, before the file patterns are looked at, and stream the server's
// cards into the same sink.
std::optional<report::Error> ReadContacts(const QString& source, const ContactSink& sink);

// Same, from bytes already read (standard input) in the format `reader`
// reads; `path` names them.
std::optional<report::Error> ReadContactBytes(const QByteArray& bytes, const Reader& reader, const QString& path,
                                              const ContactSink& sink);

// Every contact of a source at once.
FileReading ReadContacts(const QString& source);

// True when `error` says the source holds no contact at all (no vCard in a
// vCard file, no header or no row in a CSV file).
bool NoContactsFound(const report::Error& error);

// The message for a source that was read without an error and gave no
// contact: "No vCard found in <path>." (vcard::NoVCardFoundText) for a
// vCard file, "No contact found in <path>." for the others.
QString NoContactsText(const QString& source);

}  // namespace contacts
