/*
 * Finds design files in three folders and loads them by name or by path. Places() gives the search
 * order: user folder, then installed folder, then built-in designs. DesignFiles() lists one
 * folder's candidates. FindDesigns() and FindDesign() walk the places in that order and load each
 * candidate with LoadDesign(). In FindDesigns(), a file that loads claims its lower-cased name, so
 * later folders cannot list that name again. IsBuiltInClassic() compares a design with the
 * built-in classic file, which is loaded once, and RunDesign() uses that comparison to decide
 * whether a run gets a design object at all.
 */
#include "design/DesignFolders.h"

#include "design/DesignLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace design {
namespace {

struct Place {
    QString folder;
    DesignOrigin origin;
};

QList<Place> Places()
{
    // The order of this list is the search order. A name found in an earlier place hides the same
    // name in the later ones.
    return {{UserDesignFolder(), DesignOrigin::User},
            {InstalledDesignFolder(), DesignOrigin::Installed},
            {BuiltInDesignFolder(), DesignOrigin::BuiltIn}};
}

QString NameOf(const QString& path)
{
    // completeBaseName keeps everything before the last dot, so "a.b.xml" gives "a.b".
    // LoadDesignFromBytes names the loaded design with the same call, so names found here match
    // the names of loaded designs.
    return QFileInfo(path).completeBaseName();
}

// The design files of `folder`, sorted by name; none when it is missing.
QStringList DesignFiles(const QString& folder)
{
    // UserDesignFolder() is empty when there is no writable data location. QDir("") would mean the
    // current directory, so an empty folder is skipped instead.
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    QStringList paths;
    for (const QString& file : dir.entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Readable, QDir::Name))
        paths.append(dir.filePath(file));
    // A design with pictures may be a folder of its own: NAME/NAME.xml.
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name)) {
        // A sub-folder counts only when it holds a file named after itself. Any other folder is
        // passed over without a message.
        const QString path = dir.filePath(sub + QLatin1Char('/') + sub + QStringLiteral(".xml"));
        if (QFileInfo(path).isFile())
            paths.append(path);
    }
    // The plain files and the folder designs are merged and sorted by base name, ignoring case. So
    // "b.xml" and the folder "a/" come out as a, b.
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return NameOf(a).compare(NameOf(b), Qt::CaseInsensitive) < 0; });
    return paths;
}

}  // namespace

QString UserDesignFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/quorlin/designs");
}

QString InstalledDesignFolder()
{
    return QStringLiteral(QUORLIN_DATA_DIR "/designs");
}

QString BuiltInDesignFolder()
{
    return QStringLiteral(":/designs");
}

DesignCatalogue FindDesigns()
{
    DesignCatalogue catalogue;
    // Holds lower-cased names of designs that loaded. So "Classic.xml" in the user folder hides
    // the built-in "classic".
    QSet<QString> taken;  // lower case
    for (const Place& place : Places()) {
        for (const QString& path : DesignFiles(place.folder)) {
            const QString key = NameOf(path).toLower();
            if (taken.contains(key))
                continue;
            QString error;
            const std::optional<CardDesign> design = LoadDesign(path, &error);
            // A file that fails is reported but does not claim its name. The same name in a later
            // folder still gets its turn.
            if (!design) {
                catalogue.problems.append(error);
                continue;
            }
            taken.insert(key);
            catalogue.designs.append({design->name, design->title, path, place.origin});
        }
    }
    // Each folder was sorted only within itself, so the whole catalogue is sorted again across all
    // three places.
    std::sort(catalogue.designs.begin(), catalogue.designs.end(), [](const FoundDesign& a, const FoundDesign& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return catalogue;
}

QStringList DesignNames(QStringList* problems)
{
    DesignCatalogue catalogue = FindDesigns();
    if (problems)
        *problems = catalogue.problems;
    QStringList names;
    for (const FoundDesign& found : std::as_const(catalogue.designs))
        names.append(found.name);
    return names;
}

std::optional<CardDesign> FindDesign(const QString& nameOrPath, QString* error, QStringList* problems)
{
    // A "/" or an ".xml" ending makes this a path. The folder search is then skipped entirely, so
    // "classic.xml" is read relative to the working directory, not looked up as a name.
    if (nameOrPath.contains(QLatin1Char('/')) || nameOrPath.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
        // A design folder stands for the design file of its own name in it.
        const QFileInfo info(nameOrPath);
        if (info.isDir())
            return LoadDesign(QDir(nameOrPath).filePath(info.fileName() + QStringLiteral(".xml")), error);
        return LoadDesign(nameOrPath, error);
    }
    QString lastError;
    for (const Place& place : Places()) {
        for (const QString& path : DesignFiles(place.folder)) {
            // Every file of that name, in search order, is tried until one loads. Each failure is
            // kept in lastError and, when asked for, in problems.
            if (NameOf(path).compare(nameOrPath, Qt::CaseInsensitive) != 0)
                continue;
            std::optional<CardDesign> design = LoadDesign(path, &lastError);
            if (design)
                return design;
            if (problems)
                problems->append(lastError);
        }
    }
    // lastError is empty only when no file of that name was found. Only then does the message list
    // the available names, which means scanning and loading every design again through
    // DesignNames().
    if (error) {
        *error = !lastError.isEmpty() ? lastError
                                      : QStringLiteral("no design called \"%1\"; the designs are %2")
                                            .arg(nameOrPath, DesignNames().join(QStringLiteral(", ")));
    }
    return std::nullopt;
}

bool IsBuiltInClassic(const CardDesign& design)
{
    // A function-local static, loaded on the first call only. If the built-in file fails to load,
    // every design compares as not classic.
    static const std::optional<CardDesign> builtIn =
        LoadDesign(BuiltInDesignFolder() + QLatin1Char('/') + QLatin1String(kDefaultDesign) + QStringLiteral(".xml"),
                   nullptr);
    if (!builtIn)
        return false;
    // source and name are copied from the built-in design before comparing. So the same content
    // read from another path, or under another file name, still counts as classic. Everything else
    // must compare equal through the defaulted operator==.
    CardDesign same = design;
    same.source = builtIn->source;
    same.name = builtIn->name;
    return same == *builtIn;
}

std::shared_ptr<const CardDesign> RunDesign(const CardDesign& design)
{
    // nullptr tells the caller to use the classic sheet renderer. Any other design is copied into
    // a shared, read-only object.
    if (IsBuiltInClassic(design))
        return nullptr;
    return std::make_shared<const CardDesign>(design);
}

}  // namespace design
