/*
 * Checks how a Xiph comment gets from disk into an audio file object and back, running each test
 * once per fixture file. A test typically plants raw fields or pictures in a private copy through
 * TagLib, reads the copy into an object, changes it, saves it in place and then looks at the raw
 * comment again. Planting has to come before the read, because the object holds what the file
 * contained at that moment. The FLAC fixture takes branches of its own: it can carry an ID3v2 tag
 * beside the comment, and its pictures live outside the comment.
 */
#include "engine/ZORFlacAudioFile.h"
#include "engine/ZORMp3TagSettings.h"
#include "engine/ZOROggAudioFile.h"
#include "engine/ZORTagMap.h"

#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/XiphTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/xiphcomment.h>

using namespace Qt::Literals::StringLiterals;

// What every Xiph comment container shares: fields, custom tags and embedded pictures, over
// each fixture that carries a comment.

namespace {

using testsupport::FixtureCopy;
using xiphtest::rawCommentPictures;
using xiphtest::rawField;
using mp3test::readFile;

// The names do more than locate files: the artwork tests compare the parameter with "flac.flac" to
// choose what to expect, and fixtureName turns each one into a test name.
const char* const XiphFixtures[] = {"flac.flac", "ogg-flac.oga", "ogg-vorbis.ogg", "ogg-speex.ogg"};

// GoogleTest builds a new object of this class for each test and parameter, so every run edits its
// own copy and no test sees another's changes.
class XiphComment : public ::testing::TestWithParam<const char*> {
protected:
    // GetParam() already works in a member initialiser, because GoogleTest sets the parameter
    // before it constructs the fixture object.
    FixtureCopy m_copy{QString::fromUtf8(GetParam())};

    const QString& path() const { return m_copy.path(); }

    // Adapts a callback without a result to the one editComment takes, which has to return a bool.
    // That bool is a constant true here, so a false result comes from editComment itself; callers
    // assert on it, since the rest of a test means nothing without the planted fields.
    bool edit(const std::function<void(TagLib::Ogg::XiphComment&)>& change) const
    {
        return xiphtest::editComment(path(), [&](TagLib::Ogg::XiphComment& comment) {
            change(comment);
            return true;
        });
    }

    // Gives a second object built from the saved bytes, so expectations on it cannot be met by
    // values still in the memory of the first. Callers that check raw fields ignore the result.
    ZORAudioFilePtr saveAndReread(const ZORAudioFilePtr& file) const
    {
        mp3test::saveInPlace(file);
        return readFile(path());
    }
};

TEST_P(XiphComment, TheFixtureReadsAsItsClass)
{
    const ZORAudioFilePtr file = readFile(path());
    // The assertion stops the test on a failed cast. The tag type below is a set of bits, so the
    // check passes as well for a file that has another tag beside the comment.
    ASSERT_NE(dynamic_cast<ZORXiphCommentFile*>(file.get()), nullptr);
    EXPECT_TRUE(file->tagType() & ZORTagTypeXiphComment);
    EXPECT_EQ(file->title(), u"Fixture Title"_s);
    EXPECT_EQ(file->artist(), u"Fixture Artist"_s);
}

// A FLAC file reads its ID3v2 tag last, so only the comment itself shows what went into it.
TEST_P(XiphComment, EveryKeyIsWrittenUnderItsXiphName)
{
    // Maps each key to its field name in the comment. All values are set before a single save, so
    // two keys that share a field name would show up as a mismatch unless their sample values were
    // equal.
    const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeXiphComment);
    const ZORAudioFilePtr file = readFile(path());
    for (auto it = table.constKeyValueBegin(); it != table.constKeyValueEnd(); ++it) {
        // Artwork is no text value and goes through setValues in the artwork tests, so both loops
        // pass over its key.
        if (it->first != ZORAlbumImgKey)
            file->setter(it->first, mp3test::sampleValue(it->first));
    }
    mp3test::saveInPlace(file);
    for (auto it = table.constKeyValueBegin(); it != table.constKeyValueEnd(); ++it) {
        if (it->first == ZORAlbumImgKey)
            continue;
        // Comparing with a list of one also proves that a value the fixture already had was
        // replaced and not joined by a second field.
        EXPECT_EQ(rawField(path(), it->second), QStringList{mp3test::sampleValue(it->first)}) << it->second.toStdString();
    }
}

