#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

namespace TagLib {
class IOStream;
}

// An ID3v2 tag at the start of a file in a form TagLib 1.13 misreads, rewritten into one it
// reads whole: an ID3v2.3 extended header (whose size TagLib takes as ID3v2.4 spells it, so
// that it loses every frame) is left out, and an ID3v2.4 footer (for which TagLib cuts the
// last frame short) becomes padding. The frames stay byte for byte and the tag keeps its size.
// A RIFF or AIFF tag chunk keeps its name through a write the same way.
class ZORTagCorrection {
public:
    struct Replacement {
        qint64 length; // of the tag as it stands
        QByteArray bytes; // the same tag TagLib reads whole, as long
    };

    // The corrected tag of the file stream reads, when it needs one; the stream's position is
    // left at its start.
    static std::optional<Replacement> of(TagLib::IOStream* stream);
    // Puts the corrected tag into a stream that records what is written; answers whether it did.
    static bool apply(TagLib::IOStream* stream);

    // Runs save, which writes a RIFF or AIFF file's tags through TagLib into stream, and gives
    // the ID3v2 chunk the name it had: TagLib names it "ID3 " and reads an "id3 " one, which
    // other readers then no longer find. Answers what save answered.
    static bool keepingID3ChunkName(TagLib::IOStream* stream, const std::function<bool()>& save);
};
