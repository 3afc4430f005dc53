/*
 * Checks how an audio file object takes its values from an ID3v2 tag and how it writes edited
 * values back, with the tag held in memory. The fixture shares one tag and one file object per
 * test: helpers add frames to the tag, read() carries them into the object, set() edits a value
 * and write() puts it into the tag, whose frames are then inspected directly. Tests that read
 * before they edit call dumpMediaAttribInfo() in between, and the values left alone after it must
 * keep their frames as they were. Several tests write twice, so later steps depend on the frames
 * the earlier ones left.
 */
#include "engine/ZORAudioFile.h"

#include "platform/core/UserDefaults.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/podcastframe.h>
#include <taglib/popularimeterframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/urllinkframe.h>

#include <initializer_list>

using namespace Qt::Literals::StringLiterals;

namespace {

using TagLib::ID3v2::AttachedPictureFrame;
using TagLib::ID3v2::CommentsFrame;
using TagLib::ID3v2::PopularimeterFrame;
using TagLib::ID3v2::TextIdentificationFrame;
using TagLib::ID3v2::UnsynchronizedLyricsFrame;
using TagLib::ID3v2::UrlLinkFrame;
using TagLib::ID3v2::UserTextIdentificationFrame;
using TagLib::ID3v2::UserUrlLinkFrame;

// The encoding is named because TagLib takes a plain char pointer as Latin-1 by default, which
// would turn a name such as "Łódź" into one wrong character per byte.
TagLib::String utf8(const char* text)
{
    return TagLib::String(text, TagLib::String::UTF8);
}

// Passing true asks TagLib for UTF-8 bytes, which is what fromStdString() decodes; the default
// would give Latin-1 and lose other characters.
QString qs(const TagLib::String& text)
{
    return QString::fromStdString(text.to8Bit(true));
}

// An in-memory ID3v2 tag and a file object to read it into or write it from.
class ID3v2Tag : public ::testing::Test {
protected:
    // Owns the frames added to it and deletes them, so the helpers below hand over each new frame
    // and keep no pointer. GoogleTest builds a new fixture for each test, so no frame carries
    // over.
    TagLib::ID3v2::Tag tag;
    ZORAudioFilePtr file = std::make_shared<ZORAudioFile>();

    // Each text becomes a separate field of one frame, not a frame of its own. For TIPL and TMCL
    // the fields alternate between role and name, so those need an even number of texts.
    void addText(const char* id, std::initializer_list<const char*> texts)
    {
        auto* frame = new TextIdentificationFrame(id, TagLib::String::UTF8);
        TagLib::StringList list;
        for (const char* text : texts)
            list.append(utf8(text));
        frame->setText(list);
        tag.addFrame(frame);
    }
    // An empty description makes the kind of comment that the "comment" value stands for; any
    // other description marks one that reading and editing must pass over.
    void addComment(const char* description, const char* text, const char* language = "eng")
    {
        auto* frame = new CommentsFrame(TagLib::String::UTF8);
        frame->setLanguage(language);
        frame->setDescription(utf8(description));
        frame->setText(utf8(text));
        tag.addFrame(frame);
    }
    void addUserText(const char* description, const char* value)
    {
        auto* frame = new UserTextIdentificationFrame(TagLib::String::UTF8);
        frame->setDescription(utf8(description));
        frame->setText(utf8(value));
        tag.addFrame(frame);
    }
    void addUserUrl(const char* description, const char* url)
    {
        auto* frame = new UserUrlLinkFrame(TagLib::String::UTF8);
        frame->setDescription(utf8(description));
        frame->setUrl(utf8(url));
        tag.addFrame(frame);
    }
    // The email tells whose rating the frame is, and the tests tell raters apart by it. The rating
    // is a single byte in the frame, so it runs from 0 to 255.
    void addRating(const char* email, int rating, unsigned int counter)
    {
        auto* frame = new PopularimeterFrame;
        frame->setEmail(utf8(email));
        frame->setRating(rating);
        frame->setCounter(counter);
        tag.addFrame(frame);
    }
    // Empty data gives a picture frame with no bytes, which the reading tests need. The MIME type
    // is fixed whatever the data holds.
    void addPicture(const QByteArray& data, AttachedPictureFrame::Type type)
    {
        auto* frame = new AttachedPictureFrame;
        frame->setType(type);
        frame->setMimeType("image/jpeg");
        frame->setPicture(TagLib::ByteVector(data.constData(), static_cast<unsigned int>(data.size())));
        tag.addFrame(frame);
    }

