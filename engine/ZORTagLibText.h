#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <taglib/tstring.h>

// How text and paths cross between Qt and TagLib.
namespace ZORTagLibText {

// Text as TagLib keeps it, by Unicode characters (so "©nam" stays four characters).
inline TagLib::String toTagLib(const QString& text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

inline QString fromTagLib(const TagLib::String& text)
{
    return QString::fromStdString(text.to8Bit(true));
}

// A path in the file system's own encoding.
inline QByteArray encodedPath(const QString& path)
{
    return QFile::encodeName(path);
}

} // namespace ZORTagLibText
