#include "settings/SettingsStore.h"

#include "paths/PathHelpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using settings::Key;
using settings::SettingsStore;

class SettingsStoreTest : public ::testing::Test {
protected:
    QString IniPath() const { return m_dir.filePath(QStringLiteral("quorlin.ini")); }
    QTemporaryDir m_dir;
};

TEST_F(SettingsStoreTest, FirstRunReadsTableDefaults)
{
    const SettingsStore store(IniPath());
    EXPECT_TRUE(store.ReadBool(Key::SaveToFolder));
    EXPECT_FALSE(store.ReadBool(Key::SaveBesideSource));
    EXPECT_EQ(store.Read(Key::OutputFolder), paths::GetDesktopFolder());
    EXPECT_TRUE(store.Read(Key::OutputFolder).endsWith(QLatin1Char('/')));
    EXPECT_EQ(store.Read(Key::LastBrowsedFolder), QString());
    EXPECT_EQ(store.Read(Key::Snapshot), QString());
    EXPECT_FALSE(store.Contains(QStringLiteral("Option1")));
}

TEST_F(SettingsStoreTest, ValuesPersistAsTextInTheQuorlinGroup)
{
    {
        SettingsStore store(IniPath());
        store.WriteBool(Key::SaveToFolder, false);
        store.WriteBool(Key::SaveBesideSource, true);
        store.Write(Key::OutputFolder, QStringLiteral("/home/ann/Cards/"));
        store.Write(Key::LastBrowsedFolder, QString());
        ASSERT_TRUE(store.Sync());
    }
    const SettingsStore store(IniPath());
    EXPECT_FALSE(store.ReadBool(Key::SaveToFolder));
    EXPECT_TRUE(store.ReadBool(Key::SaveBesideSource));
    EXPECT_EQ(store.Read(Key::SaveToFolder), QStringLiteral("False"));
    EXPECT_EQ(store.Read(Key::SaveBesideSource), QStringLiteral("True"));
    EXPECT_EQ(store.Read(Key::OutputFolder), QStringLiteral("/home/ann/Cards/"));
    // A value stored empty is present: its default no longer applies.
    EXPECT_TRUE(store.Contains(QStringLiteral("LastFolderDot")));
    EXPECT_EQ(store.Read(QStringLiteral("LastFolderDot"), QStringLiteral("default")), QString());

    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[Quorlin]")) << text.constData();
    EXPECT_TRUE(text.contains("Option1=False")) << text.constData();
}

TEST_F(SettingsStoreTest, RemovedKeyFallsBackToDefault)
{
    SettingsStore store(IniPath());
    store.Write(Key::Snapshot, QStringLiteral("x"));
    store.Remove(QStringLiteral("Snapshot"));
    EXPECT_EQ(store.Read(Key::Snapshot), QString());
}

TEST(SettingsKeys, NamesAndDefaults)
{
    const struct {
        Key key;
        const char* name;
    } rows[] = {{Key::SaveToFolder, "Option1"}, {Key::SaveBesideSource, "Option2"}, {Key::OutputFolder, "Text1"},
                {Key::LastBrowsedFolder, "LastFolderDot"}, {Key::Snapshot, "Snapshot"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(settings::KeyName(row.key), QString::fromLatin1(row.name));
    }
    EXPECT_EQ(settings::DefaultValue(Key::SaveToFolder), QStringLiteral("True"));
    EXPECT_EQ(settings::DefaultValue(Key::SaveBesideSource), QStringLiteral("False"));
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
        EXPECT_EQ(settings::ParseBool(QString::fromLatin1(row.text), row.fallback), row.expected);
    }
    EXPECT_EQ(settings::BoolText(true), QStringLiteral("True"));
    EXPECT_EQ(settings::BoolText(false), QStringLiteral("False"));
}

TEST_F(SettingsStoreTest, HandEditedBooleanFallsBackToDefault)
{
    SettingsStore store(IniPath());
    store.Write(QStringLiteral("Option1"), QStringLiteral("maybe"));
    store.Write(QStringLiteral("Option2"), QStringLiteral("maybe"));
    EXPECT_TRUE(store.ReadBool(Key::SaveToFolder));
    EXPECT_FALSE(store.ReadBool(Key::SaveBesideSource));
}

}  // namespace
