#include "engine/DQString.h"
#include "engine/ZORAudioFile.h"

#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"

#include <gtest/gtest.h>

#include <taglib/apefooter.h>
#include <taglib/apeitem.h>
#include <taglib/apetag.h>
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>

namespace {

QString qs(const TagLib::String& text)
{
    return QString::fromStdString(text.to8Bit(true));
}

std::optional<QString> value(const ZORAudioFilePtr& file, const char* key)
{
    const auto it = file->dicReadInfo().constFind(key);
    return it == file->dicReadInfo().constEnd() ? std::nullopt : std::optional<QString>(it.value());
}

// ---------------------------------------------------------------------------------------
// ID3v1

TEST(ID3v1Reading, AnEmptyTagOnlyNamesItsVersion)
{
    TagLib::ID3v1::Tag tag;
    const auto file = std::make_shared<ZORAudioFile>();
    file->dumpID3V1Info(&tag);
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
    EXPECT_EQ(file->strTagVersion(), "ID3 Unkown");
    EXPECT_EQ(file->tagType(), 0);
}

TEST(ID3v1Reading, AYearAloneGivesTheDate)
{
    TagLib::ID3v1::Tag tag;
    tag.setYear(1999);
    const auto file = std::make_shared<ZORAudioFile>();
    asRead(*file).setTitle(QString("kept"));
    file->dumpID3V1Info(&tag);
    EXPECT_EQ(file->dicReadInfo(), (ZORAudioFile::TagDic{{"date", "1999"}, {"title", "kept"}}));
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v1);
}

TEST(ID3v1Reading, EveryField)
{
    TagLib::ID3v1::Tag tag;
    tag.setTitle("T");
    tag.setArtist("Ar");
    tag.setAlbum("Al");
    tag.setComment("C");
    tag.setGenre("Jazz");
    tag.setTrack(7);
    const auto file = std::make_shared<ZORAudioFile>();
    file->dumpID3V1Info(&tag);
    EXPECT_EQ(file->dicReadInfo(), (ZORAudioFile::TagDic{{"title", "T"}, {"artist", "Ar"}, {"album", "Al"},
                                                        {"comment", "C"}, {"genre", "Jazz"}, {"track", "7"}}));
}

TEST(ID3v1Writing, NumbersAreLeadingIntegersAndAbsentKeysLeaveTheirField)
{
    TagLib::ID3v1::Tag tag;
    tag.setTitle("old");
    tag.setArtist("old artist");
    tag.setYear(2000);
    const auto file = std::make_shared<ZORAudioFile>();
    asRead(*file).setTrack(QString("7/10"));
    asRead(*file).setArtist(QString(""));
    file->saveID3V1Info(&tag);
    EXPECT_EQ(tag.track(), 7u);
    EXPECT_EQ(tag.year(), 0u);
    EXPECT_EQ(qs(tag.title()), "old");
    EXPECT_EQ(qs(tag.artist()), "");

    asRead(*file).setDate(QString(" 2019-05-01"));
    asRead(*file).setTrack(QString("-3"));
    file->saveID3V1Info(&tag);
    EXPECT_EQ(tag.year(), 2019u);
    EXPECT_EQ(tag.track(), 0u);
}

TEST(ID3v1Writing, TextBeyondLatin1GoesAsItsUtf8Bytes)
{
    TagLib::ID3v1::Tag tag;
    const auto file = std::make_shared<ZORAudioFile>();
    asRead(*file).setTitle(QString("Łódź"));
    asRead(*file).setAlbum(QString("Café"));
    file->saveID3V1Info(&tag);
    EXPECT_EQ(QByteArray::fromStdString(tag.title().to8Bit(false)), QString("Łódź").toUtf8());
    EXPECT_EQ(qs(tag.album()), "Café");
}

struct LeadingInteger {
    const char* text;
    qint32 value;
};

class DQStringIntValue : public ::testing::TestWithParam<LeadingInteger> {};

TEST_P(DQStringIntValue, ReadsTheLeadingInteger)
{
    EXPECT_EQ(DQString::intValue(QString::fromUtf8(GetParam().text)), GetParam().value) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, DQStringIntValue,
                         ::testing::Values(LeadingInteger{"3/12", 3}, LeadingInteger{"  42abc", 42}, LeadingInteger{"+5", 5},
                                           LeadingInteger{"-7", -7}, LeadingInteger{"abc", 0}, LeadingInteger{"", 0},
                                           LeadingInteger{"- 1", 0}, LeadingInteger{"99999999999", 2147483647},
                                           LeadingInteger{"-99999999999", -2147483647 - 1}));

// ---------------------------------------------------------------------------------------
// APE

class APETag : public ::testing::Test {
protected:
    TagLib::APE::Tag tag;
    ZORAudioFilePtr file = std::make_shared<ZORAudioFile>();

    void binary(const char* key, const QByteArray& data)
    {
        tag.setData(key, TagLib::ByteVector(data.constData(), static_cast<unsigned int>(data.size())));
    }
    QByteArray binaryOf(const char* key) const
    {
        const auto it = tag.itemListMap().find(TagLib::String(key).upper());
        if (it == tag.itemListMap().end())
            return {};
        return QByteArray(it->second.binaryData().data(), static_cast<qsizetype>(it->second.binaryData().size()));
    }
};

