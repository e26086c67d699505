/*
 * Tests the settings table and SettingsStore, which reads and writes typed settings in an INI file
 * under a [Quorlin] group. AnySetting is a variant of pointers to typed settings, and the helpers
 * below visit it so one table row can cover any kind. Get returns the stored value only when it
 * passes the setting's rules, otherwise the default. Set writes whatever it is given. Stored says
 * whether a usable value is present. The table tests pin the stored names, their uniqueness, the
 * manual and each default's own rules.
 */
#include "settings/SettingsStore.h"

#include "paths/PathHelpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QVariant>

#include <ostream>
#include <string>
#include <type_traits>

// Failures show the value and its type rather than the QVariant's bytes.
void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << value.typeName() << " \"" << value.toString().toStdString() << '"';
}

namespace {

using settings::AnySetting;
using settings::SettingsStore;

// Gives SCOPED_TRACE the setting's stored name.
std::string Name(const AnySetting& setting)
{
    return settings::StoredName(setting);
}

// Get, Stored and Set over any kind of setting, with the value in a QVariant.
QVariant GetAny(const SettingsStore& store, const AnySetting& setting)
{
    // std::visit calls the lambda with the real setting type, so Get returns that type's value,
    // which is then wrapped for comparison.
    return std::visit([&](const auto* s) { return QVariant::fromValue(store.Get(*s)); }, setting);
}

bool IsStored(const SettingsStore& store, const AnySetting& setting)
{
    // Stored returns an optional; a value present but unusable counts as not stored.
    return std::visit([&](const auto* s) { return store.Stored(*s).has_value(); }, setting);
}

QVariant DefaultAny(const AnySetting& setting)
{
    return std::visit([](const auto* s) { return QVariant::fromValue(settings::DefaultOf(*s)); }, setting);
}

void SetAny(SettingsStore& store, const AnySetting& setting, const QVariant& value)
{
    // Value is taken from Get's return type, so the QVariant is converted to exactly what Set for
    // that setting accepts: a QVariant holding 300 becomes int for kOutputDpi, and -1.25 becomes
    // double for kPrintOffsetX.
    std::visit(
        [&](const auto* s) {
            using Value = decltype(store.Get(*s));
            store.Set(*s, value.value<Value>());
        },
        setting);
}

class SettingsStoreTest : public ::testing::Test {
protected:
    // With m_file at 0, before any WriteIni, this names a file that does not exist yet; each
    // WriteIni moves to quorlin1.ini, quorlin2.ini and so on.
    QString IniPath() const { return m_dir.filePath(QStringLiteral("quorlin%1.ini").arg(m_file)); }
    // The settings file as a user would edit it: `line` in the group. Each
    // is a file of its own: the settings library keeps what it read of a
    // file and may not notice a rewrite within the same second.
    void WriteIni(const QByteArray& line)
    {
        ++m_file;
        QFile ini(IniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Quorlin]\n" + line + '\n');
    }
    QByteArray IniText() const
    {
        QFile ini(IniPath());
        // An absent or unreadable file reads as empty text.
        return ini.open(QIODevice::ReadOnly) ? ini.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
    int m_file = 0;
};

// The names existing settings files hold: renaming one would lose every
// user's value.
TEST(SettingsTable, StoredNamesAreTheOnesSettingsFilesHold)
{
    QSet<QString> names;
    for (const AnySetting& setting : settings::kAllSettings)
        names.insert(QString::fromLatin1(settings::StoredName(setting)));
    // Compared as sets, so order does not matter; the next test makes sure no name is counted
    // twice.
    const QSet<QString> expected{
        "Option1",     "Option2",      "Text1",     "LastFolderDot", "Snapshot",     "NameFilesAfter",
        "OutputFormat", "OutputDpi",   "CardStock", "CardDesign",    "MixedFill",    "CropMarks",
        "CutOutline",  "QrBacks",      "FrontQr",   "StartPosition", "PrintOffsetX", "PrintOffsetY",
        "PrintScale",  "WindowLeft",   "WindowTop", "WindowWidth",   "WindowHeight", "DesignBacks",
        "FlipShortEdge",
    };
    EXPECT_EQ(names, expected);
}

TEST(SettingsTable, NoTwoSettingsShareAStoredName)
{
    QSet<QString> seen;
    for (const AnySetting& setting : settings::kAllSettings) {
        const QString name = QString::fromLatin1(settings::StoredName(setting));
        EXPECT_FALSE(name.isEmpty());
        // Each name is checked before it is inserted, so the message names exactly the one that
        // repeats.
        EXPECT_FALSE(seen.contains(name)) << name.toStdString() << " is declared twice";
        seen.insert(name);
    }
}

// Users who edit the settings file find each setting in the desktop
// program's manual, under its stored name.
TEST(SettingsTable, EverySettingIsInTheManual)
{
    // QUORLIN_SOURCE_DIR is supplied by the build, so the manual is read from the source tree and
    // not from an installed copy.
    QFile manual(QStringLiteral(QUORLIN_SOURCE_DIR "/app/quorlin.1"));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly)) << manual.fileName().toStdString();
    const QString text = QString::fromUtf8(manual.readAll());
    for (const AnySetting& setting : settings::kAllSettings) {
        const QString name = QString::fromLatin1(settings::StoredName(setting));
        // Word boundaries stop one name matching inside another: "Option1" would not be found
        // within "Option10".
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(name));
        EXPECT_TRUE(word.match(text).hasMatch()) << name.toStdString() << " is not in app/quorlin.1";
    }
}

