/*
 * Wraps one QSettings and keeps every key under a single group, so the table-driven Get/Set and
 * the unchecked Read, Write, Contains and Remove all address the same entries. Typed reads go
 * through StoredText and then the table's ParseValue, and typed writes through ValueText and then
 * WriteText; strings and Choice words are written unchanged. The QSettings is owned through a
 * unique_ptr, so the store cannot be copied. The default constructor lets QSettings pick the
 * per-user location from the organisation and application names; the other uses the given INI
 * file.
 */
#include "settings/SettingsStore.h"

#include <QSettings>
#include <QStringList>

namespace settings {
namespace {

constexpr const char* kOrganisation = "Brantmoor";
constexpr const char* kApplication = "Quorlin";
constexpr const char* kGroup = "Quorlin";

// Every key is looked up as kGroup, a slash and the key, which in an INI file puts it in the
// group's own section.
QString GroupKey(const QString& key)
{
    return QString::fromLatin1(kGroup) + QLatin1Char('/') + key;
}

}  // namespace

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QString::fromLatin1(kOrganisation), QString::fromLatin1(kApplication)))
{
}

SettingsStore::SettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

std::optional<QString> SettingsStore::StoredText(const QString& key) const
{
    const QVariant value = m_settings->value(GroupKey(key));
    // An absent key gives an invalid QVariant and so nothing, letting Get use the default; an
    // empty stored string is valid and comes back as "".
    if (!value.isValid())
        return std::nullopt;
    // A hand-edited INI value with an unquoted comma comes back as a list:
    // its parts are put back together rather than lost.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

void SettingsStore::WriteText(const char* name, const QString& text)
{
    m_settings->setValue(GroupKey(QString::fromLatin1(name)), text);
}

std::optional<bool> SettingsStore::Stored(const Setting<bool>& setting) const
{
    const std::optional<QString> text = StoredText(QString::fromLatin1(setting.name));
    // Text that the table rejects also gives nothing, so a caller of Stored cannot tell it from an
    // absent key.
    return text ? ParseValue(setting, *text) : std::nullopt;
}

std::optional<int> SettingsStore::Stored(const Setting<int>& setting) const
{
    const std::optional<QString> text = StoredText(QString::fromLatin1(setting.name));
    return text ? ParseValue(setting, *text) : std::nullopt;
}

std::optional<double> SettingsStore::Stored(const Setting<double>& setting) const
{
    const std::optional<QString> text = StoredText(QString::fromLatin1(setting.name));
    return text ? ParseValue(setting, *text) : std::nullopt;
}

std::optional<QString> SettingsStore::Stored(const Setting<QString>& setting) const
{
    // Free text has no ParseValue step: whatever is stored, empty text included, is returned.
    return StoredText(QString::fromLatin1(setting.name));
}

std::optional<QString> SettingsStore::Stored(const Choice& setting) const
{
    const std::optional<QString> text = StoredText(QString::fromLatin1(setting.name));
    return text ? ParseValue(setting, *text) : std::nullopt;
}

void SettingsStore::Set(const Setting<bool>& setting, bool value)
{
    // Set writes without checking: 12000 stored for a setting whose high is 9999 stays in the
    // file, and Get later clamps it or falls back to the default.
    WriteText(setting.name, ValueText(value));
}

void SettingsStore::Set(const Setting<int>& setting, int value)
{
    WriteText(setting.name, ValueText(value));
}

void SettingsStore::Set(const Setting<double>& setting, double value)
{
    WriteText(setting.name, ValueText(value));
}

void SettingsStore::Set(const Setting<QString>& setting, const QString& value)
{
    WriteText(setting.name, value);
}

void SettingsStore::Set(const Choice& setting, const QString& value)
{
    // A word outside the Choice's list is stored as given and reads back as the first value.
    WriteText(setting.name, value);
}

QString SettingsStore::Read(const QString& key, const QString& defaultValue) const
{
    // The raw text, without the table's checks; a value that QSettings returned as a list is still
    // rejoined by StoredText.
    return StoredText(key).value_or(defaultValue);
}

void SettingsStore::Write(const QString& key, const QString& value)
{
    m_settings->setValue(GroupKey(key), value);
}

bool SettingsStore::Contains(const QString& key) const
{
    // True for any stored key, even one whose text would read as the default.
    return m_settings->contains(GroupKey(key));
}

void SettingsStore::Remove(const QString& key)
{
    m_settings->remove(GroupKey(key));
}

bool SettingsStore::Sync()
{
    // sync writes pending changes and rereads changes made by others; status then reports a
    // failure such as a file that could not be written.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

}  // namespace settings
