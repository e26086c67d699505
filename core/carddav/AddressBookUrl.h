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
