/*
 * Keeps the identifiers of the shown columns and their remembered widths in the user defaults. The
 * column set is read from the defaults on each call, and reading can also write: a set in an older
 * form is repaired and stored back. Widths come from a map in memory, which reloadWidthCache and
 * storeWidths fill, so one of them must run before remembered widths take effect.
 */
#include "library/DQLibraryColumns.h"

#include "library/DQLibraryUtils.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/DQLog.h"

#include <QDebug>

#include <algorithm>

const QString DQLibraryColumns::kColumnsKey = QStringLiteral("CustomColumnsDefKey1");
const QString DQLibraryColumns::kWidthsKey = QStringLiteral("CustomColumnsWidthCacheKey");

namespace {

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standard();
}

// The remembered widths, read on the main thread only.
QVariantMap& widthCache()
{
    static QVariantMap cache;
    return cache;
}

QStringList toStringList(const QVariantList& list)
{
    QStringList result;
    result.reserve(list.size());
    for (const QVariant& value : list)
        result.append(value.toString());
    return result;
}

} // namespace

QStringList DQLibraryColumns::defaultColumns()
{
    return {QStringLiteral("fileName"), QStringLiteral("duration"), QStringLiteral("artist"),
            QStringLiteral("track"), QStringLiteral("date")};
}

bool DQLibraryColumns::isOldVersion(const QVariantList& columns)
{
    // Only the first entry is tested, so an empty set is not old and is left for seedEmptyColumns.
    if (columns.isEmpty())
        return false;
    const auto type = columns.first().typeId();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double
        || type == QMetaType::UInt || type == QMetaType::ULongLong;
}

QStringList DQLibraryColumns::getColumnsFromUserdefaults()
{
    const QVariant stored = defaults().objectForKey(kColumnsKey);
    // An absent value fails this test too and gives the empty set.
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList)
        return {};
    const QVariantList list = stored.toList();
    if (isOldVersion(list)) {
        qCDebug(DQLog) << "custom col isOldVersion";
        // The numbers are not translated into identifiers; the whole set gives way to the default
        // one.
        defaults().setObject(kColumnsKey, defaultColumns());
        return defaultColumns();
    }
    QStringList columns = toStringList(list);
    // The lookup is case-sensitive, so a set that already holds "fileName" is not written again.
    const qsizetype lower = columns.indexOf(QStringLiteral("filename"));
    if (lower >= 0) {
        columns[lower] = QStringLiteral("fileName");
        defaults().setObject(kColumnsKey, columns);
        return columns;
    }
    qCDebug(DQLog) << "getColumnsFromUserdefaults :" << columns;
    return columns;
}

bool DQLibraryColumns::isDefaultTagColums()
{
    const QStringList columns = getColumnsFromUserdefaults();
    return columns.isEmpty() || columns == defaultColumns();
}

bool DQLibraryColumns::resetTableColumnsWithNewCols(const QStringList& columns)
{
    // Order counts: the same columns in another order are stored as a new set.
    if (columns == getColumnsFromUserdefaults())
        return false;
    defaults().setObject(kColumnsKey, columns);
    return true;
}

void DQLibraryColumns::seedEmptyColumns()
{
    if (getColumnsFromUserdefaults().isEmpty())
        defaults().setObject(kColumnsKey, defaultColumns());
}

QStringList DQLibraryColumns::columnsByInserting(const QStringList& columns, const QString& identifier,
                                                 qint64 clickedIndex)
{
    QStringList result = columns;
    // Table column 2 is entry 0 of the set, so a click on 3 inserts at 2. Clicks on 0 or 1 insert
    // at the front, and with five columns a click on 9 inserts at 5, the end.
    const qsizetype position = clickedIndex < 2 ? 0 : std::min<qsizetype>(clickedIndex - 1, result.size());
    result.insert(position, identifier);
    return result;
}

std::optional<qint32> DQLibraryColumns::cachedWidth(const QString& identifier)
{
    const QVariant value = widthCache().value(identifier);
    if (!value.isValid())
        return std::nullopt;
    const auto width = static_cast<qint32>(value.toDouble());
    if (width <= 40 || width >= 1000)
        return std::nullopt;
    return width;
}

qint32 DQLibraryColumns::widthForColumn(const QString& identifier)
{
    // The limits here are narrower than those of the cache: a remembered 800 is accepted but comes
    // out as 600.
    const qint32 width = cachedWidth(identifier).value_or(DQLibraryUtils::getColumnMap().value(identifier).width);
    return std::clamp(width, kMinWidth, kMaxWidth);
}

void DQLibraryColumns::storeWidths(const QMap<QString, double>& widths)
{
    // The stored map is replaced as a whole, so a column missing from widths loses its remembered
    // width.
    QVariantMap map;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        map.insert(it.key(), it.value());
    defaults().setObject(kWidthsKey, map);
    defaults().synchronize();
    reloadWidthCache();
}

void DQLibraryColumns::reloadWidthCache()
{
    const QVariant stored = defaults().objectForKey(kWidthsKey);
    widthCache() = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap();
}
