#include "engine/save/ZORHiddenFrames.h"

#include "engine/save/ZORRecordingStream.h"
#include "engine/save/ZORTagInventory.h"

#include <QRandomGenerator>

#include <algorithm>
#include <optional>

namespace {

constexpr qint64 HeaderSize = 10;
constexpr qint64 TokenSize = 16;
// An identifier of those left to experiments, which no other writer gives a frame of a token.
const QByteArray StandInID("ZORH");
constexpr qint64 MaxTagSize = (1 << 28) - 1;

QByteArray bytesAt(const ZORRecordingStream& stream, qint64 offset, qint64 length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    bytes.resize(std::max<qint64>(stream.read(offset, bytes.data(), length), 0));
    return bytes;
}

TagLib::ByteVector vectorOf(const QByteArray& bytes)
{
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
}

QByteArray syncSafeBytes(qint64 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (21 - 7 * i)) & 0x7f);
    return bytes;
}

qint64 bigEndian(const QByteArray& data, qsizetype at)
{
    qint64 value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | quint8(data.at(at + i));
    return value;
}

bool isFrameID(const QByteArray& id)
{
    return id.size() == 4
        && std::all_of(id.cbegin(), id.cend(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The version of the tag at the stream's start and where its frames end; none for a tag whose
// frames do not lie as they are (not ID3v2.3 or 2.4, unsynchronised, with an extended header
// or a footer).
std::optional<std::pair<int, qint64>> tagAtStart(const ZORRecordingStream& stream)
{
    const QByteArray header = bytesAt(stream, 0, HeaderSize);
    if (header.size() < HeaderSize || !header.startsWith("ID3"))
        return std::nullopt;
    const int major = header.at(3);
    if ((major != 3 && major != 4) || (header.at(5) & 0xd0))
        return std::nullopt;
    return std::pair{major, HeaderSize + qint64(ZORTagInventory::syncSafe(header, 6))};
}

struct FrameAt {
    qint64 at;
    QByteArray header;
    qint64 size;
};

// The frames of the tag as TagLib reads them: up to the padding or the first that does not
// hold together; in an ID3v2.4 tag a size that leads to no frame is taken plain where that
// leads to one.
QList<FrameAt> framesOf(const ZORRecordingStream& stream, int major, qint64 end)
{
    QList<FrameAt> frames;
    for (qint64 at = HeaderSize; at + HeaderSize <= end;) {
        const QByteArray header = bytesAt(stream, at, HeaderSize);
        if (header.size() < HeaderSize || !isFrameID(header.left(4)))
            break;
        const auto leadsToFrame = [&](qint64 size) {
            const qint64 next = at + HeaderSize + size;
            return next + 4 <= end && isFrameID(bytesAt(stream, next, 4));
        };
        qint64 size = major == 4 ? qint64(ZORTagInventory::syncSafe(header, 4)) : bigEndian(header, 4);
        if (major == 4 && size > 127 && !leadsToFrame(size) && leadsToFrame(bigEndian(header, 4)))
            size = bigEndian(header, 4);
        if (size <= 0 || at + HeaderSize + size > end)
            break;
        frames.append({at, header, size});
        at += HeaderSize + size;
    }
    return frames;
}

// Writes the tag's size into its header.
void setTagSize(ZORRecordingStream& stream, qint64 size) { stream.insert(vectorOf(syncSafeBytes(size)), 6, 4); }

} // namespace

ZORHiddenFrames::ZORHiddenFrames(ZORRecordingStream& stream,
                                 const std::function<bool(const TagLib::ByteVector& id)>& needed)
    : m_stream(stream)
{
    const std::optional<std::pair<int, qint64>> tag = tagAtStart(stream);
    if (!tag)
        return;
    m_version = tag->first;
    // A frame its own flags drop from a changed tag, and one whose bytes its flags change, are TagLib's.
    const char dropped = char(m_version == 4 ? 0x40 : 0x80);
    QList<std::pair<qint64, Hidden>> hidden;
    for (const FrameAt& frame : framesOf(stream, tag->first, tag->second)) {
        const qint64 length = HeaderSize + frame.size;
        const std::optional<qint64> source = stream.originalAt(frame.at, length);
        if (frame.size < HiddenFrameBytes || (frame.header.at(8) & dropped) || frame.header.at(9) != 0 || !source
            || needed(vectorOf(frame.header.left(4))))
            continue;
        QByteArray token(TokenSize, Qt::Uninitialized);
        for (char& byte : token)
            byte = char(QRandomGenerator::global()->bounded(256));
        hidden.append({frame.at, Hidden{token, *source, length}});
    }
    if (hidden.isEmpty())
        return;
    // From the last, so that each frame still stands where it was found.
    qint64 removed = 0;
    for (auto it = hidden.crbegin(); it != hidden.crend(); ++it) {
        const QByteArray standIn = StandInID + syncSafeBytes(TokenSize) + QByteArray(2, '\0') + it->second.token;
        stream.insert(vectorOf(standIn), (unsigned long)it->first, (unsigned long)it->second.length);
        removed += it->second.length - standIn.size();
        m_hidden.prepend(it->second);
    }
    setTagSize(stream, tag->second - HeaderSize - removed);
}

bool ZORHiddenFrames::restore()
{
    if (m_hidden.isEmpty())
        return true;
    const std::optional<std::pair<int, qint64>> tag = tagAtStart(m_stream);
    if (!tag || tag->first != m_version)
        return false;
    // Where each stand-in now stands, in file order.
    QList<std::pair<qint64, const Hidden*>> found;
    for (const FrameAt& frame : framesOf(m_stream, tag->first, tag->second)) {
        if (frame.header.left(4) != StandInID || frame.size != TokenSize)
            continue;
        const QByteArray token = bytesAt(m_stream, frame.at + HeaderSize, TokenSize);
        const auto it
            = std::find_if(m_hidden.cbegin(), m_hidden.cend(), [&](const Hidden& h) { return h.token == token; });
        if (it != m_hidden.cend())
            found.append({frame.at, &*it});
    }
    qint64 added = 0;
    for (const auto& [at, hidden] : std::as_const(found))
        added += hidden->length - (HeaderSize + TokenSize);
    if (found.size() != m_hidden.size() || tag->second - HeaderSize + added > MaxTagSize)
        return false;
    for (auto it = found.crbegin(); it != found.crend(); ++it)
        m_stream.insertOriginal(it->first, HeaderSize + TokenSize, it->second->source, it->second->length);
    setTagSize(m_stream, tag->second - HeaderSize + added);
    m_hidden.clear();
    return true;
}
