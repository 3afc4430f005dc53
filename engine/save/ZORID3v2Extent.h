#pragma once

#include <QByteArray>
#include <QtGlobal>

// Where an ID3v2 tag ends, from its ten-byte header: the one rule every reader of the file's
// layout follows (the layout of the audio, the APE tag before the audio, the inventory, the
// corrections and the content sniffing). A footer follows the frames only in ID3v2.4, whose
// flag 0x10 says so; in the versions before, that bit means nothing, and a stray one is no
// footer (TagLib honours it in every version, so the corrections clear it for TagLib).
namespace ZORID3v2Extent {

constexpr qint64 HeaderSize = 10;
constexpr char FooterFlag = 0x10;

// Whether the bytes start with an ID3v2 header ("ID3" and the other seven bytes).
bool isHeader(const QByteArray& header);
// Whether the tag of that header has a footer: an ID3v2.4 tag with the footer flag.
bool hasFooter(const QByteArray& header);
// Whether the header carries the footer flag in a version that has no footer.
bool hasStrayFooterFlag(const QByteArray& header);
// The size its header gives the tag's frames, padding and extended header.
qint64 bodySize(const QByteArray& header);
// The whole tag's length, header and footer included; 0 where header is no ID3v2 header.
qint64 length(const QByteArray& header);

} // namespace ZORID3v2Extent
