#include "output/OutputPath.h"

#include "paths/PathHelpers.h"

namespace output {

QString OutputBaseName(const QString& source)
{
    QString name = paths::GetFileName(source);
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == QLatin1Char('.'))
        ++dots;
    name = paths::StripExtension(name.mid(dots));
    return name.isEmpty() ? QStringLiteral("unnamed") : name;
}

QString OutputPathFor(const QString& source, const Destination& destination, SheetFormat format)
{
    const QString folder = destination.IsBesideSource() ? paths::GetParentFolder(source) : destination.folder;
    return InFolder(folder, OutputBaseName(source) + FormatSuffix(format));
}

QString InFolder(const QString& folder, const QString& name)
{
    // A source named without a folder lies in the current folder; joining
    // "" + "/" would put its sheet into the root folder instead.
    if (folder.isEmpty())
        return paths::CollapseSlashes(name);
    QString path = paths::CollapseSlashes(folder + QLatin1Char('/') + name);
    // The collapse rule gives every path that starts with "/" a leading "//"
    // (kept for "//host/share" style paths). An ordinary absolute folder
    // keeps its single leading "/", so the names shown to the user are the
    // plain ones.
    if (folder.startsWith(QLatin1Char('/')) && !folder.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    return path;
}

}  // namespace output
