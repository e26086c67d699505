#pragma once

#include <QString>

#include <memory>

class QSettings;

// The per-user settings store: text values under organisation "Brantmoor",
// application "Quorlin", group "Quorlin". Booleans are stored as "True" or
// "False". Reads name a default that is returned when the key is absent.
namespace settings {

// The keys of the program. Their names and defaults are in one table
// (SettingsStore.cpp):
// The enum names what a key holds; the stored name is the design's:
//   SaveToFolder       "Option1"        "True"  "Save results to this folder:" selected
//   SaveBesideSource   "Option2"        "False" "Save results in folder of original file" selected
//   OutputFolder       "Text1"          paths::GetDesktopFolder()  output folder
//   LastBrowsedFolder  "LastFolderDot"  ""      last folder chosen with the output-folder browser
//   Snapshot           "Snapshot"       ""      scrambled list of the sample files
enum class Key { SaveToFolder, SaveBesideSource, OutputFolder, LastBrowsedFolder, Snapshot };

// The key's name in the store ("Option1", ...).
QString KeyName(Key key);
// The key's default value as text (the desktop folder for Text1).
QString DefaultValue(Key key);

// Text form of a Boolean: "True" or "False".
QString BoolText(bool value);
// Reads a Boolean's text form: "True"/"False" in any letter case, or a
// number (0 is false, any other number true). Anything else gives
// `fallback`, so a value edited by hand cannot break start-up.
bool ParseBool(const QString& text, bool fallback);

// Not thread-safe: use one store per thread (QSettings instances on the same
// file are safe to use from different threads).
class SettingsStore {
public:
    // The user's store.
    SettingsStore();
    // A store in the INI file at `iniPath` (tests, portable setups).
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString Read(const QString& key, const QString& defaultValue) const;
    void Write(const QString& key, const QString& value);
    bool ReadBool(const QString& key, bool defaultValue) const;
    void WriteBool(const QString& key, bool value);
    bool Contains(const QString& key) const;
    void Remove(const QString& key);

    // The same with the program's keys and their table defaults.
    QString Read(Key key) const;
    void Write(Key key, const QString& value);
    bool ReadBool(Key key) const;
    void WriteBool(Key key, bool value);

    // Writes pending changes to permanent storage; returns false on failure
    // (for example a read-only settings file).
    bool Sync();

private:
    std::unique_ptr<QSettings> m_settings;
};

}  // namespace settings
