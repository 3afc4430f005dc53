#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORMpegAudioFile.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct FactoryRow {
    const char* name;
    qint32 fileType;
    const char* fileKind;
};

void PrintTo(const FactoryRow& row, std::ostream* os)
{
    *os << '"' << row.name << '"';
}

class FactoryByExtension : public ::testing::TestWithParam<FactoryRow> {};

TEST_P(FactoryByExtension, GivesTheRowsClassKindAndName)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(GetParam().name);
    ASSERT_TRUE(testsupport::writeBytes(path, "data"));
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, false);
    ASSERT_NE(file, nullptr);
    EXPECT_NE(dynamic_cast<ZORMpegAudioFile*>(file.get()), nullptr);
    EXPECT_EQ(file->eumFileType(), GetParam().fileType);
    EXPECT_EQ(file->fileKind(), GetParam().fileKind);
    EXPECT_EQ(file->filePath(), path);
}

INSTANTIATE_TEST_SUITE_P(Names, FactoryByExtension,
                         ::testing::Values(FactoryRow{"a.mp3", ZORFileTypeMPEG, "MPEG File"},
                                           FactoryRow{"a.MP3", ZORFileTypeMPEG, "MPEG File"},
                                           FactoryRow{"a.Mp3", ZORFileTypeMPEG, "MPEG File"},
                                           FactoryRow{"a.dsf", ZORFileTypeMPEG, "MPEG File"},
                                           FactoryRow{"a.ogv", ZORFileTypeMPEG, "MPEG File"},
                                           FactoryRow{"a.mp3.part", ZORFileTypeMPEG, "MPEG File"},
                                           FactoryRow{"noext", ZORFileTypeMPEG, "MPEG File"},
                                           FactoryRow{"a.", ZORFileTypeMPEG, "MPEG File"}));

TEST(Factory, AMissingPathGivesNothing)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath("gone.mp3");
    ASSERT_TRUE(testsupport::writeBytes(path, "data"));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(ZORAudioFileMgr::createAudioFileWithPath(path, true), nullptr);
}

TEST(Factory, AFolderNamedLikeAnMp3GivesAnMpegObject)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("x.mp3"));
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(dir.filePath("x.mp3"), true);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->eumFileType(), ZORFileTypeMPEG);
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
}

TEST(Factory, ReadsAtOnceOnlyWhenAsked)
{
    const QString path = testsupport::fixturePath("mp3-id3v24.mp3");
    const ZORAudioFilePtr read = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    EXPECT_EQ(read->getter("title"), "Fixture Title");
    read->refreshIsDirty();
    EXPECT_FALSE(read->isDirty());

    const ZORAudioFilePtr unread = ZORAudioFileMgr::createAudioFileWithPath(path, false);
    EXPECT_TRUE(unread->dicReadInfo().isEmpty());
    EXPECT_FALSE(unread->isDirty());
    unread->refreshIsDirty();
    EXPECT_TRUE(unread->isDirty());
}

} // namespace
