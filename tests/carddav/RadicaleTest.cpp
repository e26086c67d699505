/*
 * Runs the CardDAV reader and the command line against a real Radicale server that is started once
 * for the suite on a loopback port. SetUpTestSuite writes an htpasswd user and a configuration
 * file, starts Radicale and waits for its port. It then fills one address book through MKCOL and
 * PUT. TearDownTestSuite stops the process and deletes the folder. Each test reads that book back
 * through ReadAddressBook or RunCli and checks the contacts, the error texts and the files
 * written. A missing radicale skips every test, while a failed setup fails each test in SetUp.
 */
#include "CliRunner.h"
#include "CommandLine.h"
#include "Poppler.h"

#include "carddav/AddressBookReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace {

// Contacts uploaded to the test's address book.
constexpr int kContacts = 300;
// So contacts 1 to 295 go up in the one PUT of the whole book, and 296 to 300 go up one at a time.
constexpr int kSinglePuts = 5;  // of them, those uploaded one by one
// Written in plain text to the htpasswd file and sent by Send as Basic authentication. The error
// tests check that this password never appears in any message.
constexpr const char* kUser = "alice";
constexpr const char* kPassword = "s3cret-pw";

// A Radicale of the test's own on a free loopback port, with a temporary
// storage folder, one htpasswd user and one address book of kContacts
// contacts, made with MKCOL and PUT as a client would make them.
class RadicaleTest : public ::testing::Test {
protected:
    // Runs once before the suite's tests and records problems instead of failing on them. It sets
    // s_skipReason when radicale or the htpasswd file is missing, and s_setupError when the server
    // or the upload fails. SetUp turns these into a skip or a failure for each test.
    static void SetUpTestSuite()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("radicale"));
        if (program.isEmpty()) {
            s_skipReason = "radicale is not installed (scripts/install-deps.sh installs it)";
            return;
        }
        // The storage, the users file, each configuration and later the TLS certificate all live
        // in this folder until TearDownTestSuite resets it.
        s_dir = std::make_unique<QTemporaryDir>();
        QFile users(s_dir->filePath(QStringLiteral("users")));
        // One line of user:password; the configuration written by StartRadicale reads it with
        // plain encoding.
        if (!users.open(QIODevice::WriteOnly) || users.write(QByteArray(kUser) + ':' + kPassword + '\n') <= 0) {
            s_skipReason = "cannot write the htpasswd file";
            return;
        }
        users.close();
        s_port = FreePort();
        // An empty server string adds no lines to the [server] section. On failure StartRadicale
        // has already written the reason into s_setupError.
        s_radicale = StartRadicale(s_port, QString(), s_setupError);
        if (!s_radicale)
            return;
        const QByteArray mkcol =
            "<?xml version=\"1.0\"?><D:mkcol xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:set>"
            "<D:prop><D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>"
            "<D:displayname>Work</D:displayname></D:prop></D:set></D:mkcol>";
        // Radicale syncs every PUT to the disk, 60 ms each: most contacts go
        // up in one PUT of a whole address book onto the collection (as
        // Radicale takes them), the last few one by one, as a client
        // adds contacts.
        QByteArray book;
        // Cards 1 to 295 joined into one vCard stream for the PUT onto the collection.
        for (int n = 1; n <= kContacts - kSinglePuts; ++n)
            book += Card(n);
        QList<std::pair<QByteArray, QByteArray>> puts;
        // Cards 296 to 300, each at its own path named after its number, such as
        // /alice/book/296.vcf.
        for (int n = kContacts - kSinglePuts + 1; n <= kContacts; ++n)
            puts.append({"/alice/book/" + QByteArray::number(n) + ".vcf", Card(n)});
        QElapsedTimer uploading;
        uploading.start();
        // The address book must exist before any PUT into it; Radicale answers 201 Created for a
        // new collection.
        if (const int status = Send("MKCOL", "/alice/book/", {{"/alice/book/", mkcol}}); status != 201) {
            s_setupError = "MKCOL answered " + std::to_string(status);
            return;
        }
        // This PUT targets the collection path itself, with every card in its body.
        if (const int status = Send("PUT", "", {{"/alice/book/", book}}); status != 201) {
            s_setupError = "the PUT of the address book answered " + std::to_string(status);
            return;
        }
        // Send reports the last status that was not 201, so any one failed single PUT fails the
        // setup.
        if (const int status = Send("PUT", "", puts); status != 201) {
            s_setupError = "a PUT answered " + std::to_string(status);
            return;
        }
        std::cout << "[          ] " << kContacts << " contacts uploaded to Radicale in " << uploading.elapsed()
                  << " ms\n";
    }

    // Port 0 lets the system choose the port. The probe closes when the function returns, which
    // releases the port for Radicale to bind.
    static quint16 FreePort()
    {
        QTcpServer probe;  // a free port, given back for Radicale to take
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    // Radicale on `port` with the suite's user and storage (`server`: more
    // lines of its [server] section); none, with `error` set, when it does
    // not start.
    static std::unique_ptr<QProcess> StartRadicale(quint16 port, const QString& server, std::string& error)
    {
        // Every setting in a file of the test's own, so that no system
        // configuration counts.
        QFile config(s_dir->filePath(QStringLiteral("config-%1").arg(port)));
        // Each placeholder is filled by its number, not its place. %4, the extra server lines, is
        // the fourth argument, yet it lands right after hosts inside [server].
        const QString settings =
            QStringLiteral(
                "[server]\nhosts = 127.0.0.1:%1\n%4"
                "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\nhtpasswd_encryption = plain\ndelay = 0\n"
                "[storage]\nfilesystem_folder = %3\n"
                "[logging]\nlevel = warning\n")
                .arg(QString::number(port), s_dir->filePath(QStringLiteral("users")),
                     s_dir->filePath(QStringLiteral("storage")), server);
        if (!config.open(QIODevice::WriteOnly) || config.write(settings.toUtf8()) <= 0) {
            error = "cannot write Radicale's configuration";
            return nullptr;
        }
        config.close();
        auto radicale = std::make_unique<QProcess>();
        // Merged channels, so that readAll after a failed start shows both the output and the
        // error stream.
        radicale->setProcessChannelMode(QProcess::MergedChannels);
        radicale->start(QStandardPaths::findExecutable(QStringLiteral("radicale")),
                        {QStringLiteral("--config"), config.fileName()});
        QElapsedTimer clock;
        clock.start();
        bool up = false;
        // Tries to connect once every 300 ms or so (a 200 ms wait plus a 100 ms sleep) for up to
        // 20 s. It gives up early if the process has already exited, for example on a bad
        // configuration.
        while (!up && clock.elapsed() < 20000 && radicale->state() != QProcess::NotRunning) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            up = socket.waitForConnected(200);
            if (!up)
                QThread::msleep(100);
        }
        if (!up) {
            error = "radicale did not start: " + radicale->readAll().toStdString();
            return nullptr;
        }
        return radicale;
    }

    // Asks the process to end and kills it if it has not ended within 5 s. Resetting the pointer
    // makes a second Stop on the same pointer do nothing.
    static void Stop(std::unique_ptr<QProcess>& process)
    {
        if (!process)
            return;
        process->terminate();
        if (!process->waitForFinished(5000))
            process->kill();
        process->waitForFinished(5000);
        process.reset();
    }

    static void TearDownTestSuite()
    {
        Stop(s_radicale);
        s_dir.reset();
    }

    void SetUp() override
    {
        // A skip reason wins over a setup error; either way no test runs against a half-built
        // server.
        if (!s_skipReason.empty())
            GTEST_SKIP() << s_skipReason;
        ASSERT_TRUE(s_setupError.empty()) << s_setupError;
    }

    // Card n has the UID card-n and the name "Zoë Quinn n" that Uploaded expects. Its telephone
    // number ends in 1000 + n, so n = 7 gives 1007. The escaped comma in ORG is what the PDF test
    // expects back as "Acme, Inc.".
    static QByteArray Card(int n)
    {
        // Names with accents and a comma: what a real address book holds.
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-" + QByteArray::number(n) + "\r\nFN:Zoë Quinn " +
            QByteArray::number(n) + "\r\nN:Quinn " + QByteArray::number(n) + ";Zoë;;;\r\nORG:Acme\\, Inc.\r\n"
            "TITLE:Engineer\r\nTEL;TYPE=WORK:+44 20 7946 " + QByteArray::number(1000 + n) + "\r\nEMAIL:zoe" +
            QByteArray::number(n) + "@example.org\r\nADR;TYPE=WORK:;;1 High Street;London;;N1 9GU;United Kingdom\r\n"
            "END:VCARD\r\n";
    }

    // Sends each (path, body) with `verb` as alice, all at once; the last
    // status that was not 201, or 201.
    static int Send(const QByteArray& verb, const QByteArray&, const QList<std::pair<QByteArray, QByteArray>>& requests)
    {
        QNetworkAccessManager manager;
        QEventLoop loop;
        // Each reply's finished handler counts down, and the loop quits when the last one is done,
        // so all the requests are in flight together.
        int pending = static_cast<int>(requests.size());
        int result = 201;
        for (const auto& [path, body] : requests) {
            QNetworkRequest request(QUrl(Url(QString::fromUtf8(path), false)));
            // Basic authentication sent up front: the user and password joined by a colon and
            // base64-encoded.
            request.setRawHeader("Authorization", "Basic " + (QByteArray(kUser) + ':' + kPassword).toBase64());
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              verb == "PUT" ? QByteArray("text/vcard; charset=utf-8") : QByteArray("application/xml"));
            // sendCustomRequest carries any verb, here MKCOL or PUT, together with the body.
            QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply] {
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (status != 201) {
                    result = status;
                    std::cerr << "[          ] " << verb.constData() << ' ' << reply->url().path().toStdString() << ": "
                              << reply->errorString().toStdString() << "\n";
                }
                // deleteLater, because the reply is still inside its own finished signal.
                reply->deleteLater();
                if (--pending == 0)
                    loop.quit();
            });
        }
        // With an empty list the result is 201 at once and the loop is never entered.
        if (pending > 0)
            loop.exec();
        return result;
    }

    // "http://alice@127.0.0.1:<port><path>" (without the user: `withUser` false).
    static QString Url(const QString& path, bool withUser = true)
    {
        // Access() sets only the password, so the reader takes the user name from this user part
        // of the URL; without it the server gets no user.
        const QString user = withUser ? QLatin1String(kUser) + u'@' : QString();
        return QStringLiteral("http://") + user + QStringLiteral("127.0.0.1:") + QString::number(s_port) + path;
    }

    static carddav::Access Access(const char* password = kPassword)
    {
        carddav::Access access;
        access.password = QString::fromUtf8(password);
        return access;
    }

    struct Read {
        QSet<QString> names;
        qsizetype contacts = 0;
        std::optional<report::Error> error;
    };

    // Counts contacts separately from the set of names, so a contact delivered twice raises the
    // count while leaving the set unchanged.
    static Read ReadBook(const QString& url, const carddav::Access& access)
    {
        Read read;
        read.error = carddav::ReadAddressBook(url, access, [&](contacts::ContactReading&& reading, qsizetype, qsizetype) {
            read.names.insert(reading.contact.FormattedName());
            ++read.contacts;
            return true;
        });
        return read;
    }

    // The formatted names of all kContacts cards, as Card writes them.
    static QSet<QString> Uploaded()
    {
        QSet<QString> names;
        for (int n = 1; n <= kContacts; ++n)
            names.insert(QStringLiteral("Zoë Quinn %1").arg(n));
        return names;
    }

    static inline std::unique_ptr<QProcess> s_radicale;
    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline quint16 s_port = 0;
    static inline std::string s_skipReason;
    static inline std::string s_setupError;
};

