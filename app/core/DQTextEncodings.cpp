/*
 * Builds a table of text encodings keyed by display name, and sorts such names into groups.
 * makeTable() keeps the rows of kRows whose codec Qt can decode; gEncodingTable() runs it on first
 * use and returns the same map from then on. gDefaultEncodingName() finds the UTF-8 entry in that
 * map, also once. groupEncodingNames() does not touch the table and works on the names it is
 * given.
 */
#include "app/core/DQTextEncodings.h"
#include "platform/core/DQLog.h"

#include <QDebug>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The name is more than a label: it is the key in the table, and its wording decides the group in
// groupEncodingNames(). The codec is the name handed to QStringDecoder.
struct Row {
    quint32 number;
    const char* name;
    const char* codec;
};

// The encodings whose codec names the system's converter library accepts.
constexpr Row kRows[] = {
    {0x100, "Unicode (UTF-16)", "utf-16"},
    {0x10000100, "Unicode (UTF-16BE)", "utf-16be"},
    {0x14000100, "Unicode (UTF-16LE)", "utf-16le"},
    {0xC000100, "Unicode (UTF-32)", "utf-32"},
    {0x18000100, "Unicode (UTF-32BE)", "utf-32be"},
    {0x1C000100, "Unicode (UTF-32LE)", "utf-32le"},
    {0x4000100, "Unicode (UTF-7)", "utf-7"},
    {0x8000100, "Unicode (UTF-8)", "utf-8"},
    {0x632, "Chinese (GB 18030)", "gb18030"},
    {0x830, "Chinese (ISO 2022-CN)", "iso-2022-cn"},
    {0x831, "Chinese (ISO 2022-CN-EXT)", "iso-2022-cn-ext"},
    {0x930, "Simplified Chinese (GB 2312)", "gb2312"},
    {0xA05, "Simplified Chinese (HZ GB 2312)", "hz-gb-2312"},
    {0x421, "Simplified Chinese (Windows, DOS)", "cp936"},
    {0xA06, "Traditional Chinese (Big 5 HKSCS)", "big5-hkscs"},
    {0xA03, "Traditional Chinese (Big 5)", "big5"},
    {0x931, "Traditional Chinese (EUC)", "euc-tw"},
    {0x423, "Traditional Chinese (Windows, DOS)", "cp950"},
    {0x920, "Japanese (EUC)", "euc-jp"},
    {0x820, "Japanese (ISO 2022-JP)", "iso-2022-jp"},
    {0x822, "Japanese (ISO 2022-JP-1)", "iso-2022-jp-1"},
    {0x821, "Japanese (ISO 2022-JP-2)", "iso-2022-jp-2"},
    {0xA01, "Japanese (Shift JIS)", "shift_jis"},
    {0x420, "Japanese (Windows, DOS)", "cp932"},
    {0x600, "Western (ASCII)", "us-ascii"},
    {0x410, "Western (DOS Latin 1)", "cp850"},
    {0xC02, "Western (EBCDIC Latin 1)", "ibm037"},
    {0x201, "Western (ISO Latin 1)", "iso-8859-1"},
    {0x203, "Western (ISO Latin 3)", "iso-8859-3"},
    {0x20F, "Western (ISO Latin 9)", "iso-8859-15"},
    {0x0, "Western (Mac OS Roman)", "macintosh"},
    {0x500, "Western (Windows Latin 1)", "windows-1252"},
    {0x419, "Arabic (DOS)", "cp864"},
    {0x206, "Arabic (ISO 8859-6)", "iso-8859-6"},
    {0x506, "Arabic (Windows)", "windows-1256"},
    {0x406, "Baltic (DOS)", "cp775"},
    {0x20D, "Baltic (ISO Latin 7)", "iso-8859-13"},
    {0x507, "Baltic (Windows)", "windows-1257"},
    {0x418, "Canadian French (DOS)", "cp863"},
    {0x20E, "Celtic (ISO Latin 8)", "iso-8859-14"},
    {0x412, "Central European (DOS Latin 2)", "cp852"},
    {0x202, "Central European (ISO Latin 2)", "iso-8859-2"},
    {0x204, "Central European (ISO Latin 4)", "iso-8859-4"},
    {0x1D, "Central European (Mac OS)", "x-mac-centraleurroman"},
    {0x501, "Central European (Windows Latin 2)", "windows-1250"},
    {0x413, "Cyrillic (DOS)", "cp855"},
    {0x205, "Cyrillic (ISO 8859-5)", "iso-8859-5"},
    {0xA02, "Cyrillic (KOI8-R)", "koi8-r"},
    {0x7, "Cyrillic (Mac OS)", "x-mac-cyrillic"},
    {0x502, "Cyrillic (Windows)", "windows-1251"},
    {0x411, "Greek (DOS Greek 1)", "cp851"},
    {0x41C, "Greek (DOS Greek 2)", "cp869"},
    {0x405, "Greek (DOS)", "cp737"},
    {0x207, "Greek (ISO 8859-7)", "iso-8859-7"},
    {0x6, "Greek (Mac OS)", "x-mac-greek"},
    {0x503, "Greek (Windows)", "windows-1253"},
    {0x417, "Hebrew (DOS)", "cp862"},
    {0x208, "Hebrew (ISO 8859-8)", "iso-8859-8"},
    {0x505, "Hebrew (Windows)", "windows-1255"},
    {0x416, "Icelandic (DOS)", "cp861"},
    {0x940, "Korean (EUC)", "euc-kr"},
    {0x840, "Korean (ISO 2022-KR)", "iso-2022-kr"},
    {0x422, "Korean (Windows, DOS)", "cp949"},
    {0x400, "Latin-US (DOS)", "cp437"},
    {0x41A, "Nordic (DOS)", "cp865"},
    {0x20A, "Nordic (ISO Latin 6)", "iso-8859-10"},
    {0x415, "Portuguese (DOS)", "cp860"},
    {0x41B, "Russian (DOS)", "cp866"},
    {0x20B, "Thai (ISO 8859-11)", "iso-8859-11"},
    {0x41D, "Thai (Windows, DOS)", "cp874"},
    {0x414, "Turkish (DOS)", "cp857"},
    {0x209, "Turkish (ISO Latin 5)", "iso-8859-9"},
    {0x23, "Turkish (Mac OS)", "x-mac-turkish"},
    {0x504, "Turkish (Windows Latin 5)", "windows-1254"},
    {0xA08, "Ukrainian (KOI8-U)", "koi8-u"},
    {0x508, "Vietnamese (Windows)", "windows-1258"},
};

