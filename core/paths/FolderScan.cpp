#include "paths/FolderScan.h"

#include "paths/PathHelpers.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace paths {
namespace {

constexpr char kSeparator = '/';
// A path of PATH_MAX bytes or more (with its terminating NUL) cannot be
// handed to the system, so deeper folders are left out.
constexpr qsizetype kMaxPathBytes = PATH_MAX - 1;

// Statement numbers under which unexpected scan failures are reported.
constexpr int kStatementSetUp = 100;      // the queue is taken over
constexpr int kStatementListing = 102;    // one folder is listed and its findings queued
constexpr int kStatementWriteBack = 104;  // the result is handed back

struct FolderId {
    dev_t device;
    ino_t inode;
    bool operator==(const FolderId&) const = default;
};

struct FolderIdHash {
    size_t operator()(const FolderId& id) const noexcept
    {
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(id.inode) * 1000003ULL
                                               ^ static_cast<unsigned long long>(id.device));
    }
};

using VisitedFolders = std::unordered_set<FolderId, FolderIdHash>;

bool NameLess(const QString& a, const QString& b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// Wildcard matching as the old directory search understood it, without its
// short-name quirks: "*" matches any run, "?" one character, letter case is
// ignored, and "*" or "*.*" match every name (also names without a dot).
// Several patterns may be given separated by ";" ("*.vcf;*.csv"): a name
// matches when it matches any of them.
class Wildcard {
public:
    explicit Wildcard(const QString& patterns)
    {
        const QStringList list = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (list.isEmpty())
            m_patterns.emplace_back(QString());
        for (const QString& pattern : list)
            m_patterns.emplace_back(pattern);
    }

    bool Matches(const QString& name) const
    {
        for (const Single& pattern : m_patterns) {
            if (pattern.Matches(name))
                return true;
        }
        return false;
    }

private:
    class Single {
    public:
        explicit Single(const QString& pattern)
        {
            if (pattern.isEmpty() || pattern == QLatin1String("*") || pattern == QLatin1String("*.*")) {
                m_kind = Kind::All;
            } else if (pattern.startsWith(QLatin1Char('*')) && pattern.indexOf(QLatin1Char('*'), 1) < 0
                       && pattern.indexOf(QLatin1Char('?')) < 0) {
                m_kind = Kind::Suffix;
                m_text = pattern.mid(1);
            } else {
                m_kind = Kind::General;
                m_text = pattern.toCaseFolded();
            }
        }

        bool Matches(const QString& name) const
        {
            switch (m_kind) {
            case Kind::All:
                return true;
            case Kind::Suffix:
                return name.endsWith(m_text, Qt::CaseInsensitive);
            case Kind::General:
                return MatchGeneral(name.toCaseFolded());
            }
            return false;
        }

    private:
        enum class Kind { All, Suffix, General };

        // Greedy matching with one backtrack point: linear for patterns with
        // a single "*", at worst pattern length times name length.
        bool MatchGeneral(const QString& name) const
        {
            const QString& p = m_text;
            qsizetype n = 0, i = 0, star = -1, resume = 0;
            while (n < name.size()) {
                if (i < p.size() && (p[i] == QLatin1Char('?') || p[i] == name[n])) {
                    ++i;
                    ++n;
                } else if (i < p.size() && p[i] == QLatin1Char('*')) {
                    star = i++;
                    resume = n;
                } else if (star >= 0) {
                    i = star + 1;
                    n = ++resume;
                } else {
                    return false;
                }
            }
            while (i < p.size() && p[i] == QLatin1Char('*'))
                ++i;
            return i == p.size();
        }

        Kind m_kind;
        QString m_text;
    };

    std::vector<Single> m_patterns;
};

enum class ListOutcome {
    Listed,   // read to the end
    Dropped,  // permission denied or gone: the folder leaves the queue
    Failed,   // stopped by another error: what was read so far counts
};

struct SubFolder {
    QString name;
    FolderId id;
};

struct FolderContents {
    std::vector<SubFolder> subFolders;  // unfiltered by the visited set, sorted
    QStringList files;                  // matching present files, sorted
    QStringList unreadable;             // entries whose names cannot be a path text, shown escaped
    ListOutcome outcome = ListOutcome::Listed;
    int error = 0;
};

bool IsAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsOwnerWritable(mode_t mode)
{
    return (mode & S_IWUSR) != 0;
}

// Reads one folder: its sub-folders (when asked) and the names of its regular
// files that match `pattern` (when given). `skipHiddenArchive` leaves out
// files whose attributes are exactly hidden + archive.
FolderContents ReadFolder(const QByteArray& encodedFolder, bool wantSubFolders, const Wildcard* pattern,
                          bool skipHiddenArchive)
{
    FolderContents contents;
    DIR* dir = ::opendir(encodedFolder.constData());
    if (!dir) {
        contents.error = errno;
        contents.outcome = (errno == EACCES || errno == EPERM || errno == ENOENT || errno == ENOTDIR)
                               ? ListOutcome::Dropped
                               : ListOutcome::Failed;
        return contents;
    }
    const int dirFd = ::dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                contents.error = errno;
                contents.outcome = ListOutcome::Failed;
            }
            break;
        }
        const char* rawName = entry->d_name;
        if (rawName[0] == '.' && (rawName[1] == '\0' || (rawName[1] == '.' && rawName[2] == '\0')))
            continue;

        const unsigned char type = entry->d_type;
        const bool maybeFolder = type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
        const bool maybeFile = type == DT_REG || type == DT_LNK || type == DT_UNKNOWN;
        if (!(wantSubFolders && maybeFolder) && !(pattern && maybeFile))
            continue;

        const QByteArray rawBytes = QByteArray::fromRawData(rawName, qsizetype(std::strlen(rawName)));
        const QString name = QFile::decodeName(rawBytes);
        // A name whose bytes do not survive decoding cannot be opened through
        // a path text; the old search returned such names with "?" in them,
        // which then matched nothing. Plain ASCII always survives.
        if (!IsAscii(rawBytes) && QFile::encodeName(name) != rawBytes) {
            // Never dropped silently: a folder, or a file the pattern would
            // take, is named so the caller can say it was left out.
            const bool wanted = type == DT_DIR ? wantSubFolders : (pattern && pattern->Matches(name));
            if (wanted || type == DT_UNKNOWN || type == DT_LNK)
                contents.unreadable.append(EscapedFileName(rawBytes));
            continue;
        }

        // A regular file's name is matched before any stat call.
        if (type == DT_REG && !pattern->Matches(name))
            continue;

        const bool hidden = rawName[0] == '.';
        struct stat st {};
        bool haveStat = false;
        if (type != DT_REG || (hidden && skipHiddenArchive)) {
            if (::fstatat(dirFd, rawName, &st, 0) != 0)
                continue;  // broken link or gone meanwhile
            haveStat = true;
        }

        if (haveStat ? S_ISDIR(st.st_mode) : type == DT_DIR) {
            if (wantSubFolders)
                contents.subFolders.push_back({name, FolderId{st.st_dev, st.st_ino}});
            continue;
        }
        if (!pattern || !(haveStat ? S_ISREG(st.st_mode) : type == DT_REG))
            continue;
        if (type != DT_REG && !pattern->Matches(name))
            continue;
        if (skipHiddenArchive && hidden && IsOwnerWritable(st.st_mode))
            continue;
        contents.files.append(name);
    }
    ::closedir(dir);

    std::sort(contents.subFolders.begin(), contents.subFolders.end(),
              [](const SubFolder& a, const SubFolder& b) { return NameLess(a.name, b.name); });
    std::sort(contents.files.begin(), contents.files.end(), NameLess);
    std::sort(contents.unreadable.begin(), contents.unreadable.end());
    return contents;
}

