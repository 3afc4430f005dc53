#pragma once

#include <QList>
#include <QString>

#include <optional>

// Changes of one file's working values, made together by ZORAudioFile::setValues(): each
// stores a text under a key of one of the file's value maps, or takes the key's entry out.
class ZORValueChanges {
public:
    // The map of the file a change goes into.
    enum class Map : quint8 { ReadInfo, CustomTags, URLCustomTags };
    struct Change {
        Map map;
        QString key;
        std::optional<QString> value; // none: the entry goes
    };

    // Stores value under key; none stores "", as ZORAudioFile::setter() does.
    ZORValueChanges& set(const QString& key, const std::optional<QString>& value, Map map = Map::ReadInfo);
    // Takes the entry of key out of the map.
    ZORValueChanges& remove(const QString& key, Map map = Map::ReadInfo);

    const QList<Change>& changes() const { return m_changes; }
    bool isEmpty() const { return m_changes.isEmpty(); }

private:
    QList<Change> m_changes;
};
