/*
 * Records which sample files exist and later offers them for adding. RecordSampleFiles lists the
 * sample folder and stores the full paths, joined by "|", in scrambled form. SampleFilesToAdd
 * unscrambles that value and returns the recorded files that still exist and are not already
 * listed. ScrambleText and UnscrambleText shift the UTF-8 bytes by repeating key bytes in opposite
 * directions.
 */
#include "settings/SampleFiles.h"

#include "paths/FolderScan.h"
#include "paths/PathHelpers.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QSet>

namespace settings {
namespace {

constexpr int kMaxCode = 255;

QByteArray KeyBytes(const QString& key)
{
    return key.toUtf8();
}

}  // namespace

QString ScrambleText(const QString& text, const QString& key)
{
    const QByteArray k = KeyBytes(key);
    if (k.isEmpty())
        return text;
    const QByteArray bytes = text.toUtf8();
    // There is one output unit per UTF-8 byte, so the scrambled text is as long as the byte count,
    // not the character count.
    QString result(bytes.size(), Qt::Uninitialized);
    qsizetype p = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        int v = static_cast<unsigned char>(bytes[i]) + static_cast<unsigned char>(k[p]);
        p = (p + 1) % k.size();
        // Sums above 255 wrap by subtracting 255. For example, byte 200 with key byte 100 gives
        // 300, stored as 45; UnscrambleText takes 45 - 100 = -55, which is below 1, and adds 255
        // to get 200 back.
        if (v > kMaxCode)
            v -= kMaxCode;
        result[i] = QChar(static_cast<char16_t>(v));
    }
    return result;
}

QString UnscrambleText(const QString& text, const QString& key)
{
    const QByteArray k = KeyBytes(key);
    if (k.isEmpty())
        return text;
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype p = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // A unit above 255 is read as "?" before the shift.
        int v = (unit > kMaxCode ? '?' : unit) - static_cast<unsigned char>(k[p]);
        p = (p + 1) % k.size();
        if (v < 1)
            v += kMaxCode;
        bytes[i] = static_cast<char>(v);
    }
    return QString::fromUtf8(bytes);
}

QString SampleFolder()
{
    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/Samples");
    if (paths::IsFolder(besideProgram))
        return besideProgram;
    const QString installed = QStringLiteral(QUORLIN_DATA_DIR "/Samples");
    if (paths::IsFolder(installed))
        return installed;
    // When neither folder exists, the path beside the program is still returned, and listing it
    // gives no names.
    return besideProgram;
}

QString RecordedSampleList(const QString& sampleFolder)
{
    const QString folder = paths::WithTrailingSlash(sampleFolder);
    const QStringList names = paths::ListFilesInFolder(folder, QStringLiteral("*.*"));
    QString list;
    for (const QString& name : names) {
        if (!list.isEmpty())
            list.append(QLatin1Char('|'));
        list.append(folder).append(name);
    }
    return list;
}

QStringList SampleFilesToAdd(const QString& storedValue, const QStringList& listed)
{
    const QString recorded = UnscrambleText(storedValue);
    QStringList result;
    if (recorded.isEmpty())
        return result;
    // Seeded with the listed paths so that neither those nor a path repeated in the record is
    // added twice.
    QSet<QString> present(listed.cbegin(), listed.cend());
    for (const QString& part : recorded.split(QLatin1Char('|'))) {
        if (!present.contains(part) && paths::FileExists(part)) {
            present.insert(part);
            result.append(part);
        }
    }
    return result;
}

bool RecordSampleFiles(SettingsStore& store, const QString& sampleFolder)
{
    // Records only while nothing is stored yet; it returns false and leaves the stored value as it
    // is otherwise.
    if (!store.Get(kSnapshot).isEmpty())
        return false;
    store.Set(kSnapshot, ScrambleText(RecordedSampleList(sampleFolder)));
    return true;
}

}  // namespace settings
