/*
 * Reads the cards of a CardDAV address book, or of every address book an account holds, and hands
 * each parsed contact to a sink. ReadAddressBook checks the URL, settles the credentials, builds a
 * Session and loads the CA file. FindAddressBooks then discovers books through PROPFINDs on the
 * URL, its principal, its home sets or the well-known path. A depth-1 PROPFIND lists each book's
 * card hrefs into one compact HrefList. Addressbook-multiget REPORTs then fetch them in batches.
 * Session::Request runs each request in a local event loop, streams the reply into a
 * MultistatusParser and follows same-server redirects. Failure turns what went wrong into an
 * error.
 */
#include "carddav/AddressBookReader.h"

#include "carddav/AddressBookUrl.h"
#include "carddav/Multistatus.h"
#include "report/ErrorReport.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace carddav {
namespace {

// What QNetworkReply holds of a reply not yet read: the reader reads as
// bytes arrive, and past this the server's sending waits, so that a reply
// of any length never sits in memory whole (the sink may be slower than
// the network: it renders sheets).
constexpr qint64 kReadBufferBytes = 1024 * 1024;
// The largest reply read: a listing of a million cards, or a multiget of a
// batch of cards of 4 MB each, is a fraction of it.
constexpr qint64 kMaxReplyBytes = 1024LL * 1024 * 1024;
// What is kept of a reply that is not a multistatus, to quote it.
constexpr qsizetype kKeptErrorBody = 2048;

report::Error MakeError(int number, const QString& description)
{
    // Every error of this reader carries the same source name, so reports can tell where it came
    // from.
    return report::Error(number, QString::fromLatin1(kReaderSource), description);
}

QString Seconds(int ms)
{
    // Whole seconds print without a decimal: 30000 gives "30", 2500 gives "2.5".
    return ms % 1000 == 0 ? QString::number(ms / 1000) : QString::number(ms / 1000.0, 'f', 1);
}

// The XML of a PROPFIND asking for `properties` (each "D:name" or "C:name").
QByteArray PropfindBody(std::initializer_list<const char*> properties)
{
    // The names are pasted into the XML unescaped, so each must use one of the two prefixes
    // declared here: {"D:displayname"} becomes <D:displayname/> inside D:prop.
    QByteArray body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop>";
    for (const char* property : properties)
        body += QByteArray("<") + property + "/>";
    body += "</D:prop></D:propfind>\n";
    return body;
}

// The hrefs of an address book's cards, a few bytes each: 100,000 cards
// take about 2 MB, where a list of byte arrays would take 8.
class HrefList {
public:
    // Hrefs are concatenated into one array, and only each one's end offset is kept. Appending
    // "a.vcf" then "bc.vcf" gives "a.vcfbc.vcf" with ends 5 and 11, and At(1) is mid(5, 6).
    void Append(const QByteArray& href)
    {
        m_text += href;
        m_ends.push_back(m_text.size());
    }
    size_t Size() const { return m_ends.size(); }
    QByteArray At(size_t i) const
    {
        // `i` must be below Size(); the start of entry i is the end of entry i-1, or 0 for the
        // first.
        const qsizetype begin = i == 0 ? 0 : m_ends[i - 1];
        return m_text.mid(begin, m_ends[i] - begin);
    }

private:
    QByteArray m_text;
    std::vector<qsizetype> m_ends;
};

// The XML of an addressbook-multiget of the hrefs from `first` to `end`.
QByteArray MultigetBody(const HrefList& hrefs, size_t first, size_t end)
{
    // Covers the half-open range [first, end) and asks for each card's ETag and vCard data.
    // QXmlStreamWriter escapes the hrefs, unlike PropfindBody's pasted names.
    QByteArray body;
    QXmlStreamWriter writer(&body);
    writer.writeStartDocument();
    writer.writeNamespace(QStringLiteral("DAV:"), QStringLiteral("D"));
    writer.writeNamespace(QStringLiteral("urn:ietf:params:xml:ns:carddav"), QStringLiteral("C"));
    writer.writeStartElement(QStringLiteral("urn:ietf:params:xml:ns:carddav"), QStringLiteral("addressbook-multiget"));
    writer.writeStartElement(QStringLiteral("DAV:"), QStringLiteral("prop"));
    writer.writeEmptyElement(QStringLiteral("DAV:"), QStringLiteral("getetag"));
    writer.writeEmptyElement(QStringLiteral("urn:ietf:params:xml:ns:carddav"), QStringLiteral("address-data"));
    writer.writeEndElement();
    for (size_t i = first; i < end; ++i)
        writer.writeTextElement(QStringLiteral("DAV:"), QStringLiteral("href"), QString::fromUtf8(hrefs.At(i)));
    writer.writeEndElement();
    writer.writeEndDocument();
    return body;
}

bool IsRedirect(int status)
{
    // The statuses handled as redirects, whose target is read from the Location header; 300 and
    // 304 are not among them.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The first line of a reply's body, for an error that quotes the server.
QString FirstLineOf(const QByteArray& body)
{
    // The body is decoded as UTF-8. A body starting with '<' counts as markup and quotes nothing;
    // otherwise the first line is kept, cut to 200 characters plus "...".
    QString text = QString::fromUtf8(body).trimmed();
    if (text.startsWith(u'<'))
        return QString();  // an HTML page says nothing a line of it could
    const qsizetype end = text.indexOf(u'\n');
    if (end >= 0)
        text.truncate(end);
    text = text.trimmed();
    if (text.size() > 200)
        text = text.left(200) + QStringLiteral("...");
    return text;
}

// One account on one server: a network access manager, the credentials
// and the trust, and the requests made through them.
class Session {
public:
    // An Authorization header is built only when both user and password are given; otherwise none
    // is sent and a 401 is reported as missing credentials. Redirects are manual so Request can
    // vet each target.
    Session(const QUrl& server, QString user, const QString& password, const Access& access)
        : m_server(server), m_user(std::move(user)), m_access(access)
    {
        if (!m_user.isEmpty() && !password.isEmpty())
            m_authorization = "Basic " + (m_user + u':' + password).toUtf8().toBase64();
        m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_ssl = QSslConfiguration::defaultConfiguration();
    }

    // Adds the CA file's certificates to those trusted.
    std::optional<report::Error> TrustCaFile()
    {
        // Must run before the requests it should affect, since each https request copies m_ssl
        // when it is built. No CA file is no error. PEM is tried first, then DER, and a file that
        // yields neither is an error.
        if (m_access.caFile.isEmpty())
            return std::nullopt;
        QFile file(m_access.caFile);
        if (!file.open(QIODevice::ReadOnly))
            return MakeError(
                report::kFileNotFound,
                QStringLiteral("Cannot read the CA file %1: %2.").arg(m_access.caFile, file.errorString()));
        const QByteArray bytes = file.readAll();
        QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
        if (certificates.isEmpty())
            certificates = QSslCertificate::fromData(bytes, QSsl::Der);
        if (certificates.isEmpty())
            return MakeError(report::kInvalidArgument,
                             QStringLiteral("The CA file %1 holds no certificate (PEM or DER).").arg(m_access.caFile));
        m_ssl.addCaCertificates(certificates);
        return std::nullopt;
    }

    // Sends `verb` to `url` (which follows the redirects taken) and hands
    // each response of the multistatus it answers to `handler`. Nothing
    // when the multistatus was read whole, or the handler stopped it
    // (Stopped()).
    std::optional<report::Error> Request(const QByteArray& verb, QUrl& url, int depth, const QByteArray& body,
                                         const MultistatusParser::ResponseHandler& handler);

    // True once a handler returned false; Request then returns no error, and callers check this to
    // tell a stop from a whole read.
    bool Stopped() const { return m_stopped; }
    // Set by a handler that failed on its own (memory): the request stops
    // and returns this.
    std::optional<report::Error> handlerError;

    const QUrl& Server() const { return m_server; }

private:
    std::optional<report::Error> Failure(const QByteArray& verb, const QUrl& url, QNetworkReply& reply, int status,
                                         const QByteArray& errorBody, const QStringList& sslErrors,
                                         const MultistatusParser& parser, bool timedOut);

    QNetworkAccessManager m_manager;
    QUrl m_server;
    QString m_user;
    // Held by reference: the Access given to the constructor must outlive the Session.
    const Access& m_access;
    QByteArray m_authorization;
    QSslConfiguration m_ssl;
    bool m_stopped = false;
};

std::optional<report::Error> Session::Request(const QByteArray& verb, QUrl& url, int depth, const QByteArray& body,
                                              const MultistatusParser::ResponseHandler& handler)
{
    // One pass per hop: `url` is the caller's and is rewritten on each followed redirect, so
    // callers see the address that finally answered.
    for (int redirects = 0;; ++redirects) {
        QNetworkRequest request(url);
        // Depth, the no-cache attributes and the manual redirect policy are set again on every
        // hop, since each hop builds a fresh request.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/xml; charset=utf-8"));
        request.setRawHeader("Depth", QByteArray::number(depth));
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Quorlin/" QUORLIN_VERSION));
        if (!m_authorization.isEmpty())
            request.setRawHeader("Authorization", m_authorization);
        request.setTransferTimeout(m_access.timeoutMs);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
            request.setSslConfiguration(m_ssl);

        // Wraps the caller's handler. A false return marks the session stopped. Any exception is
        // kept as handlerError under the out-of-memory number. Both return false, which makes the
        // parser stop.
        MultistatusParser parser([&](DavResponse&& response) {
            try {
                if (!handler(std::move(response))) {
                    m_stopped = true;
                    return false;
                }
                return true;
            } catch (...) {
                handlerError = MakeError(vcard::kOutOfMemory, report::DescribeCurrentException());
                return false;
            }
        });
        // The reply is owned here and deleted at the end of each pass, redirects included.
        const std::unique_ptr<QNetworkReply> reply(m_manager.sendCustomRequest(request, verb, body));
        reply->setReadBufferSize(kReadBufferBytes);
        int status = 0;
        bool abortedHere = false;
        qint64 received = 0;
        QByteArray errorBody;
        QStringList sslErrors;
        // Drains what has arrived. The status is read once it is known. A 207 body goes to the
        // parser. Any other body keeps only its first kKeptErrorBody bytes for quoting. Past
        // kMaxReplyBytes, or when the parser refuses data, the reply is aborted and abortedHere
        // makes later calls do nothing.
        const auto pump = [&] {
            if (abortedHere)
                return;
            if (status == 0)
                status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // After a transfer timeout the reply is closed, and reading it would fail.
            if (!reply->isOpen())
                return;  // aborted by a timeout: nothing is left to read
            const QByteArray bytes = reply->readAll();
            received += bytes.size();
            if (received > kMaxReplyBytes) {
                abortedHere = true;
                reply->abort();
                return;
            }
            if (status == 207) {
                if (!parser.AddData(bytes)) {
                    abortedHere = true;
                    reply->abort();
                }
            } else if (errorBody.size() < kKeptErrorBody) {
                errorBody += bytes.left(kKeptErrorBody - errorBody.size());
            }
        };
        // Blocks this call until the reply finishes while readyRead keeps pumping, so memory stays
        // bounded by the read buffer; user input is not processed meanwhile.
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, pump);
        QObject::connect(reply.get(), &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError>& errors) {
            for (const QSslError& error : errors)
                sslErrors.append(error.errorString());
        });
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply already finished would never emit finished again, and exec would wait forever.
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        // Reads whatever arrived with or after the last readyRead, so the parser sees the whole
        // body before Finish.
        pump();
        if (status == 0)
            status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();

        // An abort made here first answers why: a handler stop returns nothing, a handler failure
        // returns its error, and an oversized reply gets its own message. Anything else is a
        // parser failure, which Failure reports.
        if (abortedHere) {
            if (handlerError || m_stopped)
                return handlerError;
            if (received > kMaxReplyBytes)
                return MakeError(kNotAnAddressBook,
                                 QStringLiteral("The reply of %1 to %2 %3 is larger than %4 MB: not read further.")
                                     .arg(ShownUrl(m_server), QString::fromLatin1(verb), ShownUrl(url),
                                          QString::number(kMaxReplyBytes / (1024 * 1024))));
            return Failure(verb, url, *reply, status, errorBody, sslErrors, parser, false);
        }
        // The Location is resolved against the current URL, so relative targets work. An empty or
        // invalid one, a target IsSameServer rejects, or one redirect past kMaxRedirects ends the
        // request with an error.
        if (IsRedirect(status) && reply->error() == QNetworkReply::NoError) {
            const QUrl target = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location").trimmed()));
            if (!target.isValid() || reply->rawHeader("Location").trimmed().isEmpty())
                return MakeError(kNetworkError, QStringLiteral("%1 answered %2 %3 with a redirect to nowhere.")
                                                    .arg(ShownUrl(m_server), QString::fromLatin1(verb), ShownUrl(url)));
            if (!IsSameServer(url, target, true))
                return MakeError(kNetworkError,
                                 QStringLiteral("%1 redirects to %2, on another server or without encryption: not "
                                                "followed (give the address book's own URL).")
                                     .arg(ShownUrl(url), ShownUrl(target)));
            if (redirects >= kMaxRedirects)
                return MakeError(kNetworkError,
                                 QStringLiteral("%1 redirects more than %2 times (at %3): not followed.")
                                     .arg(ShownUrl(m_server), QString::number(kMaxRedirects), ShownUrl(target)));
            url = target;
            continue;
        }
        // A transfer timeout surfaces as either of these two errors, depending on how the reply
        // was cancelled.
        const bool timedOut =
            reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError;
        // Success needs all three: a 207, no network error, and a multistatus the parser accepts
        // as complete.
        if (status == 207 && reply->error() == QNetworkReply::NoError && parser.Finish())
            return std::nullopt;
        // Checked before the stop, so a handler failure is never mistaken for a deliberate stop.
        if (handlerError)
            return handlerError;
        if (m_stopped)
            return std::nullopt;
        return Failure(verb, url, *reply, status, errorBody, sslErrors, parser, timedOut);
    }
}

