#include "carddav/AddressBookUrl.h"

#include <QHostAddress>

namespace carddav {

bool IsAddressBookUrl(const QString& entry)
{
    return entry.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
           || entry.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString ShownUrl(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemovePassword);
}

QString ShownUrl(const QString& entry)
{
    const QUrl url(entry);
    if (url.isValid())
        return ShownUrl(url);
    // An invalid URL is shown up to its host part's "@" only when it holds
    // no password: "https://user:secret@..." must not be printed as typed.
    const qsizetype scheme = entry.indexOf(QLatin1String("://"));
    const qsizetype at = entry.indexOf(u'@');
    const qsizetype colon = scheme < 0 ? -1 : entry.indexOf(u':', scheme + 3);
    if (at > 0 && colon > 0 && colon < at)
        return entry.left(colon) + entry.mid(at);
    return entry;
}

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

namespace {

int DefaultedPort(const QUrl& url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

}  // namespace

QString OriginOf(const QUrl& url)
{
    return QStringLiteral("%1://%2:%3")
        .arg(url.scheme().toLower(), url.host(QUrl::FullyEncoded), QString::number(DefaultedPort(url)));
}

bool IsSameServer(const QUrl& from, const QUrl& target, bool httpsUpgrade)
{
    if (!target.isValid() || !target.userInfo().isEmpty()
        || target.host().compare(from.host(), Qt::CaseInsensitive) != 0 || target.host().isEmpty())
        return false;
    const QString fromScheme = from.scheme().toLower();
    const QString targetScheme = target.scheme().toLower();
    if (httpsUpgrade && fromScheme == QLatin1String("http") && targetScheme == QLatin1String("https"))
        return true;
    return targetScheme == fromScheme && DefaultedPort(target) == DefaultedPort(from);
}

QString ProblemWithUrl(const QUrl& url)
{
    const QString shown = ShownUrl(url);
    if (!url.isValid())
        return QStringLiteral("%1 is not a valid URL: %2").arg(shown, url.errorString());
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QStringLiteral("%1 is not an http or https URL").arg(shown);
    if (url.host().isEmpty())
        return QStringLiteral("%1 names no server").arg(shown);
    if (scheme == QLatin1String("http") && !IsLoopbackHost(url.host()))
        return QStringLiteral(
                   "%1 uses plain http, which would send the password and the contacts unencrypted: "
                   "use https:// (plain http is taken only for localhost)")
            .arg(shown);
    return QString();
}

QString AddressBookBaseName(const QString& entry)
{
    const QUrl url(entry);
    // Split before decoding: an encoded "/" (%2F) is part of its segment.
    const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    QString name = segments.isEmpty() ? url.host() : QUrl::fromPercentEncoding(segments.last().toUtf8());
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return name.isEmpty() ? QStringLiteral("addressbook") : name;
}

}  // namespace carddav
