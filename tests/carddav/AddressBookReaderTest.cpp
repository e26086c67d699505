#include "FakeDavServer.h"

#include "carddav/AddressBookReader.h"
#include "carddav/AddressBookUrl.h"

#include <QFile>
#include <QTcpSocket>

#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray Card(int n, const QByteArray& extra = QByteArray())
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person " + QByteArray::number(n) + "\r\nN:" + QByteArray::number(n)
           + ";Person;;;\r\nORG:Acme\r\nEMAIL:p" + QByteArray::number(n) + "@example.org\r\n" + extra + "END:VCARD\r\n";
}

QByteArray Href(int n)
{
    return "/book/" + QByteArray::number(n) + ".vcf";
}

// A server with one address book at /book/ holding `count` cards, which
// answers the discovery, the listing and the multigets; `multiget` may
// answer a REPORT itself (returning true) to break it.
struct BookServer {
    explicit BookServer(int count, std::function<bool(const FakeDavServer::Request&, QTcpSocket*)> multiget = {})
        : server([this, count, multiget](const FakeDavServer::Request& request, QTcpSocket* socket) {
              if (request.method == "PROPFIND" && request.headers.value("depth") == "0") {
                  FakeDavServer::Reply(socket, 207, Multistatus(ResourceResponse(request.path, true, true)));
              } else if (request.method == "PROPFIND") {
                  QByteArray responses = ResourceResponse("/book/", true, true);
                  for (int n = 1; n <= count; ++n)
                      responses += ResourceResponse(Href(n), false, false);
                  FakeDavServer::Reply(socket, 207, Multistatus(responses));
              } else if (multiget && multiget(request, socket)) {
              } else {
                  QByteArray responses;
                  for (const QByteArray& href : FakeDavServer::HrefsIn(request.body))
                      responses += CardResponse(href, Card(href.mid(6).chopped(4).toInt()));
                  FakeDavServer::Reply(socket, 207, Multistatus(responses));
              }
          })
    {
    }
    FakeDavServer server;
};

struct Read {
    QStringList names;
    QStringList files;
    QList<qsizetype> counts;
    std::optional<report::Error> error;
};

Read ReadBook(const QString& url, const carddav::Access& access = {})
{
    Read read;
    qsizetype expected = 0;
    read.error =
        carddav::ReadAddressBook(url, access, [&](contacts::ContactReading&& reading, qsizetype index, qsizetype count) {
            EXPECT_EQ(index, expected++);
            read.names.append(reading.contact.FormattedName());
            read.files.append(reading.contact.Filename());
            read.counts.append(count);
            return true;
        });
    return read;
}

QString Description(const std::optional<report::Error>& error)
{
    return error ? error->Description() : QStringLiteral("(no error)");
}

TEST(AddressBookReader, ListsTheCardsThenFetchesThemInMultigetsOfTheBatchSize)
{
    BookServer book(5);
    carddav::Access access;
    access.multigetBatch = 2;
    access.password = QStringLiteral("secret");
    const Read read = ReadBook(
        book.server.Url(QStringLiteral("/book/")).replace(QLatin1String("://"), QLatin1String("://ann@")), access);
    ASSERT_FALSE(read.error) << Description(read.error).toStdString();
    EXPECT_EQ(read.names, (QStringList{"Person 1", "Person 2", "Person 3", "Person 4", "Person 5"}));
    EXPECT_EQ(read.counts, (QList<qsizetype>{5, 5, 5, 5, 5})) << "the count is known before the first card";
    EXPECT_EQ(read.files.value(2), QStringLiteral("http://ann@127.0.0.1:%1/book/3.vcf").arg(book.server.Port()));
    QList<QByteArray> methods;
    for (const FakeDavServer::Request& request : book.server.Requests()) {
        methods.append(request.method);
        EXPECT_EQ(request.headers.value("authorization"), "Basic " + QByteArray("ann:secret").toBase64());
    }
    EXPECT_EQ(methods, (QList<QByteArray>{"PROPFIND", "PROPFIND", "REPORT", "REPORT", "REPORT"}));
}

