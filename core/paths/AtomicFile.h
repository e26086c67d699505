#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// Safe replacement of output files. Every output (sheet images, PDF
// documents) is written under a temporary name in the target's own folder
// and renamed over the target once complete, so readers see the old file or
// the new one, never a part, and a failed write leaves the old file alone.
namespace paths {

// A reason why `path` cannot be written at all, found before trying ("the
// folder does not exist", "it names a folder"), or an empty text when nothing
// is plainly wrong. The reason names the path.
QString ProblemWritingTo(const QString& path);

// Why no file can be created in `folder` (as the reason the system gives:
// "Permission denied", "Read-only file system"), found by creating and
// removing a hidden temporary file there; empty when one can be.
QString ProblemCreatingFilesIn(const QString& folder);

// A new file that replaces `target` when committed.
//
// Open() creates a hidden temporary file beside the target (".qrl-*.tmp":
// folder scans skip it). Writes go through a small buffer. Commit() flushes,
// closes and renames the temporary file over the target; a replaced file
// keeps its permission bits (not set-user, set-group or sticky), a new one
// gets 0666 less the umask; a target that is a symbolic link is replaced by
// a new file, whatever the link points at. Until then the target is
// untouched. A file that is discarded, fails or is destroyed
// uncommitted is removed. Not synced to disk: a sync per sheet would cost
// more than the sheet itself, and the rename already orders a replacement
// after its data on the usual Linux file systems.
//
// Failure texts read "Cannot write "<target>": <reason>.".
// One object belongs to one thread; separate objects may be used on
// separate threads.
class AtomicFile final : public QIODevice {
public:
    explicit AtomicFile(QString target);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const QString& Target() const { return m_target; }

    // Creates the temporary file and opens the device for writing. On failure
    // returns false and sets `*error` (when given).
    bool Open(QString* error);
    // Completes the file. On failure (a write failed, the disk is full, the
    // rename is refused) returns false, sets `*error` and removes the
    // temporary file; the target is left as it was.
    bool Commit(QString* error);
    // Drops everything written; the target is left as it was.
    void Discard();
    // True once a write has failed (the disk is full, say): Commit will
    // fail, so whoever writes a long file can stop at once instead of
    // producing the rest. Writes are gathered first, so a failure shows
    // after at most the buffer's size more.
    bool WriteFailed() const { return m_errno != 0; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool FlushBuffer();
    QString Failure(const QString& reason) const;

    QString m_target;
    QByteArray m_encodedTarget;
    QByteArray m_temporary;
    int m_fd = -1;
    int m_slot = -1;  // where the temporary name is kept for the signal handler
    int m_errno = 0;  // first write error, 0 when none
    QByteArray m_buffer;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of every
// AtomicFile still open in this process (and only those: each was created
// by this process under a name it chose), then end the process by the
// signal as usual (exit status 128 + signal in a shell). Normal exit()
// removes them too. For programs that own their process (the command-line
// tool); call once at start.
void RemoveTemporariesOnSignals();

// Writes `data` as the whole new content of `path` through an AtomicFile.
// On failure returns false and sets `*error` (when given) to a reason naming
// the path; nothing is left behind.
bool WriteFileReplacing(const QString& path, const QByteArray& data, QString* error);

}  // namespace paths
