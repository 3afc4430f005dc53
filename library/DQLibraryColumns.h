#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The user's column set and the remembered column widths, both kept in the user defaults.
class DQLibraryColumns {
public:
    static const QString kColumnsKey; // "CustomColumnsDefKey1"
    static const QString kWidthsKey;  // "CustomColumnsWidthCacheKey"
    static constexpr qint32 kMinWidth = 40;
    static constexpr qint32 kMaxWidth = 600;

    static QStringList defaultColumns();
    // The stored set, with older forms repaired and stored back; empty when absent.
    static QStringList getColumnsFromUserdefaults();
    // Whether the stored set is empty or the default set.
    static bool isDefaultTagColums();
    // Whether a stored set comes from an older version (its first entry is a number).
    static bool isOldVersion(const QVariantList& columns);
    // Stores the set; true when it differed from the stored one.
    static bool resetTableColumnsWithNewCols(const QStringList& columns);
    // Puts the default set in place of an empty stored set, so that the columns shown are
    // always the stored ones.
    static void seedEmptyColumns();

    // The set with the column added after the table column at clickedIndex (the first two
    // table columns are the fixed ones).
    static QStringList columnsByInserting(const QStringList& columns, const QString& identifier, qint64 clickedIndex);

    // The width a new column gets: the remembered one when it lies in 41..999, else the
    // default width; never outside the column's limits.
    static qint32 widthForColumn(const QString& identifier);
    // The remembered width, when it lies in 41..999.
    static std::optional<qint32> cachedWidth(const QString& identifier);
    // Remembers every table column's width and saves at once.
    static void storeWidths(const QMap<QString, double>& widths);
    // Re-reads the remembered widths from the defaults (only a dictionary is taken).
    static void reloadWidthCache();
};
