/*
 * Walks the objects of an ASF header in file order and takes channels, sample rate and bitrate
 * from the first stream object marked as audio. The walk trusts no declared size before it has
 * been checked against the header's end, and it gives up with no result at the first one that does
 * not fit.
 */
#include "engine/save/ZORASFStreams.h"

#include <QByteArray>
#include <QtEndian>

#include <taglib/tfile.h>

namespace {

const QByteArray HeaderGuid("\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c", 16);
const QByteArray StreamPropertiesGuid("\x91\x07\xdc\xb7\xb7\xa9\xcf\x11\x8e\xe6\x00\xc0\x0c\x20\x53\x65", 16);
const QByteArray AudioMediaGuid("\x40\x9e\x69\xf8\x4d\x5b\xcf\x11\xa8\xfd\x00\x80\x5f\x5c\x44\x2b", 16);

constexpr int kObjectHeaderBytes = 24;
constexpr int kHeaderObjectBytes = 30;
// The stream type, then the audio format (channels, sample rate, bytes a second) it holds.
constexpr int kStreamTypeAt = 24;
constexpr int kChannelsAt = 80;
constexpr int kSampleRateAt = 82;
constexpr int kBytesPerSecondAt = 86;
// The last field read starts at 86 and takes four bytes, so an object must reach 90.
constexpr int kAudioStreamBytes = 90;
// A header declares a few dozen objects; more means it is damaged.
constexpr int kMostObjects = 1024;

// Moves the file's read position, and gives fewer bytes than asked for near the end of the file,
// so callers check the size.
QByteArray readAt(TagLib::File* file, qint64 offset, int length)
{
    file->seek(static_cast<long>(offset));
    const TagLib::ByteVector bytes = file->readBlock(static_cast<unsigned long>(length));
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Checks no bounds: the bytes must reach far enough past at for the whole number.
template <typename T> T little(const QByteArray& bytes, int at) { return qFromLittleEndian<T>(bytes.constData() + at); }

} // namespace

std::optional<ZORASFStreams::Audio> ZORASFStreams::firstAudio(TagLib::File* file)
{
    const QByteArray header = readAt(file, 0, kHeaderObjectBytes);
    if (header.size() < kHeaderObjectBytes || !header.startsWith(HeaderGuid))
        return std::nullopt;
    // The header object starts at 0, so its size is also the offset where it ends.
    const quint64 headerEnd = little<quint64>(header, 16);
    quint64 at = kHeaderObjectBytes;
    for (int count = 0; count < kMostObjects && at + kObjectHeaderBytes <= headerEnd; ++count) {
        const QByteArray object = readAt(file, static_cast<qint64>(at), kAudioStreamBytes);
        if (object.size() < kObjectHeaderBytes)
            break;
        const quint64 size = little<quint64>(object, 16);
        // A size below 24 could keep the walk from moving on. The loop condition holds at below
        // headerEnd, so the subtraction cannot wrap, as at + size could.
        if (size < kObjectHeaderBytes || size > headerEnd - at)
            break;
        if (object.startsWith(StreamPropertiesGuid) && size >= kAudioStreamBytes && object.size() == kAudioStreamBytes
            && object.mid(kStreamTypeAt, 16) == AudioMediaGuid) {
            // The bitrate is rounded to the nearest kb/s: 20070 bytes a second are 160.56, and
            // adding 0.5 before the cut gives 161.
            return Audio{little<quint16>(object, kChannelsAt), static_cast<int>(little<quint32>(object, kSampleRateAt)),
                         static_cast<int>(little<quint32>(object, kBytesPerSecondAt) * 8.0 / 1000.0 + 0.5)};
        }
        at += size;
    }
    return std::nullopt;
}
