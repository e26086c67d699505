#pragma once

#include <QString>

namespace card {

// Path of the sheet for the vCard `source`: its file name without the last
// extension plus ".bmp", in `outputFolder`, or in the source's own folder
// when `besideSource` is true. Doubled separators collapse.
QString OutputPathFor(const QString& source, const QString& outputFolder, bool besideSource);

}  // namespace card
