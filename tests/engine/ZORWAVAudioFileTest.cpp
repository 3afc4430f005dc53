#include "engine/ZORAIFFAudioFile.h"
#include "engine/ZORWAVAudioFile.h"

#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/TagLibFileAccess.h"

#include <gtest/gtest.h>

#include <taglib/aifffile.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

namespace {

using containertest::qs;
using containertest::withTagLibFile;
using mp3test::saveInPlace;
using mp3test::TagSettings;
using testsupport::FixtureCopy;
using WAVFile = TagLib::RIFF::WAV::File;

// Gives the WAV file an INFO chunk with these fields beside whatever chunks it has.
void addInfoFields(const QString& path, const QMap<QString, QString>& fields)
{
    withTagLibFile<WAVFile>(path, [&](WAVFile& file) {
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            file.InfoTag()->setFieldText(it.key().toLatin1().constData(), TagLib::String(it.value().toStdString(), TagLib::String::UTF8));
        ASSERT_TRUE(file.save(WAVFile::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v3));
    });
}

struct WAVChunks {
    bool id3v2;
    bool info;
    int id3v2Version;
};

WAVChunks chunksOf(const QString& path)
{
    WAVChunks chunks{};
    withTagLibFile<WAVFile>(path, [&](WAVFile& file) {
        chunks = {file.hasID3v2Tag(), file.hasInfoTag(),
                  file.hasID3v2Tag() ? int(file.ID3v2Tag()->header()->majorVersion()) : 0};
    });
    return chunks;
}

// ---------------------------------------------------------------------------------------
// Reading

TEST(WAVReading, AnINFOChunkAloneGivesTheTableFieldsAndCustomTagsButNoFamilyBit)
{
    const ZORAudioFilePtr file = mp3test::readFile(testsupport::fixturePath("wav-info.wav"));
    ASSERT_NE(dynamic_cast<ZORWAVAudioFile*>(file.get()), nullptr);
    EXPECT_EQ(file->getter("title"), "Fixture Title");
    EXPECT_EQ(file->getter("artist"), "Fixture Artist");
    EXPECT_EQ(file->getter("album"), "Fixture Album");
    EXPECT_EQ(file->getter("genre"), "Jazz");
    EXPECT_EQ(file->getter("comment"), "Fixture comment");
    EXPECT_EQ(file->getter("releaseTime"), "2020");
    // IPRT and ISFT are no IDs of the table.
    EXPECT_EQ(file->dicCustomTags().value("IPRT"), "3/12");
    EXPECT_TRUE(file->dicCustomTags().contains("ISFT"));
    EXPECT_EQ(file->getter("track"), "");
    EXPECT_EQ(file->tagType(), 0);
    EXPECT_EQ(file->sampleRate(), 22050);
}

TEST(WAVReading, EveryINFOIdentifierOfTheTableFillsItsKey)
{
    const FixtureCopy copy("wav-plain.wav");
    QMap<QString, QString> fields;
    QMap<QString, QString> expected;
    const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeRIFFInfo);
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it.value().size() != 4 || it.key() == ZORAlbumImgKey)
            continue;
        fields.insert(it.value(), "Info " + it.key() + " é");
        expected.insert(it.key(), "Info " + it.key() + " é");
    }
    fields.insert("IXYZ", "not in the table");
    addInfoFields(copy.path(), fields);

    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_EQ(file->dicReadInfo(), expected);
    EXPECT_EQ(file->dicCustomTags(), (ZORAudioFile::TagDic{{"IXYZ", "not in the table"}}));
}

TEST(WAVReading, AnINFOPictureFieldIsNoArtworkValue)
{
    const FixtureCopy copy("wav-plain.wav");
    addInfoFields(copy.path(), {{"APIC", "text"}, {"INAM", "Title"}});
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_FALSE(file->dicReadInfo().contains(ZORAlbumImgKey));
    EXPECT_EQ(file->getter("title"), "Title");

    // Saving it gives no text frame in place of pictures.
    const TagSettings settings(false, true, 4);
    file->setter("artist", QString("Artist"));
    saveInPlace(file);
    withTagLibFile<WAVFile>(copy.path(), [](WAVFile& file) {
        EXPECT_TRUE(file.ID3v2Tag()->frameListMap().find("APIC") == file.ID3v2Tag()->frameListMap().end());
    });
}

