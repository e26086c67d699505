#include "batch/OutputNames.h"

#include <QDir>

namespace batch {
namespace {

const QLatin1String kBmpSuffix(".bmp");

}  // namespace

OutputNames::OutputNames()
    : m_currentFolder(QDir::currentPath())
{
}

QString OutputNames::Key(const QString& path) const
{
    // Two spellings of one file ("out//a.bmp", "./out/a.bmp") must collide.
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : m_currentFolder + QLatin1Char('/') + path);
}

QString OutputNames::Claim(const QString& sourcePath, int index, int count)
{
    QString base = sourcePath.endsWith(kBmpSuffix) ? sourcePath.chopped(kBmpSuffix.size()) : sourcePath;
    if (count > 1) {
        const int width = static_cast<int>(QString::number(count).size());
        base += QLatin1Char('-') + QStringLiteral("%1").arg(index + 1, width, 10, QLatin1Char('0'));
    }
    QString path = base + kBmpSuffix;
    QString key = Key(path);
    if (!m_claimed.contains(key)) {
        m_claimed.insert(key);
        return path;
    }
    const QString baseKey = Key(base);
    int& next = m_nextCopy[baseKey];
    if (next < 2)
        next = 2;
    for (;; ++next) {
        path = base + QStringLiteral(" (%1)").arg(next) + kBmpSuffix;
        key = Key(path);
        if (!m_claimed.contains(key))
            break;
    }
    ++next;
    m_claimed.insert(key);
    return path;
}

}  // namespace batch
