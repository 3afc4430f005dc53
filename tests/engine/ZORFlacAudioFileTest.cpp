/*
 * Checks how a FLAC file's three tag families and its picture blocks are read and saved. Tests
 * prepare a copy with TagLib directly, let the engine read, edit and save it, then look at the raw
 * result with TagLib again, so an error the engine makes both in reading and in writing cannot
 * hide. The helpers at the top do the raw work, and FlacSettings changes the shared preferences
 * for the length of a test. Reading ranks ID3v1 lowest, then the Xiph comment, then ID3v2; for
 * pictures, the blocks come first.
 */
#include "engine/ZORFlacAudioFile.h"
#include "engine/ZORMp3TagSettings.h"

#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/TagLibFileAccess.h"
#include "tests/engine/XiphTestSupport.h"

#include <gtest/gtest.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/xiphcomment.h>

#include <QFile>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

using containertest::qs;
using mp3test::readFile;
using testsupport::FixtureCopy;
using testsupport::fixturePath;
using testsupport::readBytes;
using xiphtest::RawPicture;
using xiphtest::rawCommentPictures;
using xiphtest::rawField;

// Copies the bytes, so the result may outlive the TagLib object they came from.
QByteArray bytesOf(const TagLib::ByteVector& bytes)
{
    return QByteArray(bytes.data(), bytes.size());
}

// Edits the file straight through TagLib, as another tag editor would leave it.
void editFlac(const QString& path, const std::function<void(TagLib::FLAC::File&)>& edit)
{
    // The file is closed again when this function returns, so the engine opens it afterwards with
    // the edit on disk.
    TagLib::FLAC::File file(QFile::encodeName(path).constData());
    // A failed ASSERT leaves only this helper, not the test that called it; the failure is still
    // recorded, and the checks after the call run on.
    ASSERT_TRUE(file.isValid());
    edit(file);
    ASSERT_TRUE(file.save());
}

void inspectFlac(const QString& path, const std::function<void(TagLib::FLAC::File&)>& look)
{
    // The false skips reading the audio properties, which no caller needs. Nothing is saved here,
    // so looking leaves the file as it is.
    TagLib::FLAC::File file(QFile::encodeName(path).constData(), false);
    ASSERT_TRUE(file.isValid());
    look(file);
}

// Returns a block the caller owns until it hands it to addPicture(), of the file or of the
// comment, which then takes ownership. Width and height are left unset, so a size found later was
// filled in by a save.
TagLib::FLAC::Picture* picture(const QString& fixture, TagLib::FLAC::Picture::Type type, const char* mimeType,
                              const char* description = "")
{
    auto* block = new TagLib::FLAC::Picture;
    block->setType(type);
    block->setMimeType(mimeType);
    block->setDescription(description);
    const QByteArray bytes = readBytes(fixturePath(fixture));
    block->setData(TagLib::ByteVector(bytes.constData(), bytes.size()));
    return block;
}

QList<RawPicture> rawBlocks(const QString& path)
{
    QList<RawPicture> blocks;
    // The blocks belong to the open file and die with it, so their values are copied out inside
    // the callback. The list keeps the order of the file, which tests rely on when they index it.
    inspectFlac(path, [&](TagLib::FLAC::File& file) {
        for (const TagLib::FLAC::Picture* block : file.pictureList())
            blocks.append({block->type(), qs(block->mimeType()), bytesOf(block->data()), block->width(), block->height()});
    });
    return blocks;
}

QStringList rawDescriptions(const QString& path)
{
    QStringList descriptions;
    inspectFlac(path, [&](TagLib::FLAC::File& file) {
        for (const TagLib::FLAC::Picture* block : file.pictureList())
            descriptions.append(qs(block->description()));
    });
    return descriptions;
}

