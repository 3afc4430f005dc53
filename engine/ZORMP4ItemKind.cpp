/*
 * Ties the name of an MP4 metadata atom to the kind of value it holds, and converts that value to
 * a number or from a text. A caller first gets the kind from kindOfName, then hands it to numberOf
 * to read an item or to itemWithText to build one. Neither of these sees the name, so a wrong kind
 * is not noticed here. Both return none where the kind has no such form.
 */
#include "engine/ZORMP4ItemKind.h"

#include "engine/DQString.h"
#include "engine/ZORTagLibBridge.h"

#include <QHash>

#include <taglib/mp4item.h>

namespace {

// The typed atoms of TagLib's MP4 layer; every other name holds text.
const QHash<QString, ZORMP4ItemKind::Kind>& typedAtoms()
{
    using K = ZORMP4ItemKind;
    static const QHash<QString, K::Kind> atoms{
        {QStringLiteral("trkn"), K::IntPair},  {QStringLiteral("disk"), K::IntPair},
        {QStringLiteral("cpil"), K::Flag},     {QStringLiteral("pgap"), K::Flag},
        {QStringLiteral("pcst"), K::Flag},     {QStringLiteral("hdvd"), K::Flag},
        {QStringLiteral("shwm"), K::Flag},     {QStringLiteral("tmpo"), K::Int16},
        {QStringLiteral("©mvi"), K::Int16},    {QStringLiteral("©mvc"), K::Int16},
        {QStringLiteral("tvsn"), K::UInt32},   {QStringLiteral("tves"), K::UInt32},
        {QStringLiteral("cnID"), K::UInt32},   {QStringLiteral("sfID"), K::UInt32},
        {QStringLiteral("atID"), K::UInt32},   {QStringLiteral("geID"), K::UInt32},
        {QStringLiteral("cmID"), K::UInt32},   {QStringLiteral("plID"), K::Int64},
        {QStringLiteral("stik"), K::Byte},     {QStringLiteral("rtng"), K::Byte},
        {QStringLiteral("akID"), K::Byte},     {QStringLiteral("rate"), K::TextOrInteger},
        {QStringLiteral("covr"), K::Cover},
    };
    return atoms;
}

} // namespace

ZORMP4ItemKind::Kind ZORMP4ItemKind::kindOfName(const QString& itemName)
{
    // Tested before the table, so a free-form name counts whatever follows its four dashes.
    if (itemName.startsWith(QLatin1String("----")))
        return FreeForm;
    return typedAtoms().value(itemName, Text);
}

bool ZORMP4ItemKind::isNumeric(Kind kind)
{
    // TextOrInteger is left out because its answer depends on the item: numberOf may still find a
    // number in it.
    return kind == Flag || kind == Int16 || kind == Byte || kind == UInt32 || kind == Int64;
}

std::optional<qint64> ZORMP4ItemKind::numberOf(const TagLib::MP4::Item& item, Kind kind)
{
    switch (kind) {
    case Flag:
        return item.toBool() ? 1 : 0;
    case Int16:
        return item.toInt();
    case Byte:
        return item.toByte();
    case UInt32:
        return item.toUInt();
    case Int64:
        return item.toLongLong();
    case TextOrInteger:
        // Without any string the item is read as an integer; with one, the caller has to read it
        // as text.
        if (item.toStringList().isEmpty())
            return item.toInt();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<TagLib::MP4::Item> ZORMP4ItemKind::itemWithText(Kind kind, const QString& text)
{
    const qint64 number = DQString::longLongValue(text);
    switch (kind) {
    case IntPair: {
        const QStringList parts = text.split(u'/');
        // "3/12" gives 3 and 12, "3" gives 3 and 0, "1/2/3" gives none. A split yields at least
        // one part even for empty text, so at(0) is valid.
        if (parts.size() > 2)
            return std::nullopt;
        return TagLib::MP4::Item(DQString::intValue(parts.at(0)), parts.size() == 2 ? DQString::intValue(parts.at(1)) : 0);
    }
    case Flag:
        return TagLib::MP4::Item(DQString::boolValue(text));
    case Int16:
        // Narrowing wraps instead of clamping: 70000 becomes 4464 here, and 300 becomes 44 in the
        // byte case below.
        return TagLib::MP4::Item(int(qint16(number)));
    case Byte:
        return TagLib::MP4::Item(static_cast<unsigned char>(number));
    case UInt32:
        return TagLib::MP4::Item(static_cast<unsigned int>(number));
    case Int64:
        return TagLib::MP4::Item(static_cast<long long>(number));
    case Cover:
        return std::nullopt;
    case Text:
    case TextOrInteger:
    case FreeForm:
        break;
    }
    // TextOrInteger also ends here, so it is written as a string even when the text is a number.
    return TagLib::MP4::Item(TagLib::StringList(ZORTagLibBridge::toTagLib(text)));
}
