#pragma once

#include <QString>
#include <QUrl>

namespace carddav {

// True for a list entry that names an address book on a server rather
// than a file: it starts with "http://" or "https://" (in any case).
bool IsAddressBookUrl(const QString& entry);

// The URL as messages show it: never with a password, which is taken out
// wherever it was written (user:password@host keeps the user).
QString ShownUrl(const QUrl& url);
QString ShownUrl(const QString& entry);

// True for the hosts plain http is allowed to: this machine's loopback
// names (localhost, 127.0.0.0/8, ::1), where nothing crosses a network.
bool IsLoopbackHost(const QString& host);

// The scheme, host and port of `url`, the port always written
// ("https://dav.example.org:443"): which server it is, for messages that
// tell two apart.
QString OriginOf(const QUrl& url);

// True when `target` is on the server of `from`: the same scheme, host and
// port (the port defaulted by the scheme), with no user or password of its
// own. With `httpsUpgrade`, http on `from`'s host may also become https, on
// any port. What a server names (a redirect, an href in its XML) is followed
// only on these terms, so that the password goes to no other host and never
// in clear where it went encrypted.
bool IsSameServer(const QUrl& from, const QUrl& target, bool httpsUpgrade = false);

// Why `url` cannot be read as an address book; empty when it can. Refused:
// what is not a valid absolute http(s) URL with a host, and plain http to
// any host but the loopback ones (the password would cross the network
// unencrypted).
QString ProblemWithUrl(const QUrl& url);

// The name the outputs of an address book are made from: the last segment
// of its path, percent-decoded ("https://host/dav/work-contacts/" ->
// "work-contacts"), or the host when the path has none. A "/" or "\" in
// the decoded segment becomes "_": the name is no folder.
QString AddressBookBaseName(const QString& entry);

}  // namespace carddav
