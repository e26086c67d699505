/*
 * Reads the people of an LDAP directory, named by an LDAP URL, and hands each one as a contact to
 * a sink. ReadDirectory parses the URL, chooses scope, filter and port, connects over ldaps or
 * StartTLS and binds simply. It then runs PagedSearch twice: first asking for no attributes to
 * count the matching entries, then with kAttributes to read them. Each entry becomes vCard lines
 * in CardLinesOf and then a contact through vcard::ReadCardLines, and goes to the sink with its
 * index and the count. ShownUrl and NamingPath derive names from the URL text alone, without
 * connecting.
 */
#include "directory/DirectoryReader.h"

#include "carddav/AddressBookUrl.h"
#include "vcard/CardLines.h"
#include "vcard/VCardReader.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

#include <ldap.h>

#include <functional>
#include <memory>
#include <vector>

namespace directory {
namespace {

// Every error built here carries kReaderSource as its source; only the number and the description
// vary.
report::Error MakeError(int number, const QString& description)
{
    return report::Error(number, QString::fromLatin1(kReaderSource), description);
}

// The attributes read, in the order they are asked for.
constexpr const char* kAttributes[] = {
    "displayName", "cn",
    "givenName",   "sn",
    "title",       "o",
    "company",     "ou",
    "department",  "telephoneNumber",
    "mobile",      "facsimileTelephoneNumber",
    "mail",        "labeledURI",
    "wWWHomePage", "physicalDeliveryOfficeName",
    "street",      "l",
    "st",          "postalCode",
    "c",           "postalAddress",
    "jpegPhoto",   "thumbnailPhoto",
    nullptr,
};

// Used whenever the URL's filter field is absent or empty (see the filter choice in
// ReadDirectory).
constexpr const char* kDefaultFilter = "(objectClass=person)";

// These deleters let unique_ptr release library-owned objects on every early return; a null
// pointer is never passed to them.
struct UrlDeleter {
    void operator()(LDAPURLDesc* url) const { ldap_free_urldesc(url); }
};
struct HandleDeleter {
    // Unbinding also frees the handle, so no separate free follows it.
    void operator()(LDAP* handle) const { ldap_unbind_ext_s(handle, nullptr, nullptr); }
};
struct MessageDeleter {
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};
using Handle = std::unique_ptr<LDAP, HandleDeleter>;
using Message = std::unique_ptr<LDAPMessage, MessageDeleter>;

// What the server said besides the result code.
QString Diagnostic(LDAP* handle, int code)
{
    // The library's text for the code comes first; the server's own diagnostic is added only when
    // it says something more.
    QString text = QString::fromUtf8(ldap_err2string(code));
    char* message = nullptr;
    // The handle is null when ldap_initialize failed, and then only the code's text is given; a
    // diagnostic "bad DN" with code text "Invalid credentials" gives "Invalid credentials (bad
    // DN)".
    if (handle && ldap_get_option(handle, LDAP_OPT_DIAGNOSTIC_MESSAGE, &message) == LDAP_OPT_SUCCESS && message) {
        const QString said = QString::fromUtf8(message).trimmed();
        ldap_memfree(message);
        if (!said.isEmpty() && said != text)
            text += QStringLiteral(" (%1)").arg(said);
    }
    return text;
}

QList<QByteArray> Values(LDAP* handle, LDAPMessage* entry, const char* attribute)
{
    QList<QByteArray> values;
    // Null when the entry lacks the attribute, giving an empty list. Values are copied with their
    // explicit lengths, so binary data such as photos keeps embedded zero bytes.
    berval** found = ldap_get_values_len(handle, entry, attribute);
    if (!found)
        return values;
    for (berval** value = found; *value; ++value)
        values.append(QByteArray((*value)->bv_val, qsizetype((*value)->bv_len)));
    ldap_value_free_len(found);
    return values;
}

// The vCard lines of one directory entry.
QString CardLinesOf(LDAP* handle, LDAPMessage* entry)
{
    // Decodes each value as UTF-8 and trims it; values that are empty after trimming are dropped.
    const auto texts = [&](const char* attribute) {
        QStringList out;
        for (const QByteArray& value : Values(handle, entry, attribute))
            out.append(QString::fromUtf8(value).trimmed());
        out.removeAll(QString());
        return out;
    };
    // The first value of the first attribute in the list that has one, so "o" wins over "company"
    // and "displayName" over "cn"; empty when none has any value.
    const auto first = [&](std::initializer_list<const char*> attributes) {
        for (const char* attribute : attributes) {
            const QStringList found = texts(attribute);
            if (!found.isEmpty())
                return found.first();
        }
        return QString();
    };
    QString out;
    // One property per value, each with the given TYPE kinds.
    const auto each = [&out, &texts](const char* property, const char* kinds, const char* attribute) {
        for (const QString& value : texts(attribute))
            vcard::AppendProperty(out, property, QLatin1String(kinds), value);
    };
    const QString fullName = first({"displayName", "cn"});
    if (!fullName.isEmpty())
        vcard::AppendProperty(out, "FN", QString(), fullName);
    // N is written even when both names are empty; the family name (sn) comes before the given
    // name.
    vcard::AppendStructured(out, "N", QString(), {first({"sn"}), first({"givenName"}), {}, {}, {}});
    if (const QString title = first({"title"}); !title.isEmpty())
        vcard::AppendProperty(out, "TITLE", QString(), title);
    // ORG is always written, with the organisation first and the unit second.
    vcard::AppendStructured(out, "ORG", QString(), {first({"o", "company"}), first({"ou", "department"})});
    each("TEL", "WORK,VOICE", "telephoneNumber");
    each("TEL", "CELL", "mobile");
    each("TEL", "WORK,FAX", "facsimileTelephoneNumber");
    each("EMAIL", "INTERNET", "mail");
    // A value "URI label" keeps only the URI, the text before the first space.
    for (const QString& uri : texts("labeledURI"))  // "URI label"
        vcard::AppendProperty(out, "URL", QString(), uri.section(u' ', 0, 0));
    each("URL", "", "wWWHomePage");
    // Several street values become one street component, one value per line.
    const QString street = texts("street").join(u'\n');
    const QString office = first({"physicalDeliveryOfficeName"});
    // postalAddress separates its lines with '$'; these become newlines in the label.
    const QString label = first({"postalAddress"}).replace(u'$', u'\n');
    // A structured ADR is written when any part is present; the label is used only as a fallback
    // when every part is empty.
    const bool anyPart =
        !(office + street + first({"l"}) + first({"st"}) + first({"postalCode"}) + first({"c"})).isEmpty();
    if (anyPart) {
        vcard::AppendStructured(out, "ADR", QStringLiteral("WORK"),
                                {{}, office, street, first({"l"}), first({"st"}), first({"postalCode"}), first({"c"})});
    } else if (!label.isEmpty()) {
        // The label goes into a LABEL parameter on an ADR whose seven components are all empty.
        out += QLatin1String("ADR;TYPE=WORK;LABEL=");
        vcard::AppendParameter(out, label);
        out += QLatin1String(":;;;;;;\n");
    }
    // jpegPhoto is preferred; only the first value of the first attribute whose first value is
    // non-empty is written, then the loop ends.
    for (const char* attribute : {"jpegPhoto", "thumbnailPhoto"}) {
        const QList<QByteArray> photos = Values(handle, entry, attribute);
        if (photos.isEmpty() || photos.first().isEmpty())
            continue;
        const QByteArray& photo = photos.first();
        out += QLatin1String("PHOTO;ENCODING=b");
        // The TYPE follows the photo's leading bytes; a photo matching neither prefix gets no
        // TYPE.
        if (photo.startsWith("\xFF\xD8"))
            out += QLatin1String(";TYPE=JPEG");
        else if (photo.startsWith("\x89PNG"))
            out += QLatin1String(";TYPE=PNG");
        out += u':';
        // The whole photo is written as base64 on a single line.
        out += QLatin1String(photo.toBase64());
        out += u'\n';
        break;
    }
    return out;
}

// One paged search: each page's messages handed to `each` (false stops).
// Returns the error, or nothing when the search ran to its end.
std::optional<report::Error> PagedSearch(LDAP* handle, const QString& shown, const LDAPURLDesc& url, int scope,
                                         const char* filter, char** attributes, int timeoutMs, int pageSize,
                                         const std::function<bool(LDAPMessage*)>& each)
{
    // The paged-results cookie from the previous page; null for the first page, and freed before
    // each new page and on every error return.
    berval* cookie = nullptr;
    const auto freeCookie = [&cookie] {
        if (cookie)
            ber_bvfree(cookie);
        cookie = nullptr;
    };
    // Milliseconds split into seconds and microseconds: 2500 becomes {2, 500000}.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    for (;;) {
        LDAPControl* page = nullptr;
        // The control is marked non-critical, so a server without paged results may answer in a
        // single page; no cookie then comes back and the loop ends after one pass.
        int code = ldap_create_page_control(handle, pageSize, cookie, 0, &page);
        if (code != LDAP_SUCCESS) {
            freeCookie();
            return MakeError(
                kNetworkError,
                QStringLiteral("Cannot search the LDAP directory %1: %2.").arg(shown, Diagnostic(handle, code)));
        }
        LDAPControl* controls[] = {page, nullptr};
        LDAPMessage* raw = nullptr;
        // An empty base DN is searched when the URL names none.
        code = ldap_search_ext_s(handle, url.lud_dn ? url.lud_dn : "", scope, filter, attributes, 0, controls, nullptr,
                                 &timeout, LDAP_NO_LIMIT, &raw);
        // Once the request is sent, neither the control nor the old cookie is needed again.
        ldap_control_free(page);
        Message result(raw);
        freeCookie();
        // The search fails only when no result came back at all; with a result, the final result
        // message is parsed below and decides.
        if (code != LDAP_SUCCESS && code != LDAP_REFERRAL && !result) {
            const int kind =
                code == LDAP_INVALID_CREDENTIALS || code == LDAP_INSUFFICIENT_ACCESS ? kRefused : kNetworkError;
            return MakeError(
                kind, QStringLiteral("Cannot search the LDAP directory %1: %2.").arg(shown, Diagnostic(handle, code)));
        }
        // Entries are handed on in arrival order; search references and other message types are
        // skipped. A false from `each` ends the search without an error.
        for (LDAPMessage* message = ldap_first_message(handle, result.get()); message;
             message = ldap_next_message(handle, message)) {
            if (ldap_msgtype(message) == LDAP_RES_SEARCH_ENTRY && !each(message))
                return std::nullopt;
        }
        // Keeps the search's own code when the reply holds no final result message.
        int resultCode = code;
        char** referrals = nullptr;
        LDAPControl** replyControls = nullptr;
        const LDAPMessage* done = nullptr;
        for (LDAPMessage* message = ldap_first_message(handle, result.get()); message;
             message = ldap_next_message(handle, message)) {
            if (ldap_msgtype(message) == LDAP_RES_SEARCH_RESULT)
                done = message;
        }
        // The last argument 0 leaves the message owned by `result`, which frees it.
        if (done)
            ldap_parse_result(handle, const_cast<LDAPMessage*>(done), &resultCode, nullptr, nullptr, &referrals,
                              &replyControls, 0);
        // Each referral URL is shortened by carddav::ShownUrl before it is named in the message.
        if (resultCode == LDAP_REFERRAL) {
            QStringList where;
            for (char** referral = referrals; referral && *referral; ++referral)
                where.append(carddav::ShownUrl(QString::fromUtf8(*referral)));
            if (referrals)
                ber_memvfree(reinterpret_cast<void**>(referrals));
            ldap_controls_free(replyControls);
            return MakeError(kReferral, QStringLiteral("The LDAP directory %1 refers the search to %2, which is "
                                                       "not followed.")
                                            .arg(shown, where.isEmpty() ? QStringLiteral("another server")
                                                                        : where.join(QStringLiteral(", "))));
        }
        if (referrals)
            ber_memvfree(reinterpret_cast<void**>(referrals));
        if (resultCode != LDAP_SUCCESS) {
            ldap_controls_free(replyControls);
            return MakeError(
                kNetworkError,
                QStringLiteral("Cannot search the LDAP directory %1: %2.").arg(shown, Diagnostic(handle, resultCode)));
        }
        // With no page control in the reply, or an empty cookie, `cookie` stays null and this page
        // is the last.
        LDAPControl* pageReply = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, replyControls, nullptr);
        berval next{0, nullptr};
        ber_int_t estimate = 0;
        if (pageReply && ldap_parse_pageresponse_control(handle, pageReply, &estimate, &next) == LDAP_SUCCESS
            && next.bv_len > 0) {
            cookie = ber_bvdup(&next);
        }
        // Freed whatever happens, since ber_bvdup copied it.
        if (next.bv_val)
            ber_memfree(next.bv_val);
        ldap_controls_free(replyControls);
        if (!cookie)
            return std::nullopt;
    }
}

}  // namespace

