#include "carddav/Multistatus.h"

namespace carddav {

namespace {

constexpr QStringView kDav = u"DAV:";
constexpr QStringView kCardDav = u"urn:ietf:params:xml:ns:carddav";

bool IsSuccess(int status)
{
    return status == 0 || (status >= 200 && status < 300);
}

}  // namespace

int StatusCodeOf(QStringView statusLine)
{
    // "HTTP/1.1 200 OK": the code is the second word.
    const QStringView line = statusLine.trimmed();
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return 0;
    const QStringView rest = line.mid(space + 1).trimmed();
    bool ok = false;
    const int code = rest.left(3).toInt(&ok);
    return ok && code >= 100 && code <= 599 ? code : 0;
}

MultistatusParser::MultistatusParser(ResponseHandler handler, qint64 maxTokenBytes)
    : m_handler(std::move(handler)), m_maxTokenBytes(maxTokenBytes)
{
    m_reader.setNamespaceProcessing(true);
}

MultistatusParser::Element MultistatusParser::Classify(QStringView ns, QStringView name)
{
    if (ns == kDav) {
        static const struct {
            QStringView name;
            Element element;
        } kDavElements[] = {
            {u"multistatus", Element::Multistatus},
            {u"response", Element::Response},
            {u"href", Element::Href},
            {u"status", Element::Status},
            {u"propstat", Element::Propstat},
            {u"prop", Element::Prop},
            {u"resourcetype", Element::ResourceType},
            {u"collection", Element::Collection},
            {u"displayname", Element::DisplayName},
            {u"getcontenttype", Element::ContentType},
            {u"current-user-principal", Element::Principal},
        };
        for (const auto& entry : kDavElements) {
            if (entry.name == name)
                return entry.element;
        }
    } else if (ns == kCardDav) {
        if (name == u"addressbook")
            return Element::AddressBook;
        if (name == u"addressbook-home-set")
            return Element::HomeSet;
        if (name == u"address-data")
            return Element::AddressData;
    }
    return Element::Other;
}

MultistatusParser::Element MultistatusParser::Parent() const
{
    return m_open.size() >= 2 ? m_open[m_open.size() - 2] : Element::Other;
}

void MultistatusParser::Fail(const QString& error)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = QStringLiteral("%1 (line %2, column %3)")
                  .arg(error, QString::number(m_reader.lineNumber()), QString::number(m_reader.columnNumber()));
}

void MultistatusParser::StartElement(Element element)
{
    m_open.push_back(element);
    const Element parent = Parent();
    switch (element) {
    case Element::Response:
        if (parent == Element::Multistatus)
            m_response = DavResponse();
        break;
    case Element::Propstat:
        m_propstat = DavResponse();
        m_propstatStatus = 0;
        break;
    case Element::Collection:
        if (parent == Element::ResourceType)
            m_propstat.isCollection = true;
        break;
    case Element::AddressBook:
        if (parent == Element::ResourceType)
            m_propstat.isAddressBook = true;
        break;
    case Element::AddressData: m_propstat.hasAddressData = true; [[fallthrough]];
    case Element::Href:
    case Element::Status:
    case Element::DisplayName:
    case Element::ContentType:
        m_text.clear();
        m_keepText = true;
        break;
    default: break;
    }
}

bool MultistatusParser::EndElement(Element element)
{
    const Element parent = Parent();
    m_keepText = false;
    switch (element) {
    case Element::Href:
        if (parent == Element::Response)
            m_response.href = m_text.trimmed();
        else if (parent == Element::Principal)
            m_propstat.principal = m_text.trimmed();
        else if (parent == Element::HomeSet)
            m_propstat.homeSets.append(m_text.trimmed());
        break;
    case Element::Status:
        if (parent == Element::Response)
            m_response.status = StatusCodeOf(m_text);
        else if (parent == Element::Propstat)
            m_propstatStatus = StatusCodeOf(m_text);
        break;
    case Element::DisplayName: m_propstat.displayName = m_text.trimmed(); break;
    case Element::ContentType: m_propstat.contentType = m_text.trimmed(); break;
    case Element::AddressData:
        m_propstat.addressData = std::move(m_text);
        m_text = QString();
        break;
    case Element::Propstat:
        if (parent == Element::Response && IsSuccess(m_propstatStatus)) {
            m_response.isCollection = m_response.isCollection || m_propstat.isCollection;
            m_response.isAddressBook = m_response.isAddressBook || m_propstat.isAddressBook;
            if (!m_propstat.displayName.isEmpty())
                m_response.displayName = m_propstat.displayName;
            if (!m_propstat.contentType.isEmpty())
                m_response.contentType = m_propstat.contentType;
            if (!m_propstat.principal.isEmpty())
                m_response.principal = m_propstat.principal;
            m_response.homeSets += m_propstat.homeSets;
            if (m_propstat.hasAddressData) {
                m_response.hasAddressData = true;
                m_response.addressData = std::move(m_propstat.addressData);
            }
        }
        m_propstat = DavResponse();
        break;
    case Element::Response:
        if (parent == Element::Multistatus) {
            ++m_responses;
            if (!m_handler(std::move(m_response))) {
                m_stopped = true;
                m_response = DavResponse();
                return false;
            }
            m_response = DavResponse();
        }
        break;
    case Element::Multistatus:
        if (m_open.size() == 1)
            m_complete = true;
        break;
    default: break;
    }
    m_open.pop_back();
    return true;
}

bool MultistatusParser::Parse()
{
    while (!m_reader.atEnd()) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token != QXmlStreamReader::Invalid)
            m_sinceToken = 0;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            const Element element = Classify(m_reader.namespaceUri(), m_reader.name());
            if (!m_sawRoot) {
                m_sawRoot = true;
                if (element != Element::Multistatus) {
                    Fail(QStringLiteral("the document is a <%1>, not a DAV: multistatus")
                             .arg(m_reader.qualifiedName().toString()));
                    return false;
                }
            }
            StartElement(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (m_open.empty())
                break;
            if (!EndElement(m_open.back()))
                return false;
            break;
        case QXmlStreamReader::Characters:
            if (m_keepText) {
                if (m_text.size() + m_reader.text().size() > kMaxElementText) {
                    Fail(QStringLiteral("an element's text is longer than %1 MB").arg(kMaxElementText / (1024 * 1024)));
                    return false;
                }
                m_text += m_reader.text();
            }
            break;
        case QXmlStreamReader::Invalid:
            if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (m_sinceToken <= m_maxTokenBytes)
                    return true;  // more bytes to come
                Fail(QStringLiteral("a single name, value, comment or text is longer than %1 bytes")
                         .arg(m_maxTokenBytes));
                return false;
            }
            Fail(m_reader.errorString());
            return false;
        default: break;
        }
    }
    return true;
}

bool MultistatusParser::AddData(const QByteArray& bytes)
{
    if (m_failed || m_stopped)
        return false;
    m_sinceToken += bytes.size();
    m_reader.addData(bytes);
    return Parse();
}

bool MultistatusParser::Finish()
{
    if (m_failed || m_stopped)
        return false;
    if (!Parse())
        return false;
    if (!m_sawRoot) {
        Fail(QStringLiteral("the response is empty"));
        return false;
    }
    if (!m_complete) {
        Fail(QStringLiteral("the document ends before its closing </multistatus>"));
        return false;
    }
    return true;
}

}  // namespace carddav
