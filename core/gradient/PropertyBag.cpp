/*
 * Keeps entries in a list that IndexOf searches linearly. Replacing a value keeps its slot, so
 * Keys keeps the order in which keys were first written.
 */
#include "gradient/PropertyBag.h"

namespace gradient {

qsizetype PropertyBag::IndexOf(const QString& key) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == key)
            return i;
    }
    return -1;
}

QVariant PropertyBag::ReadProperty(const QString& key, const QVariant& defaultValue) const
{
    const qsizetype index = IndexOf(key);
    return index >= 0 ? m_entries[index].second : defaultValue;
}

void PropertyBag::WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue)
{
    const qsizetype index = IndexOf(key);
    // A value equal to the default removes any stored entry instead of being stored. With the
    // default QVariant(), writing an invalid variant deletes the key.
    if (value == defaultValue) {
        if (index >= 0)
            m_entries.removeAt(index);
    } else if (index >= 0) {
        m_entries[index].second = value;
    } else {
        m_entries.append({key, value});
    }
}

QStringList PropertyBag::Keys() const
{
    QStringList keys;
    keys.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        keys.append(entry.first);
    return keys;
}

}  // namespace gradient
