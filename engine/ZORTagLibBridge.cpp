#include "engine/ZORTagLibBridge.h"

#include "engine/DQString.h"

#include <QFile>
#include <QStringEncoder>

namespace ZORTagLibBridge {

QString toQString(const TagLib::String& text)
{
    const std::string utf8 = text.to8Bit(true);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

TagLib::String toTagLib(const QString& text)
{
    return TagLib::String(toByteVector(text.toUtf8()), TagLib::String::UTF8);
}

std::optional<TagLib::String> toTagLibChecked(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QByteArray utf8 = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return TagLib::String(toByteVector(utf8), TagLib::String::UTF8);
}

TagLib::String nameString(const QString& name)
{
    return TagLib::String(toByteVector(DQString::isoLatin1CString(name)), TagLib::String::Latin1);
}

QString latin1ToQString(const TagLib::ByteVector& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QByteArray toByteArray(const TagLib::ByteVector& bytes)
{
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

TagLib::ByteVector toByteVector(const QByteArray& bytes)
{
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
}

QByteArray fileName(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace ZORTagLibBridge
