// Each committed fixture opens as the container it stands for, so a broken fixture fails here
// and not in some distant tag test.
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

#include <QFile>
#include <QImage>

#include <functional>

using namespace Qt::Literals::StringLiterals;

using testsupport::fixturePath;

namespace {

// A row of the table: the predicate receives the file as TagLib's base class, and the rate is the
// one TagLib reports.
struct FixtureCase {
    const char* name;
    std::function<bool(TagLib::File*)> isExpectedKind;
    int sampleRate;
};

// Builds the predicate of a row: the file must cast to T, and extra, when given, must accept it.
// The default extra is an empty function, which leaves the container's class as the only demand. T
// is named at each call because it cannot be deduced from a lambda.
template <class T>
std::function<bool(TagLib::File*)> kind(std::function<bool(T*)> extra = {})
{
    // Captured by value, since the predicate outlives this call. The cast is tested first, so
    // extra never gets a null pointer.
    return [extra](TagLib::File* f) {
        auto* typed = dynamic_cast<T*>(f);
        return typed && (!extra || extra(typed));
    };
}

// Gives 0 for a file without an ID3v2 tag. The has-check is needed because TagLib can hand out a
// tag object for a file that has no such tag on disk.
int id3v2Version(TagLib::MPEG::File* f)
{
    return f->hasID3v2Tag() ? int(f->ID3v2Tag()->header()->majorVersion()) : 0;
}

class Fixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(Fixture, OpensAsItsContainerWithAudioProperties)
{
    const FixtureCase& c = GetParam();
    const QByteArray path = QFile::encodeName(fixturePath(QString::fromUtf8(c.name)));
    // Without the second argument set, TagLib would read no audio properties and the checks below
    // would have nothing to look at.
    TagLib::FileRef ref(path.constData(), true, TagLib::AudioProperties::Accurate);
    // These two stop the test, because the lines after them dereference the file.
    ASSERT_FALSE(ref.isNull()) << c.name;
    ASSERT_TRUE(ref.file()->isValid()) << c.name;
    // FileRef picks the class by itself, so the cast in the predicate also tests that choice.
    EXPECT_TRUE(c.isExpectedKind(ref.file())) << c.name;
    ASSERT_TRUE(ref.audioProperties()) << c.name;
    EXPECT_EQ(ref.audioProperties()->sampleRate(), c.sampleRate) << c.name;
    EXPECT_GT(ref.audioProperties()->lengthInMilliseconds(), 0) << c.name;
}

using MPEGFile = TagLib::MPEG::File;
// The extra predicates pin what tells fixtures of one container apart: the four MP3 rows share a
// class and differ in their ID3v1, ID3v2 and APE tags, and the WAV rows stand for no tag, an INFO
// tag and an ID3v2 tag. The Opus row expects 48000 because Opus decodes at that rate whatever its
// source had.
INSTANTIATE_TEST_SUITE_P(
    Containers, Fixture,
    ::testing::Values(
        FixtureCase{"mp3-id3v23.mp3", kind<MPEGFile>([](MPEGFile* f) { return id3v2Version(f) == 3 && !f->hasID3v1Tag(); }), 22050},
        FixtureCase{"mp3-id3v24.mp3", kind<MPEGFile>([](MPEGFile* f) { return id3v2Version(f) == 4; }), 22050},
        FixtureCase{"mp3-id3v1.mp3", kind<MPEGFile>([](MPEGFile* f) { return f->hasID3v1Tag() && !f->hasID3v2Tag() && !f->hasAPETag(); }), 22050},
        FixtureCase{"mp3-all-tags.mp3", kind<MPEGFile>([](MPEGFile* f) { return f->hasID3v1Tag() && f->hasID3v2Tag() && f->hasAPETag(); }), 22050},
        FixtureCase{"m4a-aac.m4a", kind<TagLib::MP4::File>([](TagLib::MP4::File* f) { return f->hasMP4Tag(); }), 22050},
        FixtureCase{"mp4-video.m4v", kind<TagLib::MP4::File>(), 22050},
        FixtureCase{"3g2-aac.3g2", kind<TagLib::MP4::File>(), 16000},
        FixtureCase{"flac.flac", kind<TagLib::FLAC::File>([](TagLib::FLAC::File* f) { return f->hasXiphComment(); }), 22050},
        FixtureCase{"ogg-flac.oga", kind<TagLib::Ogg::FLAC::File>(), 22050},
        FixtureCase{"ogg-vorbis.ogg", kind<TagLib::Ogg::Vorbis::File>(), 22050},
        FixtureCase{"ogg-speex.ogg", kind<TagLib::Ogg::Speex::File>(), 16000},
        FixtureCase{"ogg-opus.ogg", kind<TagLib::Ogg::Opus::File>(), 48000},
        FixtureCase{"wav-plain.wav", kind<TagLib::RIFF::WAV::File>([](TagLib::RIFF::WAV::File* f) { return !f->hasInfoTag() && !f->hasID3v2Tag(); }), 22050},
        FixtureCase{"wav-info.wav", kind<TagLib::RIFF::WAV::File>([](TagLib::RIFF::WAV::File* f) { return f->hasInfoTag(); }), 22050},
        FixtureCase{"wav-id3.wav", kind<TagLib::RIFF::WAV::File>([](TagLib::RIFF::WAV::File* f) { return f->hasID3v2Tag(); }), 22050},
        FixtureCase{"aiff.aiff", kind<TagLib::RIFF::AIFF::File>([](TagLib::RIFF::AIFF::File* f) { return f->hasID3v2Tag(); }), 22050},
        FixtureCase{"tta.tta", kind<TagLib::TrueAudio::File>(), 22050},
        FixtureCase{"ape.ape", kind<TagLib::APE::File>([](TagLib::APE::File* f) { return f->hasAPETag(); }), 44100},
        FixtureCase{"musepack.mpc", kind<TagLib::MPC::File>([](TagLib::MPC::File* f) { return f->hasAPETag(); }), 44100},
        FixtureCase{"wma.wma", kind<TagLib::ASF::File>(), 22050}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in a test name, so
        // "mp3-id3v23.mp3" becomes "mp3_id3v23_mp3". File names that differ only in punctuation
        // would clash.
        std::string n = info.param.name;
        // The cast matters: a negative char passed to isalnum is undefined behaviour.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(FixtureOthers, MatroskaIsNoContainerTagLibReads)
{
    TagLib::FileRef ref(QFile::encodeName(fixturePath(u"matroska.mkv"_s)).constData());
    EXPECT_TRUE(ref.isNull());
    // A missing file would give a null FileRef too, so the fixture is opened and its first four
    // bytes are compared with the EBML signature that starts a Matroska file.
    QFile file(fixturePath(u"matroska.mkv"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(4), QByteArray("\x1a\x45\xdf\xa3"));
}

TEST(FixtureOthers, CoverPicturesDecode)
{
    // JPEG reading comes from a Qt image plugin, so a setup without that plugin fails here as
    // well.
    for (const char* name : {"cover.jpg", "cover.png"}) {
        QImage image(fixturePath(QString::fromUtf8(name)));
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), QSize(8, 8)) << name;
    }
}

} // namespace
