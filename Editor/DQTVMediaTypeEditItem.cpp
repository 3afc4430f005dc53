/*
 * Pairs the built-in media kind names with their stored codes by position, giving the base class
 * its pop-up entries.
 */
#include "Editor/DQTVMediaTypeEditItem.h"

#include "engine/ZORUtils.h"

QList<DQTVCodePopUpEditItem::Entry> DQTVMediaTypeEditItem::entries() const
{
    static const int codes[] = {0, 1, 2, 5, 6, 9, 10, 11, 14, 21, 23, 27};
    const QStringList names = ZORUtils::getDefaultMediaTypes();
    QList<Entry> list;
    // The shorter list ends the pairing. The codes have gaps, so the fourth name stores 5, not 3.
    for (qsizetype i = 0; i < names.size() && i < qsizetype(std::size(codes)); ++i)
        list.append({names.at(i), codes[i]});
    return list;
}