std::optional<report::Error> Session::Failure(const QByteArray& verb, const QUrl& url, QNetworkReply& reply, int status,
                                              const QByteArray& errorBody, const QStringList& sslErrors,
                                              const MultistatusParser& parser, bool timedOut)
{
    // The checks run in order: a broken 207 first, then 401, then other HTTP statuses, and last
    // the errors where no status arrived at all.
    const QString server = ShownUrl(m_server);
    const QString where = ShownUrl(url);
    const QString request = QStringLiteral("%1 %2").arg(QString::fromLatin1(verb), where);
    if (status == 207) {
        if (parser.Failed()) {
            // Tells a truncated multistatus from a malformed one by the parser's message text, so
            // it depends on that wording.
            const bool cut = parser.ErrorString().contains(QLatin1String("ends before"));
            return MakeError(kNotAnAddressBook,
                             cut ? QStringLiteral("The reply of %1 to %2 breaks off before its end: %3.")
                                       .arg(server, request, parser.ErrorString())
                                 : QStringLiteral("The reply of %1 to %2 is no valid multistatus: %3.")
                                       .arg(server, request, parser.ErrorString()));
        }
        if (timedOut)
            return MakeError(
                kNetworkError,
                QStringLiteral("%1 stopped sending its reply to %2: nothing arrived for %3 s "
                               "(after %4 cards).")
                    .arg(server, request, Seconds(m_access.timeoutMs), QString::number(parser.Responses())));
        return MakeError(kNetworkError,
                         QStringLiteral("The connection to %1 broke off in the middle of its reply to "
                                        "%2 (after %3 responses): %4.")
                             .arg(server, request, QString::number(parser.Responses()), reply.errorString()));
    }
    if (status == 401) {
        // Without an Authorization header, the message says which credential is missing: the user,
        // or only the password.
        if (m_authorization.isEmpty())
            return MakeError(
                kRefused,
                QStringLiteral("%1 asks for a user name and password (HTTP 401), and %2.")
                    .arg(server, m_user.isEmpty() ? QStringLiteral("none was given (give the user in the URL, as "
                                                                   "https://USER@host/..., and a password)")
                                                  : QStringLiteral("no password was given for %1").arg(m_user)));
        return MakeError(kRefused, QStringLiteral("%1 refused the user name '%2' or its password (HTTP 401): wrong "
                                                  "user name or password.")
                                       .arg(server, m_user));
    }
    if (status > 0) {
        const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        const QString line = FirstLineOf(errorBody);
        // Status, reason phrase and the body's first line: 500, "Internal Server Error" and "boom"
        // give "HTTP 500 Internal Server Error: boom". The line is left out when it just repeats
        // the reason.
        const QString said = QStringLiteral("HTTP %1%2%3")
                                 .arg(QString::number(status), reason.isEmpty() ? QString() : u' ' + reason,
                                      line.isEmpty() || line == reason ? QString() : QStringLiteral(": ") + line);
        if (status == 404)
            return MakeError(report::kFileNotFound,
                             QStringLiteral("%1 has nothing at %2 (%3): check the address book's URL.")
                                 .arg(server, url.path(), said));
        if (status == 403)
            return MakeError(
                kRefused,
                QStringLiteral("%1 does not let %2 read %3 (%4).")
                    .arg(server, m_user.isEmpty() ? QStringLiteral("anyone without a user") : u'\'' + m_user + u'\'',
                         url.path(), said));
        // A success status other than 207 means the server did not answer as WebDAV.
        if (status >= 200 && status < 300)
            return MakeError(kNotAnAddressBook,
                             QStringLiteral("%1 answered %2 with %3, not a multistatus: is it a CardDAV server?")
                                 .arg(server, request, said));
        return MakeError(kNetworkError, QStringLiteral("%1 answered %2 with %3.").arg(server, request, said));
    }
    // No HTTP status arrived: the failure is in name lookup, the connection or TLS.
    const QString host = url.host();
    switch (reply.error()) {
    case QNetworkReply::HostNotFoundError:
        return MakeError(kNetworkError,
                         QStringLiteral("Cannot find the server %1 of %2: its name is not known.").arg(host, server));
    case QNetworkReply::ConnectionRefusedError:
        return MakeError(kNetworkError, QStringLiteral("%1 refuses connections on port %2: is the server running?")
                                            .arg(host, QString::number(url.port(url.scheme() == u"https" ? 443 : 80))));
    case QNetworkReply::SslHandshakeFailedError:
        // No certificate to judge: what answered does not speak TLS at all.
        if (sslErrors.isEmpty())
            return MakeError(kNetworkError,
                             QStringLiteral("%1 does not answer in TLS on port %2: is the address book's URL http:// "
                                            "rather than https://?")
                                 .arg(host, QString::number(url.port(443))));
        // Reached only when certificate errors were reported; they are joined with "; " into the
        // message.
        return MakeError(
            kNetworkError,
            QStringLiteral("The TLS certificate of %1 is not trusted%2: if this server is yours, give "
                           "the certificate of the authority that signed it as a CA file (--ca-file).")
                .arg(host, sslErrors.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(sslErrors.join(u"; "))));
    case QNetworkReply::RemoteHostClosedError:
        return MakeError(kNetworkError,
                         QStringLiteral("%1 closed the connection without answering %2.").arg(server, request));
    default: break;
    }
    // A timeout with no other classified error means nothing came back in time.
    if (timedOut)
        return MakeError(
            kNetworkError,
            QStringLiteral("%1 did not answer %2 within %3 s.").arg(server, request, Seconds(m_access.timeoutMs)));
    return MakeError(kNetworkError, QStringLiteral("Cannot reach %1: %2.").arg(server, reply.errorString()));
}

