/*
 * Runs a private CUPS scheduler for the print tests and lets them find what each job printed.
 * Start checks the tools and privileges, writes the server's configuration into a temporary
 * folder, starts cupsd under unshare with that folder mounted over /etc/cups, polls lpstat until
 * the scheduler answers, then adds three cups-pdf queues and makes kQueue the default. Clients
 * reach the server through ClientEnvironment; a test takes Pdfs before a job, then WaitForNewPdf
 * returns the first PDF that was not there, and LastJobSides reads the sides the latest job asked
 * for. ClientEnvironment, Pdfs and LastJobSides read the folder Start creates, so they follow a
 * Start that got that far. Stop, also run by the destructor, ends cupsd.
 */
#include "CupsServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Where Debian's packages put the server, the backend and its PPD.
constexpr const char* kBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kPpdFolder = "/usr/share/ppd/cups-pdf";
// What the namespace's shell exits with when /etc/cups cannot be mounted
// over (no privilege for mount namespaces here).
constexpr int kNoMountStatus = 97;
// How long Start waits for the scheduler to answer; a slower start is reported as Failed.
constexpr int kStartTimeoutMs = 15000;
// Start polls at this interval, and WaitForNewPdf at twice it.
constexpr int kPollMs = 100;

// A port of 127.0.0.1 that nothing listens on now; 0 when none is given.
int FreePort()
{
    // Binding to port 0 lets the kernel choose an unused port, which getsockname reads back; the
    // socket is closed before returning so that cupsd can listen on that port.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Looks on PATH first, then in the sbin folders, where cupsd and lpadmin can be found even when
// PATH leaves those folders out.
QString Find(const char* program)
{
    QString found = QStandardPaths::findExecutable(QLatin1String(program));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(QLatin1String(program),
                                               {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    // Truncate replaces any earlier content, and success needs the whole UTF-8 encoding written,
    // not just an opened file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// The last `lines` lines of a text file, or nothing.
QString Tail(const QString& path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A file ending in a newline splits into a trailing empty element, which counts as a line:
    // "a\nb\n" gives ["a","b",""], so two lines come back as "b\n".
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return all.mid(std::max<qsizetype>(0, all.size() - lines)).join(QLatin1Char('\n'));
}

}  // namespace

// Stop returns at once when cupsd never started or has already ended, so destroying an unstarted
// server does nothing.
CupsServer::~CupsServer()
{
    Stop();
}

// Unavailable means this machine lacks something the server needs, and the test using it is
// skipped; Failed means a step that should work here did not. `why` is only written on those two
// results.
CupsServer::State CupsServer::Start(QString* why)
{
    const QString cupsd = Find("cupsd");
    m_lpadmin = Find("lpadmin");
    m_lpstat = Find("lpstat");
    const QString unshare = Find("unshare");
    if (cupsd.isEmpty() || m_lpadmin.isEmpty() || m_lpstat.isEmpty()) {
        *why = QStringLiteral("CUPS is not installed (cupsd, lpadmin, lpstat; Debian package cups)");
        return State::Unavailable;
    }
    // The first PPD by name ending in opt.ppd is the one the queues use.
    const QStringList ppds = QDir(QLatin1String(kPpdFolder)).entryList({QStringLiteral("*opt.ppd")}, QDir::Files);
    if (!QFileInfo::exists(QLatin1String(kBackend)) || ppds.isEmpty()) {
        *why = QStringLiteral(
                   "cups-pdf is not installed (%1 and a PPD in %2; Debian package "
                   "printer-driver-cups-pdf)")
                   .arg(QLatin1String(kBackend), QLatin1String(kPpdFolder));
        return State::Unavailable;
    }
    // Checked before any folder or process is made, so an unprivileged run leaves nothing behind.
    if (::geteuid() != 0) {
        *why = QStringLiteral("cups-pdf only runs under a cupsd started as root, and this test is not root");
        return State::Unavailable;
    }
    if (unshare.isEmpty()) {
        *why = QStringLiteral("unshare (util-linux) is missing: cupsd cannot get a private /etc/cups");
        return State::Unavailable;
    }
    const int port = FreePort();
    if (port == 0) {
        *why = QStringLiteral("no free port on 127.0.0.1");
        return State::Failed;
    }
    m_address = QStringLiteral("127.0.0.1:%1").arg(port);

    // Each Start replaces the folder, and with it every path the other methods derive from m_dir.
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid()) {
        *why = QStringLiteral("no temporary folder");
        return State::Failed;
    }
    // cupsd runs filters as user lp, which must reach the spool inside.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                             | QFileDevice::ExeOther);
    const QString root = m_dir->path();
    for (const char* folder : {"etc", "spool", "spool/tmp", "log", "cache", "state", "out", "pdf-spool", "home"})
        QDir(root).mkpath(QLatin1String(folder));
    const QString etc = root + QStringLiteral("/etc");
    // No browsing, no sharing, no authentication: a server for this test
    // alone, on the loopback address.
    const QString cupsdConf = QStringLiteral(
                                  "Listen %1\n"
                                  "Browsing No\n"
                                  "BrowseLocalProtocols none\n"
                                  "DefaultAuthType None\n"
                                  "WebInterface No\n"
                                  "LogLevel info\n"
                                  // Jobs' attributes written as they come (LastJobSides reads them).
                                  "DirtyCleanInterval 0\n"
                                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                                  .arg(m_address);
    const QString filesConf = QStringLiteral(
                                  "ServerRoot %1/etc\n"
                                  "RequestRoot %1/spool\n"
                                  "TempDir %1/spool/tmp\n"
                                  "CacheDir %1/cache\n"
                                  "StateDir %1/state\n"
                                  "Printcap %1/state/printcap\n"
                                  "AccessLog %1/log/access_log\n"
                                  "ErrorLog %1/log/error_log\n"
                                  "PageLog %1/log/page_log\n"
                                  "FileDevice No\n")
                                  .arg(root);
    // Every job's PDF into out/, named with its job number (Label 1).
    const QString pdfConf = QStringLiteral(
                                "Out %1/out\n"
                                "AnonDirName %1/out\n"
                                "Spool %1/pdf-spool\n"
                                "Log %1/log\n"
                                "Grp root\n"
                                "Label 1\n")
                                .arg(root);
    if (!WriteText(etc + QStringLiteral("/cupsd.conf"), cupsdConf)
        || !WriteText(etc + QStringLiteral("/cups-files.conf"), filesConf)
        || !WriteText(etc + QStringLiteral("/cups-pdf.conf"), pdfConf)) {
        *why = QStringLiteral("cannot write the server's configuration into ") + etc;
        return State::Failed;
    }

    // The shell mounts the folder over /etc/cups in the new namespace, then
    // becomes cupsd (same process: stopping it stops cupsd).
    m_cupsd = std::make_unique<QProcess>();
    // Merged so that the readAll below gets both unshare's and cupsd's messages in one text.
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // Inside the shell "sh" is $0, the etc folder $1 and cupsd's path $2, so paths with spaces
    // survive quoting; a failed mount exits with kNoMountStatus, and -f keeps cupsd in the
    // foreground so the process stays alive while the server runs.
    m_cupsd->start(unshare, {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                             QStringLiteral("sh"), QStringLiteral("-c"),
                             QStringLiteral("mount --bind \"$1\" /etc/cups || exit %1; "
                                            "exec \"$2\" -f -c \"$1/cupsd.conf\" -s \"$1/cups-files.conf\"")
                                 .arg(kNoMountStatus),
                             QStringLiteral("sh"), etc, cupsd});
    // This only tells that unshare itself launched; whether cupsd came up is learnt from the
    // polling below.
    if (!m_cupsd->waitForStarted(5000)) {
        *why = QStringLiteral("unshare did not start: ") + m_cupsd->errorString();
        return State::Unavailable;
    }
    QElapsedTimer clock;
    clock.start();
    QString output;
    // lpstat -r succeeds either way; it says which.
    while (!RunTool(m_lpstat, {QStringLiteral("-h"), m_address, QStringLiteral("-r")}, &output)
           || output.trimmed() != QLatin1String("scheduler is running")) {
        // Gives up when the process has ended (cupsd or the mount failed) or after kStartTimeoutMs
        // without the scheduler answering.
        if (m_cupsd->state() == QProcess::NotRunning || clock.elapsed() > kStartTimeoutMs) {
            const QString said = QString::fromUtf8(m_cupsd->readAll());
            // Either the shell's own exit status or unshare's message prefix shows the namespace
            // could not be had, which is a lack of this machine (Unavailable) rather than a broken
            // server (Failed).
            const bool noMount =
                m_cupsd->state() == QProcess::NotRunning
                && (m_cupsd->exitCode() == kNoMountStatus || said.startsWith(QLatin1String("unshare:")));
            *why = (noMount ? QStringLiteral("cupsd cannot get a private /etc/cups (a mount namespace): ")
                            : QStringLiteral("cupsd did not start: "))
                   + said + Diagnostics();
            return noMount ? State::Unavailable : State::Failed;
        }
        QThread::msleep(kPollMs);
    }
    // The queue keeps the text of the pages as text (pdftocairo makes the
    // PostScript cups-pdf turns back into PDF; the other renderers lose the
    // fonts' character mapping), and takes Legal paper by default.
    const QString ppd = QLatin1String(kPpdFolder) + QLatin1Char('/') + ppds.first();
    // The same printer with a duplex unit, for the queues that print on
    // both sides.
    const QString duplexPpd = etc + QStringLiteral("/duplex.ppd");
    // The original PPD is read as Latin-1 and kept whole, with a Duplex option group appended;
    // DefaultDuplex None leaves jobs one-sided unless they ask otherwise.
    QFile original(ppd);
    if (!original.open(QIODevice::ReadOnly)
        || !WriteText(duplexPpd,
                      QString::fromLatin1(original.readAll())
                          + QStringLiteral("\n*OpenUI *Duplex/2-Sided Printing: PickOne\n"
                                           "*OrderDependency: 10 AnySetup *Duplex\n"
                                           "*DefaultDuplex: None\n"
                                           "*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
                                           "*Duplex DuplexNoTumble/Long Edge: \"<</Duplex true/Tumble false>>setpagedevice\"\n"
                                           "*Duplex DuplexTumble/Short Edge: \"<</Duplex true/Tumble true>>setpagedevice\"\n"
                                           "*CloseUI: *Duplex\n"))) {
        *why = QStringLiteral("cannot write the duplex printer's description into ") + etc;
        return State::Failed;
    }
    // kQueue keeps the unchanged PPD (no duplex) with kQueuePaper; the A4 and Letter queues share
    // the duplex PPD and differ only in default paper. The -d call makes kQueue the server's
    // default; the first failing step stops the rest, and its output is reported.
    if (!AddQueue(QLatin1String(kQueue), ppd, QLatin1String(kQueuePaper), &output)
        || !AddQueue(QLatin1String(kA4Queue), duplexPpd, QStringLiteral("A4"), &output)
        || !AddQueue(QLatin1String(kLetterQueue), duplexPpd, QStringLiteral("Letter"), &output)
        || !RunTool(m_lpadmin, {QStringLiteral("-h"), m_address, QStringLiteral("-d"), QLatin1String(kQueue)},
                    &output)) {
        *why = QStringLiteral("lpadmin could not add the queue: ") + output + Diagnostics();
        return State::Failed;
    }
    return State::Running;
}

// -E enables the queue and makes it accept jobs, -v sends it to the cups-pdf backend, and the -o
// options become the queue's defaults for paper size and for the renderer named there.
bool CupsServer::AddQueue(const QString& name, const QString& ppd, const QString& paper, QString* output) const
{
    return RunTool(m_lpadmin,
                   {QStringLiteral("-h"), m_address, QStringLiteral("-p"), name, QStringLiteral("-E"),
                    QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), ppd, QStringLiteral("-o"),
                    QStringLiteral("PageSize=") + paper, QStringLiteral("-o"),
                    QStringLiteral("pdftops-renderer-default=pdftocairo")},
                   output);
}

// Because the shell exec'd cupsd, the process terminated here is cupsd itself; it gets ten seconds
// to end, then is killed and given five more.
void CupsServer::Stop()
{
    if (!m_cupsd || m_cupsd->state() == QProcess::NotRunning)
        return;
    m_cupsd->terminate();
    if (!m_cupsd->waitForFinished(10000)) {
        m_cupsd->kill();
        m_cupsd->waitForFinished(5000);
    }
}

// Starts from this process's environment so that everything else a client needs is kept, and only
// redirects what would reach a real print system or the user's settings.
QProcessEnvironment CupsServer::ClientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), m_address);
    // The client's own settings (lpoptions, client.conf) come from these
    // folders, empty here: no default printer of the user's.
    environment.insert(QStringLiteral("CUPS_SERVERROOT"), m_dir->path() + QStringLiteral("/home"));
    environment.insert(QStringLiteral("HOME"), m_dir->path() + QStringLiteral("/home"));
    // Nor the user's print calibration (kept with the settings): the pages
    // land where the stock puts them.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->path() + QStringLiteral("/home/.config"));
    // Without these, a client's notion of the default printer comes from the server, which names
    // kQueue.
    environment.remove(QStringLiteral("PRINTER"));
    environment.remove(QStringLiteral("LPDEST"));
    return environment;
}

