// The LDAP reader against a real slapd: 300 people with photos read bound
// with a password, over plain ldap:// to the loopback host, StartTLS and
// ldaps:// with a certificate authority made here, in pages; a wrong
// password, a server that is down, an untrusted certificate and a referral
// to another host are errors naming the server. Each person gives the card
// the same person's vCard file gives.

#include "CliRunner.h"
#include "CommandLine.h"

#include "contacts/ContactSource.h"
#include "directory/DirectoryReader.h"

#include "CardOfContact.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Person entries loaded into the directory. The count is above the server's unpaged limit of 100
// set in the configuration, so reading every person works only if the reader pages.
constexpr int kPeople = 300;
const QString kSlapd = u"/usr/sbin/slapd"_s;
const QString kSlapadd = u"/usr/sbin/slapadd"_s;
// The bind DN and password for every read. Start writes this same password into the reader entry's
// userPassword, so binding as this DN succeeds.
const QString kReaderDn = u"cn=reader,dc=example,dc=org"_s;
const QString kReaderPassword = u"reader-pw-7"_s;

// Listens on port 0 so the system picks a free loopback port, then returns only the number. The
// server closes when it goes out of scope, so nothing holds the port afterwards: slapd can bind
// it, or a connection to it is refused.
quint16 FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Absolute names are taken as given and other names are looked up on PATH. The result is empty
// unless the file is executable, which is how Start tells a tool is missing.
QString Program(const QString& name)
{
    const QString path = name.startsWith(u'/') ? name : QStandardPaths::findExecutable(name);
    return QFileInfo(path).isExecutable() ? path : QString();
}

// Builds a small image whose hue depends on n, e.g. n = 10 gives (10 × 37) mod 360 = 10.
// PersonLdif and PersonVCard both call this with the same n, so the directory and the vCard file
// hold a photo built the same way.
QByteArray JpegPhoto(int n)
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((n * 37) % 360, 200, 200));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return jpeg;
}

// Zero-pads to three digits, e.g. 7 gives "007" and 300 gives "300". Every uid is therefore "p"
// plus three digits, so the filter uid=p01* matches exactly p010 to p019.
QString Number(int n)
{
    return QString::number(n).rightJustified(3, u'0');
}

// Person n as the directory holds it, and as a vCard file.
QByteArray PersonLdif(int n)
{
    // Each attribute has a counterpart in PersonVCard: displayName and FN, sn/givenName and N,
    // o/ou and ORG, the two phones, mail, labeledURI and URL, the street address and ADR,
    // jpegPhoto and PHOTO. The test expects the reader's contact to equal the card read from that
    // file.
    const QByteArray id = Number(n).toUtf8();
    return "dn: uid=p" + id + ",ou=people,dc=example,dc=org\n"
           "objectClass: inetOrgPerson\nuid: p" + id + "\ncn: Person " + id + "\nsn: Person\ngivenName: Pat " + id
           + "\ndisplayName: Pat Person " + id + "\ntitle: Engineer\no: Example Ltd\nou: Research\n"
             "telephoneNumber: +44 20 7946 0" + id + "\nmobile: +44 7700 900" + id + "\nmail: p" + id
           + "@example.org\nlabeledURI: https://example.org/p" + id + " Home page\nstreet: " + id
           + " High Street\nl: London\nst: Greater London\npostalCode: N1 9GU\njpegPhoto:: "
           + JpegPhoto(n).toBase64() + "\n\n";
}

QByteArray PersonVCard(int n)
{
    // The vCard uses CRLF line ends. N and ADR are positional, so the empty fields separated by
    // semicolons keep each value in its slot.
    const QByteArray id = Number(n).toUtf8();
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Pat Person " + id + "\r\nN:Person;Pat " + id
           + ";;;\r\nTITLE:Engineer\r\nORG:Example Ltd;Research\r\nTEL;TYPE=WORK,VOICE:+44 20 7946 0" + id
           + "\r\nTEL;TYPE=CELL:+44 7700 900" + id + "\r\nEMAIL;TYPE=INTERNET:p" + id
           + "@example.org\r\nURL:https://example.org/p" + id + "\r\nADR;TYPE=WORK:;;" + id
           + " High Street;London;Greater London;N1 9GU;\r\nPHOTO;ENCODING=b;TYPE=JPEG:" + JpegPhoto(n).toBase64()
           + "\r\nEND:VCARD\r\n";
}

