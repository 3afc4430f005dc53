/*
 * Tests reading and saving the tags of MP3 files, with TagLib as a second reader. A typical test
 * copies a fixture, alters the copy with TagLib where the fixture alone does not give the case,
 * reads it through the engine, edits fields with setter, saves, and then reads the file again or
 * inspects its frames directly. TagSettings has to be in force before the save, since it decides
 * which tag families are stripped, kept or created and which ID3v2 version a new tag gets. The
 * failure tests also compare the file's bytes and the dirty state.
 */
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORMpegAudioFile.h"

#include "tests/common/AudioIntegrity.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3LayoutBytes.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/save/FileSizeLimit.h"
#include "tests/engine/save/TmpfsMount.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <taglib/apefooter.h>
#include <taglib/apeitem.h>
#include <taglib/apetag.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using mp3test::saveInPlace;
using mp3test::TagSettings;
using testsupport::AudioIntegrity;
using testsupport::FixtureCopy;
using testsupport::readBytes;

// The true asks TagLib for UTF-8, which is what fromStdString expects; without it, text outside
// Latin-1 would be garbled.
QString qs(const TagLib::String& text)
{
    return QString::fromStdString(text.to8Bit(true));
}

// Saving a file that nothing changed since writes nothing.
void expectNothingToSave(const ZORAudioFilePtr& file)
{
    const QByteArray bytes = readBytes(file->filePath());
    DQError error;
    // saveNew returns false here as it does on failure. The empty error domain is what tells
    // "nothing to do" from a real error.
    EXPECT_FALSE(file->saveNew(file->filePath(), &error));
    EXPECT_TRUE(error.domain.isEmpty());
    EXPECT_EQ(readBytes(file->filePath()), bytes);
}

QString id3v1Title(const QString& path)
{
    QString title;
    mp3test::inspect(path, [&](TagLib::MPEG::File& file) {
        title = file.hasID3v1Tag() ? qs(file.ID3v1Tag()->title()) : QString(u"<none>"_s);
    });
    return title;
}

QString apeItem(const QString& path, const char* key)
{
    QString text;
    mp3test::inspect(path, [&](TagLib::MPEG::File& file) {
        if (!file.hasAPETag())
            return;
        const auto it = file.APETag()->itemListMap().find(key);
        text = it == file.APETag()->itemListMap().end() ? QString(u"<none>"_s) : qs(it->second.toString());
    });
    return text;
}

// ---------------------------------------------------------------------------------------
// Round trips of every field, under either version

class Mp3RoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(Mp3RoundTrip, ThePlayCounterIsKept)
{
    // The arguments are, in order, whether to strip APE, whether to strip ID3v1, and the preferred
    // ID3v2 version.
    const TagSettings settings(false, true, GetParam());
    const FixtureCopy copy(u"mp3-id3v24.mp3"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setRatingCounter(42);
    file->setter(u"rating"_s, QString(u"128"_s));
    saveInPlace(file);
    const ZORAudioFilePtr reread = mp3test::readFile(copy.path());
    EXPECT_EQ(reread->getter(u"rating"_s), u"128"_s);
    EXPECT_EQ(reread->ratingCounter(), 42u);
}

TEST_P(Mp3RoundTrip, ClearedReleaseTimeAndMoodStayCleared)
{
    const FixtureCopy copy(u"mp3-id3v24.mp3"_s);
    {
        // The values are first written with version 3 preferred, whatever the parameter is, and
        // then cleared under the parameter's version. The block ends this TagSettings before the
        // next one is made.
        const TagSettings settings(false, true, 3);
        const ZORAudioFilePtr file = mp3test::readFile(copy.path());
        file->setter(u"releaseTime"_s, QString(u"2020-01-02"_s));
        file->setter(u"mood"_s, QString(u"calm"_s));
        saveInPlace(file);
        const ZORAudioFile::TagDic custom = mp3test::readFile(copy.path())->dicCustomTags();
        // Both values must be recognised as fields of their own; if they also appeared among the
        // custom tags, a later clearing could leave a second copy behind.
        EXPECT_FALSE(custom.contains(u"RELEASETIME"_s) || custom.contains(u"MOOD"_s));
    }
    const TagSettings settings(false, true, GetParam());
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"releaseTime"_s, QString(u""_s));
    file->setter(u"mood"_s, QString(u""_s));
    saveInPlace(file);
    const ZORAudioFilePtr reread = mp3test::readFile(copy.path());
    EXPECT_EQ(reread->getter(u"releaseTime"_s), u""_s);
    EXPECT_EQ(reread->getter(u"mood"_s), u""_s);
}

