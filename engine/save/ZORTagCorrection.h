#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <array>

#include <optional>

namespace TagLib {
class IOStream;
}

// A file's tags in forms TagLib 1.13 misreads, rewritten into ones it reads whole:
// - an ID3v2 tag at the start of the file: an ID3v2.3 extended header (whose size TagLib takes
//   as ID3v2.4 spells it, so that it loses every frame) is left out, and an ID3v2.4 footer
//   (for which TagLib cuts the last frame short) becomes padding, and the footer flag of an
//   older version (which has no footer, and for which TagLib cuts into what follows the tag)
//   is cleared; the frames stay byte for byte and the tag keeps its size;
// - a comment or lyrics frame with a description and no text after its delimiter, which
//   TagLib reads without the description, gets a second delimiter (taken from the padding);
//   an empty frame, after which TagLib reads no frame and which readers drop, is left out;
//   a text frame flagged to be dropped when the tag changes (which TagLib does to any frame
//   so flagged, where the flag is meant for frames a writer does not know) loses the flag;
//   so too in the tag of a WAV or AIFF file's first ID3v2 chunk;
// - a second ID3v2 tag right after the first, which TagLib neither reads nor keeps: its frames
//   join the first tag's where it holds only identifiers the first lacks;
// - a WAV file's INFO lists after the first, which TagLib neither reads nor keeps: their
//   fields that the first list lacks join it, byte for byte; and an INFO field of odd size
//   whose pad the writer left out, after which TagLib reads no field right: it gets its pad;
// - an ID3v2 chunk of a WAV or AIFF file that claims more bytes than the file holds, which
//   TagLib passes over: it ends at the end of the file.
class ZORTagCorrection {
public:
    struct Replacement {
        qint64 offset;
        qint64 length; // of the bytes as they stand
        QByteArray bytes; // what TagLib is to read in their place
    };
    using Replacements = QList<Replacement>; // in file order

    // The corrections the file stream reads needs, when it needs any; the stream's position is
    // left at its start.
    static std::optional<Replacements> of(TagLib::IOStream* stream);
    // Puts the corrections into a stream that records what is written; answers whether it did.
    static bool apply(TagLib::IOStream* stream);
    // Puts those of() found into it, without looking for them again.
    static void apply(TagLib::IOStream* stream, const Replacements& corrected);
    // Which of an ASF file's five content-description strings (title, author, copyright,
    // description, rating) the file holds at all, an empty one with its terminator too.
    using HeldStrings = std::array<bool, 5>;
    static HeldStrings heldStrings(TagLib::IOStream* stream);
    // Puts right, in the stream TagLib wrote into, what TagLib 1.13 writes in a form other
    // readers take for more than it holds: an ASF content description's empty strings, which
    // it writes as a terminator each (readers then show an empty copyright, description and
    // rating the file never had), take no bytes, but for those the file held before. Answers
    // whether it changed anything.
    static bool tidyWritten(TagLib::IOStream* stream, const HeldStrings& heldBefore);
    // The identifiers of the frames of an ID3v2 tag right after the file's first one, in their
    // order (none when no tag follows it): what TagLib would drop, where of() cannot join them.
    static QStringList framesOfSecondTag(TagLib::IOStream* stream);
    // The identifiers of the fields of a WAV file's later INFO lists that an earlier list holds
    // with another value, in their order: what a save would lose, as of() cannot join them.
    static QStringList clashingInfoFields(TagLib::IOStream* stream);
};