TEST_F(RadicaleTest, ReadsBackEveryContactUploaded)
{
    QElapsedTimer clock;
    clock.start();
    const Read read = ReadBook(Url(QStringLiteral("/alice/book/")), Access());
    // At least 1 ms, so the rate printed below never divides by zero.
    const qint64 ms = std::max<qint64>(1, clock.elapsed());
    ASSERT_FALSE(read.error) << read.error->Description().toStdString();
    EXPECT_EQ(read.contacts, kContacts);
    EXPECT_EQ(read.names, Uploaded());
    std::cout << "[          ] " << kContacts << " contacts read from Radicale in " << ms << " ms ("
              << kContacts * 1000 / ms << " contacts/s)\n";
}

TEST_F(RadicaleTest, FindsTheAddressBookFromTheAccountOrTheServer)
{
    // From the principal /alice/ and from the server root alike, the reader must find the same
    // book.
    for (const char* path : {"/alice/", "/"}) {
        SCOPED_TRACE(path);
        const Read read = ReadBook(Url(QString::fromLatin1(path)), Access());
        ASSERT_FALSE(read.error) << read.error->Description().toStdString();
        EXPECT_EQ(read.names, Uploaded());
    }
}

TEST_F(RadicaleTest, WrongPasswordOrNoAddressBookSaySoNamingTheServer)
{
    const struct {
        const char* name;
        QString url;
        const char* password;
        const char* said;
    } kCases[] = {
        {"A wrong password", Url(QStringLiteral("/alice/book/")), "wrong", "(HTTP 401): wrong user name or password"},
        {"No password", Url(QStringLiteral("/alice/book/"), false), "", "asks for a user name and password"},
        {"A card's URL", Url(QStringLiteral("/alice/book/%1.vcf").arg(kContacts)), kPassword, "not an address book"},
        {"A missing address book", Url(QStringLiteral("/alice/other/")), kPassword, "has nothing at /alice/other/"},
    };
    // Every case must fail, name the server by host and port, and hand on no contact.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const Read read = ReadBook(c.url, Access(c.password));
        ASSERT_TRUE(read.error);
        const QString said = read.error->Description();
        EXPECT_TRUE(said.contains(QLatin1String(c.said))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("127.0.0.1:%1").arg(s_port))) << said.toStdString();
        EXPECT_EQ(read.contacts, 0);
    }
}