INSTANTIATE_TEST_SUITE_P(Versions, Mp3RoundTrip, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

// ---------------------------------------------------------------------------------------
// Reading

// Which title wins when the families hold different ones.
struct Precedence {
    const char* name;
    // The three flags say which families remain in the file after the strip.
    bool id3v1;
    bool ape;
    bool id3v2;
    const char* title;
    // A bit mask of the families found: 1 for ID3v1, 2 for ID3v2 and 4 for APE, so APE with ID3v1
    // gives 5 and all three give 7.
    qint64 tagType;
};

void PrintTo(const Precedence& p, std::ostream* os)
{
    *os << p.name;
}

class Mp3ReadPrecedence : public ::testing::TestWithParam<Precedence> {};

TEST_P(Mp3ReadPrecedence, ID3v2OverAPEOverID3v1)
{
    const Precedence& p = GetParam();
    const FixtureCopy copy(u"mp3-all-tags.mp3"_s);
    mp3test::editWithTagLib(copy.path(), [&](TagLib::MPEG::File& file) {
        // Passing true creates the tag if it is missing, so all three families hold a title of
        // their own before any is removed.
        file.ID3v1Tag(true)->setTitle("v1");
        file.APETag(true)->setTitle("ape");
        file.ID3v2Tag(true)->setTitle("v2");
        // DoNotDuplicate stops TagLib from copying fields between ID3v1 and ID3v2, which would
        // blur where a title came from.
        file.save(TagLib::MPEG::File::AllTags, TagLib::File::StripOthers, TagLib::ID3v2::v4, TagLib::File::DoNotDuplicate);
        // Builds the mask of families to remove from the flags that are off. For APEAndID3v1 it
        // holds ID3v2 alone; for All it is 0 and strip removes nothing.
        const int gone = (p.id3v1 ? 0 : TagLib::MPEG::File::ID3v1) | (p.ape ? 0 : TagLib::MPEG::File::APE)
            | (p.id3v2 ? 0 : TagLib::MPEG::File::ID3v2);
        file.strip(gone);
        // The lambda has already saved and stripped, so it returns false; the edits that return
        // true leave the saving to the helper.
        return false;
    });
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_EQ(file->getter(u"title"_s), QString::fromUtf8(p.title));
    EXPECT_EQ(file->tagType(), p.tagType);
}

INSTANTIATE_TEST_SUITE_P(Families, Mp3ReadPrecedence,
                         ::testing::Values(Precedence{"All", true, true, true, "v2", 7},
                                           Precedence{"APEAndID3v1", true, true, false, "ape", 5},
                                           Precedence{"ID3v1Only", true, false, false, "v1", 1},
                                           Precedence{"None", false, false, false, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mp3Reading, APECustomItemsGiveWayToAnID3v2Tag)
{
    const FixtureCopy copy(u"mp3-all-tags.mp3"_s);
    mp3test::editWithTagLib(copy.path(), [](TagLib::MPEG::File& file) {
        // The fixture also holds an ID3v2 tag, and its presence is what makes the reader drop this
        // custom item.
        file.APETag(true)->addValue("MYTAG", "x");
        return true;
    });
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_FALSE(file->dicCustomTags().contains(u"MYTAG"_s));
    // The comment sits in the same dictionary, which shows that the custom tags were read and that
    // just the APE item is left out.
    EXPECT_EQ(file->dicCustomTags().value(u"comment"_s), u"Fixture comment"_s);
}

TEST(Mp3Reading, AYearFromID3v1SurvivesAnID3v23TagWithoutDate)
{
    const FixtureCopy copy(u"mp3-id3v1.mp3"_s);
    mp3test::editWithTagLib(
        copy.path(),
        [](TagLib::MPEG::File& file) {
            file.ID3v1Tag()->setYear(1999);
            // The new ID3v2 tag is given a title and no date. Reading must therefore merge field
            // by field: the title comes from ID3v2, while the missing date must not blank the 1999
            // from ID3v1.
            file.ID3v2Tag(true)->setTitle("Only a title");
            return true;
        },
        3);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    // Makes sure the edit really produced a version 3 tag, since the case is about that version.
    ASSERT_EQ(file->id3v2MajorVersion(), 3);
    EXPECT_EQ(file->getter(u"title"_s), u"Only a title"_s);
    EXPECT_EQ(file->getter(u"date"_s), u"1999"_s);
}

// ---------------------------------------------------------------------------------------
// The strip preferences

TEST(Mp3Strip, ACleanFileIsRewrittenOnlyToStripAFamilyItHolds)
{
    const FixtureCopy copy(u"mp3-all-tags.mp3"_s);
    {
        const TagSettings keep(false, false, 4);
        expectNothingToSave(mp3test::readFile(copy.path()));
    }
    const TagSettings strip(true, false, 4);
    // Nothing is edited here. The APE tag that the settings want gone is reason enough for the
    // save to write.
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    saveInPlace(file);
    EXPECT_EQ(apeItem(copy.path(), "TITLE"), u""_s);
    EXPECT_EQ(file->tagType() & ZORTagTypeAPE, 0);
    // With the APE tag removed there is nothing left to strip, so a second save must not rewrite
    // the file.
    expectNothingToSave(file);
    // Reading the file again checks that the type mask kept in memory after the save agrees with
    // what is on disk.
    file->restoreFromLocal();
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v1 | ZORTagTypeID3v2);
}

TEST(Mp3Strip, ID3v1IsRemovedOnEverySaveWhenAsked)
{
    const TagSettings settings(false, true, 4);
    const FixtureCopy copy(u"mp3-all-tags.mp3"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    // The file is unedited, so this save writes only because an ID3v1 tag is present and is to be
    // stripped.
    saveInPlace(file);
    EXPECT_EQ(id3v1Title(copy.path()), u"<none>"_s);
    EXPECT_EQ(file->tagType() & ZORTagTypeID3v1, 0);
    expectNothingToSave(file);
}

TEST(Mp3Strip, KeptID3v1IsWrittenAndCreated)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(u"mp3-id3v24.mp3"_s);
    // The fixture must start without an ID3v1 tag, or the test would show an update and not a
    // creation.
    ASSERT_EQ(id3v1Title(copy.path()), u"<none>"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"title"_s, QString(u"New"_s));
    saveInPlace(file);
    EXPECT_EQ(id3v1Title(copy.path()), u"New"_s);
}

TEST(Mp3Strip, AnEditWithEveryFamilyKeptReachesAllThree)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(u"mp3-all-tags.mp3"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"title"_s, QString(u"Edited"_s));
    saveInPlace(file);
    EXPECT_EQ(id3v1Title(copy.path()), u"Edited"_s);
    // The APE title has to follow the edit as well; a stale one would surface as soon as the ID3v2
    // tag was removed.
    EXPECT_EQ(apeItem(copy.path(), "TITLE"), u"Edited"_s);
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"title"_s), u"Edited"_s);
}

