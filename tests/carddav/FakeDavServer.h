#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A WebDAV server of a few lines on a free loopback port, run by the event
// loop of the thread that made it (the reader's local loop runs it), whose
// answers the test writes: whole replies, replies streamed piece by piece as
// the client takes them, replies that break off, or none at all.
class FakeDavServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    // Answers `request` on `socket` through the functions below.
    using Handler = std::function<void(const Request& request, QTcpSocket* socket)>;

    explicit FakeDavServer(Handler handler);

    quint16 Port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port><path>"
    QString Url(const QString& path) const;
    const QList<Request>& Requests() const { return m_requests; }

    // A whole reply with its length; the connection closes after it.
    static void Reply(QTcpSocket* socket, int status, const QByteArray& body,
                      const QByteArray& extraHeaders = QByteArray());
    // A 207 reply whose body `next` writes a piece at a time, each asked for
    // when the client has taken what was written before; empty ends the body
    // and closes the connection. No length is sent: the end of the
    // connection ends the body.
    static void Stream(QTcpSocket* socket, std::function<QByteArray()> next);
    // The headers of a reply with `length` and the first `sentBytes` of
    // `body`; then the connection closes: a server that stops mid-reply.
    static void BreakOff(QTcpSocket* socket, const QByteArray& body, qsizetype sentBytes, bool withLength);

    // The hrefs a request body names (<D:href>..</D:href>, any prefix).
    static QList<QByteArray> HrefsIn(const QByteArray& body);

private:
    void Read(QTcpSocket* socket);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
};

// A multistatus <response> for a card with its vCard as address-data.
QByteArray CardResponse(const QByteArray& href, const QByteArray& vcard);
// A multistatus <response> for a resource with a resourcetype (and a
// content type when not a collection).
QByteArray ResourceResponse(const QByteArray& href, bool collection, bool addressBook);
// Wraps responses into a multistatus document.
QByteArray Multistatus(const QByteArray& responses);
