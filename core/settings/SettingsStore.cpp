#include "settings/SettingsStore.h"

#include "paths/PathHelpers.h"

#include <QSettings>

#include <array>

namespace settings {
namespace {

constexpr const char* kOrganisation = "Brantmoor";
constexpr const char* kApplication = "Quorlin";
constexpr const char* kGroup = "Quorlin";

struct KeyInfo {
    Key key;
    const char* name;
    QString (*defaultValue)();
};

// The program's keys and their defaults. "Text1" defaults to the desktop
// folder, which is looked up when needed.
const std::array<KeyInfo, 5> kKeys{{
    {Key::SaveToFolder, "Option1", [] { return BoolText(true); }},
    {Key::SaveBesideSource, "Option2", [] { return BoolText(false); }},
    {Key::OutputFolder, "Text1", [] { return paths::GetDesktopFolder(); }},
    {Key::LastBrowsedFolder, "LastFolderDot", [] { return QString(); }},
    {Key::Snapshot, "Snapshot", [] { return QString(); }},
}};

const KeyInfo& Info(Key key)
{
    for (const KeyInfo& info : kKeys) {
        if (info.key == key)
            return info;
    }
    Q_UNREACHABLE();
}

QString GroupKey(const QString& key)
{
    return QString::fromLatin1(kGroup) + QLatin1Char('/') + key;
}

}  // namespace

QString KeyName(Key key)
{
    return QString::fromLatin1(Info(key).name);
}

QString DefaultValue(Key key)
{
    return Info(key).defaultValue();
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool ParseBool(const QString& text, bool fallback)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    return isNumber ? number != 0.0 : fallback;
}

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication)))
{
}

SettingsStore::SettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::Read(const QString& key, const QString& defaultValue) const
{
    const QVariant value = m_settings->value(GroupKey(key));
    return value.isValid() ? value.toString() : defaultValue;
}

void SettingsStore::Write(const QString& key, const QString& value)
{
    m_settings->setValue(GroupKey(key), value);
}

bool SettingsStore::ReadBool(const QString& key, bool defaultValue) const
{
    const QVariant value = m_settings->value(GroupKey(key));
    return value.isValid() ? ParseBool(value.toString(), defaultValue) : defaultValue;
}

void SettingsStore::WriteBool(const QString& key, bool value)
{
    Write(key, BoolText(value));
}

bool SettingsStore::Contains(const QString& key) const
{
    return m_settings->contains(GroupKey(key));
}

void SettingsStore::Remove(const QString& key)
{
    m_settings->remove(GroupKey(key));
}

QString SettingsStore::Read(Key key) const
{
    const QVariant value = m_settings->value(GroupKey(KeyName(key)));
    return value.isValid() ? value.toString() : DefaultValue(key);
}

void SettingsStore::Write(Key key, const QString& value)
{
    Write(KeyName(key), value);
}

bool SettingsStore::ReadBool(Key key) const
{
    const bool fallback = ParseBool(DefaultValue(key), false);
    return ReadBool(KeyName(key), fallback);
}

void SettingsStore::WriteBool(Key key, bool value)
{
    WriteBool(KeyName(key), value);
}

bool SettingsStore::Sync()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

}  // namespace settings