bool StatFolder(const QByteArray& encoded, FolderId* id)
{
    struct stat st {};
    if (::stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *id = FolderId{st.st_dev, st.st_ino};
    return true;
}

struct QueuedFolder {
    QString path;         // as queued, normally ending with "/"
    QByteArray encoded;   // the same with a trailing "/", for the system
    bool listable = true; // a folder not reached before
    bool dropped = false;
};

// The breadth-first walk shared by GetSubDirectories2016 and FilesInTree.
// Queue entries are processed in order; the sub-folders of each are appended
// at the end, so the queue grows level by level.
class Walker {
public:
    Walker(const ScanOptions& options, const QString& pattern, bool collectFiles)
        : m_options(options),
          m_pattern(pattern),
          m_collectFiles(collectFiles),
          m_trap(QString::fromLatin1(kScanErrorPrefix), options.reporter)
    {
    }

    report::Trap& Trap() { return m_trap; }
    std::vector<QueuedFolder>& Queue() { return m_queue; }
    QStringList& Files() { return m_files; }
    QStringList& Unreadable() { return m_unreadable; }

    // Queues a folder the caller named. Its identity is remembered so that no
    // link leads back into it; an entry that is no folder, or a second entry
    // for the same folder, stays in the queue but is not listed.
    void AddStart(const QString& path)
    {
        QueuedFolder folder{path, QFile::encodeName(WithTrailingSlash(path))};
        FolderId id{};
        folder.listable = !path.isEmpty() && StatFolder(folder.encoded, &id) && m_visited.insert(id).second;
        m_queue.push_back(std::move(folder));
    }

    // Lists the entries from the current position up to `end` (the whole,
    // growing queue when `end` is -1). Returns false when cancelled.
    bool Run(qsizetype end)
    {
        for (; m_next < qsizetype(m_queue.size()) && (end < 0 || m_next < end); ++m_next) {
            bool stop = false;
            m_trap(kStatementListing, [&] { stop = !ListOne(m_next); });
            if (stop)
                return false;
        }
        return true;
    }

    qsizetype DroppedCount() const
    {
        return std::count_if(m_queue.begin(), m_queue.end(), [](const QueuedFolder& f) { return f.dropped; });
    }

private:
    bool ListOne(qsizetype index)
    {
        if (!m_queue[size_t(index)].listable)
            return true;
        const QByteArray encoded = m_queue[size_t(index)].encoded;
        const QString base = WithTrailingSlash(m_queue[size_t(index)].path);

        FolderContents contents = ReadFolder(encoded, true, m_collectFiles ? &m_pattern : nullptr, m_collectFiles);
        if (contents.outcome == ListOutcome::Dropped) {
            m_queue[size_t(index)].dropped = true;
        } else {
            for (SubFolder& sub : contents.subFolders) {
                if (HasUnusualCharacters(sub.name))
                    continue;
                QByteArray childEncoded = encoded + QFile::encodeName(sub.name) + kSeparator;
                if (childEncoded.size() > kMaxPathBytes)
                    continue;
                if (!m_visited.insert(sub.id).second)
                    continue;  // reached before: a link back or a second link
                m_queue.push_back({base + sub.name + QLatin1Char(kSeparator), std::move(childEncoded), true, false});
            }
            for (const QString& name : contents.unreadable)
                m_unreadable.append(base + name);
            for (QString& name : contents.files) {
                // "~" marks lock and backup files of editors and office programs.
                if (name.startsWith(QLatin1Char('~')))
                    continue;
                m_files.append(base + name);
            }
        }

        ++m_progress.foldersDone;
        if (!m_options.progress)
            return true;
        m_progress.foldersQueued = qsizetype(m_queue.size());
        m_progress.filesFound = m_files.size();
        m_progress.currentFolder = base;
        return m_options.progress(m_progress);
    }

    const ScanOptions& m_options;
    Wildcard m_pattern;
    bool m_collectFiles;
    report::Trap m_trap;
    std::vector<QueuedFolder> m_queue;
    QStringList m_files;
    QStringList m_unreadable;
    VisitedFolders m_visited;
    ScanProgress m_progress;
    qsizetype m_next = 0;
};

}  // namespace