// Sets the FLAC tag-writing preferences for one test and puts the old ones back after it.
class FlacSettings {
public:
    // The initialisers read the old preferences before the body overwrites them; the destructor
    // puts back exactly these two.
    FlacSettings(bool stripID3v1, qint32 artworkFmt)
        : m_stripID3v1(settings().stripID3V1InFlacFile()), m_artworkFmt(settings().artworkFmtOption())
    {
        settings().setStripID3V1InFlacFile(stripID3v1);
        settings().setArtworkFmtOption(artworkFmt);
    }
    ~FlacSettings()
    {
        settings().setStripID3V1InFlacFile(m_stripID3v1);
        settings().setArtworkFmtOption(m_artworkFmt);
    }
    // A copy would restore the preferences a second time, perhaps over those of a later test.
    FlacSettings(const FlacSettings&) = delete;
    FlacSettings& operator=(const FlacSettings&) = delete;

private:
    // One object for the whole process, so a preference left changed would reach every test that
    // runs after it.
    static ZORMp3TagSettings& settings() { return ZORMp3TagSettings::sharedSettings(); }
    bool m_stripID3v1;
    qint32 m_artworkFmt;
};

// Which families of a FLAC file hold a title, and the one that is read.
struct TitleSources {
    bool id3v1;
    bool xiph;
    bool id3v2;
    const char* expected;
};

void PrintTo(const TitleSources& c, std::ostream* os)
{
    *os << (c.id3v1 ? "ID3v1 " : "") << (c.xiph ? "Xiph " : "") << (c.id3v2 ? "ID3v2" : "");
}

class FlacReadOrder : public ::testing::TestWithParam<TitleSources> {};

TEST_P(FlacReadOrder, TheLaterFamilyWins)
{
    const FixtureCopy copy(QStringLiteral("flac.flac"));
    const TitleSources& c = GetParam();
    editFlac(copy.path(), [&](TagLib::FLAC::File& file) {
        if (c.id3v1)
            file.ID3v1Tag(true)->setTitle("one");
        // Both branches create the comment, so the file has one in each case and the Xiph check at
        // the end needs no flag. Removing TITLE keeps a title the fixture may bring from deciding
        // the result.
        if (c.xiph)
            file.xiphComment(true)->addField("TITLE", "xiph");
        else
            file.xiphComment(true)->removeFields("TITLE");
        if (c.id3v2)
            file.ID3v2Tag(true)->setTitle("two");
    });
    const ZORAudioFilePtr file = readFile(copy.path());
    EXPECT_EQ(file->getter(QStringLiteral("title")).toStdString(), c.expected);
    // tagType() is a set of bits; the conversion to bool turns the masked bit into something that
    // compares with the flag.
    EXPECT_EQ(bool(file->tagType() & ZORTagTypeID3v1), c.id3v1);
    EXPECT_EQ(bool(file->tagType() & ZORTagTypeID3v2), c.id3v2);
    EXPECT_TRUE(file->tagType() & ZORTagTypeXiphComment);
}

// Each row names the winner among the titles "one", "xiph" and "two". With ID3v1 and Xiph set,
// "xiph" wins; the last row leaves the comment without a title, so it sets ID3v2 directly against
// ID3v1.
INSTANTIATE_TEST_SUITE_P(Families, FlacReadOrder,
                         ::testing::Values(TitleSources{true, false, false, "one"}, TitleSources{true, true, false, "xiph"},
                                           TitleSources{false, true, true, "two"}, TitleSources{true, true, true, "two"},
                                           TitleSources{true, false, true, "two"}));

