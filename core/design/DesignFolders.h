#pragma once

#include "design/CardDesign.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Where designs are found: design files (NAME.xml, or NAME/NAME.xml for a
// design kept in a folder with its pictures) in the user's designs
// folder, then in the installed one, then the built-in designs. A name
// found in an earlier place hides the same name (compared without regard
// to case) in the later ones, so a user copies a built-in design into their
// folder and edits it there. A file that does not load is reported and
// skipped: its name falls through to the next place.
namespace design {

// The design a card gets when none is chosen.
inline constexpr const char* kDefaultDesign = "classic";

enum class DesignOrigin { User, Installed, BuiltIn };

// The user's designs folder: $XDG_DATA_HOME/quorlin/designs, that is
// ~/.local/share/quorlin/designs when XDG_DATA_HOME is unset. Read afresh
// on every call. It need not exist.
QString UserDesignFolder();
// The installed designs folder: QUORLIN_DATA_DIR "/designs".
QString InstalledDesignFolder();
// The built-in designs, compiled in as resources: ":/designs".
QString BuiltInDesignFolder();

struct FoundDesign {
    QString name;   // the file's base name, as chosen by --design
    QString title;  // the design's title, for people
    QString path;
    DesignOrigin origin;
};

struct DesignCatalogue {
    QList<FoundDesign> designs;  // every name once, sorted by name (case-insensitive)
    QStringList problems;        // files skipped, each its loader's "FILE:LINE: message"
};

// Every design in the three places. Each file is loaded (and checked) in
// full, so what is listed can be chosen.
DesignCatalogue FindDesigns();

// The names FindDesigns() lists; the problems go to `problems` when given.
QStringList DesignNames(QStringList* problems = nullptr);

// The design `nameOrPath` names: a path to a design file (or to a design's
// folder NAME, holding NAME.xml) when it holds a "/" or ends in ".xml", else a name as DesignNames() lists it (any case).
// Files of that name that fail to load are passed over with their errors
// in `problems`; when none loads, `error` says why: the file's own error
// for a path, else "no design called ..." with the names there are, or the
// last failing file's error.
std::optional<CardDesign> FindDesign(const QString& nameOrPath, QString* error, QStringList* problems = nullptr);

// True when `design` is the built-in classic design, element for element
// (wherever its file was read from): the card the built-in sheet renderer
// draws, pixel for pixel as it always has.
bool IsBuiltInClassic(const CardDesign& design);

// The design a run draws its cards with: nothing for the built-in classic
// design (IsBuiltInClassic), which has a renderer of its own; else `design`.
std::shared_ptr<const CardDesign> RunDesign(const CardDesign& design);

}  // namespace design