TEST(Mp3Strip, AKeptAPETagDoesNotBringBackWhatWasCleared)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(u"mp3-all-tags.mp3"_s);
    const QByteArray jpeg = readBytes(testsupport::fixturePath(u"cover.jpg"_s));
    mp3test::editWithTagLib(copy.path(), [&](TagLib::MPEG::File& file) {
        // Puts a cover into the APE tag, so that the artwork, like the artist, has a copy outside
        // ID3v2.
        file.APETag()->setData("COVER ART (FRONT)", TagLib::ByteVector(jpeg.constData(), static_cast<unsigned int>(jpeg.size())));
        return true;
    });
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_EQ(file->albumImgs().size(), 1);
    ASSERT_EQ(file->getter(u"artist"_s), u"Fixture Artist"_s);
    file->setter(u"artist"_s, QString(u""_s));
    // An empty list is an explicit change that removes the artwork, whereas leaving setArtwork out
    // would not touch it.
    file->setValues(ZORValueChanges().setArtwork(ZORAudioFile::AlbumImgList{}));
    saveInPlace(file);

    const ZORAudioFilePtr reread = mp3test::readFile(copy.path());
    // An absent ID3v2 field is filled from APE on reading, so clearing has to reach the APE tag
    // too, or the old artist would come back.
    EXPECT_EQ(reread->getter(u"artist"_s), u""_s);
    EXPECT_TRUE(reread->albumImgs().isEmpty());
    EXPECT_EQ(apeItem(copy.path(), "ARTIST"), u"<none>"_s);
}

