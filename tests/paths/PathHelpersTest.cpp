/*
 * Tests the path text helpers with tables of input and expected output, and checks FileExists,
 * IsFolder and GetDesktopFolder against real files and a faked home folder. RunTable runs one
 * QString-to-QString helper over named cases and labels each failure with the helper and case
 * name. FakeHome points HOME and XDG_CONFIG_HOME at a temporary folder for one scope, and its
 * destructor restores the old values or unsets the ones that were unset before.
 */
#include "paths/PathHelpers.h"

#include "report/Messages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

struct Case {
    const char* name;
    QString input;
    QString expected;
};

// Each case runs under SCOPED_TRACE, so a failing row names its helper and case, and later rows
// still run.
void RunTable(const char* helper, QString (*function)(const QString&), std::initializer_list<Case> cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(helper) + ": " + c.name);
        EXPECT_EQ(function(c.input), c.expected);
    }
}

TEST(PathHelpers, GetFileNameTakesTextAfterLastSlash)
{
    RunTable("GetFileName", paths::GetFileName,
             {{"full path", "/cards/a.vcf", "a.vcf"},
              {"bare name", "a.vcf", "a.vcf"},
              {"folder with trailing slash", "/cards/", ""},
              {"empty", "", ""},
              {"root", "/", ""},
              {"backslash is a name character", "/x/a\\b.vcf", "a\\b.vcf"}});
}

TEST(PathHelpers, GetParentFolderKeepsTrailingSlash)
{
    // Only '/' separates; the result keeps the final '/', and a path already ending in '/' comes
    // back whole.
    RunTable("GetParentFolder", paths::GetParentFolder,
             {{"full path", "/cards/a.vcf", "/cards/"},
              {"bare name", "a.vcf", ""},
              {"root file", "/a.vcf", "/"},
              {"folder with trailing slash", "/cards/", "/cards/"},
              {"backslash is no separator", "c:\\cards\\a.vcf", ""}});
}

TEST(PathHelpers, StripExtensionCutsAtLastDotUnlessFirst)
{
    // Cuts at the last '.' in the whole text, even one in a folder name, unless that dot is the
    // first character.
    RunTable("StripExtension", paths::StripExtension,
             {{"simple", "card.vcf", "card"},
              {"two dots", "a.b.vcf", "a.b"},
              {"dot only at start", ".vcf", ".vcf"},
              {"trailing dot", "card.", "card"},
              {"empty", "", ""},
              {"no dot", "card", "card"},
              {"dot in folder name is found too", "/x.d/card", "/x"},
              {"dot at second position", "a.", "a"}});
}

TEST(PathHelpers, CollapseSlashesFollowsThePairRule)
{
    // Pairs of slashes become one, left to right and without overlap, so a run of 3 or 4 becomes 2
    // and 5 becomes 3; a leading run always becomes exactly two, even a single '/'.
    RunTable("CollapseSlashes", paths::CollapseSlashes,
             {{"empty", "", ""},
              {"clean relative path unchanged", "a/b/c.vcf", "a/b/c.vcf"},
              {"double collapses", "a//b", "a/b"},
              {"pairs do not overlap: three become two", "a///b", "a//b"},
              {"four become two", "a////b", "a//b"},
              {"five become three", "a/////b", "a///b"},
              {"network style keeps leading pair", "//server//share", "//server/share"},
              {"single leading slash gets a second", "/home/a.vcf", "//home/a.vcf"},
              {"long leading run becomes two", "////a//b", "//a/b"},
              {"only slashes", "/", "//"},
              {"only slashes, many", "/////", "//"},
              {"trailing pair", "a//", "a/"},
              {"backslashes untouched", "a\\\\b", "a\\\\b"}});
}