TEST_F(APETag, FieldsInAnyLetterCaseAndCustomItems)
{
    tag.setItem("title", TagLib::APE::Item("title", "Lower"));
    TagLib::StringList two;
    two.append("a");
    two.append("b");
    tag.setItem("Artist", TagLib::APE::Item("Artist", two));
    tag.addValue("MyTag", "mine");
    tag.addValue("Empty", "");
    file->dumpAPETagInfo(&tag);
    EXPECT_EQ(value(file, "title"), QString("Lower"));
    EXPECT_EQ(value(file, "artist"), QString("a b"));
    EXPECT_EQ(file->dicCustomTags(), (ZORAudioFile::TagDic{{"MYTAG", "mine"}}));
}

TEST_F(APETag, CoversAreTakenByTypeWithoutTheirFileName)
{
    const QByteArray jpeg = testsupport::readBytes(testsupport::fixturePath("cover.jpg"));
    const QByteArray png = testsupport::readBytes(testsupport::fixturePath("cover.png"));
    binary("COVER ART (FRONT)", QByteArray("x.jpg", 6) + jpeg);
    binary("Cover Art (OTHER ICON)", "icon");
    // Stored without a name: the zero bytes inside the picture are its own.
    binary("COVER ART (BACK)", png);
    binary("COVER ART (MEDIA)", jpeg);
    // A name in Latin-1.
    binary("COVER ART (LEAFLET)", QByteArray("caf\xE9.png", 9) + png);
    asRead(*file).setAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData("old", 3)});
    file->dumpAPETagInfo(&tag);
    ASSERT_EQ(file->albumImgs().size(), 5);
    EXPECT_EQ(file->albumImgs()[0]->coverType(), 2);
    EXPECT_EQ(file->albumImgs()[0]->imageData(), "icon");
    EXPECT_EQ(file->albumImgs()[1]->coverType(), 3);
    EXPECT_EQ(file->albumImgs()[1]->imageData(), jpeg);
    EXPECT_EQ(file->albumImgs()[2]->imageData(), png);
    EXPECT_EQ(file->albumImgs()[3]->imageData(), png);
    EXPECT_EQ(file->albumImgs()[4]->imageData(), jpeg);
    EXPECT_TRUE(file->dicCustomTags().isEmpty());
}

TEST_F(APETag, ATagWithoutCoversEmptiesTheArtwork)
{
    tag.addValue("TITLE", "t");
    asRead(*file).setAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData("old", 3)});
    file->dumpAPETagInfo(&tag);
    EXPECT_TRUE(file->albumImgs().isEmpty());
}

TEST_F(APETag, AnEmptyTagReadsNothing)
{
    asRead(*file).setAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData("old", 3)});
    file->dumpAPETagInfo(&tag);
    file->dumpAPETagInfo(nullptr);
    EXPECT_EQ(file->albumImgs().size(), 1);
}

TEST(APECoverKeys, OnePerPictureType)
{
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(0), "COVER ART (OTHER)");
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(2), "Cover Art (OTHER ICON)");
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(17), "COVER ART (COLORED FISH)");
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(20), "COVER ART (PUBLISHER LOGO)");
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(21), "COVER ART (OTHER)");
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(-1), "COVER ART (OTHER)");
}

TEST_F(APETag, CoversStayUnlessTheArtworkChanged)
{
    binary("COVER ART (BACK)", "back");
    asRead(*file).setAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData("front", 3)});
    file->saveAPETagInfo(&tag);
    EXPECT_EQ(binaryOf("COVER ART (BACK)"), "back");
    EXPECT_EQ(binaryOf("COVER ART (FRONT)"), QByteArray());
}

TEST_F(APETag, OfTwoPicturesOfOneTypeTheLaterWins)
{
    const QByteArray jpeg = testsupport::readBytes(testsupport::fixturePath("cover.jpg"));
    const QByteArray png = testsupport::readBytes(testsupport::fixturePath("cover.png"));
    mp3test::TagSettings settings(false, true, 4);
    binary("COVER ART (BACK)", "back");
    file->appendAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData(jpeg, 3, QString("image/jpeg")),
                           ZORAudioAlbumImgItem::itemWithImgData(png, 3, QString("image/png")),
                           ZORAudioAlbumImgItem::itemWithImgData(png, 2, QString("image/png"))});
    file->saveAPETagInfo(&tag);
    EXPECT_EQ(binaryOf("COVER ART (FRONT)"), QByteArray("cover.png", 10) + png) << "named as other programs read it";
    EXPECT_EQ(binaryOf("COVER ART (BACK)"), QByteArray());
    const auto icon = tag.itemListMap().find("COVER ART (OTHER ICON)");
    ASSERT_NE(icon, tag.itemListMap().end());
    EXPECT_EQ(qs(icon->second.key()), "Cover Art (OTHER ICON)");
}

TEST_F(APETag, FieldsAndCustomTagsAsText)
{
    tag.addValue("COMPOSER", "old");
    tag.addValue("KEPT", "k");
    tag.addValue("GONE", "g");
    asRead(*file).setRating(QString("3"));
    asRead(*file).setComposer(QString(""));
    file->setValues(ZORValueChanges().set("tvShow", QStringLiteral("Show")), ZORAudioFile::Dirty::Keep);
    asRead(*file).setComment(QString("field"));
    asRead(*file).setDicCustomTags({{"Mine", "m"}, {"GONE", ""}, {"ID3", "forbidden"}, {"comment", "custom"}});
    file->saveAPETagInfo(&tag);
    QStringList items;
    for (const auto& [key, item] : tag.itemListMap())
        items << qs(key) + "=" + qs(item.toString());
    EXPECT_EQ(items, (QStringList{"COMMENT=field", "KEPT=k", "MINE=m", "RATING=3"}));
}

} // namespace
