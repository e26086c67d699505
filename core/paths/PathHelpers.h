#pragma once

#include <QString>
#include <QStringList>

// Small path, name and file helpers shared by the reader, the batch, the card
// output and the file list. Paths use "/" as the separator; a backslash is an
// ordinary file-name character. No helper shows a message or keeps state; all
// are safe to call from any thread.
namespace paths {

// The program's product name, the main window's caption.
inline constexpr const char* kProductName = "Quorlin";

// The text after the last "/"; the whole path when it holds no "/", and the
// empty string when the path ends with "/".
//   "/cards/a.vcf" -> "a.vcf", "a.vcf" -> "a.vcf", "/cards/" -> ""
QString GetFileName(const QString& path);

// The text up to and including the last "/"; empty when there is none.
//   "/cards/a.vcf" -> "/cards/", "a.vcf" -> ""
QString GetParentFolder(const QString& path);

// Cuts the text at its last "." when that dot is not the first character.
// The whole text is searched, so pass a file name, not a path, unless a dot
// in a folder name may cut the result:
//   "card.vcf" -> "card", "a.b.vcf" -> "a.b", ".vcf" -> ".vcf", "a." -> "a",
//   "" -> "", "/x.d/card" -> "/x"
QString StripExtension(const QString& name);

// The folder text with one "/" appended unless it already ends with "/"
// ("" gives "/").
QString WithTrailingSlash(QString folder);

// Collapses doubled separators in one left-to-right pass over pairs that do
// not overlap ("a//b" -> "a/b", "a///b" -> "a//b", "a////b" -> "a//b").
// A path that starts with "/" gets exactly two leading separators, whatever
// its leading run was ("/a" -> "//a", "////a" -> "//a"); POSIX allows a
// leading "//". Callers that want an absolute path to keep one leading "/"
// should join their parts without doubling instead.
QString CollapseSlashes(const QString& path);

// A file name's bytes as text for messages: valid UTF-8 as it is, every
// other byte as "\xE9" ("lat\xE9.vcf"). For names that QFile::decodeName
// cannot turn into a path text that opens them.
QString EscapedFileName(const QByteArray& bytes);

// True when the path names anything that exists (file or folder; a symbolic
// link counts when its target exists). Never throws; false for "" and for any
// path that cannot be examined.
bool FileExists(const QString& path) noexcept;

// True when the path names a folder (or a link to one). Never throws; false
// for a missing path or one that cannot be examined.
bool IsFolder(const QString& path) noexcept;

// True when at least one entry equals `text` exactly (case-sensitive).
bool ListContainsText(const QStringList& list, const QString& text);

// The user's desktop folder with a trailing "/". When the platform names no
// desktop folder, or the named one does not exist, the home folder with a
// trailing "/" is used instead, so the default output folder always exists.
QString GetDesktopFolder();

// The application title made from a product name: the name is cut at its
// last space, dropping the space and what follows, until it is 40 characters
// or shorter; the cut is made at least once when the name holds a space.
// A name without a space is kept whole ("Quorlin" -> "Quorlin").
QString ApplicationTitleFor(const QString& productName);

// Sets the title of every message box that names no caption of its own:
// ApplicationTitleFor(kProductName), that is "Quorlin".
void SetApplicationTitle();

}  // namespace paths
