#include "engine/save/ZORAudioDataLayout.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3LayoutBytes.h"

#include <gtest/gtest.h>

#include <taglib/tbytevectorstream.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegheader.h>

#include <QtEndian>

#include <functional>

#include <sys/mman.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// A second save takes the MPEG frame walk up again at the frames the first one met: the
// layout it finds must be the one a fresh walk finds, or hold all of it.

namespace {

// With framesLater, an earlier layout whose stream starts where it did is taken on trust and
// its frames are looked at afterwards, as a save does: where they no longer hold, the walk
// is made anew.
std::optional<ZORAudioDataLayout> layoutOf(const QByteArray& bytes, const ZORAudioDataLayout* earlier = nullptr,
                                           bool framesLater = false)
{
    const int fd = ::memfd_create("layout", MFD_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    QString why;
    bool marksLeft = false;
    std::optional<ZORAudioDataLayout> layout
        = ZORAudioDataLayout::of(fd, bytes.size(), &why, earlier, nullptr, framesLater ? &marksLeft : nullptr);
    if (marksLeft && !layout->stillHoldsItsFrames(fd, bytes.size()))
        layout = ZORAudioDataLayout::of(fd, bytes.size(), &why);
    ::close(fd);
    return layout;
}

// The length of the frame at offset, as TagLib reads its header.
qint64 frameLength(const QByteArray& bytes, qint64 offset)
{
    TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.constData(), unsigned(bytes.size())));
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    return TagLib::MPEG::Header(&file, long(offset), false).frameLength();
}

struct Change {
    const char* name;
    std::function<void(QByteArray& bytes, const ZORAudioDataLayout& before)> apply;
    bool sameAsAFreshWalk; // else it may hold more than a fresh walk
};

void PrintTo(const Change& change, std::ostream* os)
{
    *os << change.name;
}

const Change Changes[] = {
    {"Nothing", [](QByteArray&, const ZORAudioDataLayout&) {}, true},
    {"ATagByte", [](QByteArray& bytes, const ZORAudioDataLayout&) { bytes[20] = char(bytes[20] ^ 0x20); }, true},
    {"FramesAddedAfterTheLast",
     [](QByteArray& bytes, const ZORAudioDataLayout& before) {
         const qint64 last = before.frameMarks.last();
         bytes.insert(before.audio.first().end, bytes.mid(last, before.audio.first().end - last).repeated(3));
     },
     true},
    {"ALongerTagInFront",
     [](QByteArray& bytes, const ZORAudioDataLayout& before) {
         bytes.insert(before.audio.first().start, QByteArray(128, '\0'));
         quint32 size = 0;
         for (int i = 6; i < 10; ++i)
             size = size << 7 | (quint8(bytes[i]) & 0x7F);
         size += 128;
         for (int i = 9; i >= 6; --i, size >>= 7)
             bytes[i] = char(size & 0x7F);
     },
     true},
    {"TheFrameAfterAMarkBroken",
     [](QByteArray& bytes, const ZORAudioDataLayout& before) {
         const qint64 mark = before.frameMarks.first();
         bytes[mark + frameLength(bytes, mark)] = '\0';
     },
     true},
    {"AFrameBetweenMarksBroken",
     [](QByteArray& bytes, const ZORAudioDataLayout& before) {
         const qint64 mark = before.frameMarks.first();
         const qint64 next = mark + frameLength(bytes, mark);
         bytes[next + frameLength(bytes, next)] = '\0';
     },
     false},
};

class MpegWalkTakenUpAgain : public ::testing::TestWithParam<std::tuple<Change, bool>> {};

TEST_P(MpegWalkTakenUpAgain, FindsWhatAFreshWalkFindsOrMore)
{
    const auto& [change, framesLater] = GetParam();
    QByteArray bytes = testsupport::readBytes(testsupport::fixturePath(u"mp3-id3v24.mp3"_s));
    const std::optional<ZORAudioDataLayout> before = layoutOf(bytes);
    ASSERT_TRUE(before);
    ASSERT_GE(before->frameMarks.size(), 2);
    change.apply(bytes, *before);

    const std::optional<ZORAudioDataLayout> fresh = layoutOf(bytes);
    const std::optional<ZORAudioDataLayout> again = layoutOf(bytes, &*before, framesLater);
    ASSERT_TRUE(fresh && again);
    ASSERT_EQ(again->audio.size(), 1);
    if (change.sameAsAFreshWalk) {
        EXPECT_EQ(again->audio, fresh->audio);
    } else {
        EXPECT_EQ(again->audio.first().start, fresh->audio.first().start);
        EXPECT_GT(again->audio.first().end, fresh->audio.first().end);
    }
}

// The file is read through a window that grows as a walk reads on; frames across its edges
// are read whole.
TEST(MpegWalk, CoversAStreamMuchLongerThanItsReads)
{
    const QByteArray fixture = testsupport::readBytes(testsupport::fixturePath(u"mp3-id3v24.mp3"_s));
    const std::optional<ZORAudioDataLayout> small = layoutOf(fixture);
    ASSERT_TRUE(small);
    const ZORAudioDataLayout::Range audio = small->audio.first();
    const QByteArray frames = fixture.mid(audio.start, audio.end - audio.start);
    const QByteArray bytes = fixture.left(audio.start) + frames.repeated(3 * (1 << 20) / frames.size());
    const std::optional<ZORAudioDataLayout> layout = layoutOf(bytes);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->audio, (QList<ZORAudioDataLayout::Range>{{audio.start, bytes.size()}}));
}

