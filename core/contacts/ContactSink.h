#pragma once

#include "contacts/Contact.h"
#include "report/Error.h"

#include <QList>

#include <functional>
#include <optional>

// How a reader hands on the contacts it reads: the same for every reader
// (contacts/ContactSource.h holds the table of them).
namespace contacts {

// One contact of a file and the errors raised while reading it (a photo that
// failed to decode, ...). The contact keeps everything read before and after
// the failure.
struct ContactReading {
    Contact contact;
    QList<report::Error> errors;
};

// Everything read from one file. `contacts` holds one entry per card, in file
// order, each with `Filename` set to the path. When the file holds no contact
// at all (missing, unreadable, too large, empty, not a vCard), `contacts` is
// empty and `fileError` says why; when reading failed part-way (memory
// exhausted), `contacts` holds the contacts read before and `fileError` says
// why the rest is missing.
struct FileReading {
    QList<ContactReading> contacts;
    std::optional<report::Error> fileError;
};

// Receives the contacts of a file one at a time, in file order, each as soon
// as it is read: `index` is its 0-based position in the file and `count` the
// number of contacts the file holds (known before the first is handed on).
// The reading is the receiver's to keep. Returning false stops the reading.
using ContactSink = std::function<bool(ContactReading&& reading, qsizetype index, qsizetype count)>;

}  // namespace contacts
