#pragma once

#include "contacts/SourceAccess.h"
#include "report/Error.h"
#include "vcard/VCardReader.h"

#include <QString>

#include <optional>

namespace carddav {

inline constexpr int kDefaultTimeoutMs = contacts::kDefaultTimeoutMs;
inline constexpr int kDefaultMultigetBatch = contacts::kDefaultMultigetBatch;
// Redirects followed for one request (each to the same host).
inline constexpr int kMaxRedirects = 5;

// How address books are reached: the account and the trust, as for every
// source reached over a network. The password is only ever sent in an
// Authorization header.
using Access = contacts::SourceAccess;

// Numbers and source of the errors of ReadAddressBook.
inline constexpr int kNotAnAddressBook = 321;  // as a file that holds no vCard
inline constexpr int kNetworkError = report::kDeviceIoError;
inline constexpr int kRefused = report::kPermissionDenied;  // 401, 403
inline constexpr const char* kReaderSource = "ReadAddressBook";

// Reads every contact of the CardDAV address book(s) at `entry` into
// `sink`, each as soon as its card has arrived, so that memory does not grow
// with the size of the address book: the cards' hrefs are listed first (a
// PROPFIND of depth 1, which gives the count the sink is told), then fetched
// in addressbook-multiget reports of `access.multigetBatch` cards, whose
// replies are parsed as they arrive. Each card's vCard goes through
// vcard::ReadVCardBytes named "<server><href>" (the password left out), so
// a contact's Filename says where it came from.
//
// `entry` may be the address book's URL, or an account's (its principal, an
// address-book home, or the server's root): when a PROPFIND of depth 0 on it
// finds no address book, current-user-principal leads to
// addressbook-home-set, whose address books are all read, in the server's
// order (the server's root is tried through /.well-known/carddav too).
//
// Runs synchronously on the calling thread, in a local event loop with a
// network access manager of its own; the thread needs no event loop of its
// own but the process needs a QCoreApplication. The password is sent
// pre-emptively with HTTP Basic; TLS certificates are verified against the
// system's and `access.caFile`'s authorities. Redirects are followed to the
// same host and scheme (or http to https) only; a URL the server's XML names
// (its current-user-principal, addressbook-home-set, an address book) only
// on the same scheme, host and port as the reply that named it, else the
// entry fails naming both servers and nothing is sent there. Cards listed
// on another server, and cards a multiget answers that were not asked for,
// are passed over.
//
// Returns the entry's error, or nothing when every card was read. Every
// error names the server (ShownUrl) and says what went wrong: a refused user
// name or password (401), a missing address book (404), an untrusted
// certificate, a timeout, a reply that is no multistatus or breaks off.
// Contacts handed on before a failure stay handed on. A card that is no
// vCard leaves the others to be read, and the entry ends with an error that
// names it. The sink returning false stops the reading without an error.
std::optional<report::Error> ReadAddressBook(const QString& entry, const Access& access,
                                             const contacts::ContactSink& sink);

}  // namespace carddav