// Only the prefix is tested; the URL is not parsed.
bool IsDirectoryUrl(const QString& entry)
{
    return entry.startsWith(QLatin1String("ldap://"), Qt::CaseInsensitive)
           || entry.startsWith(QLatin1String("ldaps://"), Qt::CaseInsensitive);
}

QString ShownUrl(const QString& entry)
{
    // Everything after the base DN (attributes, scope, filter) left out.
    return entry.section(u'?', 0, 0);
}

// Traces as follows: a base DN "ou=Staff,dc=x" gives its first component "ou=Staff" and then the
// text after its first '=', "Staff". An empty base DN gives the host, and an unparsable URL gives
// "ldap". Slashes and backslashes become '_' so the name cannot add path components.
QString NamingPath(const QString& entry)
{
    LDAPURLDesc* parsed = nullptr;
    QString name;
    if (ldap_url_parse(entry.toUtf8().constData(), &parsed) == LDAP_URL_SUCCESS) {
        std::unique_ptr<LDAPURLDesc, UrlDeleter> url(parsed);
        const QString dn = QString::fromUtf8(url->lud_dn ? url->lud_dn : "");
        // Everything after the first '=' is kept, so "cn=a=b" gives "a=b".
        name = dn.section(u',', 0, 0).section(u'=', 1).trimmed();
        if (name.isEmpty())
            name = QString::fromUtf8(url->lud_host ? url->lud_host : "");
    }
    if (name.isEmpty())
        name = QStringLiteral("ldap");
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return name + QStringLiteral(".vcf");
}

