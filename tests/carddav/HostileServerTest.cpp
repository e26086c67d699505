// The CardDAV reader against a hostile server: a Python script of the
// test's own (hostile_dav.py) on 127.0.0.1, whose replies name URLs on
// another host (127.0.0.2, standing in for one), on another port, or with
// another scheme. Nothing may be sent there, least of all the password.

#include "carddav/AddressBookReader.h"
#include "carddav/AddressBookUrl.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

class HostileServer {
public:
    HostileServer()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            m_problem = "python3 is not installed: no hostile server to test with";
            return;
        }
        m_process.start(python, {QStringLiteral(QUORLIN_SOURCE_DIR "/tests/carddav/hostile_dav.py")});
        // The first line gives the ports; python may take seconds to start
        // on a busy machine.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(30000)) {
        }
        const QList<QByteArray> ports = m_process.readLine().trimmed().split(' ');
        if (ports.size() != 4 || ports[0] != "PORTS") {
            m_problem = "the hostile server did not start: " + m_process.readAllStandardError().toStdString();
            return;
        }
        m_home = ports[1].toUShort();
    }
    ~HostileServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    const std::string& Problem() const { return m_problem; }
    quint16 HomePort() const { return m_home; }

    // Every request the server's listeners were sent, one line each
    // ("REQUEST <listener> <method> <path> <auth>"), once the server ended.
    QList<QByteArray> Requests()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
        QList<QByteArray> lines = m_process.readAllStandardOutput().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }

private:
    QProcess m_process;
    std::string m_problem;
    quint16 m_home = 0;
};

TEST(HostileServer, UrlsItNamesOnAnotherServerAreNotFollowedAndGetNothing)
{
    HostileServer server;
    if (!server.Problem().empty())
        GTEST_SKIP() << server.Problem();
    const QString home = QStringLiteral("http://127.0.0.1:%1").arg(server.HomePort());
    struct Row {
        const char* attack;  // the row of hostile_dav.py
        const char* path;    // where the user's URL points in it
        // What the error must name besides the user's server (empty: no
        // error), and the contacts read.
        const char* named;
        QStringList contacts;
    };
    const Row rows[] = {
        {"principal-elsewhere", "/", "http://127.0.0.2:", {}},
        {"principal-other-port", "/", "http://127.0.0.1:", {}},
        {"principal-other-scheme", "/", "https://127.0.0.1:", {}},
        {"principal-network-path", "/", "http://127.0.0.2:", {}},
        {"home-set-elsewhere", "/", "http://127.0.0.2:", {}},
        {"home-set-of-principal-elsewhere", "/", "http://127.0.0.2:", {}},
        {"address-book-elsewhere", "/", "http://127.0.0.2:", {}},
        {"address-book-other-port", "/", "http://127.0.0.1:", {}},
        // Cards listed on another host, and cards a multiget answers that
        // were never asked for, are dropped: only the book's own is read.
        {"cards-elsewhere", "/book/", "", {QStringLiteral("Own own.vcf")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attack);
        carddav::Access access;
        access.user = QStringLiteral("ann");
        access.password = QStringLiteral("secret");
        QStringList contacts;
        const std::optional<report::Error> error =
            carddav::ReadAddressBook(home + u'/' + QLatin1String(row.attack) + QLatin1String(row.path), access,
                                     [&](contacts::ContactReading&& reading, qsizetype, qsizetype) {
                                         contacts.append(reading.contact.FormattedName());
                                         return true;
                                     });
        EXPECT_EQ(contacts.join(u','), row.contacts.join(u',')) << "contacts read";
        if (*row.named == '\0') {
            EXPECT_FALSE(error) << error->Description().toStdString();
            continue;
        }
        if (!error) {
            ADD_FAILURE() << "no error";
            continue;
        }
        const QString said = error->Description();
        EXPECT_TRUE(said.contains(QLatin1String(row.named))) << said.toStdString();
        EXPECT_TRUE(said.contains(home)) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("nothing was sent"))) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("secret")));
    }
    // Only the user's server was sent anything, on the rows' own paths.
    const QList<QByteArray> requests = server.Requests();
    EXPECT_FALSE(requests.isEmpty());
    for (const QByteArray& request : requests)
        EXPECT_TRUE(request.startsWith("REQUEST home PROPFIND /") || request.startsWith("REQUEST home REPORT /"))
            << request.toStdString();
}

TEST(AddressBookUrl, OnlyTheSameSchemeHostAndPortAreTheSameServer)
{
    const struct {
        const char* from;
        const char* target;
        bool upgrade;
        bool same;
    } rows[] = {
        {"https://dav.example.org/a/", "https://dav.example.org/b/", false, true},
        {"https://dav.example.org/a/", "https://DAV.example.org:443/b/", false, true},
        {"https://dav.example.org/a/", "http://dav.example.org/b/", false, false},
        {"https://dav.example.org/a/", "http://dav.example.org/b/", true, false},
        {"https://dav.example.org/a/", "https://dav.example.org:8443/b/", false, false},
        {"https://dav.example.org/a/", "https://evil.example.org/b/", false, false},
        {"https://dav.example.org/a/", "https://ann:pw@dav.example.org/b/", false, false},
        {"http://127.0.0.1:8080/a/", "http://127.0.0.2:8080/a/", false, false},
        {"http://127.0.0.1:8080/a/", "https://127.0.0.1:8443/a/", false, false},
        {"http://127.0.0.1:8080/a/", "https://127.0.0.1:8443/a/", true, true},
        {"http://127.0.0.1:8080/a/", "https://127.0.0.2:8443/a/", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.from) + " -> " + row.target);
        EXPECT_EQ(carddav::IsSameServer(QUrl(QLatin1String(row.from)), QUrl(QLatin1String(row.target)), row.upgrade),
                  row.same);
    }
}

}  // namespace