TEST(Mp3Strip, ATitleOnlyInID3v1ReachesID3v2)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(u"mp3-id3v1.mp3"_s);
    mp3test::editWithTagLib(copy.path(), [](TagLib::MPEG::File& file) {
        file.ID3v1Tag()->setTitle("Old Title");
        return true;
    });
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_EQ(file->getter(u"title"_s), u"Old Title"_s);
    // ID3v1 has no composer field, so this edit needs an ID3v2 tag. Once that exists it must also
    // carry the title, which was not edited.
    file->setter(u"composer"_s, QString(u"Someone"_s));
    saveInPlace(file);
    mp3test::inspect(copy.path(), [](TagLib::MPEG::File& file) {
        ASSERT_TRUE(file.hasID3v2Tag());
        EXPECT_EQ(qs(file.ID3v2Tag()->title()), u"Old Title"_s);
        EXPECT_EQ(qs(file.ID3v1Tag()->title()), u"Old Title"_s);
    });
}

TEST(Mp3Strip, AFileWithoutTagsGainsAnID3v2TagOfThePreferredVersion)
{
    for (const int version : {3, 4, 7}) {
        const TagSettings settings(true, true, version);
        const FixtureCopy copy(u"mp3-all-tags.mp3"_s);
        mp3test::editWithTagLib(copy.path(), [](TagLib::MPEG::File& file) {
            // strip without arguments removes all tag families and writes the file itself, hence
            // the false returned below.
            file.strip();
            return false;
        });
        const ZORAudioFilePtr file = mp3test::readFile(copy.path());
        ASSERT_EQ(file->tagType(), 0);
        file->setter(u"title"_s, QString(u"Fresh"_s));
        saveInPlace(file);
        const ZORAudioFilePtr reread = mp3test::readFile(copy.path());
        // With both strip settings on, the new tag must be ID3v2 alone.
        EXPECT_EQ(reread->tagType(), ZORTagTypeID3v2);
        // Version 3 gives an ID3v2.3 tag and 4 an ID3v2.4 tag; the out-of-range 7 is also written
        // as 2.4.
        EXPECT_EQ(reread->id3v2MajorVersion(), version == 3 ? 3 : 4) << version;
    }
}

// ---------------------------------------------------------------------------------------
// Content and failures

