#pragma once

#include "report/Error.h"
#include "vcard/Contact.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vcard {

// One contact of a file and the errors raised while reading it (a photo that
// failed to decode, ...). The contact keeps everything read before and after
// the failure.
struct ContactReading {
    Contact contact;
    QList<report::Error> errors;
};

// Everything read from one file. `contacts` holds one entry per BEGIN:VCARD,
// in file order, each with `Filename` set to the path. When the file holds no
// contact at all (missing, unreadable, too large, empty, not a vCard),
// `contacts` is empty and `fileError` says why.
struct FileReading {
    QList<ContactReading> contacts;
    std::optional<report::Error> fileError;
};

// Largest file the reader accepts.
inline constexpr qint64 kMaxVCardFileSize = 64LL * 1024 * 1024;

// Numbers and source of the file errors in `FileReading::fileError`. A file
// that cannot be found, opened or read carries report::kFileNotFound,
// kPermissionDenied, kPathFileAccessError or kDeviceIoError.
inline constexpr int kFileTooLarge = 7;      // "Out of memory", what reading it whole would meet
inline constexpr int kNoVCardFound = 321;    // "Invalid file format": no BEGIN:VCARD line
inline constexpr const char* kReaderSource = "ReadVCardFile";

// Reads every contact of the file at `path`. Never throws.
//
// The text is UTF-16 LE when the first byte is 0xFF or 0xFE, else UTF-8 when
// the bytes are valid UTF-8, else each line is decoded in the charset its
// CHARSET parameter names, or Windows-1252. Line ends may be LF, CR LF or
// CR CR LF; folded lines are joined, quoted-printable values decoded. Each
// BEGIN:VCARD starts a contact, which runs to its END:VCARD, the next
// BEGIN:VCARD or the end of the file. A photo that fails to decode leaves the
// rest of its contact intact and adds one error to that contact.
FileReading ReadVCardFile(const QString& path);

// Same, from bytes already in memory; `path` only names them (it becomes the
// contacts' `Filename` and appears in the error texts).
FileReading ReadVCardBytes(const QByteArray& bytes, const QString& path);

}  // namespace vcard