// One slapd for the whole program.
class Slapd {
public:
    // Empty when it runs; else why not.
    QString Start()
    {
        // Each prerequisite is checked in turn and the first missing one is returned. The text
        // becomes the skip message for every test in the suite.
        for (const QString& tool : {kSlapd, kSlapadd})
            if (Program(tool).isEmpty())
                return tool + u" is not installed (slapd)"_s;
        if (Program(u"openssl"_s).isEmpty())
            return u"openssl is not installed"_s;
        if (!m_dir.isValid())
            return u"no temporary folder"_s;
        // The certificates must exist before slapd starts, because the configuration names ca.pem,
        // server.pem and server.key for TLS.
        if (QString why = MakeCertificates(); !why.isEmpty())
            return why;
        // The mdb database files go in this folder, which the configuration names as its
        // directory.
        QDir(m_dir.path()).mkpath(u"db"_s);
        const QString conf = Path(u"slapd.conf"_s);
        QFile file(conf);
        file.open(QIODevice::WriteOnly);
        // The configuration loads the schemas inetOrgPerson needs and uses the mdb backend.
        // Anonymous clients may only authenticate against userPassword, and only bound users can
        // read, so every successful read must bind as the reader.
        file.write(("include /etc/ldap/schema/core.schema\n"
                    "include /etc/ldap/schema/cosine.schema\n"
                    "include /etc/ldap/schema/inetorgperson.schema\n"
                    "pidfile "
                    + Path(u"slapd.pid"_s)
                    + "\n"
                      "argsfile "
                    + Path(u"slapd.args"_s)
                    + "\n"
                      "modulepath /usr/lib/ldap\nmoduleload back_mdb\n"
                      "TLSCACertificateFile "
                    + Path(u"ca.pem"_s)
                    + "\n"
                      "TLSCertificateFile "
                    + Path(u"server.pem"_s)
                    + "\n"
                      "TLSCertificateKeyFile "
                    + Path(u"server.key"_s)
                    + "\n"
                      "database mdb\nmaxsize 104857600\n"
                      "suffix \"dc=example,dc=org\"\n"
                      "rootdn \"cn=admin,dc=example,dc=org\"\n"
                      "directory "
                    + Path(u"db"_s)
                    + "\n"
                      // Without paging a search stops at 100 entries.
                      "limits users size.soft=100 size.hard=100 size.pr=noEstimate size.prtotal=unlimited\n"
                      "access to attrs=userPassword by anonymous auth by * none\n"
                      "access to * by users read by * none\n")
                       .toUtf8());
        file.close();
        // These base entries come before the people: the suffix, ou=people (their parent), the
        // reader with its password, and ou=elsewhere. That last entry is a referral to another
        // host, used by the failure test.
        QByteArray ldif = "dn: dc=example,dc=org\nobjectClass: dcObject\nobjectClass: organization\ndc: example\n"
                          "o: Example\n\n"
                          "dn: ou=people,dc=example,dc=org\nobjectClass: organizationalUnit\nou: people\n\n"
                          "dn: cn=reader,dc=example,dc=org\nobjectClass: organizationalRole\n"
                          "objectClass: simpleSecurityObject\ncn: reader\nuserPassword: "
                          + kReaderPassword.toUtf8()
                          + "\n\n"
                            "dn: ou=elsewhere,dc=example,dc=org\nobjectClass: referral\n"
                            "objectClass: extensibleObject\nou: elsewhere\n"
                            "ref: ldap://ldap.other.example/ou=people,dc=other,dc=example\n\n";
        for (int n = 1; n <= kPeople; ++n)
            ldif += PersonLdif(n);
        QFile data(Path(u"people.ldif"_s));
        data.open(QIODevice::WriteOnly);
        data.write(ldif);
        data.close();
        // slapadd loads the LDIF straight into the database before slapd is running.
        if (QString why = Run(kSlapadd, {u"-q"_s, u"-f"_s, conf, u"-l"_s, data.fileName()}); !why.isEmpty())
            return why;
        m_port = FreePort();
        m_tlsPort = FreePort();
        // Merging the channels lets a failure message carry everything slapd printed.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // -h makes slapd listen only on the loopback address, on both ports. A debug level with -d
        // keeps slapd in the foreground, so this QProcess owns it until the destructor stops it.
        m_process.start(
            kSlapd, {u"-f"_s, conf, u"-h"_s, u"ldap://127.0.0.1:%1/ ldaps://127.0.0.1:%2/"_s.arg(m_port).arg(m_tlsPort),
                     u"-d"_s, u"0"_s});
        if (!m_process.waitForStarted())
            return u"slapd did not start"_s;
        // Ready once it takes connections (or gone, saying why).
        for (;;) {
            // A fresh socket on each pass probes the plain port.
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            // A connection within 200 ms means slapd is accepting, so Start reports success with
            // an empty string.
            if (probe.waitForConnected(200))
                return QString();
            // If slapd has exited, or exits in the next 100 ms, its output explains why. Otherwise
            // the loop probes again, with no overall limit.
            if (m_process.state() != QProcess::Running || m_process.waitForFinished(100))
                return u"slapd stopped: "_s + QString::fromLocal8Bit(m_process.readAll());
        }
    }
    // terminate asks slapd to stop cleanly. kill is used only if it is still running after 10 s,
    // and the last wait collects the ended process.
    ~Slapd()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.terminate();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Url(const QString& rest = u"/ou=people,dc=example,dc=org"_s) const
    {
        return u"ldap://127.0.0.1:%1%2"_s.arg(m_port).arg(rest);
    }
    // The host is a parameter so a test can choose the name the certificate is checked against.
    QString TlsUrl(const QString& host) const
    {
        return u"ldaps://%1:%2/ou=people,dc=example,dc=org"_s.arg(host).arg(m_tlsPort);
    }
    // In an LDAP URL the fields after the DN are separated by '?' as attributes, scope, filter and
    // extensions. The four '?' leave the first three empty and put starttls in the extensions.
    QString StartTlsUrl() const { return u"ldap://127.0.0.1:%1/ou=people,dc=example,dc=org????starttls"_s.arg(m_port); }

private:
    // Running in the temporary folder makes openssl's relative file names land there. A timeout
    // after 60 s, a crash or a nonzero exit code each return the program's merged output as the
    // reason.
    QString Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(m_dir.path());
        process.start(program, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return program + u" failed: "_s + QString::fromLocal8Bit(process.readAll());
        return QString();
    }
    QString MakeCertificates()
    {
        QFile ext(Path(u"server.ext"_s));
        ext.open(QIODevice::WriteOnly);
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
        ext.close();
        const QStringList ec{u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s};
        for (const QStringList& arguments :
             {QStringList{u"req"_s, u"-x509"_s} + ec
                  + QStringList{u"-keyout"_s, u"ca.key"_s, u"-out"_s, u"ca.pem"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                                u"/CN=Quorlin Test CA"_s},
              QStringList{u"req"_s} + ec
                  + QStringList{u"-keyout"_s, u"server.key"_s, u"-out"_s, u"server.csr"_s, u"-subj"_s,
                                u"/CN=localhost"_s},
              QStringList{u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, u"ca.pem"_s, u"-CAkey"_s,
                          u"ca.key"_s, u"-CAcreateserial"_s, u"-out"_s, u"server.pem"_s, u"-days"_s, u"2"_s,
                          u"-extfile"_s, u"server.ext"_s}}) {
            if (QString why = Run(Program(u"openssl"_s), arguments); !why.isEmpty())
                return why;
        }
        return QString();
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
};

// Everything one read produced. count stays -1 if the callback never ran. inOrder turns false as
// soon as any index differs from the number of contacts already received.
struct Reading {
    QList<contacts::ContactReading> contacts;
    std::optional<report::Error> error;
    qsizetype count = -1;
    bool inOrder = true;
};

// The callback keeps each contact and the last total it was given, and checks the index. For
// example, the third contact must arrive with index 2. It returns true for every contact.
Reading Read(const QString& url, const contacts::SourceAccess& access)
{
    Reading reading;
    reading.error = contacts::ReadContacts(
        url,
        [&reading](contacts::ContactReading&& one, qsizetype index, qsizetype count) {
            reading.inOrder = reading.inOrder && index == reading.contacts.size();
            reading.count = count;
            reading.contacts.append(std::move(one));
            return true;
        },
        access);
    return reading;
}

// Binds as the reader, with a 10 s timeout for each read.
contacts::SourceAccess ReaderAccess()
{
    contacts::SourceAccess access;
    access.user = kReaderDn;
    access.password = kReaderPassword;
    access.timeoutMs = 10000;
    return access;
}

}  // namespace

