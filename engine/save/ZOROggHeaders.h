#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The header packets of an Ogg stream (identification, comment, setup and the like): the
// packets of the pages in front of its first audio page. TagLib reads a damaged page as best
// it can and writes back what it read, so a tag write is held against them.
namespace ZOROggHeaders {

// How many of length bytes at offset were read into out.
using Reader = std::function<qint64(qint64 offset, char* out, qint64 length)>;

// The header packets of the first logical stream of the file of size bytes, or nothing, with
// why, when they are not whole: a page cut short or with a wrong checksum, a packet that
// runs into the audio pages or a page that does not go on with the packet it should.
std::optional<QList<QByteArray>> read(const Reader& reader, qint64 size, QString* why);

// Whether a tag write left the header packets as they must stay: as many of them, each but
// the comment packet as it was, and the comment packet still one of its kind.
bool keepAllButTheComment(const QList<QByteArray>& before, const QList<QByteArray>& after);

} // namespace ZOROggHeaders