// The URL an href in the reply of `from` names (`what` says which), in
// `target`; an error, and `target` left alone, when it is on another server
// or scheme than `from`, which has the user's trust and password: it is not
// followed, and nothing is sent there.
std::optional<report::Error> FollowHref(const QUrl& from, const QString& href, const QString& what, QUrl& target)
{
    // Relative and absolute hrefs are resolved alike against the URL of the reply that named them.
    const QUrl named = from.resolved(QUrl(href));
    if (IsSameServer(from, named)) {
        target = named;
        return std::nullopt;
    }
    return MakeError(kNetworkError,
                     QStringLiteral("%1 names %2 as %3, which is on another server or without its encryption (%4, "
                                    "not %5): not followed, and nothing was sent there.")
                         .arg(ShownUrl(from), ShownUrl(named), what, OriginOf(named), OriginOf(from)));
}

// The address books at `url`: itself, or those of its account's home.
std::optional<report::Error> FindAddressBooks(Session& session, QUrl url, std::vector<QUrl>& books,
                                              bool wellKnownTried = false)
{
    // Order of discovery: the URL itself as an address book; its addressbook-home-set; its
    // principal's home set; for a bare server root, /.well-known/carddav once; a plain collection
    // as its own home. Then each home is listed at depth 1 for its address books. Found books are
    // appended to `books`.
    const QString asked = ShownUrl(url);
    DavResponse self;
    bool any = false;
    // Only the first response of the depth-0 PROPFIND is kept as `self`; later ones are ignored,
    // but parsing goes on.
    const auto first = [&](DavResponse&& response) {
        if (!any) {
            any = true;
            self = std::move(response);
        }
        return true;
    };
    if (auto error = session.Request(
            "PROPFIND", url, 0,
            PropfindBody({"D:resourcetype", "D:displayname", "D:current-user-principal", "C:addressbook-home-set"}),
            first))
        return error;
    // `url` may have been rewritten by redirects, so the book is stored under the address that
    // answered.
    if (self.isAddressBook) {
        books.push_back(url);
        return std::nullopt;
    }
    // A card's or a file's URL leads nowhere: its account's address books
    // are not what was asked for.
    const bool root = url.path().isEmpty() || url.path() == QLatin1String("/");
    // A root path counts even when it is not a collection, because the well-known lookup below may
    // still find the account.
    if (!self.isCollection && !root)
        return MakeError(kNotAnAddressBook,
                         QStringLiteral("%1 is a single resource (a card or a file), not an address book: give the "
                                        "address book's URL or the account's.")
                             .arg(asked));
    std::vector<QUrl> homes;
    for (const QString& home : std::as_const(self.homeSets)) {
        // The error path returns at once, so the unfilled element left in `homes` is never used.
        if (auto error = FollowHref(url, home, QStringLiteral("its address-book home"), homes.emplace_back()))
            return error;
    }
    if (homes.empty() && !self.principal.isEmpty()) {
        QUrl principal;
        if (auto error =
                FollowHref(url, self.principal, QStringLiteral("its account (current-user-principal)"), principal))
            return error;
        DavResponse account;
        bool found = false;
        if (auto error = session.Request("PROPFIND", principal, 0, PropfindBody({"C:addressbook-home-set"}),
                                         [&](DavResponse&& response) {
                                             if (!found) {
                                                 found = true;
                                                 account = std::move(response);
                                             }
                                             return true;
                                         }))
            return error;
        for (const QString& home : std::as_const(account.homeSets)) {
            if (auto error = FollowHref(principal, home, QStringLiteral("its address-book home"), homes.emplace_back()))
                return error;
        }
    }
    // Only a root URL tries the well-known path, and wellKnownTried keeps the recursive call from
    // trying it again.
    if (homes.empty() && !wellKnownTried && (url.path().isEmpty() || url.path() == QLatin1String("/"))) {
        QUrl wellKnown = url.resolved(QUrl(QStringLiteral("/.well-known/carddav")));
        return FindAddressBooks(session, wellKnown, books, true);
    }
    // A collection naming no home is searched as one, so a folder of address books given directly
    // still works.
    if (homes.empty() && self.isCollection)
        homes.push_back(url);
    if (homes.empty())
        return MakeError(kNotAnAddressBook,
                         QStringLiteral("%1 is not an address book, and names no account (current-user-principal) "
                                        "or address-book home (addressbook-home-set) to find one in.")
                             .arg(asked));
    QStringList looked;
    // Iterated by reference: Request may rewrite homeUrl on a redirect, and hrefs in its reply are
    // resolved against that rewritten address.
    for (QUrl& homeUrl : homes) {
        std::optional<report::Error> elsewhere;
        if (auto error = session.Request(
                "PROPFIND", homeUrl, 1, PropfindBody({"D:resourcetype", "D:displayname"}), [&](DavResponse&& response) {
                    // After the first off-server book, later responses are skipped but still
                    // accepted, so the reply is read to its end before the error returns.
                    if (!response.isAddressBook || elsewhere)
                        return true;
                    elsewhere =
                        FollowHref(homeUrl, response.href, QStringLiteral("an address book"), books.emplace_back());
                    // FollowHref leaves the target untouched on error, so the empty element just
                    // added is removed.
                    if (elsewhere)
                        books.pop_back();
                    return true;
                }))
            return error;
        if (elsewhere)
            return elsewhere;
        looked.append(ShownUrl(homeUrl));
    }
    if (books.empty())
        return MakeError(kNotAnAddressBook, QStringLiteral("%1 is not an address book, and its account holds none "
                                                           "(looked in %2).")
                                                .arg(asked, looked.join(QStringLiteral(", "))));
    return std::nullopt;
}