TEST(AddressBookReader, AServerThatStopsMidReplyFailsTheEntryAndKeepsTheContactsBefore)
{
    for (const bool withLength : {true, false}) {
        SCOPED_TRACE(withLength ? "the reply's length was announced" : "the end of the connection ends the reply");
        BookServer book(6, [withLength](const FakeDavServer::Request&, QTcpSocket* socket) {
            QByteArray responses;
            for (int n = 1; n <= 6; ++n)
                responses += CardResponse(Href(n), Card(n));
            const QByteArray document = Multistatus(responses);
            // Three whole responses and half the fourth.
            const qsizetype cut = document.indexOf(Href(4) + "</D:href>");
            FakeDavServer::BreakOff(socket, document, cut, withLength);
            return true;
        });
        const Read read = ReadBook(book.server.Url(QStringLiteral("/book/")));
        ASSERT_TRUE(read.error);
        EXPECT_EQ(read.names, (QStringList{"Person 1", "Person 2", "Person 3"}));
        const QString said = read.error->Description();
        EXPECT_TRUE(said.contains(QStringLiteral("127.0.0.1:%1").arg(book.server.Port()))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("broke off")) || said.contains(QLatin1String("breaks off")))
            << said.toStdString();
    }
}

TEST(AddressBookReader, RepliesThatAreNoMultistatusAreErrorsNamingTheServer)
{
    const struct {
        const char* name;
        int status;
        QByteArray body;
        const char* said;
    } kCases[] = {
        {"An HTML page sent as a multistatus", 207, "<html><body>Hello</body></html>", "no valid multistatus"},
        {"Malformed XML", 207, "<D:multistatus xmlns:D=\"DAV:\"><D:response></D:multistatus>", "no valid multistatus"},
        {"A web page instead of WebDAV", 200, "<html>Welcome</html>", "not a multistatus"},
        {"Wrong password", 401, "Wrong", "wrong user name or password"},
        {"Nothing there", 404, "gone", "has nothing at /book/"},
        {"A server error", 500, "database is locked", "HTTP 500"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeDavServer server(
            [&](const FakeDavServer::Request&, QTcpSocket* socket) { FakeDavServer::Reply(socket, c.status, c.body); });
        carddav::Access access;
        access.password = QStringLiteral("pw");
        const Read read = ReadBook(
            server.Url(QStringLiteral("/book/")).replace(QLatin1String("://"), QLatin1String("://ann@")), access);
        ASSERT_TRUE(read.error);
        const QString said = read.error->Description();
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("127.0.0.1:%1").arg(server.Port()))) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("pw"))) << "the password is never shown";
    }
}

TEST(AddressBookReader, FollowsRedirectsOnTheSameServerOnly)
{
    BookServer book(2);
    FakeDavServer front([&](const FakeDavServer::Request& request, QTcpSocket* socket) {
        // /same/ moves on this server; /away/ to the book's, another port.
        const QString target = request.path == "/same/"    ? QStringLiteral("/moved/")
                               : request.path == "/moved/" ? QString()
                                                           : book.server.Url(QStringLiteral("/book/"));
        if (target.isEmpty())
            FakeDavServer::Reply(socket, 207, Multistatus(ResourceResponse("/moved/", true, true)));
        else
            FakeDavServer::Reply(socket, 301, QByteArray(), "Location: " + target.toUtf8() + "\r\n");
    });
    // Followed: the book at /moved/ is listed (empty here: its listing has
    // only itself).
    const Read same = ReadBook(front.Url(QStringLiteral("/same/")));
    EXPECT_FALSE(same.error) << Description(same.error).toStdString();
    EXPECT_EQ(front.Requests().value(1).path, "/moved/");

    const Read away = ReadBook(front.Url(QStringLiteral("/away/")));
    ASSERT_TRUE(away.error);
    EXPECT_TRUE(away.error->Description().contains(QLatin1String("another server")))
        << Description(away.error).toStdString();
    EXPECT_TRUE(book.server.Requests().isEmpty());
}

