#pragma once

#include <QByteArray>
#include <QString>

// Text helpers of the tag readers and writers.
namespace DQString {

// Re-decodes text that was read as ISO Latin-1 but whose bytes meant another encoding
// (an IANA name such as "GBK" or "windows-1251"). The Latin-1 bytes, up to the first zero
// byte, are decoded in that encoding; text with any character beyond Latin-1, an unknown
// encoding or bytes that are not valid in it leave the text unchanged.
QString stringWithEncoding(const QString& text, const QString& encodingName);

// The 8-bit form in which names cross to TagLib: the Latin-1 bytes when every character has
// one, else the UTF-8 bytes, else (text that is not valid Unicode) no bytes.
QByteArray isoLatin1CString(const QString& text);

// The leading integer of a text: white space skipped, an optional sign, then digits; 0 when
// no digit follows; clamped to the 32-bit range ("3/12" gives 3, "2019-05-01" gives 2019).
qint32 intValue(const QString& text);

} // namespace DQString