std::optional<report::Error> ReadDirectory(const QString& entry, const contacts::SourceAccess& access,
                                           const contacts::ContactSink& sink)
{
    const QString shown = ShownUrl(entry);
    LDAPURLDesc* parsed = nullptr;
    if (ldap_url_parse(entry.toUtf8().constData(), &parsed) != LDAP_URL_SUCCESS || !parsed)
        return MakeError(
            report::kInvalidArgument,
            QStringLiteral("%1 is not an LDAP URL (ldap://host/base?attributes?scope?filter).").arg(shown));
    std::unique_ptr<LDAPURLDesc, UrlDeleter> url(parsed);
    const QString scheme = QString::fromLatin1(url->lud_scheme).toLower();
    const QString host = QString::fromUtf8(url->lud_host ? url->lud_host : "");
    if (host.isEmpty())
        return MakeError(report::kInvalidArgument, QStringLiteral("%1 names no server.").arg(shown));
    const bool secure = scheme == u"ldaps";
    // Without a port, ldaps uses LDAPS_PORT (636) and ldap uses LDAP_PORT (389).
    const int port = url->lud_port > 0 ? url->lud_port : (secure ? LDAPS_PORT : LDAP_PORT);
    // RFC 4516 searches the base alone when the URL names no scope; a
    // directory of people is searched below it.
    const QStringList fields = entry.section(u'?', 1).split(u'?');
    const int scope = fields.size() < 2 || fields[1].isEmpty() ? LDAP_SCOPE_SUBTREE : url->lud_scope;
    // The parsed filter is used only when the URL's third field actually names one.
    const QByteArray filter = url->lud_filter && *url->lud_filter && fields.size() >= 3 && !fields[2].isEmpty()
                                  ? QByteArray(url->lud_filter)
                                  : QByteArray(kDefaultFilter);
    const bool loopback = carddav::IsLoopbackHost(host);

    const QByteArray server =
        QStringLiteral("%1://%2:%3").arg(scheme, host.contains(u':') ? u'[' + host + u']' : host).arg(port).toUtf8();
    // The timeout is at least one second and the page size at least one entry, whatever the access
    // settings say.
    const int timeoutMs = std::max(1000, access.timeoutMs);
    const int pageSize = std::max(1, access.multigetBatch);
    const QByteArray caFile = QFile::encodeName(access.caFile);
    // StartTLS for every plain connection but one to this machine, where the
    // URL's extension "starttls" (RFC 4516: ldap://host/base????starttls)
    // asks for it.
    bool startTlsAsked = false;
    for (char** extension = url->lud_exts; extension && *extension; ++extension) {
        // An extension marked critical with a leading '!' has the mark removed before it is
        // compared.
        const QString name = QString::fromUtf8(*extension).remove(0, **extension == '!' ? 1 : 0);
        startTlsAsked = startTlsAsked || name.compare(u"starttls", Qt::CaseInsensitive) == 0;
    }
    // ldaps never uses StartTLS; plain ldap always does, except for a loopback host that does not
    // ask for it.
    const bool startTls = !secure && (!loopback || startTlsAsked);
    LDAP* raw = nullptr;
    int code = ldap_initialize(&raw, server.constData());
    // The handle is owned from here on, so every later return unbinds it.
    Handle handle(raw);
    if (code != LDAP_SUCCESS)
        return MakeError(kNetworkError,
                         QStringLiteral("Cannot reach the LDAP server %1: %2.").arg(shown, Diagnostic(nullptr, code)));
    const int version = LDAP_VERSION3;
    ldap_set_option(raw, LDAP_OPT_PROTOCOL_VERSION, &version);
    // Referrals are not chased by the library, so the bind's password is never sent to another
    // server.
    ldap_set_option(raw, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
    timeval network{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ldap_set_option(raw, LDAP_OPT_NETWORK_TIMEOUT, &network);
    ldap_set_option(raw, LDAP_OPT_TIMEOUT, &network);
    const int demand = LDAP_OPT_X_TLS_DEMAND;
    ldap_set_option(raw, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
    if (!caFile.isEmpty())
        ldap_set_option(raw, LDAP_OPT_X_TLS_CACERTFILE, caFile.constData());
    const int client = 0;
    // Creating the new TLS context after the certificate options makes it take them up; 0 asks for
    // a client context.
    ldap_set_option(raw, LDAP_OPT_X_TLS_NEWCTX, &client);
    // A server that is down or timed out is reported as unreachable, a network error.
    const auto unreachable = [](int code) { return code == LDAP_SERVER_DOWN || code == LDAP_TIMEOUT; };
    if (startTls) {
        code = ldap_start_tls_s(raw, nullptr, nullptr);
        if (unreachable(code))
            return MakeError(kNetworkError,
                             QStringLiteral("Cannot reach the LDAP server %1: %2.").arg(shown, Diagnostic(raw, code)));
        if (code != LDAP_SUCCESS) {
            QString text =
                QStringLiteral("The LDAP server %1 could not start TLS: %2.").arg(shown, Diagnostic(raw, code));
            // The hint is left out for a loopback host, which reaches StartTLS only when the URL
            // asks for it.
            if (!loopback)
                text += QStringLiteral(" Plain ldap:// is taken only for localhost.");
            return MakeError(kNetworkError, text);
        }
    }
    const QByteArray user = access.user.toUtf8();
    const QByteArray password = access.PasswordFor(entry).toUtf8();
    // Points into `password`, which lives until the function returns.
    berval credentials{ber_len_t(password.size()), const_cast<char*>(password.constData())};
    // An empty user binds anonymously, with no DN and no credentials, whatever the password is.
    code = ldap_sasl_bind_s(handle.get(), user.isEmpty() ? nullptr : user.constData(), LDAP_SASL_SIMPLE,
                            user.isEmpty() ? nullptr : &credentials, nullptr, nullptr, nullptr);
    // These codes mean the server refused the identity itself, so the error is kRefused rather
    // than a network error.
    if (code == LDAP_INVALID_CREDENTIALS || code == LDAP_INAPPROPRIATE_AUTH || code == LDAP_UNWILLING_TO_PERFORM)
        return MakeError(kRefused,
                         QStringLiteral("The LDAP server %1 refused the user %2 or its password.")
                             .arg(shown, access.user.isEmpty() ? QStringLiteral("(anonymous)") : access.user));
    // A connect error or an unreachable server is a network error; any other failed bind counts as
    // refused.
    if (code != LDAP_SUCCESS)
        return MakeError(
            unreachable(code) || code == LDAP_CONNECT_ERROR ? kNetworkError : kRefused,
            QStringLiteral("Cannot reach the LDAP server %1: %2.").arg(shown, Diagnostic(handle.get(), code)));

    // The count first (no attributes), then the entries.
    char noAttributes[] = "1.1";
    // "1.1" asks the server for no attributes, so the counting pass transfers only the entries'
    // names.
    char* countAttributes[] = {noAttributes, nullptr};
    qsizetype count = 0;
    std::optional<report::Error> error = PagedSearch(handle.get(), shown, *url, scope, filter.constData(),
                                                     countAttributes, timeoutMs, pageSize, [&count](LDAPMessage*) {
                                                         ++count;
                                                         return true;
                                                     });
    if (error)
        return error;
    // An empty result is an error, not a success with no contacts.
    if (count == 0)
        return MakeError(vcard::kNoVCardFound, QStringLiteral("No contact found in %1.").arg(shown));
    qsizetype index = 0;
    bool stopped = false;
    const QString prefix = QString::fromUtf8(server) + u'/';
    error = PagedSearch(handle.get(), shown, *url, scope, filter.constData(), const_cast<char**>(kAttributes),
                        timeoutMs, pageSize, [&](LDAPMessage* found) {
                            // `index` stays below `count`, so the total the sink is given always
                            // holds.
                            if (index >= count)
                                return false;  // added since it was counted: left for the next reading
                            contacts::ContactReading reading;
                            reading.contact = vcard::ReadCardLines(CardLinesOf(handle.get(), found));
                            char* dn = ldap_get_dn(handle.get(), found);
                            reading.contact.SetFilename(prefix + QString::fromUtf8(dn ? dn : ""));
                            ldap_memfree(dn);
                            // When the sink declines, the reading stops without an error and the
                            // contacts already handed on stay handed on.
                            if (!sink(std::move(reading), index++, count)) {
                                stopped = true;
                                return false;
                            }
                            return true;
                        });
    // Entries that vanished between the count and the read leave `index` below `count`; that is
    // not an error.
    return stopped ? std::nullopt : error;
}

}  // namespace directory
