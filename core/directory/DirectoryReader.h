#pragma once

#include "contacts/ContactSink.h"
#include "contacts/SourceAccess.h"
#include "report/Error.h"

#include <QString>

#include <optional>

// People in an LDAP directory (OpenLDAP, Active Directory, FreeIPA) as a
// contact source, read through the OpenLDAP client library.
namespace directory {

// Numbers and source of the errors of ReadDirectory.
inline constexpr int kNetworkError = report::kDeviceIoError;  // down, timed out, TLS failed
inline constexpr int kRefused = report::kPermissionDenied;    // the bind refused
inline constexpr int kReferral = report::kFileNotFound;       // the entries are elsewhere
inline constexpr const char* kReaderSource = "ReadDirectory";

// True for an entry "ldap://..." or "ldaps://..." (in any case).
bool IsDirectoryUrl(const QString& entry);

// The URL as messages show it: scheme, host, port and base DN.
QString ShownUrl(const QString& entry);

// Reads the people of the directory at `entry`, an LDAP URL (RFC 4516:
// ldap[s]://host[:port]/base?attributes?scope?filter), into `sink`:
// - the search: from the base DN, with the URL's scope (the whole subtree
//   when it names none) and filter ("(objectClass=person)" when it names
//   none), passed to the server as written; nothing of a contact is ever
//   put into a filter. The attributes asked for are those mapped below.
//   The entries are counted first (no attributes), then read in pages
//   (RFC 2696) of access.multigetBatch entries, each handed on as it
//   arrives, so memory does not grow with the directory.
// - the bind: simple, as `access.user` (a DN, or what the server takes,
//   such as user@domain for Active Directory) with its password
//   (access.PasswordFor(entry)); anonymous without a user.
// - the connection: ldaps:// with TLS; ldap:// with StartTLS, which only
//   a loopback host (localhost, 127.0.0.0/8, ::1) goes without, unless the
//   URL's extension "starttls" asks for it (ldap://host/base????starttls).
//   Certificates are verified against the system's authorities, LDAPTLS_
//   CACERT's and access.caFile's. Referrals are never followed (the
//   password goes to no other server): a search that the server refers
//   elsewhere is an error naming where, a reference inside the results is
//   left out.
// - the mapping: displayName or cn (FN), givenName and sn (N), title,
//   o or company and ou or department (ORG), telephoneNumber, mobile,
//   facsimileTelephoneNumber, mail, labeledURI and wWWHomePage, the office
//   address (physicalDeliveryOfficeName, street, l, st, postalCode, c, or
//   postalAddress as its label), jpegPhoto or thumbnailPhoto (PHOTO),
//   written as vCard properties for the vCard reader.
// Every error names the server; contacts handed on before a failure stay
// handed on. Runs synchronously on the calling thread.
std::optional<report::Error> ReadDirectory(const QString& entry, const contacts::SourceAccess& access,
                                           const contacts::ContactSink& sink);

// The path the outputs are named after: the first value of the base DN
// ("ldap://host/ou=Staff,dc=example,dc=org" -> "Staff.vcf"), or the host.
QString NamingPath(const QString& entry);

}  // namespace directory
