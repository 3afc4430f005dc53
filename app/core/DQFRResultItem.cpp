/*
 * Works out the range and text a hit covers, before and after its replacement.
 */
#include "app/core/DQFRResultItem.h"

DQRange DQFRResultItem::resultFoundRange() const
{
    if (!m_replaced)
        return m_foundRg;
    return DQRange{m_foundRg.location, m_replaceValue.value_or(QString()).size()};
}

QString DQFRResultItem::resultFoundValue() const
{
    if (m_replaced)
        return m_replaceValue.value_or(QString());
    // A location equal to the text's length passes and gives an empty string.
    if (m_foundRg.location == DQNotFound || m_foundRg.location > m_srcValue.size())
        return QString();
    return m_srcValue.mid(m_foundRg.location, m_foundRg.length);
}