bool GetSubDirectories2016(QStringList& folderQueue, bool recurse, const ScanOptions& options)
{
    Walker walker(options, QString(), false);
    qsizetype given = 0;
    walker.Trap()(kStatementSetUp, [&] {
        walker.Queue().reserve(size_t(folderQueue.size()));
        for (const QString& entry : folderQueue)
            walker.AddStart(entry);
        given = qsizetype(walker.Queue().size());
    });
    const bool completed = walker.Run(recurse ? -1 : given);

    walker.Trap()(kStatementWriteBack, [&] {
        QStringList result;
        result.reserve(qsizetype(walker.Queue().size()));
        for (QueuedFolder& folder : walker.Queue()) {
            if (!folder.dropped)
                result.append(std::move(folder.path));
        }
        folderQueue = std::move(result);
    });
    return completed;
}

QStringList ListFilesInFolder(const QString& folder, const QString& pattern, QString* error)
{
    if (error)
        error->clear();
    if (folder.isEmpty())
        return {};
    const Wildcard wildcard(pattern);
    const FolderContents contents = ReadFolder(QFile::encodeName(WithTrailingSlash(folder)), false, &wildcard, false);
    if (error && contents.error != 0 && contents.error != ENOENT)
        *error = QString::fromLocal8Bit(std::strerror(contents.error));
    return contents.files;
}

bool FileIsPresent(const QString& path) noexcept
{
    try {
        if (path.isEmpty())
            return false;
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    } catch (...) {
        return false;
    }
}

bool HasUnusualCharacters(const QString& name)
{
    for (const QChar c : name) {
        const char16_t code = c.unicode();
        if (code < 32 || (code >= 127 && code <= 159))
            return true;
    }
    return false;
}

bool IsHiddenArchiveOnly(const QString& path)
{
    if (!GetFileName(path).startsWith(QLatin1Char('.')))
        return false;
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && IsOwnerWritable(st.st_mode);
}

TreeFiles FilesInTree(const QString& folder, const QString& pattern, const ScanOptions& options)
{
    TreeFiles result;
    if (folder.isEmpty())
        return result;
    Walker walker(options, pattern, true);
    walker.Trap()(kStatementSetUp, [&] {
        // The root keeps its spelling; trailing separators are dropped so that
        // joined paths hold no doubled separator ("/" stays "/").
        QString root = folder;
        while (root.size() > 1 && root.endsWith(QLatin1Char(kSeparator)))
            root.chop(1);
        walker.AddStart(WithTrailingSlash(root));
    });
    result.cancelled = !walker.Run(-1);
    walker.Trap()(kStatementWriteBack, [&] {
        result.droppedFolders = walker.DroppedCount();
        result.folders = qsizetype(walker.Queue().size()) - result.droppedFolders;
        result.files = std::move(walker.Files());
        result.unreadableNames = std::move(walker.Unreadable());
    });
    return result;
}

TreeFiles AllFilesInTree(const QString& folder, const ScanOptions& options)
{
    return FilesInTree(folder, QStringLiteral("*.*"), options);
}

}  // namespace paths
