#pragma once

#include <QString>

#include <optional>

namespace TagLib::MP4 {
class Item;
}

// The kind of value an MP4 metadata item holds. The container fixes it by the item's name,
// so a reader must pick the accessor and a writer the item by name: TagLib keeps the number
// of a text or cover item undefined, and renders each named atom through its own kind.
class ZORMP4ItemKind {
public:
    enum Kind {
        Text,
        TextOrInteger,
        IntPair,
        Flag,
        Int16,
        Byte,
        UInt32,
        Int64,
        Cover,
        FreeForm,
    };

    static Kind kindOfName(const QString& itemName);
    static bool isNumeric(Kind kind);

    // The number a numeric item holds; none for the other kinds.
    static std::optional<qint64> numberOf(const TagLib::MP4::Item& item, Kind kind);

    // The item of that kind for a text: numbers from the leading decimal number, narrowed to
    // the atom's width; flags by the flag rule; text as one string. Pairs take "n" or "n/m";
    // none for anything else, and for covers.
    static std::optional<TagLib::MP4::Item> itemWithText(Kind kind, const QString& text);
};