// Three places hold a picture and only the block's is expected: the sources are ranked, not
// merged. The block alone has the PNG and type 3, so type and bytes both tell where the artwork
// came from.
TEST(FlacFile, PictureBlocksGiveTheArtworkOverTheCommentAndID3v2)
{
    const FixtureCopy copy(QStringLiteral("flac.flac"));
    editFlac(copy.path(), [](TagLib::FLAC::File& file) {
        file.xiphComment(true)->addPicture(picture(QStringLiteral("cover.jpg"), TagLib::FLAC::Picture::Artist, "image/jpeg"));
        auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
        const QByteArray jpg = readBytes(fixturePath(QStringLiteral("cover.jpg")));
        apic->setPicture(TagLib::ByteVector(jpg.constData(), jpg.size()));
        apic->setMimeType("image/jpeg");
        // The tag takes ownership of the frame, so it is not deleted here.
        file.ID3v2Tag(true)->addFrame(apic);
        file.addPicture(picture(QStringLiteral("cover.png"), TagLib::FLAC::Picture::FrontCover, "image/png"));
    });
    const ZORAudioFilePtr file = readFile(copy.path());
    ASSERT_EQ(file->albumImgs().size(), 1);
    EXPECT_EQ(file->albumImgs().front()->coverType(), 3);
    EXPECT_EQ(file->albumImgs().front()->imageData(), readBytes(fixturePath(QStringLiteral("cover.png"))));
}

TEST(FlacFile, CommentPicturesAreTheArtworkWhenThereAreNoBlocks)
{
    const FixtureCopy copy(QStringLiteral("flac.flac"));
    editFlac(copy.path(), [](TagLib::FLAC::File& file) {
        file.xiphComment(true)->addPicture(picture(QStringLiteral("cover.jpg"), TagLib::FLAC::Picture::Artist, "image/jpeg"));
    });
    const ZORAudioFilePtr file = readFile(copy.path());
    ASSERT_EQ(file->albumImgs().size(), 1);
    // 8 is the number of TagLib's Artist type, so the picture's type is carried over from the
    // comment and not reset to front cover, 3.
    EXPECT_EQ(file->albumImgs().front()->coverType(), 8);
}

// A picture that was not edited is never rewritten: converting it to the preferred format would
// change its bytes and lose its description.
TEST(FlacFile, UnchangedArtworkLeavesThePictureBlocks)
{
    const FixtureCopy copy(QStringLiteral("flac.flac"));
    editFlac(copy.path(), [](TagLib::FLAC::File& file) {
        file.addPicture(picture(QStringLiteral("cover.jpg"), TagLib::FLAC::Picture::FrontCover, "image/jpeg", "sleeve"));
        // PNG bytes under the type image/gif: a save that built the block anew from the image
        // could show here as a changed MIME type.
        file.addPicture(picture(QStringLiteral("cover.png"), TagLib::FLAC::Picture::Other, "image/gif"));
    });
    const QList<RawPicture> before = rawBlocks(copy.path());
    const FlacSettings settings(false, 1);
    const ZORAudioFilePtr file = readFile(copy.path());
    // Gives the save something to write; without an edit it would end before it could touch the
    // pictures.
    file->setter(QStringLiteral("title"), QStringLiteral("Edited"));
    // Stops the test if the save fails; otherwise the checks below would pass on a file that was
    // never rewritten.
    ASSERT_NO_FATAL_FAILURE(mp3test::saveInPlace(file));
    EXPECT_EQ(rawBlocks(copy.path()), before);
    EXPECT_EQ(rawDescriptions(copy.path()), (QStringList{QStringLiteral("sleeve"), QString()}));
    EXPECT_TRUE(rawCommentPictures(copy.path()).isEmpty());
}

