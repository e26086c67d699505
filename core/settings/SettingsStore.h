#pragma once

#include "settings/Settings.h"

#include <QString>

#include <memory>
#include <optional>

class QSettings;

// The per-user settings store: text values under organisation "Brantmoor",
// application "Quorlin", group "Quorlin". What each value is, its default
// and what it accepts are in the settings table (settings/Settings.h).
namespace settings {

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

    // The setting's value: the stored one where the table accepts it
    // (clamped where the table says so), else the table's default. Never
    // a value outside the setting's range or choices.
    template <typename S>
    auto Get(const S& setting) const
    {
        auto stored = Stored(setting);
        return stored ? *stored : DefaultOf(setting);
    }

    // The stored value as Get reads it; nothing when none is stored or
    // the stored text reads as the default (malformed, out of range, not
    // one of the choices). For settings whose default is "leave as it is".
    std::optional<bool> Stored(const Setting<bool>& setting) const;
    std::optional<int> Stored(const Setting<int>& setting) const;
    std::optional<double> Stored(const Setting<double>& setting) const;
    // Text is taken as stored, empty text included.
    std::optional<QString> Stored(const Setting<QString>& setting) const;
    std::optional<QString> Stored(const Choice& setting) const;

    // Stores the value's text form (settings::ValueText). The value is
    // written as given; Get applies the table's checks when reading it.
    void Set(const Setting<bool>& setting, bool value);
    void Set(const Setting<int>& setting, int value);
    void Set(const Setting<double>& setting, double value);
    void Set(const Setting<QString>& setting, const QString& value);
    void Set(const Choice& setting, const QString& value);

    // The stored text under a name, unchecked: for tests and for looking
    // into a hand-edited file. The program reads and writes its settings
    // through the table.
    QString Read(const QString& key, const QString& defaultValue) const;
    void Write(const QString& key, const QString& value);
    bool Contains(const QString& key) const;
    void Remove(const QString& key);

    // Writes pending changes to permanent storage; returns false on failure
    // (for example a read-only settings file).
    bool Sync();

private:
    std::optional<QString> StoredText(const QString& key) const;
    void WriteText(const char* name, const QString& text);

    std::unique_ptr<QSettings> m_settings;
};

}  // namespace settings
