#pragma once

#include <QString>
#include <QStringList>

// The sample files' record: the paths of the files in the Samples folder,
// "|"-joined and scrambled into the setting "Snapshot" at the first start,
// and turned back into list entries by "Load Sample/Example Files".
namespace settings {

class SettingsStore;

// The scrambling key. It only keeps the stored value from being read at a
// glance; it protects nothing and is not a secret.
inline constexpr const char* kScrambleKey = "quillbox";

// Adds the key's codes to the text's codes, key position cycling, wrapping
// above 255 by subtracting 255, so every code stays within 1 to 255. The
// codes are the UTF-8 bytes of the text, so any path text survives;
// the result holds one character (U+0001 to U+00FF) per byte. Text holding
// U+0000 does not survive the round trip. An empty key returns `text`.
QString ScrambleText(const QString& text, const QString& key = QString::fromLatin1(kScrambleKey));
// The inverse of ScrambleText. Characters above U+00FF (never produced by
// ScrambleText) become "?" bytes; bytes that do not form UTF-8 come back as
// replacement characters, so a value edited by hand names no existing file.
QString UnscrambleText(const QString& text, const QString& key = QString::fromLatin1(kScrambleKey));

// The Samples folder: beside the program when there, else in the installed
// data folder when there, else the (missing) one beside the program.
// Without trailing "/". Needs a QCoreApplication for the program's folder.
QString SampleFolder();

// The recorded list for `sampleFolder`: the path of every file in it
// (ListFilesInFolder with "*.*", hidden files included), "|"-joined without a
// trailing "|". A missing or empty folder gives "".
QString RecordedSampleList(const QString& sampleFolder);

// The paths of a stored "Snapshot" value to put into the file list:
// unscrambled, split at "|", keeping the parts that exist (FileExists) and
// are neither in `listed` (exact, case-sensitive) nor taken already from an
// earlier part. Order is kept.
QStringList SampleFilesToAdd(const QString& storedValue, const QStringList& listed);

// Stores "Snapshot" = ScrambleText(RecordedSampleList(sampleFolder)) when
// "Snapshot" is empty or absent. Returns true when it wrote the value.
bool RecordSampleFiles(SettingsStore& store, const QString& sampleFolder);

// The question "Load Sample/Example Files" asks after adding.
inline constexpr const char* kOpenSampleFolderQuestion =
    "Would you like this software to open the folder where these sample files are stored "
    "(so that you can view them before working with them)?";

}  // namespace settings
