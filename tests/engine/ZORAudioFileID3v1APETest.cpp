/*
 * Checks how ZORAudioFile moves fields, custom tags and covers to and from ID3v1 and APE tags that
 * TagLib holds in memory. The reading tests fill a tag, call a dump method and look at the file's
 * dictionaries and pictures; the writing tests seed the file, call a save method and look at the
 * tag. Values seeded through asRead count as already read, so covers set that way are not written,
 * while appendAlbumImgs marks them as changed. Parsing of leading integers is tested by itself
 * through DQString.
 */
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

using namespace Qt::Literals::StringLiterals;

namespace {

// Passing true asks TagLib for UTF-8, which is what fromStdString expects. The default is Latin-1
// and would garble accented letters.
QString qs(const TagLib::String& text)
{
    return QString::fromStdString(text.to8Bit(true));
}

// Returns nullopt for a missing key, so a test can tell it from a key with an empty value.
std::optional<QString> value(const ZORAudioFilePtr& file, const char* key)
{
    const auto it = file->dicReadInfo().constFind(QString::fromUtf8(key));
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
    EXPECT_EQ(file->strTagVersion(), u"ID3 Unkown"_s);
    EXPECT_EQ(file->tagType(), 0);
}

TEST(ID3v1Reading, AYearAloneGivesTheDate)
{
    TagLib::ID3v1::Tag tag;
    // A year is enough for the tag to count as present, so the tag type is set, unlike with the
    // empty tag above.
    tag.setYear(1999);
    const auto file = std::make_shared<ZORAudioFile>();
    // The tag has no title, and an empty field must not wipe a value the file already has.
    asRead(*file).setTitle(QString(u"kept"_s));
    file->dumpID3V1Info(&tag);
    EXPECT_EQ(file->dicReadInfo(), (ZORAudioFile::TagDic{{u"date"_s, u"1999"_s}, {u"title"_s, u"kept"_s}}));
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
    // No year was set, so there must be no date key at all, not one holding 0. The track number
    // arrives as text.
    EXPECT_EQ(file->dicReadInfo(),
              (ZORAudioFile::TagDic{{u"title"_s, u"T"_s},
                                    {u"artist"_s, u"Ar"_s},
                                    {u"album"_s, u"Al"_s},
                                    {u"comment"_s, u"C"_s},
                                    {u"genre"_s, u"Jazz"_s},
                                    {u"track"_s, u"7"_s}}));
}

// A text field has three cases: a missing key leaves the tag's value, an empty value clears it,
// other text replaces it. The year differs: with no date in the file it goes from 2000 to 0. For
// the track, 7/10 is cut to 7.
TEST(ID3v1Writing, NumbersAreLeadingIntegersAndAbsentKeysLeaveTheirField)
{
    TagLib::ID3v1::Tag tag;
    tag.setTitle("old");
    tag.setArtist("old artist");
    tag.setYear(2000);
    const auto file = std::make_shared<ZORAudioFile>();
    asRead(*file).setTrack(QString(u"7/10"_s));
    asRead(*file).setArtist(QString(u""_s));
    file->saveID3V1Info(&tag);
    EXPECT_EQ(tag.track(), 7u);
    EXPECT_EQ(tag.year(), 0u);
    EXPECT_EQ(qs(tag.title()), u"old"_s);
    EXPECT_EQ(qs(tag.artist()), u""_s);

    // Leading space is skipped and reading stops at the first dash, which gives 2019. The track
    // field is unsigned, so -3 is stored as 0.
    asRead(*file).setDate(QString(u" 2019-05-01"_s));
    asRead(*file).setTrack(QString(u"-3"_s));
    file->saveID3V1Info(&tag);
    EXPECT_EQ(tag.year(), 2019u);
    EXPECT_EQ(tag.track(), 0u);
}

// One letter outside Latin-1 sends the whole text as UTF-8 bytes, one character per byte, so the
// four letters of the title take seven. The album fits Latin-1 and stays as it is.
TEST(ID3v1Writing, TextBeyondLatin1GoesAsItsUtf8Bytes)
{
    TagLib::ID3v1::Tag tag;
    const auto file = std::make_shared<ZORAudioFile>();
    asRead(*file).setTitle(QString(u"Łódź"_s));
    asRead(*file).setAlbum(QString(u"Café"_s));
    file->saveID3V1Info(&tag);
    // Asking for Latin-1 turns each stored character back into its byte, which exposes the raw
    // UTF-8.
    EXPECT_EQ(QByteArray::fromStdString(tag.title().to8Bit(false)), QString(u"Łódź"_s).toUtf8());
    EXPECT_EQ(qs(tag.album()), u"Café"_s);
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

// A sign counts only directly before a digit, so \"- 1\" gives 0. Numbers too big for 32 bits stop
// at the nearest limit instead of wrapping. The lowest value is written as a subtraction because
// 2147483648 does not fit an int.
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

    // The size is passed along, so zero bytes inside the data survive.
    void binary(const char* key, const QByteArray& data)
    {
        tag.setData(key, TagLib::ByteVector(data.constData(), static_cast<unsigned int>(data.size())));
    }
    // TagLib keys its APE item map in upper case, hence the conversion before the lookup. A
    // missing item gives an empty array, which the tests use to show that a cover is absent.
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
    // An item with several values is read as one text, joined by a space.
    tag.setItem("Artist", TagLib::APE::Item("Artist", two));
    // An unknown key goes to the custom tags in upper case, and the empty item after it leaves no
    // entry.
    tag.addValue("MyTag", "mine");
    tag.addValue("Empty", "");
    file->dumpAPETagInfo(&tag);
    EXPECT_EQ(value(file, "title"), QString(u"Lower"_s));
    EXPECT_EQ(value(file, "artist"), QString(u"a b"_s));
    EXPECT_EQ(file->dicCustomTags(), (ZORAudioFile::TagDic{{u"MYTAG"_s, u"mine"_s}}));
}

TEST_F(APETag, CoversAreTakenByTypeWithoutTheirFileName)
{
    const QByteArray jpeg = testsupport::readBytes(testsupport::fixturePath(u"cover.jpg"_s));
    const QByteArray png = testsupport::readBytes(testsupport::fixturePath(u"cover.png"_s));
    // A cover item may begin with a file name and a zero byte. The length 6 takes in the five
    // letters and the terminator of the literal, and reading must drop all six.
    binary("COVER ART (FRONT)", QByteArray("x.jpg", 6) + jpeg);
    binary("Cover Art (OTHER ICON)", "icon");
    // Stored without a name: the zero bytes inside the picture are its own.
    binary("COVER ART (BACK)", png);
    binary("COVER ART (MEDIA)", jpeg);
    // A name in Latin-1.
    binary("COVER ART (LEAFLET)", QByteArray("caf\xE9.png", 9) + png);
    // This older picture must be replaced, so five pictures are expected and not six.
    asRead(*file).setAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData("old", 3)});
    file->dumpAPETagInfo(&tag);
    ASSERT_EQ(file->albumImgs().size(), 5);
    // Pictures come out by type number, not in key order: the BACK key sorts before OTHER ICON,
    // yet the icon of type 2 is first. The back, leaflet and media covers follow the front.
    EXPECT_EQ(file->albumImgs()[0]->coverType(), 2);
    EXPECT_EQ(file->albumImgs()[0]->imageData(), "icon");
    EXPECT_EQ(file->albumImgs()[1]->coverType(), 3);
    EXPECT_EQ(file->albumImgs()[1]->imageData(), jpeg);
    EXPECT_EQ(file->albumImgs()[2]->imageData(), png);
    EXPECT_EQ(file->albumImgs()[3]->imageData(), png);
    EXPECT_EQ(file->albumImgs()[4]->imageData(), jpeg);
    // Cover items must not turn up among the custom tags as well.
    EXPECT_TRUE(file->dicCustomTags().isEmpty());
}