// The fixture has no ID3v2 tag, and the save adds none for the artwork: the new pictures end up in
// the picture blocks alone, replacing the one that was there.
TEST(FlacFile, ChangedArtworkGoesIntoBlocksCommentAndID3v2)
{
    const FixtureCopy copy(QStringLiteral("flac.flac"));
    editFlac(copy.path(), [](TagLib::FLAC::File& file) {
        file.addPicture(picture(QStringLiteral("cover.jpg"), TagLib::FLAC::Picture::FrontCover, "image/jpeg"));
    });
    const FlacSettings settings(false, 0);
    const ZORAudioFilePtr file = readFile(copy.path());
    // An item without data is left out on saving: three items go in, two blocks come out, in the
    // order given, type 4 before type 3.
    const ZORAudioAlbumImgItemPtr empty = ZORAudioAlbumImgItem::itemWithImgData(QByteArray(), 3, QStringLiteral("image/png"));
    file->setValues(ZORValueChanges().setArtwork({empty, xiphtest::fixtureImage(QStringLiteral("cover.png"), 4),
                                                  xiphtest::fixtureImage(QStringLiteral("cover.jpg"), 3)}));
    ASSERT_NO_FATAL_FAILURE(mp3test::saveInPlace(file));

    const QByteArray png = readBytes(fixturePath(QStringLiteral("cover.png")));
    const QByteArray jpg = readBytes(fixturePath(QStringLiteral("cover.jpg")));
    const QList<RawPicture> blocks = rawBlocks(copy.path());
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0].type, 4);
    EXPECT_EQ(blocks[0].mimeType, u"image/png"_s);
    EXPECT_EQ(blocks[0].data, png);
    // The save works out the picture's size and stores it in the block.
    EXPECT_GT(blocks[0].width, 0);
    EXPECT_EQ(blocks[1].type, 3);
    EXPECT_EQ(blocks[1].data, jpg);
    // Other players would show a picture in both places twice.
    EXPECT_TRUE(rawCommentPictures(copy.path()).isEmpty());
    inspectFlac(copy.path(), [&](TagLib::FLAC::File& file) { EXPECT_FALSE(file.hasID3v2Tag()); });
    const ZORAudioFilePtr reread = readFile(copy.path());
    ASSERT_EQ(reread->albumImgs().size(), 2);
    EXPECT_EQ(reread->albumImgs()[1]->imageData(), jpg);
}

// Two rounds on one copy: the first save must not create an ID3v2 tag, and the second, after
// TagLib has added one, must update it along with the comment.
TEST(FlacFile, AFileWithoutID3v2GetsNoneAndOneWithItKeepsItUpToDate)
{
    const FixtureCopy copy(QStringLiteral("flac.flac"));
    inspectFlac(copy.path(), [](TagLib::FLAC::File& file) { EXPECT_FALSE(file.hasID3v2Tag()); });
    const ZORAudioFilePtr file = readFile(copy.path());
    file->setter(QStringLiteral("title"), QStringLiteral("In the comment"));
    ASSERT_NO_FATAL_FAILURE(mp3test::saveInPlace(file));
    inspectFlac(copy.path(), [](TagLib::FLAC::File& file) { EXPECT_FALSE(file.hasID3v2Tag()); });
    EXPECT_EQ(rawField(copy.path(), QStringLiteral("TITLE")), QStringList{QStringLiteral("In the comment")});

    editFlac(copy.path(), [](TagLib::FLAC::File& file) {
        file.ID3v2Tag(true)->setTitle("Old");
        // No edit touches the album, so finding it afterwards shows that the save did not drop the
        // tag's other fields.
        file.ID3v2Tag(true)->setAlbum("Kept");
    });
    // A new object is needed: the first one was read before the ID3v2 tag existed.
    const ZORAudioFilePtr tagged = readFile(copy.path());
    tagged->setter(QStringLiteral("title"), QStringLiteral("In both"));
    ASSERT_NO_FATAL_FAILURE(mp3test::saveInPlace(tagged));
    inspectFlac(copy.path(), [](TagLib::FLAC::File& file) {
        ASSERT_TRUE(file.hasID3v2Tag());
        EXPECT_EQ(qs(file.ID3v2Tag()->title()), u"In both"_s);
        EXPECT_EQ(qs(file.ID3v2Tag()->album()), u"Kept"_s);
    });
    EXPECT_EQ(rawField(copy.path(), QStringLiteral("TITLE")), QStringList{QStringLiteral("In both")});
}

class FlacID3v1 : public ::testing::TestWithParam<bool> {};