// One slapd serves the whole suite. SetUpTestSuite starts it once and keeps any reason it could
// not start, and SetUp skips each test with that reason instead of failing it.
class SlapdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_slapd = std::make_unique<Slapd>();
        s_skip = s_slapd->Start();
    }
    // Resetting runs the Slapd destructor, which stops the server.
    static void TearDownTestSuite() { s_slapd.reset(); }
    void SetUp() override
    {
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
    }

    static std::unique_ptr<Slapd> s_slapd;
    static QString s_skip;
};
std::unique_ptr<Slapd> SlapdTest::s_slapd;
QString SlapdTest::s_skip;

// Every person, in pages small and large (the server gives 100 entries to
// a search that is not paged), each giving the card of its vCard file.
TEST_F(SlapdTest, EveryPersonIsReadInPagesAsTheirVCardFileReads)
{
    // The vCard files written for the comparison go here and are removed with the folder.
    QTemporaryDir dir;
    // A page size of 7 takes 43 requests for 300 people (42 full pages of 7 plus one of 6). The
    // default batch takes fewer. Either way the total and the order of indexes must come out the
    // same.
    for (const int page : {7, contacts::kDefaultMultigetBatch}) {
        SCOPED_TRACE(page);
        contacts::SourceAccess access = ReaderAccess();
        access.multigetBatch = page;
        const Reading reading = Read(s_slapd->Url(), access);
        ASSERT_FALSE(reading.error) << reading.error->Description().toStdString();
        ASSERT_EQ(reading.contacts.size(), kPeople);
        EXPECT_EQ(reading.count, kPeople);
        EXPECT_TRUE(reading.inOrder);
    }
    // A read with the default settings supplies the contacts compared below.
    const Reading reading = Read(s_slapd->Url(), ReaderAccess());
    ASSERT_EQ(reading.contacts.size(), kPeople);
    // The first, a middle and the last person are compared.
    for (const int n : {1, 123, kPeople}) {
        SCOPED_TRACE(n);
        const contacts::Contact* found = nullptr;
        for (const contacts::ContactReading& one : reading.contacts) {
            // Matches on the formatted name, e.g. n = 1 looks for "Pat Person 001".
            if (one.contact.FormattedName() == u"Pat Person "_s + Number(n))
                found = &one.contact;
        }
        ASSERT_TRUE(found);
        const QString file = dir.filePath(u"p%1.vcf"_s.arg(n));
        QFile vcf(file);
        ASSERT_TRUE(vcf.open(QIODevice::WriteOnly));
        vcf.write(PersonVCard(n));
        vcf.close();
        // The vCard file goes through the same ReadContacts. value(0) gives a default contact if
        // nothing was read, which the photo check below then catches.
        const contacts::Contact fromFile = contacts::ReadContacts(file).contacts.value(0).contact;
        ASSERT_FALSE(fromFile.Photo().isEmpty());
        EXPECT_EQ(CardOfContact(*found), CardOfContact(fromFile));
        EXPECT_EQ(found->Photo(), fromFile.Photo());
        // Each contact's file name is its entry's own URL: the server address followed by the
        // entry's DN.
        EXPECT_EQ(found->Filename(), s_slapd->Url(u"/uid=p%1,ou=people,dc=example,dc=org"_s.arg(Number(n)))
                                         .replace(u"ldap://127.0.0.1"_s, u"ldap://127.0.0.1"_s));
    }
}

