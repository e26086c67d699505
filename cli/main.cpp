#include "CliRunner.h"

#include "paths/AtomicFile.h"
#include "paths/PathHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

QtMessageHandler g_defaultHandler = nullptr;
bool g_startingGui = false;

// While the GUI application starts (see StartGuiApplication), Qt's runtime
// folder lookup is pointed at a path that cannot exist; what it says about
// that is noise. Everything else passes through.
void FilterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_startingGui && type != QtFatalMsg && message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    // Said once per font tried for a script (Devanagari, ...) on the way to
    // the fallback font that has it; the text is drawn all the same.
    if (type == QtWarningMsg && message.contains(QLatin1String("OpenType support missing for")))
        return;
    g_defaultHandler(type, context, message);
}

// Sets an environment variable for the lifetime of the object, then puts
// back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value, 1);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Rendering text needs a GUI application object but never a display. Its
// start-up looks for a sandbox marker in the user's runtime folder; with
// XDG_RUNTIME_DIR unset (cron, ssh, su) Qt then creates $TMPDIR/runtime-<user>
// (a predictable name another user may have taken first) and warns. The tool
// uses no runtime folder, so for the start-up alone both the runtime and the
// temporary folder are /dev/null, which is no folder and cannot hold one: the
// lookup finds nothing and creates nothing. (A missing path is no good: Qt
// then falls back to a folder of its own choosing.)
std::unique_ptr<QCoreApplication> StartGuiApplication(int& argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (std::getenv("XDG_RUNTIME_DIR"))
        return std::make_unique<QGuiApplication>(argc, argv);
    constexpr const char* kNowhere = "/dev/null";
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", kNowhere);
    ScopedEnvironment temporary("TMPDIR", kNowhere);
    g_startingGui = true;
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    g_startingGui = false;
    return app;
}

// Which of the standard streams were closed when the program started. Each
// is then taken by /dev/null, opened for reading only, so that no file the
// program opens later gets its number (an error report written to a closed
// standard error must not land in a sheet being written), while writing to
// it still fails as it would have, and reading from it is refused here.
struct ClosedStreams {
    bool in = false;
};

ClosedStreams OccupyClosedStreams()
{
    ClosedStreams closed;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, as the ones below are open.
        const int opened = ::open("/dev/null", O_RDONLY);
        if (fd == STDIN_FILENO)
            closed.in = true;
        if (opened >= 0 && opened != fd)
            ::close(opened);
    }
    return closed;
}

// The terminal's settings while a password is asked for, and the handlers
// the prompt stands in for.
constexpr int kPromptSignals[3] = {SIGINT, SIGTERM, SIGHUP};
termios g_promptTerminal{};
struct sigaction g_promptPrevious[3];

// A signal during the prompt: the terminal gets its echo back, then the
// signal is handled as it would have been (the temporary files removed, the
// program ended). Only async-signal-safe calls.
void RestoreTerminalAndRaise(int signal)
{
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_promptTerminal);
    for (int i = 0; i < 3; ++i) {
        if (kPromptSignals[i] == signal)
            ::sigaction(signal, &g_promptPrevious[i], nullptr);
    }
    ::raise(signal);
}

// Asks for a password on the terminal that standard input is, without
// echoing what is typed: the prompt goes to standard error, the echo is
// turned off for the one line read, then back on. None when standard input
// is no terminal (a script, a pipe): a password never comes from a pipe
// meant for vCards.
std::optional<QString> AskPasswordOnTerminal(const QString& prompt)
{
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    termios saved{};
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        // Ctrl+C (or a TERM, a hang-up) while the echo is off gives the
        // terminal its settings back before the program ends as it would.
        g_promptTerminal = saved;
        struct sigaction restore{};
        restore.sa_handler = RestoreTerminalAndRaise;
        sigemptyset(&restore.sa_mask);
        for (int i = 0; i < 3; ++i)
            ::sigaction(kPromptSignals[i], &restore, &g_promptPrevious[i]);
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        silent.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    // Asked once the echo is off: nothing typed after the prompt shows.
    const QByteArray shown = prompt.toLocal8Bit();
    std::fwrite(shown.constData(), 1, static_cast<size_t>(shown.size()), stderr);
    std::fflush(stderr);
    std::string line;
    bool ended = false;
    for (char c = 0;;) {
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (c == '\n') {
            ended = true;
            break;
        }
        line.push_back(c);
    }
    if (quiet) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        for (int i = 0; i < 3; ++i)
            ::sigaction(kPromptSignals[i], &g_promptPrevious[i], nullptr);
    }
    if (!ended && line.empty())
        return std::nullopt;  // end of input: nothing was typed
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const QString password = QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
    std::fill(line.begin(), line.end(), '\0');
    return password;
}

int Run(int argc, char** argv)
{
    const ClosedStreams closed = OccupyClosedStreams();
    // Ctrl+C or a kill in the middle of a run leaves no half-written
    // temporary files in the output folders.
    paths::RemoveTemporariesOnSignals();
    // Only `convert` and `inspect --card` lay out text; help, version and
    // plain inspect need no GUI at all.
    bool drawing = argc > 1 && std::strcmp(argv[1], "convert") == 0;
    for (int i = 2; !drawing && argc > 1 && std::strcmp(argv[1], "inspect") == 0 && i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        drawing = std::strcmp(argv[i], "--card") == 0;
    }
    const std::unique_ptr<QCoreApplication> app =
        drawing ? StartGuiApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brantmoor"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorlin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORLIN_VERSION));

    // Written through file descriptors without a C library buffer, so a
    // failed write (a full disk, /dev/full) shows in the stream's status
    // when it happens, not in a buffer flushed after the check.
    QFile outFile;
    QFile errFile;
    outFile.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    errFile.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    QTextStream out(&outFile);
    QTextStream err(&errFile);
    QFile inFile;
    const bool inOpen = !closed.in
        && inFile.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    cli::CliStreams io{out, err, isatty(STDERR_FILENO) == 1};
    io.in = inOpen ? &inFile : nullptr;
    io.askPassword = AskPasswordOnTerminal;
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        const QString text = QFile::decodeName(raw);
        if (QFile::encodeName(text) != raw)
            io.undecodableArguments.insert(text, paths::EscapedFileName(raw));
    }
    const int status = cli::RunCli(QCoreApplication::arguments().mid(1), io);
    out.flush();
    err.flush();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    g_defaultHandler = qInstallMessageHandler(FilterMessages);
    // RunCli reports its own failures; this catches what the start-up
    // itself may throw (no memory for the application object).
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("quorlin-cli: out of memory\n", stderr);
    } catch (...) {
        std::fputs("quorlin-cli: unexpected failure\n", stderr);
    }
    return cli::kExitFailure;
}
