#pragma once

#include "engine/save/ZORNestingLimit.h"

#include <functional>
#include <memory>
#include <set>

// The frame factory of an ID3v2 save and of the read that checks it. TagLib holds the text of
// a frame it parses at four bytes a character and encodes it again to write it, so a frame of
// a hundred megabytes costs several times that. A frame of LargeFrameBytes or more that is not
// needed is left unparsed instead: a save writes it back byte for byte, a read finds no value
// in it.
class ZORKeptFrames : public ZORNestingLimit::ChapterProbe {
public:
    using FrameHeader = ZORNestingLimit::FrameHeader;
    static constexpr unsigned int LargeFrameBytes = 1u << 20;

    // needed: whether frames of that identifier are to be parsed (for a save: whether it may
    // write one); none: all are.
    explicit ZORKeptFrames(std::function<bool(const TagLib::ByteVector& id)> needed);
    ~ZORKeptFrames() override;

    // For a read that needs no large text: every frame but the text, comment and lyrics ones.
    static bool allButText(const TagLib::ByteVector& id);
    // For a read that decodes large user texts itself, at two bytes a character: every frame
    // but those.
    static bool allButUserText(const TagLib::ByteVector& id);

    // The frames of ID3v2.3 that ID3v2.4 has no form for, which TagLib drops from every tag it
    // writes: equalisation, relative volume, recording dates, size, and a day or a time where
    // the date frame did not take it in. An ID3v2.3 tag opened here keeps them as they are,
    // where a frame's own flag does not drop it from a changed tag; such a tag is written in
    // its own version.
    static bool withoutV24Form(const TagLib::ByteVector& id);
    // Whether the tag is an ID3v2.3 tag that holds such a frame.
    static bool holdsFramesWithoutV24Form(const TagLib::ID3v2::Tag* tag);

    // The file as ChapterProbe::open() opens it, with the frames left unparsed kept in its
    // ID3v2 tag (TagLib leaves out of a save the frames its factory refused).
    template <class F> std::unique_ptr<F> open(TagLib::IOStream* stream, bool readProperties)
    {
        auto file = ChapterProbe::open<F>(stream, readProperties);
        keep(file != nullptr, file && file->hasID3v2Tag() ? file->ID3v2Tag() : nullptr);
        return file;
    }

    // Whether the tag opened holds a frame left unparsed.
    bool keptAny() const { return !m_unparsed.empty(); }

protected:
    bool updateFrame(FrameHeader* header) const override;

private:
    void keep(bool opened, const TagLib::ID3v2::Tag* tag);

    std::function<bool(const TagLib::ByteVector&)> m_needed;
    mutable std::set<FrameHeader*> m_unparsed;
};
