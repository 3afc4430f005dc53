#include "engine/ZORTagLibBridge.h"

#include "engine/DQString.h"

#include <QFile>
#include <QStringEncoder>
#include <QStringList>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// TagLib keeps a text as UTF-16 units, one per wchar_t. Texts without surrogates cross unit for
// unit, with one allocation; the others take the UTF-8 way, which also settles lone surrogates.
bool isSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// TagLib's wide-string constructor takes the machine's own byte order under this name.
constexpr TagLib::String::Type NativeUTF16 = TagLib::String::UTF16BE;

// The reused buffer keeps no more than this from one text to the next.
constexpr size_t KeptWideUnits = 1 << 16;

// The text in the reused buffer, which a long text does not leave behind.
TagLib::String fromWide(std::wstring& wide)
{
    TagLib::String text(wide, NativeUTF16);
    if (wide.capacity() > KeptWideUnits)
        std::wstring().swap(wide);
    return text;
}

// Units below limit cross as they are into the reused buffer; false when one does not.
bool unitsToWide(const QString& text, char32_t limit, std::wstring& wide)
{
    wide.resize(static_cast<size_t>(text.size()));
    const QChar* units = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = units[i].unicode();
        if (unit >= limit || isSurrogate(unit))
            return false;
        wide[static_cast<size_t>(i)] = wchar_t(unit);
    }
    return true;
}

} // namespace

namespace ZORTagLibBridge {

QString toQString(const TagLib::String& text)
{
    const wchar_t* units = text.toCWString();
    const auto size = static_cast<qsizetype>(text.size());
    QString out(size, Qt::Uninitialized);
    QChar* outUnits = out.data();
    for (qsizetype i = 0; i < size; ++i) {
        if (isSurrogate(char32_t(units[i]))) {
            const std::string utf8 = text.to8Bit(true);
            return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        }
        outUnits[i] = QChar(char16_t(units[i]));
    }
    return out;
}

// Joined as Qt strings: TagLib's own join copies the text once more, four bytes a character.
QString joinedText(const TagLib::StringList& values)
{
    if (values.size() <= 1)
        return toQString(values.isEmpty() ? TagLib::String() : values.front());
    QStringList parts;
    parts.reserve(qsizetype(values.size()));
    for (const TagLib::String& value : values)
        parts.append(toQString(value));
    return parts.join(QLatin1Char(' '));
}

TagLib::String toTagLib(const QString& text)
{
    thread_local std::wstring wide;
    if (unitsToWide(text, 0x10000, wide))
        return fromWide(wide);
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
    // A Latin-1 name's bytes are its characters.
    thread_local std::wstring wide;
    if (unitsToWide(name, 0x100, wide))
        return fromWide(wide);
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

ZORReadStream::ZORReadStream(const QString& path)
    : ZORReadStream(openRegular(path))
{
}

ZORReadStream::ZORReadStream(int fd)
    : TagLib::FileStream(fd, true)
{
    // The stream owns the descriptor only once it opened on it.
    if (!isOpen() && fd >= 0)
        ::close(fd);
}

int ZORReadStream::openRegular(const QString& path)
{
    const int fd = ::open(ZORTagLibBridge::fileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        return fd;
    ::close(fd);
    errno = EINVAL;
    return -1;
}
