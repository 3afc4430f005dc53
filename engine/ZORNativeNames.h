#pragma once

#include "engine/ZORTagMap.h"

#include <QList>
#include <QSet>
#include <QString>

#include <taglib/tstring.h>

#include <vector>

// A tag family's table with each native name also in TagLib's form, made once per family and
// conversion, so that reading a file only looks names up.
class ZORNativeNames {
public:
    struct Name {
        QString key;
        QString native;
        TagLib::String tagLibName;
    };

    // The table's rows in key order.
    template <qint64 TagType, TagLib::String (*Convert)(const QString&)>
    static const std::vector<Name>& names()
    {
        static const std::vector<Name> rows = [] {
            std::vector<Name> list;
            const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(TagType);
            for (auto it = table.cbegin(); it != table.cend(); ++it)
                list.push_back({it.key(), it.value(), Convert(it.value())});
            return list;
        }();
        return rows;
    }

    // Every native name of the table.
    template <qint64 TagType>
    static const QSet<QString>& nativeSet()
    {
        static const QSet<QString> set = [] {
            const QList<QString> values = ZORTagMap::getTagMapDicWithTagType(TagType)->values();
            return QSet<QString>(values.cbegin(), values.cend());
        }();
        return set;
    }
};
