/*
 * Turns a column identifier and a file into the text a library cell shows, driven by one static
 * table of columns. That table feeds three lookups, built on first use and then shared: title and
 * width by identifier, the header menu's order, and the way each cell's text is read. The text
 * comes from the row number, the file's own getters or its read-info dictionary, and re-decoded
 * and dictionary values pass through the encoding conversion first. A separate lookup, generated
 * from the tag field list, maps keys to member getters; it serves the named reads and decides
 * which keys a named write accepts.
 */
#include "library/DQLibraryUtils.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "app/core/ZORExtension.h"
#include "platform/core/DQLocalizedString.h"

#include <QHash>

const QString DQLibraryStatusColumn = QStringLiteral("Status");
const QString DQLibraryNumberColumn = QStringLiteral("Number");
const QString DQLibraryTableSortDragType = QStringLiteral("application/x-orrelby-TableSortDragType");

namespace {

// How a cell's text is read. FileName and Duration come from the file itself, AsStored is the
// answer of getter() unchanged, ReDecoded takes the named getter's value through the encoding
// conversion, and General converts what dicReadInfo() holds.
enum class CellKind { FileName, Duration, AsStored, ReDecoded, General };

// For a ReDecoded row the identifier must also be a name in the tag field list: without a named
// getter the conversion receives nullopt instead of the file's value.
struct ColumnRow {
    const char* identifier;
    const char* titleKey;
    qint32 width;
    CellKind kind;
};

// In header-menu order; nullptr marks a separator.
constexpr ColumnRow kColumns[] = {
    {"fileName", "File Name", 100, CellKind::FileName},
    {"duration", "Duration", 70, CellKind::Duration},
    {"title", "Title", 100, CellKind::ReDecoded},
    {"artist", "Artist", 95, CellKind::ReDecoded},
    {"albumArtist", "Album Artist", 95, CellKind::ReDecoded},
    {"album", "Album", 95, CellKind::ReDecoded},
    {"date", "Year", 65, CellKind::AsStored},
    {"genre", "Genre", 85, CellKind::ReDecoded},
    {"track", "Track #", 65, CellKind::AsStored},
    {"publisher", "Publisher", 95, CellKind::ReDecoded},
    {"discNumber", "Disc #", 95, CellKind::General},
    {"composer", "Composer", 85, CellKind::ReDecoded},
    {"grouping", "Grouping", 85, CellKind::ReDecoded},
    {"copyright", "Copyright", 100, CellKind::ReDecoded},
    {"BPM", "BPM", 55, CellKind::General},
    {"comment", "Comments", 100, CellKind::ReDecoded},
    {"releaseTime", "Release Time", 65, CellKind::AsStored},
    {nullptr, nullptr, 0, CellKind::General},
    {"originArtist", "Original Artist", 100, CellKind::General},
    {"conductor", "Conductor", 80, CellKind::ReDecoded},
    {"lyricist", "Lyricist", 100, CellKind::General},
    {"originLyricist", "Original lyricist", 100, CellKind::General},
    {"originAlbum", "Original Album", 100, CellKind::General},
    {"encodedBy", "Encoded By", 80, CellKind::AsStored},
    {"encodingTool", "Encoding Tool", 100, CellKind::General},
    {"arranger", "Arranger", 100, CellKind::General},
    {"engineer", "Engineer", 100, CellKind::General},
    {"ISRC", "ISRC #", 100, CellKind::General},
    {"producer", "Producer", 100, CellKind::General},
    {"catalog", "Catalog #", 100, CellKind::General},
    {"radioStationName", "Radio station name", 100, CellKind::General},
    {"mood", "Mood", 80, CellKind::ReDecoded},
    {"mediaType", "Media Kind", 80, CellKind::ReDecoded},
    {"rating", "Rating", 100, CellKind::General},
    {nullptr, nullptr, 0, CellKind::General},
    {"podcastID", "Podcast ID", 100, CellKind::General},
    {"podcastDesc", "Podcast Description", 100, CellKind::General},
    {"podcastCategory", "Podcast Category", 100, CellKind::General},
    {"podcastURL", "Podcast URL", 100, CellKind::General},
    {nullptr, nullptr, 0, CellKind::General},
    {"sortTitle", "Sort Title", 100, CellKind::General},
    {"sortAlbum", "Sort Album", 100, CellKind::General},
    {"sortArtist", "Sort Artist", 100, CellKind::General},
    {"sortAlbumArtist", "Sort Album Artist", 100, CellKind::General},
    {"sortComposer", "Sort Composer", 100, CellKind::General},
    {nullptr, nullptr, 0, CellKind::General},
    {"fileInfoURL", "File info webpage", 100, CellKind::General},
    {"audioSrcURL", "Audio source webpage", 100, CellKind::General},
    {"artistURL", "Artist webpage", 100, CellKind::General},
    {"radioStationURL", "Radio station webpage", 100, CellKind::General},
    {"buyCDURL", "Buy CD webpage", 100, CellKind::General},
};

const QHash<QString, CellKind>& cellKinds()
{
    static const QHash<QString, CellKind> kinds = [] {
        QHash<QString, CellKind> map;
        for (const ColumnRow& row : kColumns) {
            // Separator rows have no identifier and so no entry; without this test they would all
            // be stored under one empty key.
            if (row.identifier)
                map.insert(QString::fromLatin1(row.identifier), row.kind);
        }
        return map;
    }();
    return kinds;
}

const QHash<QString, DQLibraryUtils::NamedGetter>& namedGetters()
{
// Expanding the field list with this macro gives one pair for each field: its name as text and a
// pointer to the member function of that name. The setter's name is not needed here.
#define ZOR_LIBRARY_GETTER(name, setterName) {QStringLiteral(#name), &ZORAudioFile::name},
    static const QHash<QString, DQLibraryUtils::NamedGetter> getters{ZOR_AUDIO_FILE_TAG_FIELDS(ZOR_LIBRARY_GETTER)};
#undef ZOR_LIBRARY_GETTER
    return getters;
}

} // namespace