TEST(PathHelpers, FileExistsAndIsFolderNeverFailOnOddPaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a.vcf"));
    const QString folder = dir.filePath(QStringLiteral("sub"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(QFile::link(folder, dir.filePath(QStringLiteral("folderLink"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("broken"))));

    struct Row {
        const char* name;
        QString path;
        bool exists;
        bool folder;
    };
    // Odd inputs such as a NUL, a literal '*' or a path below a file must all give false rather
    // than fail.
    const Row rows[] = {
        {"file", file, true, false},
        {"folder", folder, true, true},
        {"folder with trailing slash", folder + QLatin1Char('/'), true, true},
        {"link to folder", dir.filePath(QStringLiteral("folderLink")), true, true},
        {"broken link", dir.filePath(QStringLiteral("broken")), false, false},
        {"missing", dir.filePath(QStringLiteral("missing.vcf")), false, false},
        {"wildcard is literal", dir.filePath(QStringLiteral("*.vcf")), false, false},
        {"empty", QString(), false, false},
        {"below a file", file + QStringLiteral("/x"), false, false},
        {"NUL inside", file + QChar(0) + QStringLiteral("x"), false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(paths::FileExists(row.path), row.exists);
        EXPECT_EQ(paths::IsFolder(row.path), row.folder);
    }
}

TEST(PathHelpers, EscapedFileNameShowsBytesThatAreNotUtf8)
{
    // Bytes that do not form valid UTF-8 are shown as \x and two upper-case hex digits; valid
    // UTF-8 is kept as it is.
    const struct {
        QByteArray bytes;
        const char* expected;
    } cases[] = {
        {"plain.vcf", "plain.vcf"},
        {"caf\xC3\xA9.vcf", "caf\xC3\xA9.vcf"},     // valid UTF-8 stays as it is
        {"lat\xE9.vcf", "lat\\xE9.vcf"},            // Latin-1 e acute
        {"\xFF\xFE", "\\xFF\\xFE"},
        {"a\xC3", "a\\xC3"},                        // cut-off sequence at the end
        {"\xED\xA0\x80x", "\\xED\\xA0\\x80x"},      // an encoded surrogate is not UTF-8
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.bytes.toHex().constData());
        EXPECT_EQ(paths::EscapedFileName(test.bytes), QString::fromUtf8(test.expected));
    }
}

TEST(PathHelpers, ListContainsTextIsExactAndCaseSensitive)
{
    // The list holds a duplicate; matching is exact, so a different case or a prefix does not
    // count, and an empty list never matches.
    const QStringList list{QStringLiteral("/a/One.vcf"), QStringLiteral("/a/two.vcf"), QStringLiteral("/a/two.vcf")};
    EXPECT_TRUE(paths::ListContainsText(list, QStringLiteral("/a/two.vcf")));
    EXPECT_FALSE(paths::ListContainsText(list, QStringLiteral("/a/one.vcf")));
    EXPECT_FALSE(paths::ListContainsText(list, QStringLiteral("/a/One.vc")));
    EXPECT_FALSE(paths::ListContainsText({}, QString()));
}

TEST(PathHelpers, ApplicationTitleDropsLastWordUntilShortEnough)
{
    // A name with a space loses its last word at least once, then more while it is longer than 40;
    // a name with no space stays whole at any length, and "Ab " plus 45 characters shrinks to
    // "Ab".
    RunTable("ApplicationTitleFor", paths::ApplicationTitleFor,
             {{"no space: kept whole", "Quorlin", "Quorlin"},
              {"short name still loses its last word", "Quorlin Card Maker", "Quorlin Card"},
              {"long name cut until 40 or shorter",
               "Quorlin the very best converter of all vCard files ever", "Quorlin the very best converter of all"},
              {"long name without space kept", QString(45, QLatin1Char('x')), QString(45, QLatin1Char('x'))},
              {"long name whose only space is early", "Ab " + QString(45, QLatin1Char('x')), "Ab"},
              {"trailing space", "Quorlin ", "Quorlin"}});
}

TEST(PathHelpers, SetApplicationTitleStoresQuorlin)
{
    // A different title is stored first, so the check proves SetApplicationTitle overwrote it.
    report::SetApplicationTitleText(QStringLiteral("other"));
    paths::SetApplicationTitle();
    EXPECT_EQ(report::ApplicationTitle(), QStringLiteral("Quorlin"));
}

// Points HOME and the XDG user-dirs file at a temporary folder for one test.
class FakeHome {
public:
    // Writes the given line as the user-dirs.dirs file under home/config, then points both
    // variables there; the old values are read first so the destructor can restore them.
    explicit FakeHome(const QString& home, const QString& desktopLine)
        : m_oldHome(Get("HOME")), m_oldConfig(Get("XDG_CONFIG_HOME"))
    {
        QDir(home).mkpath(QStringLiteral("config"));
        QFile dirs(home + QStringLiteral("/config/user-dirs.dirs"));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write(desktopLine.toUtf8() + '\n');
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    }
    ~FakeHome()
    {
        Restore("HOME", m_oldHome);
        Restore("XDG_CONFIG_HOME", m_oldConfig);
    }

private:
    // nullopt for an unset variable, kept apart from one that is set but empty, so Restore can
    // unset it again.
    static std::optional<QByteArray> Get(const char* name)
    {
        return qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    std::optional<QByteArray> m_oldHome;
    std::optional<QByteArray> m_oldConfig;
};

TEST(PathHelpers, GetDesktopFolderUsesDesktopOrFallsBackToHome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path();
    {
        FakeHome fake(home, QStringLiteral("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\""));
        ASSERT_TRUE(QDir(home).mkdir(QStringLiteral("Schreibtisch")));
        // The desktop folder named in user-dirs.dirs exists, so it is returned with a trailing
        // '/'.
        EXPECT_EQ(paths::GetDesktopFolder(), home + QStringLiteral("/Schreibtisch/"));
    }
    {
        FakeHome fake(home, QStringLiteral("XDG_DESKTOP_DIR=\"$HOME/Missing\""));
        // The named folder was never created, so the home folder with '/' is expected instead.
        EXPECT_EQ(paths::GetDesktopFolder(), home + QStringLiteral("/"));
    }
}

}  // namespace