TEST(AddressBookReader, AServerThatSaysNothingTimesOut)
{
    FakeDavServer silent([](const FakeDavServer::Request&, QTcpSocket*) {});
    carddav::Access access;
    access.timeoutMs = 300;
    const Read read = ReadBook(silent.Url(QStringLiteral("/book/")), access);
    ASSERT_TRUE(read.error);
    EXPECT_TRUE(read.error->Description().contains(QLatin1String("did not answer PROPFIND")))
        << Description(read.error).toStdString();
    EXPECT_TRUE(read.error->Description().contains(QLatin1String("0.3 s")));
}

// An https URL to a server that speaks plain HTTP (it answers the TLS
// greeting with an HTTP error) is said as such, not as an untrusted
// certificate.
TEST(AddressBookReader, HttpsToAPlainHttpServerIsSaid)
{
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = plain.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        });
    });
    carddav::Access access;
    access.timeoutMs = 10000;
    const Read read = ReadBook(QStringLiteral("https://127.0.0.1:%1/book/").arg(plain.serverPort()), access);
    ASSERT_TRUE(read.error);
    EXPECT_TRUE(read.error->Description().contains(QLatin1String("does not answer in TLS")))
        << Description(read.error).toStdString();
    EXPECT_FALSE(read.error->Description().contains(QLatin1String("certificate"))) << Description(read.error).toStdString();
}

