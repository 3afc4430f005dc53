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

using namespace Qt::Literals::StringLiterals;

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
    const ZORAudioFilePtr file = mp3test::readFile(testsupport::fixturePath(u"wav-info.wav"_s));
    ASSERT_NE(dynamic_cast<ZORWAVAudioFile*>(file.get()), nullptr);
    EXPECT_EQ(file->getter(u"title"_s), u"Fixture Title"_s);
    EXPECT_EQ(file->getter(u"artist"_s), u"Fixture Artist"_s);
    EXPECT_EQ(file->getter(u"album"_s), u"Fixture Album"_s);
    EXPECT_EQ(file->getter(u"genre"_s), u"Jazz"_s);
    EXPECT_EQ(file->getter(u"comment"_s), u"Fixture comment"_s);
    EXPECT_EQ(file->getter(u"releaseTime"_s), u"2020"_s);
    // IPRT and ISFT are no IDs of the table.
    EXPECT_EQ(file->dicCustomTags().value(u"IPRT"_s), u"3/12"_s);
    EXPECT_TRUE(file->dicCustomTags().contains(u"ISFT"_s));
    EXPECT_EQ(file->getter(u"track"_s), u""_s);
    EXPECT_EQ(file->tagType(), 0);
    EXPECT_EQ(file->sampleRate(), 22050);
}

TEST(WAVReading, EveryINFOIdentifierOfTheTableFillsItsKey)
{
    const FixtureCopy copy(u"wav-plain.wav"_s);
    QMap<QString, QString> fields;
    ZORAudioFile::TagDic expected;
    const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeRIFFInfo);
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        if (it.value().size() != 4 || it.key() == ZORAlbumImgKey)
            continue;
        fields.insert(it.value(), u"Info "_s + it.key() + u" é"_s);
        expected.insert(it.key(), u"Info "_s + it.key() + u" é"_s);
    }
    fields.insert(u"IXYZ"_s, u"not in the table"_s);
    addInfoFields(copy.path(), fields);

    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_EQ(file->dicReadInfo(), expected);
    EXPECT_EQ(file->dicCustomTags(), (ZORAudioFile::TagDic{{u"IXYZ"_s, u"not in the table"_s}}));
}

TEST(WAVReading, AnINFOPictureFieldIsNoArtworkValue)
{
    const FixtureCopy copy(u"wav-plain.wav"_s);
    addInfoFields(copy.path(), {{u"APIC"_s, u"text"_s}, {u"INAM"_s, u"Title"_s}});
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_FALSE(file->dicReadInfo().contains(ZORAlbumImgKey));
    EXPECT_EQ(file->getter(u"title"_s), u"Title"_s);

    // Saving it gives no text frame in place of pictures.
    const TagSettings settings(false, true, 4);
    file->setter(u"artist"_s, QString(u"Artist"_s));
    saveInPlace(file);
    withTagLibFile<WAVFile>(copy.path(), [](WAVFile& file) {
        EXPECT_TRUE(file.ID3v2Tag()->frameListMap().find("APIC") == file.ID3v2Tag()->frameListMap().end());
    });
}

// The ID3v2 chunk wins for the fields and custom tags it holds; INFO gives the other fields.
TEST(WAVReading, BothChunksReadTheINFOFieldsTheID3v2ChunkLacks)
{
    const FixtureCopy copy(u"wav-id3.wav"_s);
    addInfoFields(copy.path(),
                  {{u"INAM"_s, u"Info Title"_s}, {u"ISFT"_s, u"Info only"_s}, {u"ICOP"_s, u"Info Copyright"_s}});
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_EQ(file->getter(u"title"_s), u"Fixture Title"_s);
    EXPECT_EQ(file->getter(u"copyright"_s), u"Info Copyright"_s);
    EXPECT_FALSE(file->dicCustomTags().contains(u"ISFT"_s));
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
    const FixtureCopy copy(u"wav-id3.wav"_s);
    addInfoFields(copy.path(), {{u"INAM"_s, u"Info Title"_s}});
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"title"_s, QString(u"New"_s));
    saveInPlace(file);
    const WAVChunks chunks = chunksOf(copy.path());
    EXPECT_EQ(chunks.id3v2, GetParam().after.id3v2);
    EXPECT_EQ(chunks.info, GetParam().after.info);
    EXPECT_EQ(chunks.id3v2Version, GetParam().after.id3v2Version);
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"title"_s), u"New"_s);
}

INSTANTIATE_TEST_SUITE_P(Preferences, WAVSaveVersion,
                         ::testing::Values(WAVVersionCase{3, {true, false, 3}}, WAVVersionCase{4, {true, false, 4}},
                                           WAVVersionCase{7, {true, true, 4}}),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param.preference); });

TEST(WAVWriting, AnINFOOnlyFileMovesItsValuesIntoANewID3v2Chunk)
{
    const TagSettings settings(false, true, 4);
    const FixtureCopy copy(u"wav-info.wav"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"composer"_s, QString(u"Composer"_s));
    saveInPlace(file);
    EXPECT_EQ(chunksOf(copy.path()).info, false);
    withTagLibFile<WAVFile>(copy.path(), [](WAVFile& file) {
        ASSERT_TRUE(file.hasID3v2Tag());
        EXPECT_EQ(qs(file.ID3v2Tag()->title()), u"Fixture Title"_s);
        bool userText = false;
        for (TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList("TXXX"))
            userText |= qs(static_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame)->description()) == u"IPRT"_s;
        EXPECT_TRUE(userText);
    });
    const ZORAudioFilePtr reread = mp3test::readFile(copy.path());
    EXPECT_EQ(reread->tagType(), ZORTagTypeID3v2);
    EXPECT_EQ(reread->getter(u"composer"_s), u"Composer"_s);
    EXPECT_EQ(reread->getter(u"artist"_s), u"Fixture Artist"_s);
    EXPECT_EQ(reread->dicCustomTags().value(u"IPRT"_s), u"3/12"_s);
}

TEST(AIFFWriting, IsID3v24WhateverThePreference)
{
    const TagSettings settings(false, true, 3);
    const FixtureCopy copy(u"aiff.aiff"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_NE(dynamic_cast<ZORAIFFAudioFile*>(file.get()), nullptr);
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v2);
    EXPECT_EQ(file->getter(u"title"_s), u"Fixture Title"_s);
    EXPECT_EQ(file->id3v2MajorVersion(), 3);
    file->setter(u"mood"_s, QString(u"calm"_s));
    saveInPlace(file);
    withTagLibFile<TagLib::RIFF::AIFF::File>(copy.path(), [](TagLib::RIFF::AIFF::File& file) {
        EXPECT_EQ(file.tag()->header()->majorVersion(), 4u);
        EXPECT_FALSE(file.tag()->frameList("TMOO").isEmpty());
    });
}

} // namespace