    void read() { file->dumpID3V2Info(&tag); }
    // The version decides which frames may be used: 4 has frames of its own for release time and
    // mood, while 3 puts them into user text.
    void write(qint64 version = 4) { file->saveID3V2Info(&tag, version); }
    // An empty value clears the field. At the next write that removes its frame, except that a
    // rating may stay as 0 when other raters are in the tag.
    void set(const char* key, const char* value)
    {
        file->setValues(ZORValueChanges().set(QString::fromUtf8(key), QString::fromUtf8(value)),
                        ZORAudioFile::Dirty::Keep);
    }

    // An identifier without frames gives an empty list, so absence can be checked the same way as
    // a count. The reference is into the tag itself and shows its state at that moment, so fetch
    // it again after a write.
    const TagLib::ID3v2::FrameList& frames(const char* id) { return tag.frameList(id); }
    // Gives one string per frame, not per field: a frame with the fields "guitar" and "G. Four"
    // comes out as "guitar G. Four". Use fieldList() where the borders between fields matter.
    QStringList texts(const char* id)
    {
        QStringList out;
        for (const auto* frame : frames(id))
            out << qs(frame->toString());
        return out;
    }
    // Keeps a missing key apart from an empty value: a title frame with no text gives an empty
    // string, while a tag without a rating gives nullopt.
    std::optional<QString> value(const char* key) const
    {
        const auto it = file->dicReadInfo().constFind(QString::fromUtf8(key));
        return it == file->dicReadInfo().constEnd() ? std::nullopt : std::optional<QString>(it.value());
    }
};

// ---------------------------------------------------------------------------------------
// Reading

TEST_F(ID3v2Tag, TextFramesByKeyOrByTheirOwnIdentifier)
{
    addText("TIT2", {""});
    // Several fields of one frame are read as a single value joined by spaces, so the borders
    // between them can't be told from the value afterwards.
    addText("TPE1", {"One", "Two"});
    // This frame has no key of its own, so its value is stored under the frame identifier.
    addText("TLEN", {"123"});
    // No text is set on this frame: its presence alone has to give "1".
    tag.addFrame(new TextIdentificationFrame("PCST", TagLib::String::Latin1));
    read();
    EXPECT_EQ(value("title"), QString(u""_s));
    EXPECT_EQ(value("artist"), QString(u"One Two"_s));
    EXPECT_EQ(value("TLEN"), QString(u"123"_s));
    EXPECT_EQ(value("podcast"), QString(u"1"_s));
    // The version comes from the tag's header, and a tag that TagLib creates starts at major
    // version 4.
    EXPECT_EQ(file->id3v2MajorVersion(), 4);
}

// The described comment stands first in the tag, so taking simply the first frame would give the
// wrong text. The second undescribed one is dropped, not joined as the fields of an artist are.
TEST_F(ID3v2Tag, CommentIsTheFirstUndescribedOneAlone)
{
    addComment("iTunNORM", " 0000044E 00000000");
    addComment("", "First");
    addComment("", "Second");
    read();
    EXPECT_EQ(value("comment"), QString(u"First"_s));
}

TEST_F(ID3v2Tag, OnlyDescribedCommentsGiveNoComment)
{
    // Puts a value in place as if an earlier read had found it. A tag that offers only described
    // comments must not overwrite or clear it.
    asRead(*file).setComment(QString(u"from ID3v1"_s));
    addComment("iTunSMPB", "gapless");
    read();
    EXPECT_EQ(value("comment"), QString(u"from ID3v1"_s));
}

// The described lyrics are added first, so the expected value shows that the description decides
// and not the position.
TEST_F(ID3v2Tag, LyricsAreTheUndescribedOnes)
{
    auto* described = new UnsynchronizedLyricsFrame(TagLib::String::UTF8);
    described->setDescription("karaoke");
    described->setText("other");
    tag.addFrame(described);
    auto* plain = new UnsynchronizedLyricsFrame(TagLib::String::UTF8);
    plain->setText("la la");
    tag.addFrame(plain);
    read();
    EXPECT_EQ(value("lyric"), QString(u"la la"_s));
}

// The names are matched by letter case: "CATALOGNUMBER" gives the catalog value, while
// "catalognumber" remains a custom tag. A name with a key of its own, such as MOOD, is left out of
// the custom tags. An undescribed URL is listed as "URL", and an entry with an empty URL is left
// out.
TEST_F(ID3v2Tag, UserTextAndUrls)
{
    addUserText("CATALOGNUMBER", "C1");
    addUserText("catalognumber", "c");
    addUserText("MOOD", "calm");
    addUserUrl("", "http://u");
    addUserUrl("shop", "");
    addUserUrl("home", "http://h");
    read();
    EXPECT_EQ(value("catalog"), QString(u"C1"_s));
    EXPECT_EQ(file->dicCustomTags(), (ZORAudioFile::TagDic{{u"catalognumber"_s, u"c"_s}}));
    EXPECT_EQ(file->dicURLCustomTags(), (ZORAudioFile::TagDic{{u"URL"_s, u"http://u"_s}, {u"home"_s, u"http://h"_s}}));
    EXPECT_EQ(value("mood"), QString(u"calm"_s));
}

// RELEASETIME in user text is a substitute for TDRL. When both are there, TDRL supplies the value
// and the substitute must not turn up among the custom tags either, or the user would see the same
// field twice.
TEST_F(ID3v2Tag, StandInsGiveWayToTheirOwnFrames)
{
    addText("TDRL", {"2020-01-02"});
    addUserText("RELEASETIME", "1999");
    read();
    EXPECT_EQ(value("releaseTime"), QString(u"2020-01-02"_s));
    EXPECT_TRUE(file->dicCustomTags().isEmpty());
}

// The value and the counter must come from the same frame: 64 goes with 1, not with the 7 of the
// second rater.
TEST_F(ID3v2Tag, WithoutARatingOfThisProgramTheFirstRatingShows)
{
    addRating("a@example.org", 64, 1);
    addRating("b@example.org", 196, 7);
    read();
    EXPECT_EQ(value("rating"), QString(u"64"_s));
    EXPECT_EQ(file->ratingCounter(), 1u);
}

// The own frame is second here and still wins, so the rater's name outranks the order in the tag.
// The counter follows the chosen frame.
TEST_F(ID3v2Tag, TheRatingOfThisProgramShowsBeforeOthers)
{
    addRating("a@example.org", 64, 1);
    addRating(ZORPOPMRaterIdentifierDefault.toUtf8().constData(), 196, 7);
    read();
    EXPECT_EQ(value("rating"), QString(u"196"_s));
    EXPECT_EQ(file->ratingCounter(), 7u);
}

// The counter starts at 9 to show that a read without a rating frame sets it back to 0 and doesn't
// leave a number from before. The rating itself is absent, not "0".
TEST_F(ID3v2Tag, NoRatingFrameLeavesNoRating)
{
    file->setRatingCounter(9);
    addText("TIT2", {"t"});
    read();
    EXPECT_EQ(value("rating"), std::nullopt);
    EXPECT_EQ(file->ratingCounter(), 0u);
}

// The fields are taken in pairs of role and name. A comma inside a name field is turned into a
// space, so "A,B" reads as "A B", and the DJ-MIX and MIX roles land under dj_mixer and mixer.
TEST_F(ID3v2Tag, InvolvedPeopleByRole)
{
    addText("TIPL", {"ARRANGER", "A,B", "DJ-MIX", "D", "MIX", "M"});
    read();
    EXPECT_EQ(value("arranger"), QString(u"A B"_s));
    EXPECT_EQ(value("dj_mixer"), QString(u"D"_s));
    EXPECT_EQ(value("mixer"), QString(u"M"_s));
}

// The whole set of read values stays empty, so an unknown role is neither filed under a known key
// nor shown under the frame identifier.
TEST_F(ID3v2Tag, InvolvedPeopleWithAnUnknownRoleAddNothing)
{
    addText("TIPL", {"FOO", "x"});
    read();
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
}

TEST_F(ID3v2Tag, PicturesWithoutDataAreSkipped)
{
    const QByteArray jpeg = testsupport::readBytes(testsupport::fixturePath(u"cover.jpg"_s));
    addPicture({}, AttachedPictureFrame::FrontCover);
    addPicture(jpeg, AttachedPictureFrame::BackCover);
    read();
    ASSERT_EQ(file->albumImgs().size(), 1);
    // 4 is the ID3v2 picture type for a back cover. The empty front cover must not take a place in
    // the list, or first() would give it instead.
    EXPECT_EQ(file->albumImgs().first()->coverType(), 4);
    EXPECT_EQ(file->albumImgs().first()->imageData(), jpeg);
}

// Artwork from an earlier read must not survive a tag that has picture frames, even if none of
// them holds data. Comments behave differently: there an unusable frame leaves the old value.
TEST_F(ID3v2Tag, AllPicturesEmptyLeaveNoArtwork)
{
    asRead(*file).setAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData("x", 3)});
    addPicture({}, AttachedPictureFrame::FrontCover);
    read();
    EXPECT_TRUE(file->albumImgs().isEmpty());
}