// A tag with items but no cover means the file has no artwork, so the old picture goes. The next
// test shows that an empty tag leaves it alone.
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
    // A null tag is accepted and, like the empty one, changes nothing.
    file->dumpAPETagInfo(nullptr);
    EXPECT_EQ(file->albumImgs().size(), 1);
}

// The key for type 2 differs in letter case from the others, and numbers outside 0 to 20 use the
// key of type 0.
TEST(APECoverKeys, OnePerPictureType)
{
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(0), u"COVER ART (OTHER)"_s);
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(2), u"Cover Art (OTHER ICON)"_s);
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(17), u"COVER ART (COLORED FISH)"_s);
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(20), u"COVER ART (PUBLISHER LOGO)"_s);
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(21), u"COVER ART (OTHER)"_s);
    EXPECT_EQ(ZORAudioFile::getAPECoverKeyWithType(-1), u"COVER ART (OTHER)"_s);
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
    const QByteArray jpeg = testsupport::readBytes(testsupport::fixturePath(u"cover.jpg"_s));
    const QByteArray png = testsupport::readBytes(testsupport::fixturePath(u"cover.png"_s));
    mp3test::TagSettings settings(false, true, 4);
    // Changed artwork replaces the whole set of covers, so this item must go: no picture of that
    // type is in the list.
    binary("COVER ART (BACK)", "back");
    file->appendAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData(jpeg, 3, QString(u"image/jpeg"_s)),
                           ZORAudioAlbumImgItem::itemWithImgData(png, 3, QString(u"image/png"_s)),
                           ZORAudioAlbumImgItem::itemWithImgData(png, 2, QString(u"image/png"_s))});
    file->saveAPETagInfo(&tag);
    // The length 10 covers the nine letters of the name and the zero byte that separates it from
    // the picture.
    EXPECT_EQ(binaryOf("COVER ART (FRONT)"), QByteArray("cover.png", 10) + png) << "named as other programs read it";
    EXPECT_EQ(binaryOf("COVER ART (BACK)"), QByteArray());
    // The map is searched in upper case, while the item itself keeps the mixed case spelling that
    // getAPECoverKeyWithType gives for type 2.
    const auto icon = tag.itemListMap().find("COVER ART (OTHER ICON)");
    ASSERT_NE(icon, tag.itemListMap().end());
    EXPECT_EQ(qs(icon->second.key()), u"Cover Art (OTHER ICON)"_s);
}

