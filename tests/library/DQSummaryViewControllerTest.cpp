#include "library/DQSummaryViewController.h"

#include "engine/ZORAudioFileMgr.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace {

struct SummaryCase {
    const char* fixture;
    const char* kind;
    const char* tags;
    const char* channels;
};

void PrintTo(const SummaryCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class FileInfoFacts : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(FileInfoFacts, ShowTheFilesKindTagsAndAudio)
{
    const SummaryCase& c = GetParam();
    const ZORAudioFilePtr file
        = ZORAudioFileMgr::createAudioFileWithPath(testsupport::fixturePath(QString::fromUtf8(c.fixture)), true);
    ASSERT_TRUE(file);
    DQSummaryViewController info;
    info.flushWithAudioFile(file);
    EXPECT_EQ(info.lblKind()->text(), QString::fromLatin1(c.kind));
    EXPECT_EQ(info.lblTagVer()->text(), QString::fromLatin1(c.tags));
    EXPECT_EQ(info.lblSamplerate()->text(), QStringLiteral("22050 Hz"));
    EXPECT_EQ(info.lblChannels()->text(), QString::fromLatin1(c.channels));
    EXPECT_NE(info.lblBitrate()->text(), QStringLiteral("0 Kbps"));
    EXPECT_TRUE(info.lblSummary()->text().startsWith(QStringLiteral("Fixture Title\n")));
    EXPECT_EQ(info.lblFilePath()->text(), file->filePath());

    info.flushWithAudioFile(nullptr);
    EXPECT_TRUE(info.lblKind()->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Containers, FileInfoFacts,
                         ::testing::Values(SummaryCase{"mp3-id3v24.mp3", "MPEG File", "ID3V2.4.0", "Mono"},
                                           // TagLib takes the AAC sample entry's channel count, which
                                           // the encoder writes as 2 for mono audio too.
                                           SummaryCase{"m4a-aac.m4a", "QuickTime Audio File", "MP4", "Stereo"},
                                           SummaryCase{"flac.flac", "FLAC Audio File", "XIPH", "Mono"}));

} // namespace
