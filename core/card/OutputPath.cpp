/*
 * Builds the output path for one vCard's sheet from the source path, a chosen folder and a flag.
 */
#include "card/OutputPath.h"

#include "paths/Paths.h"

namespace card {

QString OutputPathFor(const QString& source, const QString& outputFolder, bool besideSource)
{
    // For example, "/cards/jo.smith.vcf" beside its source gives "/cards" + "/" + "jo.smith" +
    // ".bmp". A trailing slash in outputFolder is collapsed.
    const QString folder = besideSource ? paths::GetParentFolder(source) : outputFolder;
    return paths::CollapseSlashes(folder + QLatin1Char('/')
                                  + paths::StripExtension(paths::GetFileName(source))
                                  + QStringLiteral(".bmp"));
}

}  // namespace card