TEST(AddressBookReader, RefusesWhatItMustNotSendAPasswordTo)
{
    const struct {
        const char* name;
        QString url;
        const char* said;
    } kCases[] = {
        {"Plain http to another host", QStringLiteral("http://ann:pw@dav.example.org/book/"), "plain http"},
        {"Another scheme", QStringLiteral("ftp://dav.example.org/book/"), "not an http or https URL"},
        {"No host", QStringLiteral("https:///book/"), "names no server"},
        // Never sent on to port 80 with the port left out.
        {"A port out of range", QStringLiteral("http://ann:pw@127.0.0.1:99999/book/"),
         "http://ann@127.0.0.1:99999/book/ is not a valid URL (Invalid port or port number out of range)"},
        {"A port that is no number", QStringLiteral("http://ann:pw@127.0.0.1:8x/book/"),
         "http://ann@127.0.0.1:8x/book/ is not a valid URL"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadBook(c.url);
        ASSERT_TRUE(read.error);
        EXPECT_TRUE(read.error->Description().contains(QLatin1String(c.said))) << Description(read.error).toStdString();
        EXPECT_FALSE(read.error->Description().contains(QLatin1String("pw")));
    }
}

TEST(AddressBookUrl, ShownUrlsNeverHoldThePassword)
{
    EXPECT_EQ(carddav::ShownUrl(QStringLiteral("https://ann:s3cret@dav.example.org/x/")),
              QStringLiteral("https://ann@dav.example.org/x/"));
    EXPECT_EQ(carddav::ShownUrl(QStringLiteral("https://ann:s3cret@dav.exa mple.org:99999/x/")).contains(u"s3cret"),
              false);
}

TEST(AddressBookUrl, OutputsAreNamedAfterTheLastSegmentOfThePath)
{
    EXPECT_EQ(carddav::AddressBookBaseName(QStringLiteral("https://h/dav/work-contacts/")),
              QStringLiteral("work-contacts"));
    EXPECT_EQ(carddav::AddressBookBaseName(QStringLiteral("https://h/dav/My%20Book")), QStringLiteral("My Book"));
    EXPECT_EQ(carddav::AddressBookBaseName(QStringLiteral("https://h/dav/a%2Fb/")), QStringLiteral("a_b"));
    EXPECT_EQ(carddav::AddressBookBaseName(QStringLiteral("https://dav.example.org/")),
              QStringLiteral("dav.example.org"));
    EXPECT_TRUE(carddav::IsAddressBookUrl(QStringLiteral("HTTPS://h/")));
    EXPECT_FALSE(carddav::IsAddressBookUrl(QStringLiteral("https.vcf")));
    EXPECT_TRUE(carddav::IsLoopbackHost(QStringLiteral("127.0.0.2")));
    EXPECT_TRUE(carddav::IsLoopbackHost(QStringLiteral("::1")));
    EXPECT_FALSE(carddav::IsLoopbackHost(QStringLiteral("localhost.example.org")));
}

// Peak resident memory of this process, in bytes (VmHWM).
qint64 PeakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Resets the peak that VmHWM reports to the memory in use now.
bool ResetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(AddressBookReader, StreamsAHundredThousandContactsInFlatMemory)
{
    // The sanitizers' bookkeeping holds freed memory for a while and runs
    // twenty times slower (10,000 cards took 38 s): there the count is checked on fewer cards.
    const int count = kSanitized ? 5000 : 100000;
    // Each card about a kilobyte, as a real one with an address and a note.
    const QByteArray note = "NOTE:" + QByteArray(900, 'n') + "\r\n";
    qint64 sent = 0;
    FakeDavServer server([&](const FakeDavServer::Request& request, QTcpSocket* socket) {
        if (request.method == "PROPFIND" && request.headers.value("depth") == "0") {
            FakeDavServer::Reply(socket, 207, Multistatus(ResourceResponse("/book/", true, true)));
            return;
        }
        // The listing and the multigets are made as they are sent; a
        // multiget names consecutive cards, whose first is found here.
        auto next = std::make_shared<int>(-1);
        const bool listing = request.method == "PROPFIND";
        int first = 0;
        int total = count;
        if (!listing) {
            const qsizetype at = request.body.indexOf("/book/");
            first = request.body.mid(at + 6, request.body.indexOf(".vcf", at) - at - 6).toInt() - 1;
            total = std::min(count - first, static_cast<int>(request.body.count("/book/")));
        }
        FakeDavServer::Stream(socket, [&, next, listing, first, total]() -> QByteArray {
            if (*next > total)
                return QByteArray();
            QByteArray piece;
            if (*next == -1)
                piece =
                    "<?xml version=\"1.0\"?>\n<D:multistatus xmlns:D=\"DAV:\" "
                    "xmlns:C=\"urn:ietf:params:xml:ns:carddav\">\n";
            for (int i = 0; i < 100 && *next < total; ++i) {
                if (*next >= 0)
                    piece += listing ? ResourceResponse(Href(*next + 1), false, false)
                                     : CardResponse(Href(first + *next + 1), Card(first + *next + 1, note));
                ++*next;
            }
            if (*next == total) {
                piece += "</D:multistatus>\n";
                ++*next;
            }
            sent += piece.size();
            return piece;
        });
    });
    // A listing of 20 MB in one reply, then multigets of 1,000 cards
    // (1.4 MB each): no reply may be held whole, nor its text. (Measured:
    // 13 MB more at the peak; 30 MB with one multiget of every card, whose
    // request alone is 3.5 MB, sent and received here.)
    carddav::Access access;
    access.multigetBatch = 1000;
    // The network's first use loads and starts what every later one shares.
    {
        BookServer warmUp(1);
        ASSERT_FALSE(ReadBook(warmUp.server.Url(QStringLiteral("/book/"))).error);
    }
    ASSERT_TRUE(ResetPeakResident());
    const qint64 before = PeakResidentBytes();
    qsizetype read = 0;
    QString last;
    const std::optional<report::Error> error =
        carddav::ReadAddressBook(server.Url(QStringLiteral("/book/")), access,
                                 [&](contacts::ContactReading&& reading, qsizetype index, qsizetype total) {
                                     EXPECT_EQ(total, count);
                                     if (index + 1 == count)
                                         last = reading.contact.FormattedName();
                                     ++read;
                                     return true;
                                 });
    const qint64 grown = PeakResidentBytes() - before;
    ASSERT_FALSE(error) << Description(error).toStdString();
    EXPECT_EQ(read, count);
    EXPECT_EQ(last, QStringLiteral("Person %1").arg(count));
    ASSERT_GT(sent, qint64(count) * 1000);
    std::cout << "[          ] " << count << " contacts, " << sent / (1024 * 1024) << " MB sent, peak memory grew "
              << grown / (1024 * 1024) << " MB\n";
    if (!kSanitized) {
        EXPECT_LT(grown, sent / 6) << "the reply is held, not streamed";
    }
}

}  // namespace