TEST_F(RadicaleTest, OverTlsTheCertificateIsVerifiedAndACaFileTrustsIt)
{
    // A self-signed certificate for 127.0.0.1, and a second Radicale on the
    // same storage that speaks TLS with it.
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        GTEST_SKIP() << "openssl is not installed: no certificate to test with";
    const QString cert = s_dir->filePath(QStringLiteral("cert.pem"));
    const QString key = s_dir->filePath(QStringLiteral("key.pem"));
    QProcess make;
    make.start(openssl,
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    ASSERT_TRUE(make.waitForFinished(30000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
    const quint16 port = FreePort();
    std::string error;
    std::unique_ptr<QProcess> tls =
        StartRadicale(port, QStringLiteral("ssl = True\ncertificate = %1\nkey = %2\n").arg(cert, key), error);
    ASSERT_TRUE(tls) << error;
    const QString url = QStringLiteral("https://alice@127.0.0.1:%1/alice/book/").arg(port);

    // Without a CA file the self-signed certificate fails verification, and the message must point
    // to the --ca-file option.
    const Read untrusted = ReadBook(url, Access());
    ASSERT_TRUE(untrusted.error);
    EXPECT_TRUE(untrusted.error->Description().contains(QLatin1String("is not trusted")))
        << untrusted.error->Description().toStdString();
    EXPECT_TRUE(untrusted.error->Description().contains(QLatin1String("--ca-file")));

    carddav::Access trusting = Access();
    // Giving the certificate itself as the CA file makes it trusted, and the whole book reads
    // back.
    trusting.caFile = cert;
    const Read read = ReadBook(url, trusting);
    EXPECT_FALSE(read.error) << read.error->Description().toStdString();
    EXPECT_EQ(read.names, Uploaded());

    // The users file is readable text with no certificate in it, which the reader must refuse with
    // its own message.
    trusting.caFile = s_dir->filePath(QStringLiteral("users"));
    const Read noCertificate = ReadBook(url, trusting);
    ASSERT_TRUE(noCertificate.error);
    EXPECT_TRUE(noCertificate.error->Description().contains(QLatin1String("holds no certificate")));
    Stop(tls);
}

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

CliRun RunCli(const QStringList& arguments)
{
    // Runs the CLI in this process, writing its output and error streams into strings. The flushes
    // below are needed before the strings hold everything written.
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    cli::CliStreams io{out, err, false};
    io.cores = 1;
    run.status = cli::RunCli(arguments, io);
    out.flush();
    err.flush();
    return run;
}

// The number of pages of the PDF at `path`, from its page tree.
int PdfPages(const QString& path)
{
    // Returns -1 when pdfinfo could not be run, so the caller can skip its check, and 0 when the
    // output has no Pages line.
    const std::optional<poppler::Output> info = poppler::Run("pdfinfo", {path});
    if (!info)
        return -1;
    for (const QString& line : info->out.split(u'\n')) {
        // mid(6) skips the six characters of "Pages:".
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

TEST_F(RadicaleTest, ConvertsTheAddressBookIntoOnePdfNamedAfterIt)
{
    QTemporaryDir output;
    // The password goes through the environment variable, not the arguments. It is removed right
    // after the run so later tests do not inherit it.
    qputenv(cli::kPasswordVariable, kPassword);
    const CliRun run = RunCli({QStringLiteral("convert"), Url(QStringLiteral("/alice/book/")),
                               QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--fill"),
                               QStringLiteral("mixed"), QStringLiteral("-o"), output.path()});
    qunsetenv(cli::kPasswordVariable);
    EXPECT_EQ(run.status, cli::kExitOk) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QLatin1String(kPassword)));
    // The only file written is named after the last segment of the book's path.
    EXPECT_EQ(QDir(output.path()).entryList(QDir::Files), QStringList{QStringLiteral("book.pdf")});
    const int pages = PdfPages(output.filePath(QStringLiteral("book.pdf")));
    if (pages >= 0) {
        // With six cards a page, 300 contacts give (300 + 5) / 6 = 50 pages; adding 5 rounds any
        // partial last page up.
        EXPECT_EQ(pages, (kContacts + 5) / 6) << "six cards a page";
    }
    // Text of page 1 only; the vCard escape of the comma must come out as a plain comma.
    const std::optional<QString> text = poppler::Text(output.filePath(QStringLiteral("book.pdf")), 1, 1);
    if (text) {
        EXPECT_TRUE(text->contains(QLatin1String("Acme, Inc."))) << text->toStdString();
    }
}

TEST_F(RadicaleTest, AWrongPasswordFailsTheRunAndWritesNothing)
{
    QTemporaryDir output;
    qputenv(cli::kPasswordVariable, "not-it");
    const CliRun run = RunCli({QStringLiteral("convert"), Url(QStringLiteral("/alice/book/")),
                               QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("-o"), output.path()});
    qunsetenv(cli::kPasswordVariable);
    EXPECT_EQ(run.status, cli::kExitFailure);
    EXPECT_TRUE(run.err.contains(QLatin1String("wrong user name or password"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QLatin1String("not-it")));
    // Hidden files are included, so no partial or temporary file may be left behind either.
    EXPECT_TRUE(QDir(output.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(RadicaleTest, WithoutAPasswordOrATerminalTheCliSaysHowToGiveIt)
{
    // With the variable removed, the run must end with the usage status and name the variable to
    // set.
    qunsetenv(cli::kPasswordVariable);
    const CliRun run =
        RunCli({QStringLiteral("inspect"), QStringLiteral("--list"), Url(QStringLiteral("/alice/book/"))});
    EXPECT_EQ(run.status, cli::kExitUsage);
    EXPECT_TRUE(run.err.contains(QLatin1String("QUORLIN_PASSWORD"))) << run.err.toStdString();
}

}  // namespace