QMap<QString, DQTextEncoding> makeTable()
{
    QMap<QString, DQTextEncoding> table;
    for (const Row& row : kRows) {
        // Which codecs are known depends on the Qt build and its converter library, so the table
        // can be shorter on one system than on another.
        if (!QStringDecoder(row.codec).isValid())
            continue;
        const QString name = QString::fromLatin1(row.name);
        // The map orders its entries by name, so the order of kRows is lost; two rows of the same
        // name would leave only the later one.
        table.insert(name, DQTextEncoding{row.number, name, QString::fromLatin1(row.codec)});
    }
    return table;
}

// Searches by number, so the row's display name can be reworded freely. The result is empty when
// the table holds no such entry.
QString findDefaultName()
{
    for (const DQTextEncoding& encoding : gEncodingTable()) {
        if (encoding.number == DQUTF8EncodingNumber) {
            qCDebug(DQLog).noquote() << "default encoding name:" << encoding.name;
            return encoding.name;
        }
    }
    return QString();
}

} // namespace

const QMap<QString, DQTextEncoding>& gEncodingTable()
{
    // Built on the first call, so it does not depend on the order in which globals are set up. The
    // reference stays valid until the program ends.
    static const QMap<QString, DQTextEncoding> table = makeTable();
    return table;
}

const QString& gDefaultEncodingName()
{
    static const QString name = findDefaultName();
    return name;
}

// Puts each name under every title it contains, whatever the case: "Simplified Chinese (EUC)"
// would go to Chinese, while "Korean (EUC)" matches no title and goes to Others. Groups come in a
// fixed order and are returned even when empty.
QList<DQEncodingGroup> groupEncodingNames(const QStringList& names)
{
    QList<DQEncodingGroup> groups{{QStringLiteral("Unicode"), {}},
                                  {QStringLiteral("Chinese"), {}},
                                  {QStringLiteral("Japanese"), {}},
                                  {QStringLiteral("Western"), {}}};
    // Kept apart during the matching, so that its title is never searched for, and appended last.
    DQEncodingGroup others{QStringLiteral("Others"), {}};
    for (const QString& name : names) {
        bool grouped = false;
        // The search goes on after a match, so a name that contains two titles is listed in both
        // groups.
        for (DQEncodingGroup& group : groups) {
            if (name.contains(group.title, Qt::CaseInsensitive)) {
                group.names.append(name);
                grouped = true;
            }
        }
        if (!grouped)
            others.names.append(name);
    }
    groups.append(others);
    for (DQEncodingGroup& group : groups) {
        // Ignores case, unlike the order of the table's keys, so the names are sorted here even if
        // they come from it.
        std::sort(group.names.begin(), group.names.end(),
                  [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    }
    return groups;
}
