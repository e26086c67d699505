#pragma once

#include "contacts/ContactSink.h"
#include "report/Error.h"
#include "vcard/VCardReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace contacts {

// Numbers and source of the CSV reader's errors. A file that cannot be
// found, opened or read carries the numbers vcard::ReadWholeFile gives.
inline constexpr int kCsvNoContacts = vcard::kNoVCardFound;  // no header, or no column Quorlin reads
inline constexpr int kCsvBadRows = 62;                        // "Input past end of file": rows left unread
inline constexpr const char* kCsvReaderSource = "ReadCsvFile";

// The error text of a CSV file that holds no contact: "No contact found in
// <path>: <reason>", or "No contact found in <path>." without a reason.
QString NoCsvContactText(const QString& path, const QString& reason);

// What a column of a CSV header feeds on the contact (see README.md, "CSV
// files", for the table). Each column's text becomes the value of a vCard
// property, and the contact is read from those properties by the vCard
// reader (vcard::ReadCardLines), so a row shows on its card exactly as a
// vCard with the same data does.
enum class CsvField {
    Ignored,       // a column Quorlin does not read (also "Photo": its URL is not fetched)
    FullName,      // FN
    GivenName,     // N, its parts
    FamilyName,
    AdditionalName,
    NamePrefix,
    NameSuffix,
    Nickname,      // NICKNAME
    Organization,  // ORG, its first unit
    Department,    // ORG, its second unit
    Title,         // TITLE
    Role,          // ROLE
    Note,          // NOTE
    Birthday,      // BDAY
    Email,         // EMAIL (a Google cell may hold several, split at " ::: ")
    Phone,         // TEL (the same)
    Web,           // URL (the same)
    AddressLabel,  // ADR's LABEL: the whole address as one text
    PostOfficeBox, // ADR, its seven components (three street columns join
    Extended,      //   into one street, a line each)
    Street,
    Street2,
    Street3,
    City,
    Region,
    Postcode,
    Country,
    KindOf,        // Google's "<Group> n - Type" or "- Label": the kinds of the group's value
};

// One header column as the reader understood it. `kinds` are the TYPE
// words its values are marked with ("work", "cell", "home,fax"); `group`
// ties the columns of one address, or a Google value to its kind column
// ("e-mail 1"); empty when the column stands alone.
struct CsvColumn {
    CsvField field = CsvField::Ignored;
    QString kinds;
    QString group;
};

// The columns of a header row, one per header field in order. Names are
// matched without regard to letter case or surrounding blanks. "Title" is
// the job title, except beside a "Job Title" column (Outlook's export),
// where it is the name's prefix ("Dr.").
QList<CsvColumn> CsvColumnsOf(const QStringList& header);

// The delimiter of a CSV text: of comma, semicolon and tab the one its first
// row (the header) holds most often outside quotes; comma when none.
QChar CsvDelimiterOf(QStringView text);

// Decodes a CSV file's bytes: UTF-8 or UTF-16 (LE or BE) when they start
// with that byte-order mark, else UTF-8 when they are valid UTF-8, else
// Windows-1252. The byte-order mark is dropped.
QString DecodeCsvBytes(const QByteArray& bytes);

// Reads the CSV text in `bytes` (RFC 4180: fields in double quotes may hold
// delimiters, doubled quotes and line breaks; lines end in CR LF, LF or CR)
// and hands one contact per row after the header to `sink`, as
// ContactSink says. Rows that are blank or whose fields are all
// empty are no contacts. A quote inside an unquoted field is kept as
// written; text after a field's closing quote is kept too.
//
// A row that cannot be read is left out and the others go on: a quoted
// field that never closes (the row is read again from its second line on,
// so the rows after it are not swallowed), or more non-empty fields than the
// header has columns (empty fields past the header's end, a trailing
// delimiter, are allowed). When rows were left out, the returned error
// (kCsvBadRows) names the file and each such row with its number, as a
// spreadsheet counts rows (the header is row 1), and its first line.
//
// A file without a header row, or whose header names no column Quorlin
// reads, holds no contact (kCsvNoContacts); so does a header without
// rows. `path` names the bytes (each contact's Filename, and the errors).
// Never throws (see vcard::ReadVCardBytes).
std::optional<report::Error> ReadCsvBytes(const QByteArray& bytes, const QString& path,
                                          const ContactSink& sink);

// Same, from the file at `path` (see vcard::ReadWholeFile for its errors).
std::optional<report::Error> ReadCsvFile(const QString& path, const ContactSink& sink);

}  // namespace contacts
