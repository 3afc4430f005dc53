#include "engine/ZORTureAudioFile.h"

#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/TagLibFileAccess.h"

#include <gtest/gtest.h>

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/trueaudiofile.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using containertest::qs;
using containertest::withTagLibFile;
using mp3test::saveInPlace;
using mp3test::TagSettings;
using testsupport::FixtureCopy;
using testsupport::readBytes;
using TTAFile = TagLib::TrueAudio::File;

// Gives the TrueAudio file ID3v1 and ID3v2 tags with these titles (nullptr: no such tag).
void setTitles(const QString& path, const char* id3v1Title, const char* id3v2Title)
{
    withTagLibFile<TTAFile>(path, [&](TTAFile& file) {
        if (id3v1Title) {
            file.ID3v1Tag(true)->setTitle(id3v1Title);
            file.ID3v1Tag()->setArtist("v1 artist");
        }
        if (id3v2Title)
            file.ID3v2Tag(true)->setTitle(id3v2Title);
        ASSERT_TRUE(file.save());
    });
}

std::optional<QString> id3v1Title(const QString& path)
{
    std::optional<QString> title;
    withTagLibFile<TTAFile>(path, [&](TTAFile& file) {
        if (file.hasID3v1Tag())
            title = qs(file.ID3v1Tag()->title());
    });
    return title;
}

TEST(TTAReading, ID3v2WinsOverID3v1)
{
    const FixtureCopy copy(u"tta.tta"_s);
    setTitles(copy.path(), "v1", "v2");
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_NE(dynamic_cast<ZORTureAudioFile*>(file.get()), nullptr);
    EXPECT_EQ(file->getter(u"title"_s), u"v2"_s);
    EXPECT_EQ(file->getter(u"artist"_s), u"v1 artist"_s);
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v1 | ZORTagTypeID3v2);

    const FixtureCopy onlyID3v1(u"tta.tta"_s);
    setTitles(onlyID3v1.path(), "v1", nullptr);
    EXPECT_EQ(mp3test::readFile(onlyID3v1.path())->tagType(), ZORTagTypeID3v1);
}

TEST(TTAWriting, AKeptID3v1TagTakesTheNewValues)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(u"tta.tta"_s);
    setTitles(copy.path(), "Old", "Old");
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"title"_s, QString(u"New"_s));
    saveInPlace(file);
    EXPECT_EQ(id3v1Title(copy.path()), u"New"_s);
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"title"_s), u"New"_s);
}

TEST(TTAWriting, AClearedFieldDoesNotComeBackFromAKeptID3v1Tag)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(u"tta.tta"_s);
    setTitles(copy.path(), "Old", "Old");
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"title"_s, QString(u""_s));
    file->setter(u"artist"_s, QString(u""_s));
    file->setter(u"album"_s, QString(u"Album"_s));
    saveInPlace(file);
    const ZORAudioFilePtr reread = mp3test::readFile(copy.path());
    EXPECT_EQ(reread->getter(u"title"_s), u""_s);
    EXPECT_EQ(reread->getter(u"artist"_s), u""_s);
    EXPECT_EQ(reread->getter(u"album"_s), u"Album"_s);
}

TEST(TTAWriting, TheStripPreferenceRemovesID3v1)
{
    const TagSettings settings(false, true, 3);
    const FixtureCopy copy(u"tta.tta"_s);
    setTitles(copy.path(), "Old", "Old");
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"title"_s, QString(u"New"_s));
    saveInPlace(file);
    EXPECT_EQ(id3v1Title(copy.path()), std::nullopt);
    withTagLibFile<TTAFile>(copy.path(), [](TTAFile& file) {
        ASSERT_TRUE(file.hasID3v2Tag());
        EXPECT_EQ(qs(file.ID3v2Tag()->title()), u"New"_s);
        EXPECT_EQ(file.ID3v2Tag()->header()->majorVersion(), 4u);
    });
}

TEST(TTAWriting, NoID3v1TagIsCreated)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(u"tta.tta"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"title"_s, QString(u"New"_s));
    saveInPlace(file);
    EXPECT_EQ(id3v1Title(copy.path()), std::nullopt);
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"title"_s), u"New"_s);
}

// ---------------------------------------------------------------------------------------
// Content of another container under a name of a container of this engine

struct ForeignCase {
    const char* fixture;
    const char* name;
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.fixture << " as " << c.name;
}

class ForeignContent : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignContent, IsRefusedAndLeftAsItIs)
{
    const FixtureCopy copy(GetParam().fixture, GetParam().name);
    const QByteArray before = readBytes(copy.path());
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_NE(file, nullptr);
    file->setter(u"title"_s, QString(u"Never written"_s));
    DQError error;
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_EQ(error.domain, ZORAudioFileErrorDomain);
    EXPECT_EQ(error.code, ZORAudioFileErrorUnsupportedContent);
    EXPECT_TRUE(error.description.contains(file->fileKind())) << error.description.toStdString();
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(readBytes(copy.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ForeignContent,
    ::testing::Values(ForeignCase{"matroska.mkv", "video.mkv"}, ForeignCase{"matroska.mkv", "video.avi"},
                      ForeignCase{"mp3-id3v24.mp3", "song.tta"}, ForeignCase{"mp3-id3v24.mp3", "song.wav"},
                      ForeignCase{"wav-plain.wav", "song.aiff"}, ForeignCase{"musepack.mpc", "song.ape"},
                      ForeignCase{"ape.ape", "song.mpc"}),
    [](const auto& info) { return QString::fromUtf8(info.param.name).replace(u'.', u'_').toStdString(); });

} // namespace
