/*
 * Makes rows on the heap and compares them by content, with a hash that agrees with that equality.
 */
#include "Editor/DQCustomTagItem.h"

#include <QHash>

DQCustomTagItemPtr DQCustomTagItem::item(const QString& key, const std::optional<QString>& value, qint32 type)
{
    auto row = std::make_shared<DQCustomTagItem>();
    row->m_key = key;
    row->m_value = value;
    row->m_type = type;
    return row;
}

bool DQCustomTagItem::isEqual(const DQCustomTagItem* other) const
{
    if (other == this)
        return true;
    if (!other || !m_value || !other->m_value)
        return false;
    return m_key == other->m_key && *m_value == *other->m_value && m_type == other->m_type;
}

size_t DQCustomTagItem::hash() const
{
    // Key "a", value "b" and type 0 hash as "a_b_0"; a missing value hashes like an empty one,
    // though isEqual() keeps them apart.
    return qHash(m_key + u'_' + m_value.value_or(QString()) + u'_' + QString::number(m_type));
}
