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
    QString path;
    QList<ContactReading> contacts;
    std::optional<report::Error> fileError;
};

// Largest file the reader accepts.
inline constexpr qint64 kMaxVCardFileSize = 64LL * 1024 * 1024;

// Reads every contact of the file at `path`. Never throws.
FileReading ReadVCardFile(const QString& path);

// Same, from bytes already in memory; `path` only names them.
FileReading ReadVCardBytes(const QByteArray& bytes, const QString& path);

}  // namespace vcard