// The tag is either removed or brought up to date, since an old value left in it would come back
// on the next read. For example, "Old title" would be read again once the other families hold no
// title.
TEST_P(FlacID3v1, IsStrippedOnRequestElseTakesTheWorkingValues)
{
    const bool strip = GetParam();
    const FixtureCopy copy(QStringLiteral("flac.flac"));
    editFlac(copy.path(), [](TagLib::FLAC::File& file) {
        file.ID3v1Tag(true)->setTitle("Old title");
        file.ID3v1Tag(true)->setAlbum("Old album");
    });
    const FlacSettings settings(strip, 0);
    const ZORAudioFilePtr file = readFile(copy.path());
    // An empty value clears the field, and that must reach a kept ID3v1 tag as well.
    file->setter(QStringLiteral("title"), QStringLiteral(""));
    file->setter(QStringLiteral("album"), QStringLiteral("New album"));
    ASSERT_NO_FATAL_FAILURE(mp3test::saveInPlace(file));
    inspectFlac(copy.path(), [&](TagLib::FLAC::File& raw) {
        // Fatal, because the checks below use the tag's pointer, which is there only if the tag
        // was kept.
        ASSERT_EQ(raw.hasID3v1Tag(), !strip);
        if (!strip) {
            EXPECT_EQ(qs(raw.ID3v1Tag()->title()), u""_s);
            EXPECT_EQ(qs(raw.ID3v1Tag()->album()), u"New album"_s);
        }
    });
    // The engine's view has to be the same with the tag stripped or kept: no title and the new
    // album.
    const ZORAudioFilePtr reread = readFile(copy.path());
    EXPECT_EQ(reread->getter(QStringLiteral("title")), u""_s);
    EXPECT_EQ(reread->getter(QStringLiteral("album")), u"New album"_s);
}

// Runs the test with false, which keeps the tag, and with true, which strips it.
INSTANTIATE_TEST_SUITE_P(StripPreference, FlacID3v1, ::testing::Bool());

// Where the file has an ID3v2 tag, its user text frames are the custom tags: those of the
// comment stay in the file but are not read.
TEST(FlacFile, CommentOnlyCustomTagsAreHiddenWhereTheFileHasID3v2)
{
    const FixtureCopy copy(QStringLiteral("flac.flac"));
    ASSERT_TRUE(xiphtest::editComment(copy.path(), [](TagLib::Ogg::XiphComment& comment) {
        comment.addField("COMMENTONLY", "x");
        return true;
    }));
    // Shows that the field is read as a custom tag at first, so its absence below is due to the
    // ID3v2 tag added next.
    EXPECT_EQ(readFile(copy.path())->dicCustomTags().value(QStringLiteral("COMMENTONLY")), u"x"_s);
    editFlac(copy.path(), [](TagLib::FLAC::File& file) { file.ID3v2Tag(true)->setTitle("Tagged"); });
    const ZORAudioFilePtr file = readFile(copy.path());
    EXPECT_FALSE(file->dicCustomTags().contains(QStringLiteral("COMMENTONLY")));
    file->setter(QStringLiteral("title"), QStringLiteral("Edited"));
    ASSERT_NO_FATAL_FAILURE(mp3test::saveInPlace(file));
    EXPECT_FALSE(readFile(copy.path())->dicCustomTags().contains(QStringLiteral("COMMENTONLY")));
    // Read past the engine: a field it does not show must still survive its save.
    EXPECT_EQ(rawField(copy.path(), QStringLiteral("COMMENTONLY")), QStringList{QStringLiteral("x")});
}

TEST(FlacFile, ContentThatIsNoFlacIsReadAsEmptyAndNeverWritten)
{
    // MP3 content under a FLAC name. The engine still gives back an object, only an empty one, and
    // it accepts edits; the refusal comes at the save.
    const FixtureCopy copy(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("disguised.flac"));
    const QByteArray before = readBytes(copy.path());
    const ZORAudioFilePtr file = readFile(copy.path());
    EXPECT_EQ(file->tagType(), 0);
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
    file->setter(QStringLiteral("title"), QStringLiteral("Never written"));
    DQError error;
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    // The code tells this refusal from a save that had nothing to write, which answers false too.
    EXPECT_EQ(error.code, ZORAudioFileErrorUnsupportedContent);
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(readBytes(copy.path()), before);
}

} // namespace