// Full paths sorted by name, so a list taken before a job can be compared path by path with one
// taken after.
QStringList CupsServer::Pdfs() const
{
    QStringList found;
    const QDir out(m_dir->path() + QStringLiteral("/out"));
    for (const QString& name : out.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        found << out.filePath(name);
    return found;
}

QString CupsServer::WaitForNewPdf(const QStringList& before, int timeoutMs, QString* why) const
{
    QElapsedTimer clock;
    clock.start();
    int idlePolls = 0;  // polls with no job left and no new PDF
    while (clock.elapsed() < timeoutMs) {
        QString pending;
        // lpstat -o lists the jobs not yet finished; an empty answer means none is pending.
        RunTool(m_lpstat, {QStringLiteral("-h"), m_address, QStringLiteral("-o")}, &pending);
        if (pending.trimmed().isEmpty()) {
            // Only once no job is pending, so a PDF still being written by cups-pdf is not
            // returned; with several new files the first by name wins.
            for (const QString& pdf : Pdfs()) {
                if (!before.contains(pdf))
                    return pdf;
            }
            // A job ended without a PDF: it failed (or was never sent).
            if (++idlePolls > 20)
                break;
        }
        QThread::msleep(kPollMs * 2);
    }
    // Lists every job, finished ones included, with details, so the message shows what became of
    // the job.
    QString jobs;
    RunTool(m_lpstat,
            {QStringLiteral("-h"), m_address, QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-l"),
             QStringLiteral("-o")},
            &jobs);
    *why = QStringLiteral("no new PDF from the queue after %1 ms; jobs:\n%2%3")
               .arg(clock.elapsed())
               .arg(jobs, Diagnostics());
    return QString();
}

QString CupsServer::LastJobSides() const
{
    // The job's attributes are kept in its control file ("c" and the job's
    // number), in IPP's encoding, where the keywords stand as text.
    const QDir spool(m_dir->path() + QStringLiteral("/spool"));
    // The last control file by name is taken as the latest job.
    const QStringList controls = spool.entryList({QStringLiteral("c[0-9]*")}, QDir::Files, QDir::Name);
    if (controls.isEmpty())
        return QString();
    QFile control(spool.filePath(controls.last()));
    if (!control.open(QIODevice::ReadOnly))
        return QString();
    // A keyword attribute: its tag (0x44), the name's length and the name,
    // the value's length and the value.
    const QByteArray attributes = control.readAll();
    // The size is given because the name's length field holds a zero byte, at which a plain
    // C-string constructor would stop; the eight bytes are the tag, the two-byte length 5 and
    // "sides".
    const QByteArray name("\x44\x00\x05sides", 8);
    const qsizetype at = attributes.indexOf(name);
    // Two bytes must follow the name for the value's length; a missing or cut attribute gives an
    // empty string.
    if (at < 0 || at + name.size() + 2 > attributes.size())
        return QString();
    const qsizetype from = at + name.size();
    // Big-endian, as IPP writes it: bytes 0x00 0x13 give 19, the length of "two-sided-long-edge".
    const int length = (quint8(attributes[from]) << 8) | quint8(attributes[from + 1]);
    // mid stops at the end of the data, so a length running past it yields only the bytes there
    // are.
    return QString::fromLatin1(attributes.mid(from + 2, length));
}

// Success needs the tool to end within ten seconds, normally and with status 0; the output is
// filled in every case so callers can report or inspect it.
bool CupsServer::RunTool(const QString& tool, const QStringList& arguments, QString* output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    const bool finished = process.waitForFinished(10000);
    *output = QString::fromUtf8(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Empty before Start has made a folder; otherwise the last fifteen lines of cupsd's error log and
// of kQueue's cups-pdf log, appended to failure messages.
QString CupsServer::Diagnostics() const
{
    if (!m_dir)
        return QString();
    const QString log = m_dir->path() + QStringLiteral("/log/");
    return QStringLiteral("\n--- cupsd error_log:\n%1\n--- cups-pdf log:\n%2")
        .arg(Tail(log + QStringLiteral("error_log"), 15),
             Tail(log + QStringLiteral("cups-pdf-%1_log").arg(QLatin1String(kQueue)), 15));
}