TEST_F(APETag, FieldsAndCustomTagsAsText)
{
    tag.addValue("COMPOSER", "old");
    tag.addValue("KEPT", "k");
    tag.addValue("GONE", "g");
    asRead(*file).setRating(QString(u"3"_s));
    // An empty value removes the old COMPOSER item rather than leaving it or storing an empty one.
    asRead(*file).setComposer(QString(u""_s));
    file->setValues(ZORValueChanges().set(u"tvShow"_s, QStringLiteral("Show")), ZORAudioFile::Dirty::Keep);
    asRead(*file).setComment(QString(u"field"_s));
    // Mine is stored in upper case, the empty GONE removes the old item, and ID3 is skipped as a
    // key APE tags may not use. The custom comment gives way to the comment field.
    asRead(*file).setDicCustomTags(
        {{u"Mine"_s, u"m"_s}, {u"GONE"_s, u""_s}, {u"ID3"_s, u"forbidden"_s}, {u"comment"_s, u"custom"_s}});
    file->saveAPETagInfo(&tag);
    QStringList items;
    for (const auto& [key, item] : tag.itemListMap())
        items << qs(key) + u"="_s + qs(item.toString());
    // Lists every item, so an unwanted one fails the test too: tvShow is set on the file but gets
    // no item. KEPT is named by neither the fields nor the custom tags and stays. The order is
    // that of the map's keys.
    EXPECT_EQ(items, (QStringList{u"COMMENT=field"_s, u"KEPT=k"_s, u"MINE=m"_s, u"RATING=3"_s}));
}

} // namespace
