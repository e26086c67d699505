#include "paths/AtomicFile.h"

#include "paths/PathHelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace paths {
namespace {

// Writes smaller than this are gathered before they reach the file: the PDF
// engine writes in many small pieces.
constexpr qsizetype kBufferSize = 64 * 1024;

QByteArray TemporaryNameBeside(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    // Short and hidden: it fits beside a name of any allowed length, and
    // folder scans skip it while it exists.
    return folder + ".qrl-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
}

// The temporary files this process has open, so that a signal can remove
// them. Fixed slots and buffers: the signal handler may only read memory
// that nobody frees, and may call nothing but async-signal-safe functions.
// A slot is free (0), being filled (1) or names a live temporary file (2).
constexpr int kTemporarySlots = 128;
std::atomic<int> g_slotState[kTemporarySlots];
char g_slotPath[kTemporarySlots][PATH_MAX];

// Records `path` as live; returns its slot, or -1 when it cannot be kept
// (no free slot, name too long: it is then only removed the usual ways).
int RememberTemporary(const QByteArray& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int slot = 0; slot < kTemporarySlots; ++slot) {
        int expected = 0;
        if (g_slotState[slot].compare_exchange_strong(expected, 1)) {
            std::memcpy(g_slotPath[slot], path.constData(), static_cast<size_t>(path.size()) + 1);
            g_slotState[slot].store(2);
            return slot;
        }
    }
    return -1;
}

void ForgetTemporary(int slot)
{
    if (slot >= 0)
        g_slotState[slot].store(0);
}

// Removes every live temporary file of this process. Async-signal-safe.
void RemoveLiveTemporaries()
{
    for (int slot = 0; slot < kTemporarySlots; ++slot) {
        int expected = 2;
        if (g_slotState[slot].compare_exchange_strong(expected, 1))
            ::unlink(g_slotPath[slot]);
    }
}

// Set once a signal ends the process: no temporary file may outlive it,
// including one another thread creates while the handler runs.
std::atomic<bool> g_dying{false};
// Threads between deciding to create a temporary file and having it
// recorded; the handler waits for them (their signals are held) before it
// removes what is recorded.
std::atomic<int> g_creating{0};

// Holds back the signals that remove temporary files while a thread creates
// and records one: delivered to this thread in between, the handler would
// not know the file yet and could not come back to it.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signal);
        pthread_sigmask(SIG_BLOCK, &held, &m_previous);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