// TLS: ldaps:// and StartTLS with the test's authority trusted (through
// the access's CA file), refused without it.
TEST_F(SlapdTest, TlsIsVerified)
{
    // Pointing caFile at the test's authority is what makes the server certificate verify.
    contacts::SourceAccess trusted = ReaderAccess();
    trusted.caFile = s_slapd->Path(u"ca.pem"_s);
    for (const QString& url : {s_slapd->TlsUrl(u"127.0.0.1"_s), s_slapd->StartTlsUrl()}) {
        SCOPED_TRACE(url.toStdString());
        const Reading reading = Read(url, trusted);
        EXPECT_FALSE(reading.error) << reading.error->Description().toStdString();
        EXPECT_EQ(reading.contacts.size(), kPeople);
    }
    const struct {
        QString url;
        QString said;
    } kUntrusted[] = {
        {s_slapd->TlsUrl(u"127.0.0.1"_s), u"Cannot reach the LDAP server "_s + s_slapd->TlsUrl(u"127.0.0.1"_s)},
        {s_slapd->StartTlsUrl(),
         u"The LDAP server %1 could not start TLS: "_s.arg(directory::ShownUrl(s_slapd->StartTlsUrl()))},
    };
    for (const auto& c : kUntrusted) {
        SCOPED_TRACE(c.url.toStdString());
        const Reading untrusted = Read(c.url, ReaderAccess());
        ASSERT_TRUE(untrusted.error);
        EXPECT_TRUE(untrusted.contacts.isEmpty());
        // Only the start is checked, since a reason follows the fixed text.
        EXPECT_TRUE(untrusted.error->Description().startsWith(c.said)) << untrusted.error->Description().toStdString();
    }
}