TEST(Mp3Tags, DescribedCommentsOfOtherProgramsSurviveASave)
{
    const TagSettings settings(false, true, 4);
    const FixtureCopy copy(u"mp3-id3v24.mp3"_s);
    mp3test::editWithTagLib(copy.path(), [](TagLib::MPEG::File& file) {
        // The tag takes ownership of a frame passed to addFrame, so neither frame is deleted here.
        auto* frame = new TagLib::ID3v2::CommentsFrame(TagLib::String::Latin1);
        // The description is what marks this frame as another program's data. The second frame has
        // none, and is the one read and replaced as the file's comment.
        frame->setDescription("iTunNORM");
        frame->setText(" 00000A2B 00000A2B");
        file.ID3v2Tag()->addFrame(frame);
        auto* theirs = new TagLib::ID3v2::CommentsFrame(TagLib::String::Latin1);
        theirs->setText("Theirs");
        file.ID3v2Tag()->addFrame(theirs);
        return true;
    });
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_EQ(file->getter(u"comment"_s), u"Theirs"_s);
    file->setter(u"comment"_s, QString(u"Mine"_s));
    saveInPlace(file);
    mp3test::inspect(copy.path(), [](TagLib::MPEG::File& file) {
        QStringList comments;
        for (const auto* frame : file.ID3v2Tag()->frameList("COMM")) {
            const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame);
            comments << qs(comment->description()) + u":"_s + qs(comment->text());
        }
        // The order of the frames in the tag does not matter to the test. Sorting puts ":Mine"
        // first because a colon sorts before letters.
        comments.sort();
        // The space after "iTunNORM:" belongs to the frame's text, so the leading space must
        // survive the save as well.
        EXPECT_EQ(comments, (QStringList{u":Mine"_s, u"iTunNORM: 00000A2B 00000A2B"_s}));
    });
}

// The encodings as an independent reader sees them: frames the save leaves keep theirs, the
// frames it writes (its own and those TagLib's fill from ID3v1 makes) are UTF-8.
TEST(Mp3Tags, FramesASaveLeavesKeepTheirEncodingWrittenOnesAreUTF8)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(u"mp3-id3v24.mp3"_s);
    mp3test::editWithTagLib(copy.path(), [](TagLib::MPEG::File& file) {
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
        // With the title frame gone and a title set in ID3v1 below, the saved TIT2 can only have
        // been filled in from ID3v1.
        tag->removeFrames("TIT2");
        tag->removeFrames("TALB");
        // The album in Latin-1 and the composer in UTF-16 give two frames whose encodings differ
        // from the UTF-8 that the save uses for its own.
        auto* album = new TagLib::ID3v2::TextIdentificationFrame("TALB", TagLib::String::Latin1);
        album->setText(TagLib::String("Caf\xE9", TagLib::String::Latin1));
        tag->addFrame(album);
        auto* composer = new TagLib::ID3v2::TextIdentificationFrame("TCOM", TagLib::String::UTF16);
        composer->setText("Composer");
        tag->addFrame(composer);
        file.ID3v1Tag(true)->setTitle("Old Title");
        return true;
    });
    const std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_TRUE(file->isLegacyText(u"album"_s, file->getter(u"album"_s))) << "a Latin-1 frame is 8-bit text";
    EXPECT_FALSE(file->isLegacyText(u"composer"_s, file->getter(u"composer"_s)));
    // Edits a field that is neither album nor composer, so the save has a reason to write but none
    // to rebuild those two frames.
    file->setter(u"publisher"_s, u"Label \u00e9"_s);
    saveInPlace(file);

    const std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    EXPECT_EQ((*after)[u"TALB"_s], (*before)[u"TALB"_s]);
    EXPECT_EQ((*after)[u"TCOM"_s], (*before)[u"TCOM"_s]);
    // The -1 keeps a missing encoding from passing as 0, which is a valid value.
    const auto encoding
        = [&](const char* frame) { return (*after)[QLatin1String(frame)].toArray().first()[u"encoding"_s].toInt(-1); };
    // These are the encoding bytes of ID3v2 text frames: 0 is Latin-1, 1 is UTF-16 with a byte
    // order mark and 3 is UTF-8.
    EXPECT_EQ(encoding("TALB"), 0);
    EXPECT_EQ(encoding("TCOM"), 1);
    EXPECT_EQ(encoding("TPUB"), 3);
    EXPECT_EQ(encoding("TIT2"), 3) << "the title filled in from ID3v1";
    EXPECT_EQ((*after)[u"TIT2"_s].toArray().first()[u"text"_s].toArray(), QJsonArray{u"Old Title"_s});
}

