/*
 * Implements the path and name helpers as string operations on "/"-separated text, plus thin
 * wrappers over QFileInfo and QStandardPaths for existence checks and the desktop folder. No
 * function keeps state of its own. SetApplicationTitle hands the derived title to the message
 * layer, and EscapedFileName turns raw name bytes into text that shows every invalid byte.
 */
#include "paths/PathHelpers.h"

#include "report/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace paths {
namespace {

constexpr QChar kSlash = QLatin1Char('/');
// Titles longer than this are cut further at spaces by ApplicationTitleFor.
constexpr qsizetype kMaxTitleLength = 40;

// One left-to-right pass that turns each non-overlapping pair of "/" into one.
void AppendCollapsedPairs(QString& out, QStringView text)
{
    // After copying a "/" that is followed by another, the loop skips the second one. So "a///b"
    // copies the first "/", skips the second and copies the third, giving "a//b".
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        out.append(text[i]);
        if (text[i] == kSlash && i + 1 < n && text[i + 1] == kSlash)
            ++i;
    }
}

}  // namespace

QString GetFileName(const QString& path)
{
    // lastIndexOf gives -1 when there is no "/", so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(kSlash) + 1);
}

QString GetParentFolder(const QString& path)
{
    return path.left(path.lastIndexOf(kSlash) + 1);
}

QString StripExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Requiring dot >= 1 keeps names whose only dot leads, such as ".vcf", whole; a missing dot
    // (-1) also returns the name unchanged.
    return dot >= 1 ? name.left(dot) : name;
}

QString WithTrailingSlash(QString folder)
{
    if (!folder.endsWith(kSlash))
        folder.append(kSlash);
    return folder;
}

QString CollapseSlashes(const QString& path)
{
    QString out;
    out.reserve(path.size() + 1);
    if (!path.startsWith(kSlash)) {
        AppendCollapsedPairs(out, path);
        return out;
    }
    // Skips the whole leading run so that it can be replaced by exactly two separators: "////a"
    // gives rest 4 and the result "//a".
    qsizetype rest = 1;
    while (rest < path.size() && path[rest] == kSlash)
        ++rest;
    out.append(kSlash).append(kSlash);
    AppendCollapsedPairs(out, QStringView(path).mid(rest));
    return out;
}

bool FileExists(const QString& path) noexcept
{
    // The catch keeps the noexcept promise, since an exception escaping a noexcept function ends
    // the program.
    try {
        return !path.isEmpty() && QFileInfo::exists(path);
    } catch (...) {
        return false;
    }
}

bool IsFolder(const QString& path) noexcept
{
    try {
        return !path.isEmpty() && QFileInfo(path).isDir();
    } catch (...) {
        return false;
    }
}

bool ListContainsText(const QStringList& list, const QString& text)
{
    return list.contains(text, Qt::CaseSensitive);
}

QString GetDesktopFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && IsFolder(desktop))
        return WithTrailingSlash(desktop);
    return WithTrailingSlash(QDir::homePath());
}

QString ApplicationTitleFor(const QString& productName)
{
    QString title = productName;
    qsizetype space = title.lastIndexOf(QLatin1Char(' '));
    if (space < 0)
        return title;
    // Cuts at the last space once, then keeps cutting while the title is over 40 characters and a
    // space remains; a name that stays long after its last space is gone is returned long.
    do {
        title.truncate(space);
        space = title.lastIndexOf(QLatin1Char(' '));
    } while (title.size() > kMaxTitleLength && space >= 0);
    return title;
}

void SetApplicationTitle()
{
    report::SetApplicationTitleText(ApplicationTitleFor(QString::fromLatin1(kProductName)));
}

QString EscapedFileName(const QByteArray& bytes)
{
    QString text;
    qsizetype i = 0;
    while (i < bytes.size()) {
        // The longest run from i that is valid UTF-8, then one invalid byte.
        qsizetype end = i;
        while (end < bytes.size()) {
            const auto lead = static_cast<unsigned char>(bytes[end]);
            // The expected sequence length comes from the lead byte; a continuation byte
            // (10xxxxxx) or a byte of 0xF8 and above gives 0 and ends the valid run.
            const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
            if (length == 0 || end + length > bytes.size())
                break;
            const QByteArray piece = bytes.mid(end, length);
            // Round-trip check: a multi-byte piece that does not decode cleanly re-encodes to
            // different bytes. For example, E9 2E 76 from "lat\xE9.vcf" fails because its second
            // byte is no continuation byte.
            if (length > 1 && QString::fromUtf8(piece).toUtf8() != piece)
                break;
            end += length;
        }
        text += QString::fromUtf8(bytes.mid(i, end - i));
        // The byte that ended the run is escaped alone and skipped, so the next pass restarts
        // right after it: "lat\xE9.vcf" gives "lat", then "\xE9", then ".vcf".
        if (end < bytes.size()) {
            text += QStringLiteral("\\x")
                + QString::number(static_cast<unsigned char>(bytes[end]), 16).toUpper().rightJustified(2, u'0');
            ++end;
        }
        i = end;
    }
    return text;
}

}  // namespace paths
