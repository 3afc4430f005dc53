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

// Lenient number reading as the tag fields need it: leading white space and an optional sign,
// then the leading decimal digits (anything after them is ignored); 0 when there are none.
// Values beyond the type's range saturate.
qint32 intValue(const QString& text);
qint64 longLongValue(const QString& text);
// A decimal number from the longest numeric prefix in the C locale ("02.50x" is 2.5), with an
// optional exponent; 0 when the text does not start with a number.
double doubleValue(const QString& text);
// A flag: after white space, an optional sign and leading zeros, true when the text goes on
// with "Y", "y", "T", "t" or a digit 1 to 9.
bool boolValue(const QString& text);

} // namespace DQString