TEST(Mp3Tags, LookingUpAPEItemsAddsNone)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(u"mp3-all-tags.mp3"_s);
    // The footer states how many items were written, and the map holds those that could be read.
    // An empty item added by a lookup would raise the count without leaving anything to read, so
    // the two would differ.
    const auto expectConsistentFooter = [&] {
        mp3test::inspect(copy.path(), [](TagLib::MPEG::File& file) {
            ASSERT_TRUE(file.hasAPETag());
            EXPECT_EQ(file.APETag()->footer()->itemCount(), file.APETag()->itemListMap().size());
        });
    };
    mp3test::editWithTagLib(copy.path(), [](TagLib::MPEG::File& file) {
        // The first round calls the APE read and write steps directly on one open tag; the second
        // goes through a whole read and save of the file.
        const ZORAudioFilePtr reader = std::make_shared<ZORAudioFile>();
        reader->dumpAPETagInfo(file.APETag());
        reader->setValues(ZORValueChanges().setArtwork(reader->albumImgs()));
        reader->saveAPETagInfo(file.APETag());
        return true;
    });
    expectConsistentFooter();
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"comment"_s, QString(u"Changed"_s));
    saveInPlace(file);
    expectConsistentFooter();
}

struct ForeignContent {
    // The fixture supplies the real content, and the name is what the copy pretends to be.
    const char* fixture;
    const char* name;
};

void PrintTo(const ForeignContent& c, std::ostream* os)
{
    *os << c.fixture << " as " << c.name;
}

class Mp3ForeignContent : public ::testing::TestWithParam<ForeignContent> {};

TEST_P(Mp3ForeignContent, IsNeverGivenAnID3v2Tag)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(GetParam().fixture, GetParam().name);
    const QByteArray before = readBytes(copy.path());
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    // The copy has to be opened by the MPEG class despite its content, since it is that class's
    // refusal to save which is tested.
    ASSERT_NE(dynamic_cast<ZORMpegAudioFile*>(file.get()), nullptr);
    file->setter(u"title"_s, QString(u"Would damage it"_s));
    DQError error;
    // An ID3v2 tag goes at the front of a file. Put before a WAV, PNG or Matroska header, it would
    // push the signature away from the start, so the save must refuse before writing.
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_EQ(error.domain, ZORAudioFileErrorDomain);
    EXPECT_EQ(error.code, ZORAudioFileErrorUnsupportedContent);
    EXPECT_TRUE(error.description.contains(QString::fromUtf8(GetParam().name))) << error.description.toStdString();
    EXPECT_EQ(readBytes(copy.path()), before);
    // The edit was not stored, so the object must still count as changed.
    EXPECT_TRUE(file->isDirty());
}

INSTANTIATE_TEST_SUITE_P(Containers, Mp3ForeignContent,
                         ::testing::Values(ForeignContent{"matroska.mkv", "clip.dsf"},
                                           ForeignContent{"wav-plain.wav", "sound.mp3"},
                                           ForeignContent{"cover.png", "picture"}));

// A save holds the written audio against what the file holds when it is saved, not against a
// read or a save of a file that has changed since, nor against another file.
TEST(Mp3Saving, AudioIsComparedWithTheFileAsItIsWhenSaved)
{
    const TagSettings settings(false, true, 4);
    const FixtureCopy copy(u"mp3-id3v24.mp3"_s);
    const FixtureCopy other(u"mp3-id3v24.mp3"_s, u"other.mp3"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    DQError error;
    // Both saves use the same object, so the second one meets a file that the first has already
    // changed.
    for (const QString& title : {QString(u"Saved once"_s), QString(u"Saved again"_s)}) {
        file->setter(u"title"_s, title);
        EXPECT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    }
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"title"_s), u"Saved again"_s);

    // Twice the frames, and no frame count in the first one: twice as long.
    for (const QString& path : {copy.path(), other.path()}) {
        QByteArray bytes = readBytes(path);
        // The size in the ID3v2 header tells where the audio begins.
        const TagLib::ID3v2::Header header(TagLib::ByteVector(bytes.constData(), TagLib::ID3v2::Header::size()));
        // Searching from the end of the tag keeps "Info" inside a tag text from being taken for
        // the header in the first audio frame.
        const qsizetype count = bytes.indexOf("Info", qsizetype(header.completeTagSize()));
        ASSERT_GT(count, 0);
        // The replacement has the same length, so no frame moves. With the name gone, the frame
        // count stored there is no longer believed and the length must come from the audio itself.
        bytes.replace(count, 4, "None");
        // Appends everything after the tag once more, which doubles the audio but not the tag.
        bytes += bytes.mid(qsizetype(header.completeTagSize()));
        QFile grown(path);
        ASSERT_TRUE(grown.open(QIODevice::WriteOnly) && grown.write(bytes) == bytes.size());
    }
    // The object last saw the shorter audio. Measured against that, the result would look twice as
    // long as it should and the save would fail.
    file->setter(u"title"_s, QString(u"Saved over a longer file"_s));
    EXPECT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"title"_s), u"Saved over a longer file"_s);

    file->setter(u"title"_s, QString(u"Saved into another file"_s));
    EXPECT_TRUE(file->saveNew(other.path(), &error)) << error.description.toStdString();
    EXPECT_EQ(mp3test::readFile(other.path())->getter(u"title"_s), u"Saved into another file"_s);
}