// Each default is itself a value its setting accepts, so that Get's two
// sources agree on what a value can be.
TEST(SettingsTable, DefaultsAreWithinTheirOwnRules)
{
    for (const AnySetting& any : settings::kAllSettings) {
        SCOPED_TRACE(Name(any));
        std::visit(
            [](const auto* s) {
                using S = std::remove_cvref_t<decltype(*s)>;
                // Only numeric settings and choices have rules to check here: a range must not be
                // inverted, and a default must survive being written as text and parsed back.
                // Other kinds pass unchecked.
                if constexpr (std::is_same_v<S, settings::Setting<int>> || std::is_same_v<S, settings::Setting<double>>) {
                    EXPECT_LE(s->low, s->high);
                    EXPECT_EQ(settings::ParseValue(*s, settings::ValueText(s->defaultValue)), s->defaultValue);
                } else if constexpr (std::is_same_v<S, settings::Choice>) {
                    EXPECT_FALSE(s->values.empty());
                }
            },
            any);
    }
}

TEST_F(SettingsStoreTest, EverySettingReadsItsDefaultWhenAbsent)
{
    // The file does not exist, so every Get here must come from the table's defaults.
    const SettingsStore store(IniPath());
    for (const AnySetting& setting : settings::kAllSettings) {
        SCOPED_TRACE(Name(setting));
        EXPECT_FALSE(IsStored(store, setting));
        EXPECT_EQ(GetAny(store, setting), DefaultAny(setting));
    }
    EXPECT_TRUE(store.Get(settings::kSaveToFolder));
    EXPECT_FALSE(store.Get(settings::kSaveBesideSource));
    EXPECT_EQ(store.Get(settings::kOutputFolder), paths::GetDesktopFolder());
    // The default folder ends in '/', so file names can be appended to it directly.
    EXPECT_TRUE(store.Get(settings::kOutputFolder).endsWith(QLatin1Char('/')));
    EXPECT_EQ(store.Get(settings::kOutputFormat), QStringLiteral("bmp"));
    EXPECT_EQ(store.Get(settings::kOutputDpi), 96);
    EXPECT_EQ(store.Get(settings::kStartPosition), 1);
    EXPECT_EQ(store.Get(settings::kPrintScale), 100.0);
    // Get answers from defaults without adding them to the file.
    EXPECT_FALSE(store.Contains(QStringLiteral("Option1"))) << "reading writes nothing";
}