// A null tag means there was nothing to read, so the custom tags stay. A real tag is taken as the
// full list, so one without user text and user URL frames empties both sets.
TEST_F(ID3v2Tag, NullTagKeepsCustomTagsAndATagWithoutThemEmptiesThem)
{
    asRead(*file).setDicCustomTags({{u"A"_s, u"1"_s}});
    asRead(*file).setDicURLCustomTags({{u"B"_s, u"http://b"_s}});
    file->dumpID3V2Info(nullptr);
    EXPECT_EQ(file->dicCustomTags().size(), 1);
    addText("TIT2", {"t"});
    read();
    EXPECT_TRUE(file->dicCustomTags().isEmpty());
    EXPECT_TRUE(file->dicURLCustomTags().isEmpty());
}

// TagLib's property names and the role names inside the frame differ for two roles, DJMIXER and
// MIXER. ENGINEER is spelled the same in both and must come back unchanged.
TEST(ID3v2RoleNames, AsTheTagMapSpellsThem)
{
    EXPECT_EQ(ZORAudioFile::getTIPLPropertyKey(u"DJMIXER"_s), u"DJ-MIX"_s);
    EXPECT_EQ(ZORAudioFile::getTIPLPropertyKey(u"MIXER"_s), u"MIX"_s);
    EXPECT_EQ(ZORAudioFile::getTIPLPropertyKey(u"ENGINEER"_s), u"ENGINEER"_s);
}