// The ID3v2 chunk wins for the fields and custom tags it holds; INFO gives the other fields.
TEST(WAVReading, BothChunksReadTheINFOFieldsTheID3v2ChunkLacks)
{
    const FixtureCopy copy("wav-id3.wav");
    addInfoFields(copy.path(), {{"INAM", "Info Title"}, {"ISFT", "Info only"}, {"ICOP", "Info Copyright"}});
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_EQ(file->getter("title"), "Fixture Title");
    EXPECT_EQ(file->getter("copyright"), "Info Copyright");
    EXPECT_FALSE(file->dicCustomTags().contains("ISFT"));
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v2);
}

// ---------------------------------------------------------------------------------------
// Writing

struct WAVVersionCase {
    qint64 preference;
    WAVChunks after;
};

void PrintTo(const WAVVersionCase& c, std::ostream* os)
{
    *os << "ID3VersionNum " << c.preference;
}

class WAVSaveVersion : public ::testing::TestWithParam<WAVVersionCase> {};

TEST_P(WAVSaveVersion, BothChunksGiveTheChunksOfThePreference)
{
    const TagSettings settings(false, true, GetParam().preference);
    const FixtureCopy copy("wav-id3.wav");
    addInfoFields(copy.path(), {{"INAM", "Info Title"}});
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter("title", QString("New"));
    saveInPlace(file);
    const WAVChunks chunks = chunksOf(copy.path());
    EXPECT_EQ(chunks.id3v2, GetParam().after.id3v2);
    EXPECT_EQ(chunks.info, GetParam().after.info);
    EXPECT_EQ(chunks.id3v2Version, GetParam().after.id3v2Version);
    EXPECT_EQ(mp3test::readFile(copy.path())->getter("title"), "New");
}

INSTANTIATE_TEST_SUITE_P(Preferences, WAVSaveVersion,
                         ::testing::Values(WAVVersionCase{3, {true, false, 3}}, WAVVersionCase{4, {true, false, 4}},
                                           WAVVersionCase{7, {true, true, 4}}),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param.preference); });

TEST(WAVWriting, AnINFOOnlyFileMovesItsValuesIntoANewID3v2Chunk)
{
    const TagSettings settings(false, true, 4);
    const FixtureCopy copy("wav-info.wav");
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter("composer", QString("Composer"));
    saveInPlace(file);
    EXPECT_EQ(chunksOf(copy.path()).info, false);
    withTagLibFile<WAVFile>(copy.path(), [](WAVFile& file) {
        ASSERT_TRUE(file.hasID3v2Tag());
        EXPECT_EQ(qs(file.ID3v2Tag()->title()), "Fixture Title");
        bool userText = false;
        for (TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList("TXXX"))
            userText |= qs(static_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame)->description()) == "IPRT";
        EXPECT_TRUE(userText);
    });
    const ZORAudioFilePtr reread = mp3test::readFile(copy.path());
    EXPECT_EQ(reread->tagType(), ZORTagTypeID3v2);
    EXPECT_EQ(reread->getter("composer"), "Composer");
    EXPECT_EQ(reread->getter("artist"), "Fixture Artist");
    EXPECT_EQ(reread->dicCustomTags().value("IPRT"), "3/12");
}

TEST(AIFFWriting, IsID3v24WhateverThePreference)
{
    const TagSettings settings(false, true, 3);
    const FixtureCopy copy("aiff.aiff");
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_NE(dynamic_cast<ZORAIFFAudioFile*>(file.get()), nullptr);
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v2);
    EXPECT_EQ(file->getter("title"), "Fixture Title");
    EXPECT_EQ(file->id3v2MajorVersion(), 3);
    file->setter("mood", QString("calm"));
    saveInPlace(file);
    withTagLibFile<TagLib::RIFF::AIFF::File>(copy.path(), [](TagLib::RIFF::AIFF::File& file) {
        EXPECT_EQ(file.tag()->header()->majorVersion(), 4u);
        EXPECT_FALSE(file.tag()->frameList("TMOO").isEmpty());
    });
}

} // namespace