// A value the program wrote reads back the same, from the text form it has
// always had.
TEST_F(SettingsStoreTest, StoredValuesRoundTripInTheirTextForm)
{
    const struct {
        AnySetting setting;
        QVariant value;
        const char* storedText;
    } rows[] = {
        {&settings::kSaveToFolder, false, "False"},
        {&settings::kSaveBesideSource, true, "True"},
        {&settings::kOutputDpi, 300, "300"},
        {&settings::kStartPosition, 7, "7"},
        {&settings::kWindowLeft, -1200, "-1200"},
        {&settings::kPrintOffsetX, -1.25, "-1.25"},
        {&settings::kPrintScale, 98.5, "98.5"},
        {&settings::kPrintOffsetY, 50.0, "50"},
        {&settings::kOutputFormat, QStringLiteral("pdf"), "pdf"},
        {&settings::kNameFilesAfter, QStringLiteral("contact"), "contact"},
        {&settings::kOutputFolder, QStringLiteral("/home/ann/Cards, 2024/"), "/home/ann/Cards, 2024/"},
        {&settings::kCardStock, QStringLiteral("avery-8371"), "avery-8371"},
    };
    {
        SettingsStore store(IniPath());
        for (const auto& row : rows)
            SetAny(store, row.setting, row.value);
        // The store is written out and a new one opens the file, so the values checked below come
        // from disk, not from memory.
        ASSERT_TRUE(store.Sync());
    }
    const SettingsStore store(IniPath());
    for (const auto& row : rows) {
        SCOPED_TRACE(Name(row.setting));
        EXPECT_EQ(GetAny(store, row.setting), row.value);
        EXPECT_TRUE(IsStored(store, row.setting));
        // Read returns the raw text: booleans as "True"/"False", 50.0 as "50", and a folder with a
        // comma kept whole.
        EXPECT_EQ(store.Read(QString::fromLatin1(settings::StoredName(row.setting)), QString()),
                  QString::fromUtf8(row.storedText));
    }
    const QByteArray text = IniText();
    EXPECT_TRUE(text.contains("[Quorlin]")) << text.constData();
    EXPECT_TRUE(text.contains("Option1=False")) << text.constData();
    EXPECT_TRUE(text.contains("OutputDpi=300")) << text.constData();
}

