/*
 * Claims output paths for one batch. Paths are compared in cleaned absolute form, and a repeated
 * path is numbered with " (n)" from a counter kept for each base.
 */
#include "batch/OutputNames.h"

#include <QDir>

namespace batch {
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
        // Three sheets give "-1" to "-3"; twelve give "-01" to "-12", so the names sort in order.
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
    // The counter starts at 2 and resumes where it last stopped, so a later repeat does not retry
    // numbers already taken.
    int& next = m_nextCopy[baseKey];
    if (next < 2)
        next = 2;
    for (;; ++next) {
        path = base + QStringLiteral(" (%1)").arg(next) + m_suffix;
        key = Key(path);
        if (!m_claimed.contains(key))
            break;
    }
    ++next;
    m_claimed.insert(key);
    return path;
}

}  // namespace batch
