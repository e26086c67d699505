#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

namespace carddav {

// What one <DAV:response> of a WebDAV multistatus says about one resource:
// the properties of its propstats whose status is 2xx (the others name
// properties the resource does not have).
struct DavResponse {
    QString href;    // as sent: usually an absolute path, percent-encoded
    int status = 0;  // the response's own status (a multiget's missing card: 404); 0 when none
    bool isCollection = false;
    bool isAddressBook = false;
    QString displayName;
    QString contentType;
    QString principal;     // current-user-principal's href
    QStringList homeSets;  // addressbook-home-set's hrefs
    bool hasAddressData = false;
    QString addressData;  // the card's vCard text (address-data)
};

// Largest text the parser keeps for one element (a card's address-data):
// what the vCard reader takes from a file.
inline constexpr qsizetype kMaxElementText = 64LL * 1024 * 1024;
// Largest stretch of a document without a whole token in it (an element's
// name, an attribute value, a comment, a text): the XML reader holds a token
// whole, several times over, before it hands it on. Room for a card of
// kMaxElementText sent in one piece.
inline constexpr qint64 kMaxTokenBytes = kMaxElementText + 16LL * 1024 * 1024;

// Reads a multistatus document as its bytes arrive and hands each response
// to the handler as soon as its closing tag has been read, so that only the
// response being read is held, however long the document is.
//
// Elements and attributes of namespaces other than DAV: and CardDAV's are
// passed over, as is any property not listed in DavResponse. The document
// must be a DAV:multistatus; anything else (an HTML error page sent with a
// 207, a truncated document) is an error that ErrorString() describes.
class MultistatusParser {
public:
    // Returning false from the handler stops the parsing: AddData then
    // returns false with Stopped() true.
    using ResponseHandler = std::function<bool(DavResponse&& response)>;
    // `maxTokenBytes`: see kMaxTokenBytes.
    explicit MultistatusParser(ResponseHandler handler, qint64 maxTokenBytes = kMaxTokenBytes);

    // Parses the next bytes of the document. False when the document is
    // malformed (ErrorString() says where) or the handler stopped it; every
    // later call then returns false at once.
    bool AddData(const QByteArray& bytes);
    // Call when the bytes are over: false when the document is not complete
    // or malformed.
    bool Finish();

    bool Stopped() const { return m_stopped; }
    bool Failed() const { return m_failed; }
    // What is wrong with the document, with its line and column.
    const QString& ErrorString() const { return m_error; }
    // Responses handed on so far.
    qint64 Responses() const { return m_responses; }

private:
    enum class Element {
        Other,
        Multistatus,
        Response,
        Href,
        Status,
        Propstat,
        Prop,
        ResourceType,
        Collection,
        AddressBook,
        DisplayName,
        ContentType,
        Principal,
        HomeSet,
        AddressData
    };
    static Element Classify(QStringView ns, QStringView name);
    bool Parse();
    void Fail(const QString& error);
    Element Parent() const;
    void StartElement(Element element);
    bool EndElement(Element element);

    ResponseHandler m_handler;
    QXmlStreamReader m_reader;
    std::vector<Element> m_open;  // elements open from the root down
    DavResponse m_response;       // the response being read
    DavResponse m_propstat;       // the properties of the propstat being read
    int m_propstatStatus = 0;
    QString m_text;  // text of the element that keeps it
    bool m_keepText = false;
    bool m_sawRoot = false;
    bool m_complete = false;
    bool m_stopped = false;
    bool m_failed = false;
    QString m_error;
    qint64 m_responses = 0;
    qint64 m_maxTokenBytes;
    qint64 m_sinceToken = 0;  // bytes added since the reader last handed on a token
};

// The status code of an HTTP status line ("HTTP/1.1 404 Not Found" -> 404);
// 0 when it is none.
int StatusCodeOf(QStringView statusLine);

}  // namespace carddav