// Files whose audio end is known only from where their trailing tags begin, and headers whose
// sizes add up past the file: the audio found must lie in the file and reach the tags, or no
// audio is found and the save is refused.
struct Claim {
    const char* name;
    std::function<QByteArray()> make;
    qint64 audioEnd; // -1: none is found
};

void PrintTo(const Claim& claim, std::ostream* os)
{
    *os << claim.name;
}

// The APE tag of a fixture, header to footer.
QByteArray apeTag()
{
    const QByteArray bytes = testsupport::readBytes(testsupport::fixturePath(u"musepack.mpc"_s));
    return bytes.mid(bytes.indexOf("APETAGEX"));
}

constexpr qint64 AudioBytes = 2000;

QByteArray withApeTag(const QByteArray& header, qint64 sizeChange = 0)
{
    QByteArray tag = apeTag();
    const qsizetype size = tag.size() - 20;
    qToLittleEndian<quint32>(quint32(qFromLittleEndian<quint32>(tag.constData() + size) + sizeChange), tag.data() + size);
    return header + QByteArray(AudioBytes - header.size(), '\x55') + tag;
}

QByteArray oldMonkeysAudio()
{
    QByteArray header("MAC ", 4);
    header += QByteArray::fromHex("820f"); // 3970
    return header;
}

const Claim Claims[] = {
    {"MusepackSv7", [] { return withApeTag("MP+\x07"); }, AudioBytes},
    {"MusepackSv7ApeSizeTooBig", [] { return withApeTag("MP+\x07", 64); }, -1},
    {"OldMonkeysAudio", [] { return withApeTag(oldMonkeysAudio()); }, AudioBytes},
    {"OldMonkeysAudioApeSizeTooBig", [] { return withApeTag(oldMonkeysAudio(), 64); }, -1},
    {"MonkeysAudioFrameBytesPastAnyFile",
     [] {
         QByteArray header("MAC ", 4);
         header += QByteArray::fromHex("960f0000"); // 3990
         header += QByteArray(36, '\0');
         qToLittleEndian<quint32>(0xFFFFFFFFu, header.data() + 28); // the high word of the frame bytes
         return withApeTag(header);
     },
     -1},
    {"ATruncatedID3v2Header", [] { return QByteArray("ID3\x04\x00", 5); }, -1},
};

class ClaimedAudioEnd : public ::testing::TestWithParam<Claim> {};

TEST_P(ClaimedAudioEnd, LiesInTheFileOrIsNotFound)
{
    const std::optional<ZORAudioDataLayout> layout = layoutOf(GetParam().make());
    if (GetParam().audioEnd < 0) {
        EXPECT_FALSE(layout) << layout->audio.first().start << " to " << layout->audio.first().end;
    } else {
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->audio.last().end, GetParam().audioEnd);
    }
}

// An APE tag before MPEG audio, whose items hold bytes that look like frames: the audio starts
// where the tag ends.
TEST(MpegWalk, StartsAfterAnAPETagBeforeTheAudio)
{
    const QByteArray frames = mp3layout::audio();
    const QByteArray tag = mp3layout::id3v24(mp3layout::textFrame("TIT2", u"Title"_s))
        + mp3layout::apeTag({{"Copy", frames.left(frames.size() / 2)}});
    const std::optional<ZORAudioDataLayout> layout = layoutOf(tag + frames);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->audio.first(), (ZORAudioDataLayout::Range{tag.size(), tag.size() + frames.size()}));
}

// Where the audio of a file lies after what may stand before it: each case gives the bytes
// before the frames, and the frames.
struct AudioStart {
    const char* name;
    QByteArray before;
    QByteArray frames;
};

void PrintTo(const AudioStart& start, std::ostream* os) { *os << start.name; }

class MpegStart : public ::testing::TestWithParam<AudioStart> {};

TEST_P(MpegStart, IsWhereTheFramesBegin)
{
    const std::optional<ZORAudioDataLayout> layout = layoutOf(GetParam().before + GetParam().frames);
    ASSERT_TRUE(layout);
    const qint64 start = GetParam().before.size();
    EXPECT_EQ(layout->audio.first(), (ZORAudioDataLayout::Range{start, start + GetParam().frames.size()}));
}

const QByteArray V24Footer = [] {
    QByteArray tag = mp3layout::id3v24(mp3layout::textFrame("TIT2", u"Title"_s));
    tag[5] = 0x10;
    return tag + "3DI" + tag.mid(3, 7);
}();

INSTANTIATE_TEST_SUITE_P(
    Files, MpegStart,
    ::testing::Values(AudioStart{"FreeFormat", mp3layout::id3v24(mp3layout::textFrame("TIT2", u"Title"_s)),
                                 mp3layout::freeFormatAudio()},
                      AudioStart{"ZeroPadding",
                                 mp3layout::id3v24(mp3layout::textFrame("TIT2", u"Title"_s)) + QByteArray(1500, '\0'),
                                 mp3layout::audio()},
                      AudioStart{"ID3v24Footer", V24Footer, mp3layout::audio()},
                      // An ID3v2.3 tag has no footer, whatever its flags say.
                      AudioStart{"StrayFooterFlagBeforeAPE",
                                 mp3layout::id3v23(mp3layout::textFrame23("TIT2", "Title"), 0x10)
                                     + mp3layout::apeTag({{"Artist", "APE Artist"}}),
                                 mp3layout::audio()}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Files, ClaimedAudioEnd, ::testing::ValuesIn(Claims),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Changes, MpegWalkTakenUpAgain,
                         ::testing::Combine(::testing::ValuesIn(Changes), ::testing::Bool()), [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                 + (std::get<1>(info.param) ? "FramesLookedAtLater" : "");
                         });

} // namespace