// What tells a card's href from others however the server encodes it: its
// decoded path.
QString CardKey(const QUrl& book, const QString& href)
{
    // Resolving against the book makes relative and absolute hrefs agree, and full decoding makes
    // "/b/a%20b.vcf" and "/b/a b.vcf" the same key "/b/a b.vcf".
    return book.resolved(QUrl(href)).path(QUrl::FullyDecoded);
}

bool IsCardType(const DavResponse& response)
{
    // Collections are never cards. A resource with no content type counts as one; otherwise a
    // vCard content type or a .vcf ending qualifies it.
    if (response.isCollection)
        return false;
    return response.contentType.isEmpty() || response.contentType.contains(QLatin1String("vcard"), Qt::CaseInsensitive)
           || response.href.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive);
}

}  // namespace

std::optional<report::Error> ReadAddressBook(const QString& entry, const Access& access,
                                             const contacts::ContactSink& sink)
{
    QUrl url(entry);
    if (!url.isValid()) {
        // Qt's reason ends quoting the URL as written, password and all.
        const QString reason = url.errorString().section(QLatin1String("; source was"), 0, 0);
        return MakeError(report::kInvalidArgument,
                         QStringLiteral("%1 is not a valid URL (%2).").arg(ShownUrl(entry), reason));
    }
    const QString problem = ProblemWithUrl(url);
    if (!problem.isEmpty())
        return MakeError(report::kInvalidArgument, problem + u'.');
    // The user in the URL wins over the configured one. The password comes from the URL, then from
    // the per-entry passwords keyed by the entry exactly as written, then from the shared one.
    const QString user = url.userName().isEmpty() ? access.user : url.userName();
    const QString password = !url.password().isEmpty()          ? url.password()
                             : access.passwords.contains(entry) ? access.passwords.value(entry)
                                                                : access.password;
    // Credentials leave the URL here, so no later request or message carries them inside an
    // address.
    url.setUserInfo(QString());
    // `server` is the origin root, without path, query or fragment, and keeps the user name but no
    // password; it anchors messages and the names given to cards.
    QUrl server = url;
    server.setPath(QStringLiteral("/"));
    server.setQuery(QString());
    server.setFragment(QString());
    server.setUserName(user);
    Session session(server, user, password, access);
    if (auto error = session.TrustCaFile())
        return error;

    try {
        std::vector<QUrl> books;
        if (auto error = FindAddressBooks(session, url, books))
            return error;

        // The cards' hrefs, book by book.
        HrefList hrefs;
        // Cumulative card counts: books of 3 and 5 cards give bookEnds {3, 8}, so book b's hrefs
        // are the range from the previous end up to bookEnds[b].
        std::vector<size_t> bookEnds;
        for (QUrl& book : books) {
            const QString bookPath = book.path();
            if (auto error =
                    session.Request("PROPFIND", book, 1, PropfindBody({"D:resourcetype", "D:getcontenttype"}),
                                    [&](DavResponse&& response) {
                                        // A card on another server is none of
                                        // this address book's.
                                        const QUrl card = book.resolved(QUrl(response.href));
                                        if (IsCardType(response) && IsSameServer(book, card) && card.path() != bookPath)
                                            hrefs.Append(response.href.toUtf8());
                                        return true;
                                    }))
                return error;
            bookEnds.push_back(hrefs.Size());
        }
        const qsizetype total = static_cast<qsizetype>(hrefs.Size());

        qsizetype handed = 0;
        bool stopped = false;
        QStringList unreadable;  // cards that are no vCard
        // The sink sees one running index across all books. Since one vCard resource may yield
        // more than the cards counted, the total passed is never less than the count handed so
        // far.
        const contacts::ContactSink forward = [&](contacts::ContactReading&& reading, qsizetype, qsizetype) {
            const qsizetype index = handed++;
            if (!sink(std::move(reading), index, std::max(total, handed))) {
                stopped = true;
                return false;
            }
            return true;
        };
        // A batch size of zero or less still makes progress, one card per request.
        const int batch = std::max(1, access.multigetBatch);
        size_t first = 0;
        // `first` carries over between books because all hrefs share one list. With batch 2 and
        // bookEnds {3, 8}, the requests cover [0,2), [2,3), [3,5), [5,7) and [7,8).
        for (size_t b = 0; b < books.size() && !stopped; ++b) {
            QUrl& book = books[b];
            for (; first < bookEnds[b] && !stopped;) {
                const size_t end = std::min(bookEnds[b], first + static_cast<size_t>(batch));
                const QByteArray body = MultigetBody(hrefs, first, end);
                // Only the cards asked for are taken, each once: a server
                // cannot slip in cards of its choosing, or of another host.
                QSet<QString> asked;
                // Keys are removed as cards arrive, so a card repeated in the reply, or never
                // asked for, is skipped.
                for (size_t i = first; i < end; ++i)
                    asked.insert(CardKey(book, QString::fromUtf8(hrefs.At(i))));
                if (auto error = session.Request("REPORT", book, 1, body, [&](DavResponse&& response) {
                        if (!response.hasAddressData)
                            return true;  // gone since it was listed
                        if (!IsSameServer(book, book.resolved(QUrl(response.href)))
                            || !asked.remove(CardKey(book, response.href)))
                            return true;
                        // The card is named by its full URL on the server, which the vCard reader
                        // uses in its messages.
                        const QString name = ShownUrl(session.Server().resolved(QUrl(response.href)));
                        const std::optional<report::Error> cardError =
                            vcard::ReadVCardBytes(response.addressData.toUtf8(), name, forward);
                        // A card that fails to parse does not stop the read: it is collected, and
                        // one error naming the first three follows once all cards are read.
                        if (cardError && !stopped)
                            unreadable.append(QStringLiteral("%1 (%2)").arg(name, cardError->Description()));
                        // Returning false once the sink has stopped makes Request abort the rest
                        // of the reply.
                        return !stopped;
                    }))
                    return error;
                first = end;
            }
        }
        // A stop by the sink or a handler is no error, even when some cards could not be read.
        if (stopped || session.Stopped())
            return std::nullopt;
        if (!unreadable.isEmpty())
            return MakeError(vcard::kNoVCardFound,
                             QStringLiteral("%1 of the %2 cards of %3 could not be read: %4")
                                 .arg(QString::number(unreadable.size()), QString::number(total), ShownUrl(entry),
                                      unreadable.mid(0, 3).join(QStringLiteral("; "))));
        return std::nullopt;
    } catch (...) {
        // Any exception during discovery or reading, allocation failure included, becomes one
        // error under the out-of-memory number.
        return MakeError(vcard::kOutOfMemory, report::DescribeCurrentException());
    }
}

}  // namespace carddav