TEST(Mp3Failures, AnUnwritableTargetLeavesTheFileDirty)
{
    const TagSettings settings(false, true, 4);
    const FixtureCopy copy(u"mp3-id3v24.mp3"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"title"_s, QString(u"Nowhere"_s));
    DQError error;
    // The folders do not exist, so the save has nowhere to write.
    EXPECT_FALSE(file->saveNew(copy.dir() + u"/missing/folder/x.mp3"_s, &error));
    EXPECT_FALSE(error.description.isEmpty());
    EXPECT_TRUE(file->isDirty());
    // The original value is still the one loaded, which shows that the failed save did not adopt
    // the edit as saved.
    EXPECT_EQ(file->originalGetter(u"title"_s), u"Fixture Title"_s);
}

TEST(Mp3Failures, AFullFileSystemFailsTheSaveAndLeavesTheFile)
{
    const TagSettings settings(false, true, 4);
    // The mount can fail, in which case the test falls back to limiting the size of files.
    const TmpfsMount mount(64 * 1024);
    const FixtureCopy fixture(u"mp3-id3v24.mp3"_s);
    const QString path = mount.isMounted() ? mount.path() + u"/full.mp3"_s : fixture.path();
    if (mount.isMounted()) {
        ASSERT_TRUE(QFile::copy(fixture.path(), path));
    }
    const QByteArray before = readBytes(path);
    const ZORAudioFilePtr file = mp3test::readFile(path);
    // 300000 characters cannot fit on a 64 KiB file system, nor within the 1024 bytes of growth
    // that the size limit leaves.
    file->setter(u"comment"_s, QString(300000, u'x'));
    DQError error;
    {
        // Held in an optional so that it applies only without the mount, and in a block so that it
        // is lifted right after the save, before anything else is written.
        const std::optional<FileSizeLimit> limit = mount.isMounted()
            ? std::nullopt
            : std::make_optional<FileSizeLimit>(rlim_t(before.size() + 1024));
        EXPECT_FALSE(file->saveNew(path, &error));
    }
    EXPECT_FALSE(error.description.isEmpty());
    EXPECT_EQ(readBytes(path), before);
    EXPECT_TRUE(file->isDirty());
    // The folder must hold the one file and nothing more, so a failed save leaves no temporary
    // file behind. Hidden entries are listed too, since such a file may start with a dot.
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

// A user text of a megabyte or more, which the read decodes itself rather than through
// TagLib's text, reads as TagLib reads it: in each encoding, with several values, a UTF-16
// value without a byte order mark of its own, and zeros at its end.
struct LargeUserText {
    const char* name;
    QByteArray fields; // the frame's content
};

void PrintTo(const LargeUserText& text, std::ostream* os) { *os << text.name; }

// The text repeated to some megabyte and a half, in UTF-16 of that order where little says.
QByteArray repeated(const QString& text, std::optional<bool> little = std::nullopt)
{
    QByteArray bytes;
    // The count is in UTF-16 units: a three-unit text is repeated 524288 times, giving 1572864
    // units, or twice as many bytes in UTF-16. The text must not be empty, as its size is the
    // divisor.
    for (const QChar unit : QString(text).repeated(1536 * 1024 / text.size())) {
        const char16_t value = unit.unicode();
        if (!little) {
            // Each unit is converted on its own, so a text for UTF-8 must not contain surrogate
            // pairs, whose halves cannot be encoded alone.
            bytes += QString(unit).toUtf8();
            continue;
        }
        // Little-endian puts the low byte first: U+00E9 becomes E9 00, and 00 E9 in big-endian
        // order.
        bytes.append(char(*little ? value & 0xff : value >> 8));
        bytes.append(char(*little ? value >> 8 : value & 0xff));
    }
    return bytes;
}

class LargeUserTextRead : public ::testing::TestWithParam<LargeUserText> {};

TEST_P(LargeUserTextRead, ReadsAsTagLibReadsIt)
{
    const QTemporaryDir folder;
    const QString path = folder.path() + u"/large.mp3"_s;
    const QByteArray& fields = GetParam().fields;
    // An ID3v2.4 frame is its name, a four-byte size, two flag bytes and the content. The size
    // uses seven bits of each byte, so 200 is stored as 00 00 01 48.
    const QByteArray frame = "TXXX" + mp3layout::syncSafe(quint32(fields.size())) + QByteArray(2, '\0') + fields;
    // The 256 zeros after the frame are padding, where a reader must stop looking for frames.
    ASSERT_TRUE(testsupport::writeBytes(path, mp3layout::id3v24(frame + QByteArray(256, '\0')) + mp3layout::audio()));
    QString description, value;
    {
        TagLib::MPEG::File reference(QFile::encodeName(path).constData());
        ASSERT_TRUE(reference.hasID3v2Tag());
        const auto* text = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(
            reference.ID3v2Tag()->frameList("TXXX").front());
        ASSERT_TRUE(text);
        QStringList values;
        for (const TagLib::String& field : text->fieldList())
            values.append(qs(field));
        // TagLib lists the description as the first field, so it is taken off before the rest are
        // joined.
        description = values.takeFirst();
        // Several values are expected as one text with a space between them, which is how the
        // engine must join them too.
        value = values.join(u' ');
    }
    // Guards against a reference that TagLib itself failed to read in full, which would make the
    // comparison meaningless.
    ASSERT_GT(value.size(), 1000);

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->dicCustomTags().contains(description)) << file->dicCustomTags().keys().join(u',').toStdString();
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
    EXPECT_TRUE(file->dicCustomTags().value(description).toString() == value);
}