void RemoveTemporariesAndDie(int signal)
{
    const int savedErrno = errno;
    // A thread that counted itself in before the flag was set records its
    // file before it counts itself out; one that comes after sees the flag
    // and creates nothing. Wait (a bounded while) for the first kind.
    g_dying.store(true);
    for (int waited = 0; g_creating.load() > 0 && waited < 2000; ++waited) {
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
    RemoveLiveTemporaries();
    // Die of the signal, as if it had not been caught: the shell sees
    // 128 + signal (130 for SIGINT, 143 for SIGTERM) and knows why.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    errno = savedErrno;
    ::raise(signal);
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

QString ProblemWritingTo(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("No file name was given for the picture.");
    if (path.contains(QChar(u'\0')))
        return QStringLiteral("Cannot write \"%1\": the name holds a NUL character.").arg(path);
    const QFileInfo info(path);
    if (path.endsWith(QLatin1Char('/')) || info.isDir())
        return QStringLiteral("Cannot write \"%1\": it names a folder, not a file.").arg(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        return QStringLiteral("Cannot write \"%1\": the folder \"%2\" does not exist.")
            .arg(path, folder.filePath());
    if (!folder.isDir())
        return QStringLiteral("Cannot write \"%1\": \"%2\" is not a folder.").arg(path, folder.filePath());
    return QString();
}

QString ProblemCreatingFilesIn(const QString& folder)
{
    const QByteArray probe = TemporaryNameBeside(QFile::encodeName(WithTrailingSlash(folder)));
    // Held signals: the probe lives for two system calls and is never
    // recorded for the signal handler.
    const SignalsHeld held;
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return qt_error_string(errno);
    ::close(fd);
    ::unlink(probe.constData());
    return QString();
}

AtomicFile::AtomicFile(QString target)
    : m_target(std::move(target)), m_encodedTarget(QFile::encodeName(m_target))
{
}

AtomicFile::~AtomicFile()
{
    Discard();
}

QString AtomicFile::Failure(const QString& reason) const
{
    return QStringLiteral("Cannot write \"%1\": %2.").arg(m_target, reason);
}

bool AtomicFile::Open(QString* error)
{
    Discard();
    const QString problem = ProblemWritingTo(m_target);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    {
        const SignalsHeld held;
        // Counted out however this block is left.
        struct Creating {
            Creating() { g_creating.fetch_add(1); }
            ~Creating() { g_creating.fetch_sub(1); }
        } creating;
        if (g_dying.load()) {
            if (error)
                *error = Failure(QStringLiteral("the program is being stopped"));
            return false;
        }
        for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
            m_temporary = TemporaryNameBeside(m_encodedTarget);
            // 0666 less the umask, as for any new file.
            m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0) {
            if (error)
                *error = Failure(qt_error_string(errno));
            m_temporary.clear();
            return false;
        }
        m_slot = RememberTemporary(m_temporary);
    }
    // A replaced regular file keeps its permissions, but never the set-user,
    // set-group or sticky bits. The target itself is examined, not what it
    // links to: a link is replaced by a new file, which must not take on
    // the mode of a file the link happens to point at (6777, say).
    struct stat existing;
    if (::lstat(m_encodedTarget.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(m_fd, existing.st_mode & 0777);
    m_errno = 0;
    m_buffer.clear();
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

bool AtomicFile::FlushBuffer()
{
    if (m_buffer.isEmpty())
        return m_errno == 0;
    if (m_errno == 0 && !WriteAll(m_fd, m_buffer.constData(), m_buffer.size()))
        m_errno = errno;
    m_buffer.clear();
    return m_errno == 0;
}

qint64 AtomicFile::readData(char*, qint64)
{
    return -1;
}

qint64 AtomicFile::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_errno != 0)
        return -1;
    if (m_buffer.size() + size <= kBufferSize) {
        if (m_buffer.capacity() < kBufferSize)
            m_buffer.reserve(kBufferSize);
        m_buffer.append(data, size);
        return size;
    }
    if (!FlushBuffer())
        return -1;
    // Large pieces (a whole image) go straight to the file, uncopied.
    if (size >= kBufferSize) {
        if (!WriteAll(m_fd, data, size)) {
            m_errno = errno;
            return -1;
        }
        return size;
    }
    m_buffer.append(data, size);
    return size;
}

bool AtomicFile::Commit(QString* error)
{
    if (m_fd < 0) {
        if (error)
            *error = Failure(QStringLiteral("the file was not opened"));
        return false;
    }
    bool ok = FlushBuffer();
    int savedErrno = m_errno;
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    m_fd = -1;
    if (ok && ::rename(m_temporary.constData(), m_encodedTarget.constData()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(m_temporary.constData());
        if (error)
            *error = Failure(qt_error_string(savedErrno));
    }
    ForgetTemporary(m_slot);
    m_slot = -1;
    m_temporary.clear();
    QIODevice::close();
    return ok;
}

void AtomicFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
    ForgetTemporary(m_slot);
    m_slot = -1;
    m_buffer.clear();
    if (isOpen())
        QIODevice::close();
}

void RemoveTemporariesOnSignals()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            // A signal ignored at start (nohup, a shell's background job)
            // stays ignored.
            struct sigaction previous {};
            if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
                continue;
            struct sigaction action {};
            action.sa_handler = RemoveTemporariesAndDie;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &action, nullptr);
        }
        // exit() without the objects' destructors (an early exit on an
        // error path) leaves no temporary file either.
        std::atexit(RemoveLiveTemporaries);
    });
}

bool WriteFileReplacing(const QString& path, const QByteArray& data, QString* error)
{
    AtomicFile file(path);
    if (!file.Open(error))
        return false;
    file.write(data);
    return file.Commit(error);
}

}  // namespace paths
