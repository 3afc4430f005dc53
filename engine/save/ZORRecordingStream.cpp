/*
 * Keeps an edited file as an ordered list of pieces, each pointing into the original file or into
 * one growing buffer of written bytes. Writes, inserts, removals and truncation all go through
 * replace(), which checks the bounds and then either grows the last written piece or splices the
 * list; reads find their piece by binary search and gather bytes from there on. The pieces are
 * never empty, are sorted by start, and cover the new file from 0 to m_length without gap or
 * overlap. The position lookups and the shifting of later pieces rely on that.
 */
#include "engine/save/ZORRecordingStream.h"

#include "engine/save/ZORFileIO.h"

#include <algorithm>

ZORRecordingStream::ZORRecordingStream(int fd, qint64 size, const QByteArray& name)
    : ZORRecordingStream(fd, std::make_shared<ZORFileIO::ReadWindow>(fd, size), name)
{
}

// Members are initialised in the order the class declares them, so m_original is already set when
// its size is read, and m_length follows m_originalLength. An empty file starts with no piece at
// all.
ZORRecordingStream::ZORRecordingStream(int fd, std::shared_ptr<ZORFileIO::ReadWindow> original, const QByteArray& name)
    : m_fd(fd)
    , m_original(std::move(original))
    , m_name(name)
    , m_originalLength(m_original->size())
    , m_length(m_originalLength)
{
    if (m_originalLength > 0)
        m_pieces.push_back({0, m_originalLength, 0, true});
}

void ZORRecordingStream::setBounds(qint64 writeBudget, std::chrono::steady_clock::time_point deadline)
{
    m_writeBudget = writeBudget;
    m_deadline = deadline;
}

TagLib::FileName ZORRecordingStream::name() const
{
    return m_name.constData();
}

// Called before anything is changed, so a throw leaves the pieces as they were. Removals and reads
// add 0 but can still be stopped by the deadline; a negative budget means no limit.
void ZORRecordingStream::checkBounds(qint64 adding)
{
    m_written += adding;
    if (m_writeBudget >= 0 && m_written > m_writeBudget)
        throw Stopped{false};
    if (m_deadline && std::chrono::steady_clock::now() > *m_deadline)
        throw Stopped{true};
}

// Steps back one from the first piece that starts after position: with starts 0, 100 and 250,
// position 120 gives index 1. A position past the end gives the last piece, and an empty list
// gives 0, so callers must rule that out before indexing.
size_t ZORRecordingStream::pieceAt(qint64 position) const
{
    const auto after = std::upper_bound(m_pieces.begin(), m_pieces.end(), position,
                                        [](qint64 value, const Piece& piece) { return value < piece.start; });
    return after == m_pieces.begin() ? 0 : size_t(after - m_pieces.begin() - 1);
}

size_t ZORRecordingStream::cutAt(qint64 position)
{
    if (position >= m_length)
        return m_pieces.size();
    const size_t index = pieceAt(position);
    Piece& piece = m_pieces[index];
    if (piece.start == position)
        return index;
    const qint64 head = position - piece.start;
    // The tail is a copy made while piece is still valid, since the insert below may move the
    // vector's storage. Cutting {start 100, length 50, source 0} at 120 leaves a length of 20 and
    // a tail {120, 30, 20}.
    const Piece tail{position, piece.length - head, piece.source + head, piece.original};
    piece.length = head;
    m_pieces.insert(m_pieces.begin() + qsizetype(index) + 1, tail);
    return index + 1;
}

