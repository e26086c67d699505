#include "FakeDavServer.h"

#include <QRegularExpression>
#include <QTcpSocket>

#include <memory>

namespace {

constexpr qint64 kStreamAhead = 256 * 1024;

QByteArray StatusLine(int status)
{
    const char* reason = status == 207   ? "Multi-Status"
                         : status == 200 ? "OK"
                         : status == 401 ? "Unauthorized"
                         : status == 404 ? "Not Found"
                         : status == 301 ? "Moved Permanently"
                                         : "Status";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
}

}  // namespace

FakeDavServer::FakeDavServer(Handler handler) : m_handler(std::move(handler))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Request request;
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.path = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                               lines[i].mid(colon + 1).trimmed());
                }
                const qsizetype length = request.headers.value("content-length", "0").toLongLong();
                if (buffer->size() < end + 4 + length)
                    return;
                request.body = buffer->mid(end + 4, length);
                buffer->clear();
                QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
                m_handler(request, socket);
                // What tests look at afterwards; a long body (a multiget of
                // thousands of cards) is not kept, to keep memory flat.
                if (request.body.size() > 64 * 1024)
                    request.body = QByteArray();
                m_requests.append(request);
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString FakeDavServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
}

void FakeDavServer::Reply(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& extraHeaders)
{
    socket->write(StatusLine(status) + "Content-Type: application/xml; charset=utf-8\r\nContent-Length: "
                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
    socket->disconnectFromHost();
}

void FakeDavServer::Stream(QTcpSocket* socket, std::function<QByteArray()> next)
{
    socket->write(StatusLine(207) + "Content-Type: application/xml; charset=utf-8\r\nConnection: close\r\n\r\n");
    auto feed = [socket, next = std::move(next)] {
        while (socket->bytesToWrite() < kStreamAhead) {
            const QByteArray piece = next();
            if (piece.isEmpty()) {
                QObject::disconnect(socket, &QTcpSocket::bytesWritten, nullptr, nullptr);
                socket->disconnectFromHost();
                return;
            }
            socket->write(piece);
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, feed);
    feed();
}

void FakeDavServer::BreakOff(QTcpSocket* socket, const QByteArray& body, qsizetype sentBytes, bool withLength)
{
    QByteArray head = StatusLine(207) + "Content-Type: application/xml; charset=utf-8\r\nConnection: close\r\n";
    if (withLength)
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    socket->write(head + "\r\n" + body.left(sentBytes));
    socket->disconnectFromHost();
}

QList<QByteArray> FakeDavServer::HrefsIn(const QByteArray& body)
{
    static const QRegularExpression href(QStringLiteral("<(?:\\w+:)?href>([^<]*)</(?:\\w+:)?href>"));
    QList<QByteArray> hrefs;
    for (const QRegularExpressionMatch& match : href.globalMatch(QString::fromUtf8(body)))
        hrefs.append(match.captured(1).toUtf8());
    return hrefs;
}

QByteArray CardResponse(const QByteArray& href, const QByteArray& vcard)
{
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:getetag>\"1\"</D:getetag>"
           "<C:address-data>" + vcard + "</C:address-data></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
           "</D:propstat></D:response>\n";
}

QByteArray ResourceResponse(const QByteArray& href, bool collection, bool addressBook)
{
    QByteArray type;
    if (collection)
        type += "<D:collection/>";
    if (addressBook)
        type += "<C:addressbook/>";
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop><D:resourcetype>" + type + "</D:resourcetype>"
           + (collection ? QByteArray() : QByteArray("<D:getcontenttype>text/vcard</D:getcontenttype>"))
           + "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>\n";
}

QByteArray Multistatus(const QByteArray& responses)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<D:multistatus xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\">\n"
           + responses + "</D:multistatus>\n";
}