TEST_F(SlapdTest, FailuresNameTheServerAndNeverShowThePassword)
{
    // A free port that nothing listens on, so connecting to it is refused.
    const quint16 downPort = FreePort();
    // For the wrong-password case the password checked for absence is the wrong one; for the other
    // three it is the reader's real password. Every message names the URL as written.
    const struct {
        const char* name;
        QString url;
        QString password;
        QString said;
    } kCases[] = {
        {"A wrong password", s_slapd->Url(), u"not-the-password"_s,
         u"The LDAP server %1 refused the user %2 or its password."_s.arg(s_slapd->Url(), kReaderDn)},
        {"A server that is down", u"ldap://127.0.0.1:%1/dc=example,dc=org"_s.arg(downPort), kReaderPassword,
         u"Cannot reach the LDAP server ldap://127.0.0.1:%1/dc=example,dc=org: "_s.arg(downPort)},
        {"A referral to another host", s_slapd->Url(u"/ou=elsewhere,dc=example,dc=org"_s), kReaderPassword,
         u"The LDAP directory %1 refers the search to ldap://ldap.other.example/ou=people,dc=other,dc=example"_s.arg(
             s_slapd->Url(u"/ou=elsewhere,dc=example,dc=org"_s))},
        {"A host that is not there", u"ldap://ldap.invalid/dc=example,dc=org"_s, kReaderPassword,
         u"Cannot reach the LDAP server ldap://ldap.invalid/dc=example,dc=org"_s},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        contacts::SourceAccess access = ReaderAccess();
        access.password = c.password;
        // 5 s bounds each case. The .invalid top-level domain is reserved and never resolves.
        access.timeoutMs = 5000;
        const Reading reading = Read(c.url, access);
        ASSERT_TRUE(reading.error);
        EXPECT_TRUE(reading.error->Description().startsWith(c.said)) << reading.error->Description().toStdString();
        EXPECT_FALSE(reading.error->Description().contains(c.password));
        EXPECT_TRUE(reading.contacts.isEmpty());
    }
}