// TagLib rewrites tables entry by entry; a write that carries on where the last one ended,
// over the bytes that follow or at the end of the file, grows that piece instead of adding one.
bool ZORRecordingStream::extendLastWrite(qint64 position, const char* data, qint64 size)
{
    const bool appending = position == m_length;
    if (position == 0 || (!appending && position + size > m_length))
        return false;
    const size_t index = pieceAt(position - 1);
    Piece& last = m_pieces[index];
    // The piece must also end where m_added ends; otherwise the appended bytes would not follow
    // its own in the buffer, and one source and length could not describe both.
    if (last.original || last.start + last.length != position || last.source + last.length != m_added.size())
        return false;
    m_added.append(data, size);
    last.length += size;
    if (appending) {
        m_length += size;
        return true;
    }
    // The overwritten bytes are taken off the front of the following pieces. Writing 10 bytes over
    // pieces of 4 and 20 removes the first and leaves the second 14 long, with start and source
    // both 6 further on.
    for (qint64 left = size; left > 0;) {
        Piece& next = m_pieces[index + 1];
        const qint64 taken = std::min(left, next.length);
        next.start += taken;
        next.source += taken;
        next.length -= taken;
        left -= taken;
        if (next.length == 0)
            m_pieces.erase(m_pieces.begin() + qsizetype(index) + 1);
    }
    return true;
}

void ZORRecordingStream::replace(qint64 position, qint64 removed, const char* data, qint64 size)
{
    checkBounds(size);
    if (position > m_length) {
        // Writing past the end leaves zeros between, as a file does.
        const QByteArray gap(position - m_length, '\0');
        replace(m_length, 0, gap.constData(), gap.size());
    }
    removed = std::clamp<qint64>(removed, 0, m_length - position);
    // Growing the last piece fits only where no later piece has to shift: an overwrite of equal
    // length, or a write at the end.
    if (size > 0 && (removed == size || position == m_length) && extendLastWrite(position, data, size))
        return;
    // The new piece takes m_added's size as its source, so it has to be built before the bytes are
    // appended.
    splice(position, removed, size > 0 ? std::optional(Piece{position, size, m_added.size(), false}) : std::nullopt);
    m_added.append(data, size);
}

void ZORRecordingStream::splice(qint64 position, qint64 removed, const std::optional<Piece>& piece)
{
    // The second cut lies at or after the first and inserts only behind it, so first stays a valid
    // index. Both cuts compare with m_length, which is therefore updated last.
    const size_t first = cutAt(position);
    const size_t last = cutAt(position + removed);
    m_pieces.erase(m_pieces.begin() + qsizetype(first), m_pieces.begin() + qsizetype(last));
    size_t next = first;
    if (piece) {
        m_pieces.insert(m_pieces.begin() + qsizetype(first), *piece);
        ++next;
    }
    const qint64 delta = (piece ? piece->length : 0) - removed;
    for (size_t i = next; i < m_pieces.size(); ++i)
        m_pieces[i].start += delta;
    m_length += delta;
}

// Goes straight to splice(), so these bytes count neither against the write budget nor in
// bytesWritten().
void ZORRecordingStream::insertOriginal(qint64 position, qint64 removed, qint64 source, qint64 length)
{
    position = std::clamp<qint64>(position, 0, m_length);
    removed = std::clamp<qint64>(removed, 0, m_length - position);
    splice(position, removed, length > 0 ? std::optional(Piece{position, length, source, true}) : std::nullopt);
}

std::optional<qint64> ZORRecordingStream::originalAt(qint64 position, qint64 length) const
{
    if (length <= 0 || position < 0 || position + length > m_length)
        return std::nullopt;
    const Piece& piece = m_pieces[pieceAt(position)];
    if (!piece.original || position < piece.start || position + length > piece.start + piece.length)
        return std::nullopt;
    // In a piece with start 500 and source 300, position 520 maps to 320.
    return piece.source + (position - piece.start);
}

TagLib::ByteVector ZORRecordingStream::readBlock(unsigned long length)
{
    checkBounds(0);
    // The position may lie past the end after a seek; the inner max then makes this an empty read.
    const qint64 wanted = std::clamp<qint64>(qint64(length), 0, std::max<qint64>(m_length - m_position, 0));
    if (const char* bytes = inOnePiece(m_position, wanted)) {
        m_position += wanted;
        return TagLib::ByteVector(bytes, static_cast<unsigned int>(wanted));
    }
    TagLib::ByteVector block(static_cast<unsigned int>(wanted));
    const qint64 got = read(m_position, block.data(), wanted);
    block.resize(static_cast<unsigned int>(std::max<qint64>(got, 0)));
    m_position += block.size();
    return block;
}

