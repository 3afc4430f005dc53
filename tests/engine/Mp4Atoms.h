#pragma once

#include "engine/ZORM4AAudioFile.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <ostream>

namespace testsupport {

// The metadata items of an MP4 file as mutagen reads and writes them, so that what the
// engine writes through TagLib is checked by another reader.
class Mp4Atoms {
public:
    // One data atom of an item: its data type (1 UTF-8 text, 21 integer, 0 implicit,
    // 13 JPEG, 14 PNG) and payload.
    struct Data {
        int type = 0;
        QByteArray payload;
        bool operator==(const Data&) const = default;
        friend void PrintTo(const Data& d, std::ostream* os) { *os << d.type << ":" << d.payload.toHex().constData(); }
    };
    using DataList = QList<Data>;
    // Item name ("©nam", "----:com.apple.iTunes:MOOD") to its data atoms.
    using Items = QMap<QString, DataList>;

    static Data text(const QString& value) { return {1, value.toUtf8()}; }
    // A big-endian integer of that many bytes.
    static Data integer(quint64 value, int bytes);
    static Data hex(int type, const char* payload) { return {type, QByteArray::fromHex(payload)}; }

    // None when the file has no item list.
    static std::optional<Items> dump(const QString& path);
    // Sets each item (none removes it), leaving the others.
    static void write(const QString& path, const QMap<QString, std::optional<DataList>>& items);
    // Gives the file's atoms a layout other muxers write: "long-item-headers" (every item of the
    // item list in a 64-bit header), "quicktime-keys" (a QuickTime metadata list in moov, with
    // a title, artist and album, beside the iTunes one), "latin1-name" (a freeform item
    // "----:com.apple.iTunes:ünïcode" whose name is in Latin-1 bytes).
    static void layout(const QString& path, const char* name);
};

// A fresh file object for the path, made as the factory makes one.
std::shared_ptr<ZORM4AAudioFile> openM4A(const QString& path, DQError* error = nullptr);

} // namespace testsupport
