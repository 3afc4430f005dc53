#pragma once

#include <QString>

#include <taglib/audioproperties.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/tiostream.h>

#include <memory>
#include <optional>

namespace TagLib::ID3v2 {
class Tag;
}

// TagLib reads MP4 atoms and ID3v2 chapter frames by recursion, one call per level, so a file
// nested some ten thousand levels deep runs it out of stack. No real file nests more than a
// few levels; one that nests deeper than MaxDepth is taken for damaged and never handed to
// TagLib's parsers. Every check here walks the structure without recursion, and reports why
// the file is refused ("its MP4 atoms nest more than 64 levels deep").
class ZORNestingLimit {
public:
    static constexpr int MaxDepth = 64;

    // Why a file whose what ("MP4 atoms") nest past MaxDepth is refused.
    static QString tooDeep(const char* what);

    // The atoms TagLib's MP4 reader would build from the file on stream, walked as it walks
    // them; a stream of ours is looked at in place.
    static std::optional<QString> mp4Damage(TagLib::IOStream* stream);

    // The ID3v2 tags TagLib's RIFF and AIFF readers take from the file's ID3 chunks. Those
    // readers cannot be given a frame factory, so the chunks are read with a probe first.
    static std::optional<QString> riffDamage(TagLib::IOStream* stream, bool bigEndian);

    // TagLib keeps the frame header's type to frames and their factory.
    class FrameAccess : public TagLib::ID3v2::Frame {
    public:
        using FrameHeader = TagLib::ID3v2::Frame::Header;
    };
    using FrameHeader = FrameAccess::FrameHeader;

    // An ID3v2 frame factory that leaves chapter and
    // table-of-contents frames unparsed, so that reading a tag never recurses; the frames it
    // left are then walked one level at a time.
    class ChapterProbe : public TagLib::ID3v2::FrameFactory {
    public:
        ChapterProbe();
        ~ChapterProbe() override;

        // A TagLib file of type F (MPEG, FLAC or TrueAudio) on stream, opened through this
        // probe, or reopened through the shared factory where the tag holds chapter frames;
        // nothing, with damage() saying why, where they nest too deep. It may use this
        // probe, so it must not outlive it.
        template <class F>
        std::unique_ptr<F> open(TagLib::IOStream* stream, bool readProperties)
        {
            auto file = std::make_unique<F>(stream, this, readProperties, TagLib::AudioProperties::Average);
            if (!m_sawChapters)
                return file;
            if ((m_damage = damageOf(file->hasID3v2Tag() ? file->ID3v2Tag() : nullptr)))
                return nullptr;
            file.reset();
            stream->seek(0);
            return std::make_unique<F>(stream, TagLib::ID3v2::FrameFactory::instance(), readProperties,
                                       TagLib::AudioProperties::Average);
        }

        // Why the chapter frames this probe left in tag (null: none) nest too deep, or nothing.
        std::optional<QString> damageOf(const TagLib::ID3v2::Tag* tag) const;

        const std::optional<QString>& damage() const { return m_damage; }

    protected:
        bool updateFrame(FrameHeader* header) const override;
        // Whether the tag held chapter frames, so that open() read it through the shared factory.
        bool sawChapters() const { return m_sawChapters; }

    private:
        mutable bool m_sawChapters = false;
        std::optional<QString> m_damage;
    };
};
