#pragma once

#include "engine/ZORAudioFile.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The two leading columns of the library table, never removed, offered or edited.
extern const QString DQLibraryStatusColumn;
extern const QString DQLibraryNumberColumn;
// The private type of a row drag inside the library table; it carries no data.
extern const QString DQLibraryTableSortDragType;

// The library's column vocabulary and the text of each cell (also what the CSV export writes).
class DQLibraryUtils {
public:
    struct ColumnInfo {
        QString title; // localized
        qint32 width = 0;
    };

    // Every tag column by identifier.
    static const QMap<QString, ColumnInfo>& getColumnMap();
    // The header menu's order: the identifiers in five groups, "" between neighbouring groups.
    static const QStringList& getColumnKeys();
    // The text of one cell; rowIndex counts the shown list from 0.
    static QString getObjectValue(const ZORAudioFile& file, const QString& identifier, qint64 rowIndex);
    // Whether a cell of the column may be edited in place.
    static bool isEditableColumn(const QString& identifier);

    // The named accessor of a tag field: none when the field is absent, and also when the key
    // has no accessor of its own.
    static std::optional<QString> namedValue(const ZORAudioFile& file, const QString& key);
    // The named getter itself, for reading one field of many files; null when the key has none.
    using NamedGetter = std::optional<QString> (ZORAudioFile::*)() const;
    static NamedGetter namedGetter(const QString& key);
    // Stores through setter(), which recomputes the dirty state; false when the key has no
    // named accessor.
    static bool setNamedValue(ZORAudioFile& file, const QString& key, const QString& value);
};
