#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace batch {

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

private:
    QString Key(const QString& path) const;

    QString m_suffix;
    QString m_currentFolder;
    QSet<QString> m_claimed;       // absolute, cleaned paths
    QHash<QString, int> m_nextCopy;  // base key -> next " (n)" to try
};

}  // namespace batch