// ---------------------------------------------------------------------------------------
// Writing

TEST_F(ID3v2Tag, PicturesStayUnlessTheArtworkChanged)
{
    const QByteArray jpeg = testsupport::readBytes(testsupport::fixturePath(u"cover.jpg"_s));
    addPicture(jpeg, AttachedPictureFrame::FrontCover);
    // The object was never told of the picture, so it holds no artwork. A write that took this as
    // a removal would strip the covers from the tag.
    write();
    EXPECT_EQ(frames("APIC").size(), 1u);
    // Sets the object's own, empty artwork list. The content is the same as before, but setting it
    // counts as a change, so this time the write removes the picture.
    file->setValues(ZORValueChanges().setArtwork(file->albumImgs()));
    write();
    EXPECT_TRUE(frames("APIC").isEmpty());
}

// The first item has no bytes and must be left out, which leaves one frame. Type 8 is the ID3v2
// number for an artist picture, and the MIME type given with the item reaches the frame unchanged.
TEST_F(ID3v2Tag, APictureWithoutBytesIsNeverWritten)
{
    const QByteArray png = testsupport::readBytes(testsupport::fixturePath(u"cover.png"_s));
    file->appendAlbumImgs({ZORAudioAlbumImgItem::itemWithImgData({}, 3),
                           ZORAudioAlbumImgItem::itemWithImgData(png, 8, QString(u"image/png"_s))});
    write();
    ASSERT_EQ(frames("APIC").size(), 1u);
    const auto* picture = dynamic_cast<const AttachedPictureFrame*>(frames("APIC").front());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->type(), AttachedPictureFrame::Artist);
    EXPECT_EQ(picture->mimeType(), "image/png");
    EXPECT_EQ(picture->picture().size(), static_cast<unsigned int>(png.size()));
}

// The new text takes over the language "deu" of the comment it replaces. The two described
// comments belong to other programs and must stay, both when the comment is edited (three frames)
// and when it is cleared (two frames).
TEST_F(ID3v2Tag, ACommentReplacesOnlyTheUndescribedCommentsAndKeepsItsLanguage)
{
    addComment("", "old", "deu");
    addComment("iTunNORM", "norm");
    addComment("iTunSMPB", "gapless");
    set("comment", "X");
    write();
    ASSERT_EQ(frames("COMM").size(), 3u);
    QStringList undescribed;
    for (const auto* frame : frames("COMM")) {
        const auto* comment = dynamic_cast<const CommentsFrame*>(frame);
        if (comment->description().isEmpty()) {
            undescribed << qs(comment->text());
            EXPECT_EQ(comment->language(), "deu");
        }
    }
    EXPECT_EQ(undescribed, QStringList{u"X"_s});
    EXPECT_EQ(texts("COMM").filter(u"norm"_s).size(), 1);

    set("comment", "");
    write();
    EXPECT_EQ(frames("COMM").size(), 2u);
}

