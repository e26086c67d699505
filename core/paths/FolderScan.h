#pragma once

#include "report/ErrorReport.h"

#include <QString>
#include <QStringList>

#include <functional>

// Folder listing and the breadth-first folder scan behind "Add All VCF
// File(s) In Folder", folder drops and folder arguments of the command-line
// tool.
//
// Everything here is plain blocking code without Qt objects or event pumping:
// it may run on a worker thread. Long scans report progress through a
// callback that can also stop the scan.
//
// Order: folders come level by level (breadth first); within one parent, and
// the files within one folder, come sorted by name (case-insensitive, ties
// broken case-sensitively), so a scan gives the same order on every run and
// every file system.
namespace paths {

// The procedure prefix under which scan failures are reported.
inline constexpr const char* kScanErrorPrefix = "in Pellwick2021/08/31.AddFolder.GetSubDirectories2016 ";

struct ScanProgress {
    qsizetype foldersDone = 0;    // folders listed so far
    qsizetype foldersQueued = 0;  // folders known so far (done + waiting)
    qsizetype filesFound = 0;     // files accepted so far (tree scans only)
    QString currentFolder;        // the folder just listed, ending with "/"
};

// Called once per folder listed. Return false to stop the scan; the scan
// then returns what it found so far and reports itself as cancelled.
using ScanProgressCallback = std::function<bool(const ScanProgress&)>;

struct ScanOptions {
    ScanProgressCallback progress;
    // Receives unexpected failures (for example out of memory) with the prefix
    // kScanErrorPrefix and the failing statement's number; the scan goes on
    // with the next folder. Without a reporter they go to
    // report::ShowErrorReport, which only the GUI thread may use: worker
    // threads must pass a reporter.
    report::ErrorReporter reporter;
};

// Extends `folderQueue` in place with the sub-folders of its entries. Entries
// are folder paths ending with "/"; appended entries have the same form.
//
// With `recurse` the queue ends up holding its own entries, then all their
// first-level sub-folders, then all second-level sub-folders and so on; without
// it, only the first level is appended.
//
// Rules:
// - An entry that is not a folder stays in the queue and is not listed.
// - An entry whose sub-folders cannot be listed because permission is denied
//   or it has vanished is removed from the queue silently (its first
//   occurrence); other listing failures keep it and end its listing.
// - A sub-folder is skipped when its name holds a control character
//   (HasUnusualCharacters), when its name cannot be represented as a path
//   text (bytes that are not valid in the file-name encoding), or when its
//   path reaches the platform's path limit (4096 bytes).
// - Symbolic links to folders are followed, but a folder already reached
//   (same device and inode) is never entered twice, so link loops end.
// Work is linear in the size of the tree: every folder is listed once.
//
// Returns false when the progress callback stopped the scan; the queue then
// holds what was found so far.
bool GetSubDirectories2016(QStringList& folderQueue, bool recurse, const ScanOptions& options = {});

// The names (without folder) of the present files of `folder` that match the
// wildcard `pattern` ("*" any run, "?" one character; letter case ignored;
// "*.*" and "*" match every name), hidden files included, sorted by name.
// The folder may end with "/" or not.
//
// The list holds the n names from index 0 and is empty when nothing matched
// (not one empty element), so looping over it does nothing in that case.
//
// An empty folder text or a missing folder gives an empty list. A folder that exists but cannot be
// listed also gives an empty list and, when `error` is given, the reason.
QStringList ListFilesInFolder(const QString& folder, const QString& pattern, QString* error = nullptr);

// True when the path names an existing regular file (following symbolic
// links). Folders, broken links, sockets, devices and FIFOs give false: a FIFO
// would block the reader forever. Permissions do not matter, as the check
// opens nothing. Never throws.
bool FileIsPresent(const QString& path) noexcept;

// True when the folder name holds a control character (codes below 32 or 127
// to 159). Every other name can be opened on this platform; "" gives false.
bool HasUnusualCharacters(const QString& name);

// True when a file is left out of folder scans for its attributes: hidden
// (the name begins with ".") and writable by its owner, that is "hidden +
// archive" and nothing else. A hidden read-only file is kept. `path` must
// name an existing file.
bool IsHiddenArchiveOnly(const QString& path);

struct TreeFiles {
    QStringList files;            // full paths, in queue order
    qsizetype folders = 0;        // folders in the queue (the root included)
    qsizetype droppedFolders = 0; // folders left out because they could not be listed
    // Entries left out because their names are not valid in the file-name
    // encoding (UTF-8), so no path text can open them: matching files and
    // folders (whose contents stay unscanned), as "<folder>/<name>" with each
    // invalid byte shown as "\xE9" (EscapedFileName).
    QStringList unreadableNames;
    bool cancelled = false;       // the progress callback stopped the scan
};

// Every file of the tree below `folder` that matches `pattern` (several
// patterns may be given separated by ";": "*.vcf;*.csv"), folder by
// folder in the queue order of GetSubDirectories2016, each folder's files as
// ListFilesInFolder gives them, except:
// - names beginning with "~" (editor and office lock files),
// - files that FileIsPresent rejects,
// - files that IsHiddenArchiveOnly rejects.
// Paths are joined without doubled separators ("/a/b/c.vcf"; the root's own
// spelling is kept, minus trailing separators). An empty or missing root
// gives no files; an unreadable root is counted in droppedFolders.
TreeFiles FilesInTree(const QString& folder, const QString& pattern, const ScanOptions& options = {});

// The scan of a folder dropped on the file list: every file of the tree,
// whatever its extension, FilesInTree(folder, "*.*").
TreeFiles AllFilesInTree(const QString& folder, const ScanOptions& options = {});

}  // namespace paths