// The URL's filter is passed as given; the scope defaults to the subtree.
TEST_F(SlapdTest, TheUrlsFilterAndScopeChooseThePeople)
{
    // uid=p01* matches p010 to p019, giving 10. The one-level OR filter matches p001 and p002.
    // Base scope reads only the ou=people entry, which is not a person, so the read yields no
    // contacts and an error that NoContactsFound recognises.
    const struct {
        QString rest;
        qsizetype people;
    } kCases[] = {
        {u"/dc=example,dc=org"_s, kPeople},
        {u"/ou=people,dc=example,dc=org??sub?(uid=p01*)"_s, 10},
        {u"/ou=people,dc=example,dc=org??one?(|(uid=p001)(mail=p002@example.org))"_s, 2},
        {u"/ou=people,dc=example,dc=org??base"_s, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.rest.toStdString());
        const Reading reading = Read(s_slapd->Url(c.rest), ReaderAccess());
        EXPECT_EQ(reading.contacts.size(), c.people);
        if (c.people == 0) {
            ASSERT_TRUE(reading.error);
            EXPECT_TRUE(contacts::NoContactsFound(*reading.error));
        } else {
            EXPECT_FALSE(reading.error) << reading.error->Description().toStdString();
        }
    }
    // The people base is expected to give the name people.vcf.
    EXPECT_EQ(contacts::NamingPath(s_slapd->Url()), u"people.vcf"_s);
}

// The command line reads a directory as a PATH, bound as --user with the
// password asked for once.
TEST_F(SlapdTest, TheCommandLineConvertsAndListsADirectory)
{
    QTemporaryDir out;
    // One level below ou=people, uid=p00* matches p001 to p009, which makes 9 people, since
    // numbering starts at 1.
    const QString url = s_slapd->Url(u"/ou=people,dc=example,dc=org??one?(uid=p00*)"_s);
    QStringList prompts;
    // Runs the command line with its output and error streams captured into strings on one core.
    // The password callback records each prompt and either answers with the reader's password or
    // declines. The status is returned and both texts go into printed.
    const auto run = [&prompts](const QStringList& arguments, bool answer, QString* printed) {
        QString text, errors;
        QTextStream outStream(&text);
        QTextStream errStream(&errors);
        cli::CliStreams io{outStream, errStream, false};
        io.cores = 1;
        io.askPassword = [&prompts, answer](const QString& prompt) -> std::optional<QString> {
            prompts.append(prompt);
            return answer ? std::optional<QString>(kReaderPassword) : std::nullopt;
        };
        const int status = cli::RunCli(arguments, io);
        outStream.flush();
        errStream.flush();
        *printed = text + errors;
        return status;
    };
    QString printed;
    // The first run must ask for the password exactly once, with the prompt naming the DN and the
    // host.
    EXPECT_EQ(run({u"convert"_s, u"-o"_s, out.path(), u"--user"_s, kReaderDn, url}, true, &printed), 0)
        << printed.toStdString();
    EXPECT_EQ(prompts, QStringList{u"Password for %1 at 127.0.0.1: "_s.arg(kReaderDn)});
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 9);
    EXPECT_TRUE(QFileInfo::exists(out.filePath(u"people-1.bmp"_s))) << printed.toStdString();

    EXPECT_EQ(run({u"inspect"_s, u"--list"_s, u"--user"_s, kReaderDn, url}, true, &printed), 0);
    // Listing names each of the 9 people once.
    EXPECT_EQ(printed.count(u"Pat Person 00"_s), 9) << printed.toStdString();

    // Declining the prompt makes the command fail, and its output says which DN needs a password.
    EXPECT_NE(run({u"inspect"_s, u"--list"_s, u"--user"_s, kReaderDn, url}, false, &printed), 0);
    EXPECT_TRUE(printed.contains(u"needs the password of "_s + kReaderDn)) << printed.toStdString();
}
