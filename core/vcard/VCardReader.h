#pragma once

#include "contacts/Contact.h"
#include "contacts/ContactSink.h"
#include "report/Error.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vcard {

// Largest file the reader accepts.
inline constexpr qint64 kMaxVCardFileSize = 64LL * 1024 * 1024;

// Numbers and source of the file errors. A file that cannot be found, opened
// or read carries report::kFileNotFound, kPermissionDenied,
// kPathFileAccessError or kDeviceIoError.
inline constexpr int kFileTooLarge = 7;      // "Out of memory", what reading it whole would meet
inline constexpr int kOutOfMemory = 7;       // memory ran out while reading
inline constexpr int kNoVCardFound = 321;    // "Invalid file format": no BEGIN:VCARD line
inline constexpr const char* kReaderSource = "ReadVCardFile";

// Reads the file at `path` and hands each contact to `sink` as soon as it is
// read, so that memory does not grow with the number of contacts: only the
// file's text and the contact being read are held. Returns the file's error,
// or nothing when the file was read. Never throws: running out of memory, or
// an exception thrown by `sink`, ends the reading and is returned as the
// file's error (kOutOfMemory for exhausted memory); contacts handed on before
// stay handed on.
//
// The text is UTF-16 LE when the first byte is 0xFF or 0xFE (UTF-16 BE when
// the file starts with the byte-order mark FE FF), else UTF-8 when the bytes
// are valid UTF-8; else each line is decoded on its own: as UTF-8 when its
// bytes are valid UTF-8, else in the charset its CHARSET parameter names, or
// the one its card or else its file names elsewhere, or Windows-1252. Line
// ends may be LF, CR LF or CR CR LF; folded lines are joined,
// quoted-printable values decoded.
//
// Each BEGIN:VCARD starts a contact, which runs to its END:VCARD or the end
// of the file. A BEGIN:VCARD inside an open card (the vCard 2.1 AGENT) opens
// a card nested in it, which is part of the outer card's value and not a
// contact of its own: its lines are skipped, and the outer card goes on after
// the nested card's END:VCARD. When a card never closes although a card
// nested in it did, its END:VCARD was lost: from there on every BEGIN:VCARD
// starts a contact and ends the one before. A photo that fails to decode
// leaves the rest of its contact intact and adds one error to that contact.
std::optional<report::Error> ReadVCardFile(const QString& path, const contacts::ContactSink& sink);

// Same, from bytes already in memory; `path` only names them (it becomes the
// contacts' `Filename` and appears in the error texts).
std::optional<report::Error> ReadVCardBytes(const QByteArray& bytes, const QString& path,
                                            const contacts::ContactSink& sink);

// The error text of a file that holds no vCard: "No vCard found in <path>.",
// or for "-" "No vCard found on standard input."
QString NoVCardFoundText(const QString& path);

// Reads the whole file at `path` into `*bytes` for a reader of contacts: at
// most kMaxVCardFileSize bytes, else kFileTooLarge. On failure `*bytes` is
// empty and the error says why (kFileNotFound, kPermissionDenied,
// kPathFileAccessError for a folder or a file that cannot be opened,
// kDeviceIoError), naming the path.
std::optional<report::Error> ReadWholeFile(const QString& path, QByteArray* bytes);

// One contact from the lines of a card already decoded into text (no
// BEGIN:VCARD or END:VCARD line, lines separated by line feeds, none
// folded), read by the rules above: for readers of other formats that
// write what they read as vCard properties, so that their contacts show on
// a card exactly as the same vCard would. `Filename` stays empty; photos are
// not expected (a photo that fails to decode is dropped without an error).
contacts::Contact ReadCardLines(QStringView lines);

// Every contact of the file at once: the streaming reader collecting into one
// FileReading.
contacts::FileReading ReadVCardFile(const QString& path);
contacts::FileReading ReadVCardBytes(const QByteArray& bytes, const QString& path);

}  // namespace vcard