// The first byte of each content is its encoding, followed by the description "BIG" and its
// terminator. Lengths are given explicitly because the literals contain zeros. Latin1 turns the
// two UTF-8 bytes of é into the single byte E9. In UTF16 the description and first value have byte
// order marks but the second value has none, and its 13 bytes are 1 for the encoding, 2 for a
// mark, 6 for the letters, 2 for the terminator and 2 for the next mark. That literal is split
// because the B would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Encodings, LargeUserTextRead,
    ::testing::Values(LargeUserText{"Latin1",
                                    QByteArray("\0BIG\0", 5) + repeated(u"x\u00e9y"_s).replace("\xc3\xa9", "\xe9")
                                        + QByteArray(3, '\0')},
                      LargeUserText{"UTF8Values",
                                    QByteArray("\3BIG\0", 5) + repeated(u"Grüße 漢字 "_s) + '\0' + repeated(u"b"_s)},
                      LargeUserText{"UTF16",
                                    QByteArray("\1\xff\xfe"
                                               "B\0I\0G\0\0\0\xff\xfe",
                                               13)
                                        + repeated(u"x\U0001F600"_s, true) + QByteArray(2, '\0')
                                        + repeated(u"y"_s, true) + QByteArray(2, '\0')},
                      LargeUserText{"UTF16BE", QByteArray("\2\0B\0I\0G\0\0", 9) + repeated(u"\u00e9t\u00e9"_s, false)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
