#pragma once

#include "output/SheetFormat.h"

#include <QString>

namespace output {

// Where output files go: into one folder, or each beside its source file.
struct Destination {
    enum class Kind { Folder, BesideSource };
    Kind kind = Kind::Folder;
    QString folder;  // for Kind::Folder

    static Destination IntoFolder(QString folder) { return {Kind::Folder, std::move(folder)}; }
    static Destination BesideSource() { return {Kind::BesideSource, QString()}; }
    bool IsBesideSource() const { return kind == Kind::BesideSource; }
};

// The name the outputs of the vCard `source` (a path) are made from: its
// file name without the last extension ("john.smith.vcf" -> "john.smith").
// An output is never hidden, for later folder scans and file managers would
// leave it out: the name's leading dots go first (".vcf" -> "vcf",
// ".team.vcf" -> "team"), and a name of dots alone gives "unnamed".
QString OutputBaseName(const QString& source);

// Path of the output for the vCard `source`: its OutputBaseName plus the
// format's suffix (".bmp", ".png", ".pdf"), in the destination's folder or
// in the source's own folder. Doubled separators collapse.
QString OutputPathFor(const QString& source, const Destination& destination, SheetFormat format = SheetFormat::Bmp);

// The file `name` in `folder` (the current folder when empty), written as
// the user would: one slash between them, an absolute folder's single
// leading "/" kept single ("/out" gives "/out/name", never "//out/name").
QString InFolder(const QString& folder, const QString& name);

}  // namespace output
