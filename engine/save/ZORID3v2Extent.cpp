/*
 * Works out a tag's extent from its header bytes; each function checks isHeader() before it
 * indexes, so short or foreign input gives false or 0.
 */
#include "engine/save/ZORID3v2Extent.h"

namespace ZORID3v2Extent {

bool isHeader(const QByteArray& header) { return header.size() >= HeaderSize && header.startsWith("ID3"); }

bool hasFooter(const QByteArray& header)
{
    return isHeader(header) && header.at(3) == 4 && (header.at(5) & FooterFlag);
}

bool hasStrayFooterFlag(const QByteArray& header)
{
    return isHeader(header) && header.at(3) < 4 && (header.at(5) & FooterFlag);
}

qint64 bodySize(const QByteArray& header)
{
    if (!isHeader(header))
        return 0;
    qint64 size = 0;
    // Seven bits a byte, highest first: 00 00 02 01 gives 2 * 128 + 1 = 257.
    for (int i = 6; i < HeaderSize; ++i)
        size = size << 7 | (quint8(header.at(i)) & 0x7F);
    return size;
}

qint64 length(const QByteArray& header)
{
    if (!isHeader(header))
        return 0;
    return HeaderSize + bodySize(header) + (hasFooter(header) ? HeaderSize : 0);
}

} // namespace ZORID3v2Extent
