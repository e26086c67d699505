#pragma once

#include "contacts/ContactSink.h"
#include "contacts/SourceAccess.h"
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
// from the table of readers: first by the start of the source's URL (an
// address book on a server), then by its file name. A new kind of source is one new
// row of that table (ContactSource.cpp) with its reading function.
namespace contacts {

// Reads a source into a sink: a file's path, or a URL its reader claims by
// its scheme, with `access` for a source reached over a network (ignored by
// the others). Returns the source's error, or nothing (vcard::ReadVCardFile
// and vcard::ReadVCardBytes state the contract). A file reader holds the
// file's bytes no longer than it needs them.
using ReadSourceFunction = std::optional<report::Error> (*)(const QString& source, const SourceAccess& access,
                                                            const ContactSink& sink);
// Reads bytes of one format into a sink; `path` names the bytes (each
// contact's Filename, and the error texts).
using ReadBytesFunction = std::optional<report::Error> (*)(const QByteArray& bytes, const QString& path,
                                                           const ContactSink& sink);
// The path a source's outputs are named after, for a source that is no
// file: "https://host/dav/work/" -> "work.vcf".
using NamingPathFunction = QString (*)(const QString& source);

// One kind of source: an input format (its files, or bytes of it), or a
// kind of URL.
struct Reader {
    QString name;                  // "vcard", "csv": what `--input` takes; "carddav"
    QString title;                 // "vCard", "CSV": for file dialogs and help; "CardDAV"
    QStringList patterns = {};     // the file names it reads ("*.vcf", "*.vcard"), matched without letter case
    QStringList urlPrefixes = {};  // the URLs it claims by their start ("http://"), matched without letter case
    ReadSourceFunction readSource = nullptr;
    ReadBytesFunction readBytes = nullptr;    // null for a source that is no file format
    NamingPathFunction namingPath = nullptr;  // null for a file: its outputs are named after its path

    // True for an input format: a file of it, or its bytes, can be read.
    bool IsFileFormat() const { return readBytes != nullptr; }
};

// Every reader, the default (vCard) first.
const QList<Reader>& Readers();

// The input format `name` names (letter case ignored); null when none does.
const Reader* ReaderNamed(QStringView name);

// The reader for a file: the one whose pattern its name matches; the vCard
// reader for any other name (a vCard saved under another name is still
// read).
const Reader& ReaderForPath(const QString& path);

// The reader for a source: the one claiming its URL, else
// ReaderForPath's.
const Reader& ReaderForSource(const QString& source);

// The row claiming `source` by its URL's start ("https://..."); null for a
// file's path.
const Reader* UrlReaderOf(const QString& source);

// The path the outputs of `source` are named after: a file's path, or the
// name its URL reader gives it.
QString NamingPath(const QString& source);

// True when the file's name matches a reader's pattern.
bool HasContactFileName(const QString& path);

// Every reader's file patterns, in table order ("*.vcf", "*.vcard", "*.csv").
QStringList FilePatterns();

// The names of the input formats joined for help texts: "vcard|csv".
QString ReaderNames();

// Every file below `folder` whose name matches a reader's pattern, as
// paths::FilesInTree finds them.
paths::TreeFiles ContactFilesInTree(const QString& folder, const paths::ScanOptions& options = {});

// Reads the contacts of the source `source` into `sink` (ContactSink's
// contract) by the reader ReaderForSource chooses: a file, or a URL
// (a CardDAV address book, reached with `access`). A source that holds no
// contact returns an error saying so (NoContactsFound tells it apart).
// Never throws.
std::optional<report::Error> ReadContacts(const QString& source, const ContactSink& sink,
                                          const SourceAccess& access = {});

// Same, from bytes already read (standard input) in the format `reader`
// reads; `path` names them.
std::optional<report::Error> ReadContactBytes(const QByteArray& bytes, const Reader& reader, const QString& path,
                                              const ContactSink& sink);

// Every contact of a source at once.
FileReading ReadContacts(const QString& source, const SourceAccess& access = {});

// True when `error` says the source holds no contact at all (no vCard in a
// vCard file, no header or no row in a CSV file).
bool NoContactsFound(const report::Error& error);

// The message for a source that was read without an error and gave no
// contact: "No vCard found in <path>." (vcard::NoVCardFoundText) for a
// vCard file, "No contact found in <path>." for the others.
QString NoContactsText(const QString& source);

}  // namespace contacts