const QMap<QString, DQLibraryUtils::ColumnInfo>& DQLibraryUtils::getColumnMap()
{
    // The titles are localized once, on the first call, and keep that language for the rest of the
    // run.
    static const QMap<QString, ColumnInfo> map = [] {
        QMap<QString, ColumnInfo> columns;
        for (const ColumnRow& row : kColumns) {
            if (row.identifier)
                columns.insert(QString::fromLatin1(row.identifier),
                               {DQLocalizedString(QString::fromLatin1(row.titleKey)), row.width});
        }
        return columns;
    }();
    return map;
}

const QStringList& DQLibraryUtils::getColumnKeys()
{
    static const QStringList keys = [] {
        QStringList list;
        for (const ColumnRow& row : kColumns)
            list.append(row.identifier ? QString::fromLatin1(row.identifier) : QString());
        return list;
    }();
    return keys;
}

QString DQLibraryUtils::getObjectValue(const ZORAudioFile& file, const QString& identifier, qint64 rowIndex)
{
    // The row number is padded to at least two digits: rowIndex 0 gives "01", 9 gives "10" and 99
    // gives "100".
    if (identifier == DQLibraryNumberColumn)
        return QString::asprintf("%02lld", static_cast<long long>(rowIndex + 1));
    // An identifier that is not in the table counts as General, so its text is whatever the
    // dictionary holds under that key, if anything.
    switch (cellKinds().value(identifier, CellKind::General)) {
    case CellKind::FileName:
        return file.fileName();
    case CellKind::Duration:
        return GlobalFun::getTimeStringBySecond(file.duration());
    case CellKind::AsStored:
        return file.getter(identifier);
    case CellKind::ReDecoded:
        return ZORExtension::convertValueToGEncoding(file, identifier, namedValue(file, identifier));
    case CellKind::General:
        break;
    }
    return ZORExtension::convertValueToGEncoding(file, identifier, file.dicReadInfo().value(identifier));
}

bool DQLibraryUtils::isEditableColumn(const QString& identifier)
{
    // The list names the exceptions, so an identifier unknown to the column table counts as
    // editable.
    static const QStringList fixed{QStringLiteral("fileName"), DQLibraryStatusColumn, DQLibraryNumberColumn,
                                   QStringLiteral("duration")};
    return !fixed.contains(identifier);
}

std::optional<QString> DQLibraryUtils::namedValue(const ZORAudioFile& file, const QString& key)
{
    const NamedGetter getter = namedGetter(key);
    if (!getter)
        return std::nullopt;
    return (file.*getter)();
}

DQLibraryUtils::NamedGetter DQLibraryUtils::namedGetter(const QString& key)
{
    return namedGetters().value(key, nullptr);
}

bool DQLibraryUtils::setNamedValue(ZORAudioFile& file, const QString& key, const QString& value)
{
    // The getter serves only as a membership test here: a key without one leaves the file
    // untouched, and the value itself goes in by key.
    if (!namedGetter(key))
        return false;
    file.setter(key, value);
    return true;
}
