#include "engine/DQString.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace DQString {

namespace {

bool isLatin1(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

QString stringWithEncoding(const QString& text, const QString& encodingName)
{
    if (!isLatin1(text))
        return text;
    QByteArray bytes = text.toLatin1();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    QStringDecoder decoder(encodingName.toLatin1().constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return text;
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return text;
    return decoded;
}

QByteArray isoLatin1CString(const QString& text)
{
    if (isLatin1(text))
        return text.toLatin1();
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QByteArray utf8 = encoder.encode(text);
    if (encoder.hasError())
        return {};
    return utf8;
}

} // namespace DQString
