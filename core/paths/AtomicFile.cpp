#include "paths/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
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
    // A replaced file keeps its permissions.
    struct stat existing;
    if (::stat(m_encodedTarget.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(m_fd, existing.st_mode & 07777);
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
    m_buffer.clear();
    if (isOpen())
        QIODevice::close();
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
