/*
 * Runs the Ogg reader over fixture copies through two parameterized suites, one for streams it
 * accepts and one for streams it refuses. Accepted files are read through the shared helper, then
 * the stream is probed again on a bare object, and both routes must report the same subtype.
 * Refused files must come back without tags, and a later save must fail with an exact message and
 * leave the bytes on disk unchanged.
 */
#include "engine/ZOROggAudioFile.h"

#include "tests/common/LogCapture.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/XiphTestSupport.h"

#include <gtest/gtest.h>

#include <taglib/tfilestream.h>

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

using testsupport::FixtureCopy;
using testsupport::readBytes;

struct StreamCase {
    const char* fixture;
    qint32 subType;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its fixture name
// instead of raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class OggStreamProbe : public ::testing::TestWithParam<StreamCase> {};

TEST_P(OggStreamProbe, FindsTheStreamKindAndReadsItsComment)
{
    const FixtureCopy copy(QString::fromUtf8(GetParam().fixture));
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    // Fatal, because the later checks dereference the pointer and mean little for another class.
    ASSERT_NE(dynamic_cast<ZOROggAudioFile*>(file.get()), nullptr);
    EXPECT_EQ(file->eumFileSubType(), GetParam().subType);
    EXPECT_EQ(file->tagType(), ZORTagTypeXiphComment);
    EXPECT_GT(file->sampleRate(), 0);
    EXPECT_EQ(file->title(), u"Fixture Title"_s);

    // A fresh object that has read nothing, so the subtype checked below can only come from the
    // getOggFileInstance call.
    ZOROggAudioFile probe;
    // The true opens the stream read-only.
    TagLib::FileStream stream(QFile::encodeName(copy.path()).constData(), true);
    EXPECT_NE(probe.getOggFileInstance(&stream), nullptr);
    EXPECT_EQ(probe.eumFileSubType(), GetParam().subType);
}

INSTANTIATE_TEST_SUITE_P(Streams, OggStreamProbe,
                         ::testing::Values(StreamCase{"ogg-flac.oga", ZOROggAudioFile::OggStreamFLAC},
                                           StreamCase{"ogg-vorbis.ogg", ZOROggAudioFile::OggStreamVorbis},
                                           StreamCase{"ogg-speex.ogg", ZOROggAudioFile::OggStreamSpeex}));

// Streams the class does not read: an Opus stream under either name, and a native FLAC file
// named like an Ogg one; the refusal says what the file holds.
struct RefusedCase {
    const char* fixture;
    const char* copyName;
    // Follows the quoted file name in the error text, so it must start with a verb: “refused.opus”
    // is an Ogg Opus file, and so on.
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.copyName << " from " << c.fixture;
}

class OggRefusedStream : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(OggRefusedStream, ReadsNoTagsAndIsNeverWritten)
{
    const FixtureCopy copy(QString::fromUtf8(GetParam().fixture), QString::fromUtf8(GetParam().copyName));
    // Taken before the first read, so the final comparison covers reading as well as saving.
    const QByteArray before = readBytes(copy.path());
    ZORAudioFilePtr file;
    {
        // Scoped to the read, so this capture ends before the one around the save begins.
        const LogCapture log;
        file = mp3test::readFile(copy.path());
        EXPECT_TRUE(log.contains(QStringLiteral("dump ogg file attribute failed...")));
    }
    EXPECT_EQ(file->eumFileSubType(), ZOROggAudioFile::OggStreamNone);
    EXPECT_EQ(file->tagType(), 0);
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
    EXPECT_TRUE(file->dicCustomTags().isEmpty());

    // Gives the save a pending edit to refuse.
    file->setter(QStringLiteral("title"), QStringLiteral("Never written"));
    DQError error;
    const LogCapture log;
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_TRUE(log.contains(QStringLiteral("save ogg file attribute failed...")));
    EXPECT_EQ(error.code, ZORAudioFileErrorUnsupportedContent);
    EXPECT_EQ(error.description,
              QStringLiteral("“%1” %2, so its tags were not written.").arg(QString::fromUtf8(GetParam().copyName),
                                                                          QString::fromUtf8(GetParam().message)));
    // The refused edit stays pending; a failed save must not mark the file as saved.
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(readBytes(copy.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, OggRefusedStream,
    ::testing::Values(RefusedCase{"ogg-opus.ogg", "refused.ogg", "is an Ogg Opus file, which Orrelby cannot save"},
                      RefusedCase{"ogg-opus.ogg", "refused.opus", "is an Ogg Opus file, which Orrelby cannot save"},
                      RefusedCase{"flac.flac", "refused.ogg", "holds no Ogg FLAC, Vorbis or Speex stream"}));

} // namespace
