#include "engine/ZORAIFFAudioFile.h"
#include "engine/ZORAPEAudioFile.h"
#include "engine/ZORASFAudioFile.h"
#include "engine/ZORFlacAudioFile.h"
#include "engine/ZORM4AAudioFile.h"
#include "engine/ZOROggAudioFile.h"
#include "engine/ZORMPCAudioFile.h"
#include "engine/ZORTureAudioFile.h"
#include "engine/ZORWAVAudioFile.h"

#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

// The save rules every container shares, over one fixture per container.

namespace {

using testsupport::AudioIntegrity;
using testsupport::FixtureCopy;
using testsupport::readBytes;

struct ContainerCase {
    const char* fixture;
    std::function<ZORAudioFilePtr()> make;
    qint32 fileType;
    const char* fileKind;
};

void PrintTo(const ContainerCase& c, std::ostream* os)
{
    *os << c.fixture;
}

// A file no one may replace, root included: read-only and, for root, immutable.
class LockedFile {
public:
    explicit LockedFile(const QString& path) : m_path(path)
    {
        ::chmod(QFile::encodeName(m_path).constData(), 0444);
        if (::geteuid() == 0)
            testsupport::setImmutable(m_path, true);
    }
    ~LockedFile()
    {
        if (::geteuid() == 0)
            testsupport::setImmutable(m_path, false);
        ::chmod(QFile::encodeName(m_path).constData(), 0644);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool holds() const { return ::access(QFile::encodeName(m_path).constData(), W_OK) != 0; }

private:
    QString m_path;
};

class ZORContainerSave : public ::testing::TestWithParam<ContainerCase> {
protected:
    ZORAudioFilePtr open(const QString& path) const
    {
        ZORAudioFilePtr file = GetParam().make();
        file->setFilePath(path);
        file->setEumFileType(GetParam().fileType);
        file->setFileKind(QString::fromUtf8(GetParam().fileKind));
        file->dumpMediaAttribInfo(nullptr);
        return file;
    }
};

TEST_P(ZORContainerSave, UnchangedValuesWriteNothing)
{
    const FixtureCopy copy(GetParam().fixture);
    const QByteArray before = readBytes(copy.path());
    const ZORAudioFilePtr file = open(copy.path());
    file->refreshIsDirty();
    DQError error;
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_EQ(readBytes(copy.path()), before);
}

TEST_P(ZORContainerSave, AnEditKeepsTheAudio)
{
    const FixtureCopy copy(GetParam().fixture);
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(copy.path());
    const ZORAudioFilePtr file = open(copy.path());
    file->setter(QStringLiteral("title"), QStringLiteral("A rather longer title than the fixture had, to move the audio"));
    file->setter(ZORAlbumImgKey, ZORAudioFile::AlbumImgList{ZORAudioAlbumImgItem::itemWithImgFile(
                                     testsupport::fixturePath(QStringLiteral("cover.jpg")))});
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    EXPECT_FALSE(file->isDirty());
    EXPECT_EQ(AudioIntegrity::of(copy.path()), audio);
    const ZORAudioFilePtr reread = open(copy.path());
    EXPECT_EQ(reread->title(), file->title());
    EXPECT_EQ(reread->albumImgs().size(), 1);
}

TEST_P(ZORContainerSave, SavingIntoACopyLeavesTheSource)
{
    const FixtureCopy source(GetParam().fixture);
    const QByteArray before = readBytes(source.path());
    const QString target = source.dir() + QStringLiteral("/copy-") + QString::fromUtf8(GetParam().fixture);
    ASSERT_TRUE(QFile::copy(source.path(), target));
    const ZORAudioFilePtr file = open(source.path());
    file->setter(QStringLiteral("title"), QStringLiteral("Only in the copy"));
    DQError error;
    ASSERT_TRUE(file->saveNew(target, &error)) << error.description.toStdString();
    EXPECT_EQ(readBytes(source.path()), before);
    EXPECT_EQ(open(target)->title(), "Only in the copy");
}

TEST_P(ZORContainerSave, AnUnwritableTargetAnswersNoAndStaysDirty)
{
    const FixtureCopy copy(GetParam().fixture);
    const QByteArray before = readBytes(copy.path());
    const ZORAudioFilePtr file = open(copy.path());
    file->setter(QStringLiteral("title"), QStringLiteral("Never written"));
    const LockedFile locked(copy.path());
    if (!locked.holds())
        GTEST_SKIP() << "the file system cannot lock a file";
    DQError error;
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(readBytes(copy.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Containers, ZORContainerSave,
                         ::testing::Values(ContainerCase{"wma.wma", [] { return std::make_shared<ZORASFAudioFile>(); },
                                                         ZORFileTypeASF, "ASF Audio File"},
                                           ContainerCase{"m4a-aac.m4a", [] { return std::make_shared<ZORM4AAudioFile>(); },
                                                         ZORFileTypeMP4, "QuickTime Audio File"},
                                           ContainerCase{"mp4-video.m4v", [] { return std::make_shared<ZORM4AAudioFile>(); },
                                                         ZORFileTypeMP4, "QuickTime Audio File"},
                                           ContainerCase{"flac.flac", [] { return std::make_shared<ZORFlacAudioFile>(); },
                                                         ZORFileTypeFLAC, "FLAC Audio File"},
                                           ContainerCase{"ogg-flac.oga", [] { return std::make_shared<ZOROggAudioFile>(); },
                                                         ZORFileTypeOgg, "Ogg Audio File"},
                                           ContainerCase{"ogg-vorbis.ogg", [] { return std::make_shared<ZOROggAudioFile>(); },
                                                         ZORFileTypeOgg, "Ogg Audio File"},
                                           ContainerCase{"ogg-speex.ogg", [] { return std::make_shared<ZOROggAudioFile>(); },
                                                         ZORFileTypeOgg, "Ogg Audio File"},
                                           ContainerCase{"wav-plain.wav", [] { return std::make_shared<ZORWAVAudioFile>(); },
                                                         ZORFileTypeWAV, "WAV Audio File"},
                                           ContainerCase{"wav-info.wav", [] { return std::make_shared<ZORWAVAudioFile>(); },
                                                         ZORFileTypeWAV, "WAV Audio File"},
                                           ContainerCase{"wav-id3.wav", [] { return std::make_shared<ZORWAVAudioFile>(); },
                                                         ZORFileTypeWAV, "WAV Audio File"},
                                           ContainerCase{"aiff.aiff", [] { return std::make_shared<ZORAIFFAudioFile>(); },
                                                         ZORFileTypeAIFF, "AIFF Audio File"},
                                           ContainerCase{"tta.tta", [] { return std::make_shared<ZORTureAudioFile>(); },
                                                         ZORFileTypeTrueAudio, "Ture Audio File"},
                                           ContainerCase{"ape.ape", [] { return std::make_shared<ZORAPEAudioFile>(); },
                                                         ZORFileTypeAPE, "APE Audio File"},
                                           ContainerCase{"musepack.mpc", [] { return std::make_shared<ZORMPCAudioFile>(); },
                                                         ZORFileTypeMPC, "MPC Audio File"}),
                         [](const auto& info) {
                             return QString::fromUtf8(info.param.fixture).replace('.', '_').replace('-', '_').toStdString();
                         });

} // namespace
