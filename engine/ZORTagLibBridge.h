#pragma once

#include <QByteArray>
#include <QString>

#include <taglib/tbytevector.h>
#include <taglib/tfilestream.h>
#include <taglib/tstring.h>
#include <taglib/tstringlist.h>

#include <optional>

// How text and bytes cross between Qt and TagLib: values as UTF-8, item, frame and
// attribute names in their isoLatin1CString() form, paths in the file system's encoding.
namespace ZORTagLibBridge {

QString toQString(const TagLib::String& text);
// Several values of a frame, item or field as one text: joined by one blank.
QString joinedText(const TagLib::StringList& values);
// The value as UTF-8.
TagLib::String toTagLib(const QString& text);
// The same, or none for text that has no UTF-8 form (a lone surrogate).
std::optional<TagLib::String> toTagLibChecked(const QString& text);
// A name as Latin-1 text made of its isoLatin1CString() bytes.
TagLib::String nameString(const QString& name);
// The bytes taken as Latin-1 characters, one each (frame identifiers, MIME types).
QString latin1ToQString(const TagLib::ByteVector& bytes);
QByteArray toByteArray(const TagLib::ByteVector& bytes);
TagLib::ByteVector toByteVector(const QByteArray& bytes);
// A path as TagLib's file classes open it.
QByteArray fileName(const QString& path);

} // namespace ZORTagLibBridge

// A TagLib stream over the file at path for reading, open only when it is a regular file. It is
// opened without waiting (the open of a pipe waits for a writer, and a device's reads never
// end) and checked on its descriptor, so nothing swapped in after a look at the path gets in.
class ZORReadStream : public TagLib::FileStream {
public:
    explicit ZORReadStream(const QString& path);

    // The descriptor of the file at path opened for reading, when it is a regular file; -1 when
    // it cannot be opened (errno says why) or is of another kind (errno EINVAL).
    static int openRegular(const QString& path);

private:
    explicit ZORReadStream(int fd);
};
