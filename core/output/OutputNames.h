#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace output {

// What the fields of an output name pattern stand for.
struct NameFields {
    QString name;  // {name}: the card's name line
    QString org;   // {org}: the card's organisation, units joined by ", "
    QString file;  // {file}: the source's base name (card.vcf: card)
    int n = 0;     // {n}: the contact's 1-based position in its file
    int page = 0;  // {page}: the 1-based number of the output in the run
};

// True when `name` holds a field ("{name}"): a pattern rather than a
// plain base name.
bool IsNamePattern(const QString& name);

// Why `pattern` is no usable pattern (a field other than {name}, {org},
// {file}, {n}, {page}, or a brace left open); empty when it is.
QString ProblemWithNamePattern(const QString& pattern);

// The base name `pattern` gives for `fields`. What cannot be in a file
// name is replaced by "_": "/", NUL and other control characters, and
// leading dots (which would hide the file). A name longer than
// kMaxPatternName characters is cut; an empty one becomes "<file>-<n>".
QString ExpandNamePattern(const QString& pattern, const NameFields& fields);
inline constexpr int kMaxPatternName = 150;

// Hands out the output paths of one batch so that no sheet replaces another
// written earlier in the same batch. Files left by earlier runs are not
// known here and are replaced as usual.
class OutputNames {
public:
    // Names end in `suffix`, the output format's (".bmp", ".png", ".pdf").
    explicit OutputNames(QString suffix = QStringLiteral(".bmp"));

    // The path for sheet `index` (0-based) of the `count` sheets made from
    // one source, given the source's own output path `sourcePath` (ending in
    // the suffix): `sourcePath` itself for a single sheet, else
    // "<base>-<n><suffix>" with n = index + 1 zero-padded to the width of
    // `count`. When that path was handed out before, " (2)", " (3)", ... is
    // put before the suffix, the first number not yet handed out.
    QString Claim(const QString& sourcePath, int index, int count);

    // The path for a sheet named by the pattern `pattern` (see
    // ExpandNamePattern) in the folder of `sourcePath`, the source's own
    // output path; claimed as Claim claims a single sheet's.
    QString ClaimPattern(const QString& sourcePath, const QString& pattern, const struct NameFields& fields);

private:
    QString Key(const QString& path) const;

    QString m_suffix;
    QString m_currentFolder;
    QSet<QString> m_claimed;       // absolute, cleaned paths
    QHash<QString, int> m_nextCopy;  // base key -> next " (n)" to try
};

}  // namespace output
