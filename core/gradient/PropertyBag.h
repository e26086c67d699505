#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace gradient {

// The stored properties of one control instance: keys with values, kept in
// the order they were written. Writing a value equal to its default leaves
// the key out, so a bag holds only what differs from the defaults.
class PropertyBag {
public:
    // The value stored under `key`, or `defaultValue` when the key is absent.
    QVariant ReadProperty(const QString& key, const QVariant& defaultValue = QVariant()) const;

    // Stores `value` under `key`, replacing an earlier value in its place. A
    // value equal to `defaultValue` is not stored (an earlier value of the
    // key is removed).
    void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue = QVariant());

    bool Contains(const QString& key) const { return IndexOf(key) >= 0; }
    // The stored keys in the order they were first written.
    QStringList Keys() const;
    qsizetype Count() const { return m_entries.size(); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    void Clear() { m_entries.clear(); }

private:
    qsizetype IndexOf(const QString& key) const;

    QList<std::pair<QString, QVariant>> m_entries;
};

}  // namespace gradient