TEST_P(XiphComment, SeveralValuesJoinAndStayUntilTheUserChangesThem)
{
    // The last argument of addField says whether existing fields of that name go first. True for
    // the first value drops the fixture's own, false for the second adds to it, which leaves
    // exactly A and B.
    ASSERT_TRUE(edit([](TagLib::Ogg::XiphComment& comment) {
        comment.addField("ARTIST", "A", true);
        comment.addField("ARTIST", "B", false);
        comment.addField("GENRE", "Rock", true);
        comment.addField("GENRE", "Jazz", false);
    }));
    const ZORAudioFilePtr file = readFile(path());
    EXPECT_EQ(file->artist(), u"A B"_s);
    // The album edit gives the save something to write while the artist stays untouched. Writing
    // back the joined "A B" would merge two fields into one, so an unedited name must keep its
    // separate values; the edited genre collapses from two fields to one.
    file->setter(QStringLiteral("album"), QStringLiteral("Edited"));
    file->setter(QStringLiteral("genre"), QStringLiteral("Blues"));
    saveAndReread(file);
    EXPECT_EQ(rawField(path(), QStringLiteral("ARTIST")), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(rawField(path(), QStringLiteral("GENRE")), QStringList{QStringLiteral("Blues")});
}

TEST_P(XiphComment, TheComposerComesFromComposerAndFromPerformerOnlyWithoutIt)
{
    ASSERT_TRUE(edit([](TagLib::Ogg::XiphComment& comment) { comment.addField("PERFORMER", "Player", true); }));
    const ZORAudioFilePtr fallback = readFile(path());
    EXPECT_EQ(fallback->composer(), u"Player"_s);
    // A performer that stands in for the composer is not listed a second time among the custom
    // tags.
    EXPECT_FALSE(fallback->dicCustomTags().contains(QStringLiteral("PERFORMER")));

    // This edit works on the same copy, so PERFORMER is still there and the comment now has both
    // names. The earlier object knows nothing of it, hence the new read.
    ASSERT_TRUE(edit([](TagLib::Ogg::XiphComment& comment) { comment.addField("COMPOSER", "Writer", true); }));
    const ZORAudioFilePtr file = readFile(path());
    EXPECT_EQ(file->composer(), u"Writer"_s);
    EXPECT_EQ(file->dicCustomTags().value(QStringLiteral("PERFORMER")), QStringLiteral("Player"));
    // With both fields present the new value goes to COMPOSER alone. PERFORMER is an ordinary
    // custom tag by now and has to survive the save unchanged.
    file->setter(QStringLiteral("composer"), QStringLiteral("New writer"));
    saveAndReread(file);
    EXPECT_EQ(rawField(path(), QStringLiteral("COMPOSER")), QStringList{QStringLiteral("New writer")});
    EXPECT_EQ(rawField(path(), QStringLiteral("PERFORMER")), QStringList{QStringLiteral("Player")});
}

TEST_P(XiphComment, AnEmptyValueRemovesEveryFieldOfTheName)
{
    // Added beside the fixture's own title, so the comment has two TITLE fields and a removal that
    // took just one of them would be noticed.
    ASSERT_TRUE(edit([](TagLib::Ogg::XiphComment& comment) { comment.addField("TITLE", "Second", false); }));
    const ZORAudioFilePtr file = readFile(path());
    file->setter(QStringLiteral("title"), QStringLiteral(""));
    const ZORAudioFilePtr reread = saveAndReread(file);
    EXPECT_TRUE(rawField(path(), QStringLiteral("TITLE")).isEmpty());
    EXPECT_EQ(reread->getter(QStringLiteral("title")), QStringLiteral(""));
}

TEST_P(XiphComment, CustomTagsAreWrittenRemovedOrLeft)
{
    ASSERT_TRUE(edit([](TagLib::Ogg::XiphComment& comment) {
        comment.addField("EMPTIED", "x");
        comment.addField("FORGOTTEN", "kept");
    }));
    const ZORAudioFilePtr file = readFile(path());
    EXPECT_EQ(file->dicCustomTags().value(QStringLiteral("FORGOTTEN")), QStringLiteral("kept"));
    ZORAudioFile::TagDic custom = file->dicCustomTags();
    // Three different requests in one dictionary: a name with an empty value is deleted from the
    // file, a name absent from the dictionary is left as it is, and a new name is written in upper
    // case. Dropping an entry is therefore no way to delete a tag.
    custom.insert(QStringLiteral("EMPTIED"), QString());
    custom.remove(QStringLiteral("FORGOTTEN"));
    custom.insert(QStringLiteral("myTag"), QStringLiteral("mixed case"));
    asRead(*file).setDicCustomTags(custom);
    // The dictionary was put in through the test access and not through setter, so the dirty state
    // is brought up to date before saving.
    file->refreshIsDirty();
    const ZORAudioFilePtr reread = saveAndReread(file);
    EXPECT_TRUE(rawField(path(), QStringLiteral("EMPTIED")).isEmpty());
    EXPECT_EQ(rawField(path(), QStringLiteral("FORGOTTEN")), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(rawField(path(), QStringLiteral("MYTAG")), QStringList{QStringLiteral("mixed case")});
    // Where an ID3v2 tag is present too, the custom tags of the reread object need not reflect the
    // comment, so there the raw fields above are the only evidence.
    if (!(reread->tagType() & ZORTagTypeID3v2)) {
        EXPECT_EQ(reread->dicCustomTags().value(QStringLiteral("MYTAG")), QStringLiteral("mixed case"));
        EXPECT_FALSE(reread->dicCustomTags().contains(QStringLiteral("EMPTIED")));
    }
}

TEST_P(XiphComment, APictureFieldIsNoCustomTag)
{
    ASSERT_TRUE(edit([](TagLib::Ogg::XiphComment& comment) {
        auto* picture = new TagLib::FLAC::Picture;
        picture->setType(TagLib::FLAC::Picture::FrontCover);
        picture->setMimeType("image/png");
        const QByteArray png = testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.png")));
        picture->setData(TagLib::ByteVector(png.constData(), png.size()));
        // The comment takes ownership of the picture, so the test must not delete it.
        comment.addPicture(picture);
    }));
    const ZORAudioFilePtr file = readFile(path());
    EXPECT_FALSE(file->dicCustomTags().contains(QStringLiteral("METADATA_BLOCK_PICTURE")));
    // An assertion and not an expectation, because front() on an empty list is undefined.
    ASSERT_EQ(file->albumImgs().size(), 1);
    EXPECT_EQ(file->albumImgs().front()->imageData(),
              testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.png"))));
}

TEST_P(XiphComment, UnchangedArtworkLeavesTheCommentsPictures)
{
    ASSERT_TRUE(edit([](TagLib::Ogg::XiphComment& comment) {
        auto* picture = new TagLib::FLAC::Picture;
        picture->setType(TagLib::FLAC::Picture::BackCover);
        picture->setMimeType("image/jpeg");
        picture->setDescription("kept as it is");
        const QByteArray jpg = testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.jpg")));
        picture->setData(TagLib::ByteVector(jpg.constData(), jpg.size()));
        comment.addPicture(picture);
    }));
    const QList<xiphtest::RawPicture> before = rawCommentPictures(path());
    ASSERT_EQ(before.size(), 1);
    // The settings object is shared by the whole process. The option is set before the file is
    // read and put back to 0 right after the save; an ASSERT between the two calls could leave the
    // test early and carry the 1 into later tests.
    ZORMp3TagSettings::sharedSettings().setArtworkFmtOption(1);
    const ZORAudioFilePtr file = readFile(path());
    file->setter(QStringLiteral("title"), QStringLiteral("Edited"));
    saveAndReread(file);
    ZORMp3TagSettings::sharedSettings().setArtworkFmtOption(0);
    // Compared with a snapshot of the raw pictures taken before the edit, so a title change that
    // re-encodes or rebuilds the artwork fails here.
    EXPECT_EQ(rawCommentPictures(path()), before);
}

TEST_P(XiphComment, ChangedArtworkReplacesTheCommentsPicturesWithTheItemsThatHaveBytes)
{
    const ZORAudioFilePtr file = readFile(path());
    // An item with a type and a MIME type but no bytes. It sits between two real images, so the
    // test shows that it is skipped and that the others keep their order: the third item ends up
    // at index 1.
    const ZORAudioAlbumImgItemPtr empty = ZORAudioAlbumImgItem::itemWithImgData(QByteArray(), 3, QStringLiteral("image/png"));
    file->setValues(ZORValueChanges().setArtwork(
        ZORAudioFile::AlbumImgList{xiphtest::fixtureImage(QStringLiteral("cover.png"), 3), empty,
                                   xiphtest::fixtureImage(QStringLiteral("cover.jpg"), 4)}));
    saveAndReread(file);
    const QList<xiphtest::RawPicture> pictures = rawCommentPictures(path());
    if (QLatin1String(GetParam()) == QLatin1String("flac.flac")) {
        EXPECT_TRUE(pictures.isEmpty()) << "FLAC keeps its pictures in picture blocks only";
        return;
    }
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0].type, 3);
    EXPECT_EQ(pictures[0].mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(pictures[0].data, testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.png"))));
    // Asks just that the dimensions are filled in; their exact values depend on the fixture image.
    EXPECT_GT(pictures[0].width, 0);
    EXPECT_GT(pictures[0].height, 0);
    EXPECT_EQ(pictures[1].type, 4);
    EXPECT_EQ(pictures[1].data, testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.jpg"))));
}

// A comment carries a picture in base64, a third larger than its bytes: a cover of some
// hundred KB is written whole all the same.
TEST_P(XiphComment, ALargeCoverIsWrittenWhole)
{
    // Padded to 300 * 1024 = 307,200 bytes, the image alone takes 409,600 characters in base64. An
    // Ogg page holds at most 255 * 255 = 65,025 bytes of payload, so the comment has to run over
    // several pages.
    QByteArray cover = testsupport::readBytes(testsupport::fixturePath(QStringLiteral("cover.jpg")));
    ASSERT_FALSE(cover.isEmpty());
    // Readers stop at the picture's end mark; what follows only makes it large.
    for (qsizetype i = cover.size(); i < 300 * 1024; ++i)
        cover.append(char(i * 7919 >> 5));
    const ZORAudioFilePtr file = readFile(path());
    file->setValues(ZORValueChanges().setArtwork(
        ZORAudioFile::AlbumImgList{ZORAudioAlbumImgItem::itemWithImgData(cover, 3, QStringLiteral("image/jpeg"))}));
    saveAndReread(file);
    if (QLatin1String(GetParam()) != QLatin1String("flac.flac")) {
        const QList<xiphtest::RawPicture> pictures = rawCommentPictures(path());
        ASSERT_EQ(pictures.size(), 1);
        EXPECT_EQ(pictures[0].data, cover);
        return;
    }
    // Opened with TagLib directly, as the FLAC cover is in a picture block and not in the comment.
    // The pictures in the list belong to this object, so it must outlive their use below.
    TagLib::FLAC::File flac(QFile::encodeName(path()).constData());
    const TagLib::List<TagLib::FLAC::Picture*> pictures = flac.pictureList();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(QByteArray(pictures.front()->data().data(), qsizetype(pictures.front()->data().size())), cover);
}

// TagLib drops these names on save without a word.
TEST_P(XiphComment, ACustomNameTheCommentCannotHoldIsReportedAndNeverTakenAsSaved)
{
    // A Xiph field name is limited to printable ASCII without the equals sign, which separates
    // name and value. This name breaks the first rule and "A=B" the second.
    const QString badName = QStringLiteral("Größe");
    const ZORAudioFilePtr file = readFile(path());
    file->setter(QStringLiteral("title"), QStringLiteral("Saved anyway"));
    ZORAudioFile::TagDic custom = file->dicCustomTags();
    custom.insert(badName, QStringLiteral("lost"));
    custom.insert(QStringLiteral("A=B"), QStringLiteral("lost too"));
    custom.insert(QStringLiteral("GOOD"), QStringLiteral("written"));
    asRead(*file).setDicCustomTags(custom);
    file->refreshIsDirty();

    DQError error;
    // A false result does not mean that nothing was written. The valid title and GOOD reach the
    // file and become the new original values, while the two rejected names stay out of the
    // originals and keep the object dirty.
    EXPECT_FALSE(file->saveNew(path(), &error));
    EXPECT_TRUE(error.description.contains(badName)) << error.description.toStdString();
    EXPECT_TRUE(error.description.contains(QStringLiteral("A=B")));
    EXPECT_TRUE(file->isDirty());
    EXPECT_FALSE(file->dicOriginalCustomTags()->contains(badName));
    EXPECT_FALSE(file->dicOriginalCustomTags()->contains(QStringLiteral("A=B")));
    EXPECT_EQ(file->dicOriginalCustomTags()->value(QStringLiteral("GOOD")), QStringLiteral("written"));
    EXPECT_EQ(file->originalGetter(QStringLiteral("title")), QStringLiteral("Saved anyway"));
    EXPECT_EQ(rawField(path(), QStringLiteral("GOOD")), QStringList{QStringLiteral("written")});
    EXPECT_EQ(rawField(path(), QStringLiteral("TITLE")), QStringList{QStringLiteral("Saved anyway")});
}

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "ogg-flac.oga"
// becomes "ogg_flac_oga". Two fixtures that differ merely in a dot or a hyphen would get the same
// name, and names have to be unique.
std::string fixtureName(const ::testing::TestParamInfo<const char*>& info)
{
    return QString::fromUtf8(info.param).replace(u'.', u'_').replace(u'-', u'_').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XiphComment, ::testing::ValuesIn(XiphFixtures), fixtureName);

} // namespace