const char* ZORRecordingStream::inOnePiece(qint64 offset, qint64 length) const
{
    if (length <= 0 || m_pieces.empty())
        return nullptr;
    const Piece& piece = m_pieces[pieceAt(offset)];
    if (offset < piece.start || offset + length > piece.start + piece.length)
        return nullptr;
    const qint64 source = piece.source + offset - piece.start;
    return piece.original ? m_original->at(source, length) : m_added.constData() + source;
}

qint64 ZORRecordingStream::read(qint64 offset, char* out, qint64 length) const
{
    qint64 done = 0;
    length = std::min(length, m_length - offset);
    for (size_t index = pieceAt(offset); done < length && index < m_pieces.size(); ++index) {
        const Piece& piece = m_pieces[index];
        // Nonzero only in the first piece, when offset falls inside it; later pieces are read from
        // their start.
        const qint64 skip = offset + done - piece.start;
        const qint64 count = std::min(piece.length - skip, length - done);
        if (!piece.original) {
            std::copy_n(m_added.constData() + piece.source + skip, count, out + done);
        } else {
            const qint64 got = m_original->read(piece.source + skip, out + done, count);
            if (got < count)
                return done + got;
        }
        done += count;
    }
    return done;
}

void ZORRecordingStream::writeBlock(const TagLib::ByteVector& data)
{
    // Asks to remove as many bytes as it writes, which replace() cuts down near the end, so the
    // file grows by the rest. Unlike insert() and removeBlock(), this moves the position.
    replace(m_position, data.size(), data.data(), data.size());
    m_position += data.size();
}

void ZORRecordingStream::insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replaced)
{
    replace(qint64(start), qint64(replaced), data.data(), data.size());
}

void ZORRecordingStream::removeBlock(unsigned long start, unsigned long length)
{
    replace(qint64(start), qint64(length), nullptr, 0);
}

void ZORRecordingStream::seek(long offset, Position position)
{
    const qint64 base = position == Beginning ? 0 : position == Current ? m_position : m_length;
    // There is no upper limit: a write past the end fills the gap with zeros. Offsets from the end
    // are added, so -128 lands 128 bytes before it.
    m_position = std::max<qint64>(base + offset, 0);
}

void ZORRecordingStream::truncate(long length)
{
    if (length < m_length)
        replace(length, m_length - length, nullptr, 0);
    else if (length > m_length)
        replace(length, 0, nullptr, 0);
}

// Cuts that left neighbouring original pieces do not matter, but a rewrite with identical bytes
// counts as a change, because its piece is no longer original.
bool ZORRecordingStream::isUnchanged() const
{
    return m_length == m_originalLength
        && std::all_of(m_pieces.begin(), m_pieces.end(),
                       [](const Piece& piece) { return piece.original && piece.source == piece.start; });
}

std::optional<qint64> ZORRecordingStream::locate(qint64 from, qint64 to) const
{
    for (size_t index = 0; index < m_pieces.size(); ++index) {
        const Piece& piece = m_pieces[index];
        if (!piece.original || from < piece.source || from >= piece.source + piece.length)
            continue;
        const qint64 start = piece.start + (from - piece.source);
        qint64 reached = piece.source + piece.length;
        // Joins pieces that were merely cut apart: with [0, 40) and [40, 100) side by side,
        // locate(10, 90) gives 10, while a written piece between them breaks the run. The outer
        // loop then goes on, as insertOriginal() can place the same bytes more than once.
        for (size_t next = index + 1; reached < to && next < m_pieces.size(); ++next) {
            if (!m_pieces[next].original || m_pieces[next].source != reached)
                break;
            reached += m_pieces[next].length;
        }
        if (reached >= to)
            return start;
    }
    return std::nullopt;
}
