/*
 * Hands out output paths for a batch and expands name patterns. Claim derives a path from the
 * source's output path and numbers the sheets when one source gives several. It records each path
 * under its cleaned absolute key and, on a collision, tries " (n)" copies from a counter kept per
 * base. ClaimPattern expands a pattern into the source's folder and claims the result as a single
 * sheet.
 */
#include "output/OutputNames.h"

#include <QDir>

#include <algorithm>
#include <iterator>

namespace output {
OutputNames::OutputNames(QString suffix)
    : m_suffix(std::move(suffix)), m_currentFolder(QDir::currentPath())
{
}

QString OutputNames::Key(const QString& path) const
{
    // Two spellings of one file ("out//a.bmp", "./out/a.bmp") must collide.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : m_currentFolder + QLatin1Char('/') + path);
}

QString OutputNames::Claim(const QString& sourcePath, int index, int count)
{
    QString base = sourcePath.endsWith(m_suffix) ? sourcePath.chopped(m_suffix.size()) : sourcePath;
    if (count > 1) {
        // The padding width is the number of digits in count: count 12 with index 2 gives "-03".
        const int width = static_cast<int>(QString::number(count).size());
        base += QLatin1Char('-') + QStringLiteral("%1").arg(index + 1, width, 10, QLatin1Char('0'));
    }
    QString path = base + m_suffix;
    QString key = Key(path);
    if (!m_claimed.contains(key)) {
        m_claimed.insert(key);
        return path;
    }
    const QString baseKey = Key(base);
    // The counter is kept per base key so that repeated collisions do not rescan from the start;
    // it begins at 2.
    int& next = m_nextCopy[baseKey];
    if (next < 2)
        next = 2;
    for (;; ++next) {
        path = base + QStringLiteral(" (%1)").arg(next) + m_suffix;
        key = Key(path);
        if (!m_claimed.contains(key))
            break;
    }
    // Steps past the number just used, so the next collision on this base starts one higher.
    ++next;
    m_claimed.insert(key);
    return path;
}

}  // namespace output

namespace output {
namespace {

const char* const kPatternFields[] = {"name", "org", "file", "n", "page"};

QString FieldValue(const QString& field, const NameFields& fields)
{
    if (field == QLatin1String("name"))
        return fields.name;
    if (field == QLatin1String("org"))
        return fields.org;
    if (field == QLatin1String("file"))
        return fields.file;
    if (field == QLatin1String("n"))
        return QString::number(fields.n);
    return QString::number(fields.page);
}

}  // namespace

bool IsNamePattern(const QString& name)
{
    return name.contains(u'{') || name.contains(u'}');
}

QString ProblemWithNamePattern(const QString& pattern)
{
    qsizetype at = 0;
    while (at < pattern.size()) {
        const qsizetype open = pattern.indexOf(u'{', at);
        const qsizetype strayClose = pattern.indexOf(u'}', at);
        // A '}' that comes before the next '{', or that has no '{' after it, is reported before
        // anything else.
        if (strayClose >= 0 && (open < 0 || strayClose < open))
            return QStringLiteral("'}' without '{' in --name '%1'").arg(pattern);
        if (open < 0)
            break;
        const qsizetype close = pattern.indexOf(u'}', open);
        if (close < 0)
            return QStringLiteral("'{' without '}' in --name '%1'").arg(pattern);
        const QString field = pattern.mid(open + 1, close - open - 1);
        const bool known = std::any_of(std::begin(kPatternFields), std::end(kPatternFields),
                                       [&](const char* f) { return field == QLatin1String(f); });
        if (!known)
            return QStringLiteral("unknown field {%1} in --name '%2' (use {name}, {org}, {file}, {n}, {page})")
                .arg(field, pattern);
        at = close + 1;
    }
    return QString();
}

QString ExpandNamePattern(const QString& pattern, const NameFields& fields)
{
    QString name;
    qsizetype at = 0;
    while (at < pattern.size()) {
        const qsizetype open = pattern.indexOf(u'{', at);
        // An unclosed '{' and everything after it are copied as plain text.
        const qsizetype close = open < 0 ? -1 : pattern.indexOf(u'}', open);
        if (close < 0) {
            name += pattern.mid(at);
            break;
        }
        name += pattern.mid(at, open - at);
        name += FieldValue(pattern.mid(open + 1, close - open - 1), fields);
        at = close + 1;
    }
    for (QChar& c : name) {
        if (c == u'/' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    // Only the leading run of dots is replaced; the loop stops at the first other character.
    for (QChar& c : name) {
        if (c != u'.')
            break;
        c = u'_';
    }
    if (name.size() > kMaxPatternName) {
        qsizetype cut = kMaxPatternName;
        // A cut between a surrogate pair would leave half a character, so the cut moves back one:
        // a high surrogate at index 149 leaves 149 characters.
        if (name.at(cut - 1).isHighSurrogate())
            --cut;
        name.truncate(cut);
    }
    // A name made only of spaces also counts as empty.
    if (name.trimmed().isEmpty())
        name = fields.file + u'-' + QString::number(fields.n);
    return name;
}

QString OutputNames::ClaimPattern(const QString& sourcePath, const QString& pattern, const NameFields& fields)
{
    const qsizetype slash = sourcePath.lastIndexOf(u'/');
    // The folder keeps its trailing slash; a path with no '/' gives an empty folder.
    const QString folder = slash < 0 ? QString() : sourcePath.left(slash + 1);
    return Claim(folder + ExpandNamePattern(pattern, fields) + m_suffix, 0, 1);
}

}  // namespace output