TEST_F(ID3v2Tag, LyricsGetNoLanguage)
{
    set("lyric", "words");
    write();
    ASSERT_EQ(frames("USLT").size(), 1u);
    const auto* lyrics = dynamic_cast<const UnsynchronizedLyricsFrame*>(frames("USLT").front());
    // The empty description matters for the next read, which takes only undescribed lyrics as the
    // value.
    EXPECT_TRUE(lyrics->description().isEmpty());
    EXPECT_EQ(qs(lyrics->text()), u"words"_s);
}

// Players that read one rating read the first frame: while another rater's frame is there,
// a cleared rating is this program's frame at 0, before it.
TEST_F(ID3v2Tag, AClearedRatingIsThisProgramsFrameAtZeroBeforeOtherRaters)
{
    for (const char* cleared : {"0", ""}) {
        // The second round must start from the same two frames, not from those the first round
        // wrote.
        tag.removeFrames("POPM");
        addRating("other@example.org", 10, 3);
        // The own frame is added last on purpose, so finding it in front after the write shows
        // that it was moved there. "0" and an empty value must have the same effect.
        addRating(ZORPOPMRaterIdentifierDefault.toUtf8().constData(), 20, 0);
        set("rating", cleared);
        write();
        ASSERT_EQ(frames("POPM").size(), 2u) << cleared;
        const auto* own = dynamic_cast<const PopularimeterFrame*>(frames("POPM").front());
        EXPECT_EQ(qs(own->email()), ZORPOPMRaterIdentifierDefault) << cleared;
        EXPECT_EQ(own->rating(), 0) << cleared;
        const auto* kept = dynamic_cast<const PopularimeterFrame*>(frames("POPM").back());
        EXPECT_EQ(qs(kept->email()), u"other@example.org"_s);
        EXPECT_EQ(kept->rating(), 10);
        EXPECT_EQ(kept->counter(), 3u);
    }

    // Alone, this program's frame goes.
    tag.removeFrames("POPM");
    // With no other rater in the tag there is nothing to outrank, so clearing the rating can
    // remove the frame instead of leaving one at 0.
    addRating(ZORPOPMRaterIdentifierDefault.toUtf8().constData(), 20, 0);
    set("rating", "");
    write();
    EXPECT_TRUE(frames("POPM").isEmpty());
}

TEST_F(ID3v2Tag, ARatingIsWrittenUnderTheRaterSetting)
{
    set("rating", "200");
    write();
    ASSERT_EQ(frames("POPM").size(), 1u);
    auto* rating = dynamic_cast<const PopularimeterFrame*>(frames("POPM").front());
    EXPECT_EQ(rating->rating(), 200);
    EXPECT_EQ(rating->counter(), 0u);
    EXPECT_EQ(qs(rating->email()), ZORPOPMRaterIdentifierDefault);

    // This setting is shared by the whole process, not kept in the fixture. With another name in
    // force, the frame written above counts as another rater's: it stays, and the new one goes
    // before it.
    platform::UserDefaults::standard().setString(ZORPOPMRaterIdentifier, u"Shared Rater"_s);
    file->setRatingCounter(12);
    set("rating", "300");
    write();
    // The setting is removed before the checks, because a failed ASSERT returns at once and would
    // leave the name in place for the tests that follow.
    platform::UserDefaults::standard().removeObject(ZORPOPMRaterIdentifier);
    ASSERT_EQ(frames("POPM").size(), 2u) << "the rating of the other rater name stays";
    rating = dynamic_cast<const PopularimeterFrame*>(frames("POPM").front());
    EXPECT_EQ(qs(rating->email()), u"Shared Rater"_s);
    // The value 300 doesn't fit into the frame's single byte and is held at 255; cut to eight bits
    // it would have become 44.
    EXPECT_EQ(rating->rating(), 255);
    EXPECT_EQ(rating->counter(), 12u);
    EXPECT_EQ(qs(dynamic_cast<const PopularimeterFrame*>(frames("POPM").back())->email()),
              ZORPOPMRaterIdentifierDefault);
}

TEST_F(ID3v2Tag, CatalogNumberLivesInItsUserTextFrame)
{
    addUserText("CATALOGNUMBER", "C1");
    set("catalog", "C2");
    write();
    const auto* frame = UserTextIdentificationFrame::find(&tag, "CATALOGNUMBER");
    ASSERT_NE(frame, nullptr);
    // A user text frame keeps its description as field 0, so the value is field 1.
    EXPECT_EQ(qs(frame->fieldList()[1]), u"C2"_s);
    set("catalog", "");
    write();
    EXPECT_EQ(UserTextIdentificationFrame::find(&tag, "CATALOGNUMBER"), nullptr);
}