// Values edited by hand in the settings file: Get returns the stored value,
// the default (an invalid `expected`: nothing usable is stored) or, for the
// first card position, the clamped value; never one outside the table.
TEST_F(SettingsStoreTest, HandEditedValuesReadAsTheTableSays)
{
    // An invalid QVariant in the expected column means the row expects the default.
    const QVariant kDefault;
    const struct {
        const char* what;
        AnySetting setting;
        QByteArray iniValue;  // as written after "Name=" in the file
        QVariant expected;
    } rows[] = {
        {"Boolean in another letter case", &settings::kSaveBesideSource, "TRUE", true},
        {"Boolean as a number", &settings::kSaveToFolder, "0", false},
        {"Boolean neither word nor number", &settings::kSaveToFolder, "maybe", kDefault},
        {"Boolean that is only nearly a word", &settings::kCropMarks, "Truely", kDefault},
        {"Boolean left empty", &settings::kSaveToFolder, "", kDefault},

        {"resolution offered", &settings::kOutputDpi, "600", 600},
        {"resolution with spaces around it", &settings::kOutputDpi, "\" 150 \"", 150},
        {"resolution not offered", &settings::kOutputDpi, "1200", kDefault},
        {"resolution within the range but not offered", &settings::kOutputDpi, "200", kDefault},
        {"resolution with a unit", &settings::kOutputDpi, "300dpi", kDefault},
        {"resolution with a fraction", &settings::kOutputDpi, "300.5", kDefault},

        {"first card within the range", &settings::kStartPosition, "4", 4},
        {"first card below the range is clamped", &settings::kStartPosition, "0", 1},
        {"first card negative is clamped", &settings::kStartPosition, "-3", 1},
        {"first card above the range is clamped", &settings::kStartPosition, "12000", 9999},
        {"first card beyond any int is clamped", &settings::kStartPosition, "99999999999999", 9999},
        {"first card not a number", &settings::kStartPosition, "two", kDefault},

        {"window width", &settings::kWindowWidth, "736", 736},
        {"window width beyond any desktop", &settings::kWindowWidth, "40000", kDefault},
        {"window place left of the main screen", &settings::kWindowLeft, "-1200", -1200},
        {"window place beyond any desktop", &settings::kWindowLeft, "-100000", kDefault},

        {"offset within the range", &settings::kPrintOffsetX, "2.5", 2.5},
        {"offset at the end of the range", &settings::kPrintOffsetY, "-50", -50.0},
        {"offset just past the range", &settings::kPrintOffsetX, "50.01", kDefault},
        {"offset in exponent form", &settings::kPrintOffsetX, "1e1", 10.0},
        {"offset not a number", &settings::kPrintOffsetX, "nan", kDefault},
        {"offset infinite", &settings::kPrintOffsetY, "inf", kDefault},
        {"offset with a decimal comma", &settings::kPrintOffsetX, "2,5", kDefault},
        {"scale far past the range", &settings::kPrintScale, "5000", kDefault},
        {"scale below the range", &settings::kPrintScale, "49.9", kDefault},
        {"scale with a percent sign", &settings::kPrintScale, "98%", kDefault},

        {"format in another letter case", &settings::kOutputFormat, "PDF", QStringLiteral("pdf")},
        {"format not offered", &settings::kOutputFormat, "tiff", kDefault},
        {"format left empty", &settings::kOutputFormat, "", kDefault},
        {"naming with a stray space", &settings::kNameFilesAfter, "\"contact \"", QStringLiteral("contact")},
        {"naming not offered", &settings::kNameFilesAfter, "person", kDefault},

        {"folder as stored", &settings::kOutputFolder, "/home/ann/Cards/", QStringLiteral("/home/ann/Cards/")},
        {"folder left empty: present, so the default no longer applies", &settings::kOutputFolder, "",
         QString()},
        {"folder with an unquoted comma keeps both parts", &settings::kOutputFolder, "/home/ann/a,b/",
         QStringLiteral("/home/ann/a,b/")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a fresh file holding only its own line, so rows cannot affect one another.
        WriteIni(settings::StoredName(row.setting) + QByteArray("=") + row.iniValue);
        const SettingsStore store(IniPath());
        // For a default row, the expected value is worked out from the table: "maybe" for
        // kSaveToFolder compares against that setting's default.
        const QVariant expected = row.expected.isValid() ? row.expected : DefaultAny(row.setting);
        EXPECT_EQ(GetAny(store, row.setting), expected);
        // Stored must agree with Get: a row that reads its default must also report nothing usable
        // stored. An empty folder is a valid QString, so it counts as stored.
        EXPECT_EQ(IsStored(store, row.setting), row.expected.isValid());
    }
}

// What is written is kept as given; the table's rules apply when it is read.
TEST_F(SettingsStoreTest, AValueOutsideTheTableIsWrittenButReadsAsTheTableSays)
{
    SettingsStore store(IniPath());
    // 500 is outside the scale's range and "tiff" is not an offered format, yet both are written
    // as given.
    store.Set(settings::kPrintScale, 500.0);
    store.Set(settings::kOutputFormat, QStringLiteral("tiff"));
    EXPECT_EQ(store.Read(QStringLiteral("PrintScale"), QString()), QStringLiteral("500"));
    // On reading, the out-of-range value gives way to the default 100.0, just as "tiff" gives way
    // to "bmp".
    EXPECT_EQ(store.Get(settings::kPrintScale), 100.0);
    EXPECT_EQ(store.Get(settings::kOutputFormat), QStringLiteral("bmp"));
}

TEST_F(SettingsStoreTest, RemovedSettingFallsBackToDefault)
{
    SettingsStore store(IniPath());
    store.Set(settings::kSnapshot, QStringLiteral("x"));
    // Removal goes by stored name, the same key the file uses.
    store.Remove(QStringLiteral("Snapshot"));
    EXPECT_EQ(store.Get(settings::kSnapshot), QString());
    // The optional is empty once the key is gone.
    EXPECT_FALSE(store.Stored(settings::kSnapshot));
}

TEST(SettingsBooleans, ParseAcceptsTextFormsAndNumbersElseFallback)
{
    const struct {
        const char* text;
        bool fallback;
        bool expected;
    } rows[] = {
        {"True", false, true},   {"true", false, true},  {"TRUE", false, true}, {"False", true, false},
        {"false", true, false},  {" True ", false, true}, {"1", false, true},   {"-1", false, true},
        {"0", true, false},      {"2.5", false, true},   {"", true, true},      {"", false, false},
        {"yes", true, true},     {"yes", false, false},  {"Truely", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("\"") + row.text + "\" fallback " + (row.fallback ? "true" : "false"));
        // Letter case and surrounding spaces are ignored. Any number counts, with every non-zero
        // number true, as "-1" and "2.5" show. Empty text and other words, "Truely" among them,
        // return the fallback.
        EXPECT_EQ(settings::ParseBool(QString::fromLatin1(row.text), row.fallback), row.expected);
    }
    EXPECT_EQ(settings::BoolText(true), QStringLiteral("True"));
    EXPECT_EQ(settings::BoolText(false), QStringLiteral("False"));
}

}  // namespace