// One edit of the involved people: the values are set in the order given, and frameText lists the
// fields expected in the frame, role and name in turn. An empty frameText means that the frame
// itself must be gone.
struct PeopleCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> values;
    QStringList frameText;
};

// GoogleTest finds this function by the argument's type and prints the case by name instead of
// dumping its bytes.
void PrintTo(const PeopleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ID3v2People : public ID3v2Tag, public ::testing::WithParamInterface<PeopleCase> {};

TEST_P(ID3v2People, ChangeOnlyTheRolesOfTheValues)
{
    // The tag isn't read first, so the object doesn't know of this engineer. A role that no value
    // names has to be kept from the frame itself.
    addText("TIPL", {"ENGINEER", "old"});
    for (const auto& [key, text] : GetParam().values)
        set(key, text);
    write();
    if (GetParam().frameText.isEmpty()) {
        EXPECT_TRUE(frames("TIPL").isEmpty());
        return;
    }
    ASSERT_EQ(frames("TIPL").size(), 1u);
    QStringList text;
    // Compares the fields one by one, since joined text would hide where a role ends and a name
    // with spaces begins.
    for (const TagLib::String& field : dynamic_cast<const TextIdentificationFrame*>(frames("TIPL").front())->fieldList())
        text << qs(field);
    EXPECT_EQ(text, GetParam().frameText);
}

// In the first row the cleared engineer goes and the two set roles are written. AllFive sets its
// roles in another order than it expects them, so the written order doesn't follow the edits, and
// its last name needs more than Latin-1. In OtherRolesStay, clearing roles that aren't in the
// frame must leave the engineer alone.
INSTANTIATE_TEST_SUITE_P(
    Roles, ID3v2People,
    ::testing::Values(
        PeopleCase{"ArrangerAndProducer",
                   {{"arranger", "Arr"}, {"producer", "Pro"}, {"engineer", ""}},
                   {u"ARRANGER"_s, u"Arr"_s, u"PRODUCER"_s, u"Pro"_s}},
        PeopleCase{"AllFive",
                   {{"arranger", "A"}, {"engineer", "E"}, {"producer", "P"}, {"dj_mixer", "D"}, {"mixer", "Łódź 山"}},
                   {u"ARRANGER"_s, u"A"_s, u"DJ-MIX"_s, u"D"_s, u"ENGINEER"_s, u"E"_s, u"MIX"_s, u"Łódź 山"_s,
                    u"PRODUCER"_s, u"P"_s}},
        PeopleCase{"OtherRolesStay", {{"arranger", ""}, {"dj_mixer", ""}, {"mixer", ""}}, {u"ENGINEER"_s, u"old"_s}},
        PeopleCase{"LastRoleGoesWithTheFrame", {{"engineer", ""}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Roles are recognised in both TIPL and TMCL and in any mix of letter case. Entries with no key,
// such as mastering and guitar, give no value but must survive a write.
TEST_F(ID3v2Tag, InvolvedPeopleRolesInAnyLetterCaseAreReadAndTheOthersStay)
{
    addText("TIPL", {"producer", "P. One", "Engineer", "E. Two", "mastering", "M. Three"});
    addText("TMCL", {"guitar", "G. Four", "ARRANGER", "A. Five"});
    read();
    EXPECT_EQ(value("producer"), QString(u"P. One"_s));
    EXPECT_EQ(value("engineer"), QString(u"E. Two"_s));
    EXPECT_EQ(value("arranger"), QString(u"A. Five"_s));
    // After this call the write treats only what set() changes as edited. That is why the arranger
    // stays in TMCL here, though it was read from there.
    file->dumpMediaAttribInfo();

    set("producer", "New Producer");
    write();
    ASSERT_EQ(frames("TIPL").size(), 1u);
    QStringList people;
    for (const TagLib::String& field : dynamic_cast<const TextIdentificationFrame*>(frames("TIPL").front())->fieldList())
        people << qs(field);
    // The untouched pairs keep their order and their spelling, while the edited role leaves its
    // old place and goes to the end under its upper-case name.
    EXPECT_EQ(
        people,
        (QStringList{u"Engineer"_s, u"E. Two"_s, u"mastering"_s, u"M. Three"_s, u"PRODUCER"_s, u"New Producer"_s}));
    EXPECT_EQ(texts("TMCL"), QStringList{u"guitar G. Four ARRANGER A. Five"_s}) << "an unchanged frame stays";
}

// Once edited, the role must leave TMCL; if the old entry stayed, the tag would name two
// arrangers. The instrument beside it is kept, and a new object reads the new name back.
TEST_F(ID3v2Tag, ARoleReadFromTheMusicianCreditsMovesIntoTheInvolvedPeople)
{
    addText("TMCL", {"guitar", "G. Four", "arranger", "Old"});
    read();
    file->dumpMediaAttribInfo();
    set("arranger", "New");
    write();
    EXPECT_EQ(texts("TMCL"), QStringList{u"guitar G. Four"_s});
    EXPECT_EQ(texts("TIPL"), QStringList{u"ARRANGER New"_s});
    ZORAudioFile reread;
    reread.dumpID3V2Info(&tag);
    EXPECT_EQ(reread.arranger(), QString(u"New"_s));
}

// The read values are simplified: two artists become "One Two", and another rater's rating looks
// like the file's own. Writing them back would merge the artists and change the rater, so a change
// of title may touch the title frame alone.
TEST_F(ID3v2Tag, UnchangedValuesAreNotWritten)
{
    addText("TPE1", {"One", "Two"});
    addComment("", "kept", "deu");
    addRating("other@example.org", 10, 3);
    read();
    file->dumpMediaAttribInfo();
    set("title", "New");
    write();
    ASSERT_EQ(frames("TPE1").size(), 1u);
    EXPECT_EQ(dynamic_cast<const TextIdentificationFrame*>(frames("TPE1").front())->fieldList().size(), 2u);
    EXPECT_EQ(texts("COMM"), QStringList{u"kept"_s});
    ASSERT_EQ(frames("POPM").size(), 1u);
    EXPECT_EQ(qs(dynamic_cast<const PopularimeterFrame*>(frames("POPM").front())->email()), u"other@example.org"_s);
    EXPECT_EQ(texts("TIT2"), QStringList{u"New"_s});

    // An edited field that held several values takes the new one alone.
    set("artist", "Solo");
    write();
    EXPECT_EQ(texts("TPE1"), QStringList{u"Solo"_s});
    EXPECT_EQ(dynamic_cast<const TextIdentificationFrame*>(frames("TPE1").front())->fieldList().size(), 1u);
}

TEST_F(ID3v2Tag, ThePodcastFlagIsThePodcastFrame)
{
    set("podcast", "1");
    write();
    ASSERT_EQ(frames("PCST").size(), 1u);
    EXPECT_NE(dynamic_cast<const TagLib::ID3v2::PodcastFrame*>(frames("PCST").front()), nullptr);
    // An ID3v2.4 frame header takes 10 bytes, and 4 zero bytes follow: 14 in all.
    EXPECT_EQ(frames("PCST").front()->render().size(), 14u) << "a header and four zero bytes";
    set("podcast", "0");
    write();
    EXPECT_TRUE(frames("PCST").isEmpty());
}

// Only the text was edited, so the language read with it must come through the write instead of
// falling back to a default.
TEST_F(ID3v2Tag, EditedLyricsKeepTheirLanguage)
{
    auto* lyrics = new UnsynchronizedLyricsFrame(TagLib::String::UTF8);
    lyrics->setLanguage("fra");
    lyrics->setText("paroles");
    tag.addFrame(lyrics);
    read();
    file->dumpMediaAttribInfo();
    set("lyric", "nouvelles paroles");
    write();
    ASSERT_EQ(frames("USLT").size(), 1u);
    const auto* written = dynamic_cast<const UnsynchronizedLyricsFrame*>(frames("USLT").front());
    EXPECT_EQ(written->language(), "fra");
    EXPECT_EQ(qs(written->text()), u"nouvelles paroles"_s);
}

// Both frames hold the same word: one stores its last letter as a single Latin-1 byte, the other
// as two UTF-8 bytes. The text is alike after reading, so the answer has to rest on the encoding
// that the frame declared.
TEST_F(ID3v2Tag, OnlyTextFramesStoredAsLatinOneAreEightBitText)
{
    auto* latin = new TextIdentificationFrame("TALB", TagLib::String::Latin1);
    latin->setText("Caf\xE9");
    tag.addFrame(latin);
    addText("TIT2", {"Caf\xC3\xA9"});
    read();
    EXPECT_TRUE(file->isLegacyText(u"album"_s, file->getter(u"album"_s)));
    EXPECT_FALSE(file->isLegacyText(u"title"_s, file->getter(u"title"_s)));
}

TEST_F(ID3v2Tag, UrlFramesHoldTheUrlAlone)
{
    set("artistURL", "http://x");
    set("podcastURL", "http://feed");
    write();
    ASSERT_EQ(frames("WOAR").size(), 1u);
    EXPECT_NE(dynamic_cast<const UrlLinkFrame*>(frames("WOAR").front()), nullptr);
    EXPECT_EQ(texts("WOAR"), QStringList{u"http://x"_s});
    ASSERT_EQ(frames("WFED").size(), 1u);
    // The podcast feed is kept in a text frame although its identifier starts with W, unlike the
    // artist URL above, which is a URL link frame.
    EXPECT_NE(dynamic_cast<const TextIdentificationFrame*>(frames("WFED").front()), nullptr);
}

// TLEN can be read under its identifier but is not written back, and tvShow has no frame to go to,
// so neither edit changes the tag. The user text is missing from the object's custom tags, which
// alone must not delete it.
TEST_F(ID3v2Tag, KeysWithoutAnID3v2NameAndRemovedCustomTagsStay)
{
    addText("TLEN", {"123"});
    addUserText("Kept", "k");
    set("tvShow", "Show");
    set("TLEN", "456");
    write();
    EXPECT_EQ(texts("TLEN"), QStringList{u"123"_s});
    EXPECT_NE(UserTextIdentificationFrame::find(&tag, "Kept"), nullptr);
    EXPECT_EQ(tag.frameList().size(), 2u);
}

// A description may occur more than once, but the custom tags hold one value for it, so only the
// first frame takes the value and E is added at the end. The second write removes a frame because
// D is now empty; E is merely no longer listed and stays, so three frames become two.
TEST_F(ID3v2Tag, OnlyTheFirstUserTextFrameOfADescriptionChanges)
{
    addUserText("D", "one");
    addUserText("D", "two");
    asRead(*file).setDicCustomTags({{u"D"_s, u"new"_s}, {u"E"_s, u"e"_s}});
    write();
    QStringList values;
    for (const auto* frame : frames("TXXX"))
        values << qs(dynamic_cast<const UserTextIdentificationFrame*>(frame)->fieldList()[1]);
    EXPECT_EQ(values, (QStringList{u"new"_s, u"two"_s, u"e"_s}));
    asRead(*file).setDicCustomTags({{u"D"_s, u""_s}});
    write();
    EXPECT_EQ(frames("TXXX").size(), 2u);
}

// Reading shows an undescribed URL as "URL", so writing must map that name back to the empty
// description. A plain search for "URL" would find nothing and add a second frame.
TEST_F(ID3v2Tag, AnUndescribedUrlIsFoundUnderItsShownName)
{
    addUserUrl("", "http://first");
    asRead(*file).setDicURLCustomTags({{u"URL"_s, u"http://second"_s}});
    write();
    ASSERT_EQ(frames("WXXX").size(), 1u);
    EXPECT_EQ(qs(dynamic_cast<const UserUrlLinkFrame*>(frames("WXXX").front())->description()), u""_s);
    read();
    EXPECT_EQ(file->dicURLCustomTags().value(u"URL"_s), u"http://second"_s);
}

// TDRL and TMOO belong to version 2.4, so a write as version 3 removes them and uses user text
// instead. The write as version 4 needs no new edit: it brings the proper frames back and removes
// the substitutes, so a value is never held in both places.
TEST_F(ID3v2Tag, ReleaseTimeAndMoodUnderVersion3GoIntoUserText)
{
    addText("TDRL", {"2001"});
    set("releaseTime", "2020-01-02");
    set("mood", "calm");
    write(3);
    EXPECT_TRUE(frames("TDRL").isEmpty());
    EXPECT_TRUE(frames("TMOO").isEmpty());
    ASSERT_NE(UserTextIdentificationFrame::find(&tag, "RELEASETIME"), nullptr);
    ASSERT_NE(UserTextIdentificationFrame::find(&tag, "MOOD"), nullptr);

    write(4);
    EXPECT_EQ(texts("TDRL"), QStringList{u"2020-01-02"_s});
    EXPECT_EQ(texts("TMOO"), QStringList{u"calm"_s});
    EXPECT_EQ(UserTextIdentificationFrame::find(&tag, "RELEASETIME"), nullptr);
    EXPECT_EQ(UserTextIdentificationFrame::find(&tag, "MOOD"), nullptr);
}

} // namespace
