/*
 * Checks which tag of a TrueAudio file gives a value when it is read, and what a save does to the
 * ID3v1, ID3v2 and APE tags. A test copies a fixture, lays out its tags with TagLib where needed,
 * reads it through mp3test::readFile(), changes fields and saves in place. The result is then
 * judged by a fresh read and by TagLib, ffprobe or mutagen. The TagSettings object holds the
 * preferences and stays in scope until after the save. The last part gives files a name that does
 * not fit their content and expects the save to be refused.
 */
#include "engine/ZORTureAudioFile.h"

#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/TagLibFileAccess.h"

#include <QJsonDocument>
#include <QtEndian>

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
    // Fatal assertions return from the function they stand in, so the callback gives back nothing,
    // and results leave it through captured variables.
    withTagLibFile<TTAFile>(path, [&](TTAFile& file) {
        // The argument true creates the tag if it is missing, after which the plain call returns
        // the same tag.
        if (id3v1Title) {
            file.ID3v1Tag(true)->setTitle(id3v1Title);
            // The artist goes into ID3v1 alone, so a test can tell whether a field missing from
            // ID3v2 is filled from ID3v1.
            file.ID3v1Tag()->setArtist("v1 artist");
        }
        if (id3v2Title)
            file.ID3v2Tag(true)->setTitle(id3v2Title);
        ASSERT_TRUE(file.save());
    });
}

std::optional<QString> id3v1Title(const QString& path)
{
    // Stays without a value where there is no ID3v1 tag, which is different from a tag with an
    // empty title.
    std::optional<QString> title;
    withTagLibFile<TTAFile>(path, [&](TTAFile& file) {
        if (file.hasID3v1Tag())
            title = qs(file.ID3v1Tag()->title());
    });
    return title;
}

// Takes away the APE tag ffmpeg leaves at the end of the file.
void removeAPETag(const QString& path)
{
    // The footer is looked for in the last 32 bytes, so this must run before setTitles() puts an
    // ID3v1 tag at the end of the file.
    QByteArray bytes = readBytes(path);
    const QByteArray footer = bytes.right(32);
    ASSERT_TRUE(footer.startsWith("APETAGEX"));
    // The stored size covers the items and the footer but not the optional header, whose presence
    // the top flag bit tells. A size of 200 with a header takes 232 bytes off the end.
    const quint32 size = qFromLittleEndian<quint32>(footer.constData() + 12);
    const bool header = qFromLittleEndian<quint32>(footer.constData() + 20) & 0x80000000u;
    bytes.chop(size + (header ? 32 : 0));
    ASSERT_TRUE(testsupport::writeBytes(path, bytes));
}

TEST(TTAReading, ID3v2WinsOverID3v1)
{
    const FixtureCopy copy(u"tta.tta"_s);
    // With the APE tag gone, the values and the tag type below can come from the two ID3 tags
    // alone.
    removeAPETag(copy.path());
    setTitles(copy.path(), "v1", "v2");
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_NE(dynamic_cast<ZORTureAudioFile*>(file.get()), nullptr);
    EXPECT_EQ(file->getter(u"title"_s), u"v2"_s);
    EXPECT_EQ(file->getter(u"artist"_s), u"v1 artist"_s);
    // The type has one bit for each tag found, even where ID3v1 gave only the artist.
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v1 | ZORTagTypeID3v2);

    const FixtureCopy onlyID3v1(u"tta.tta"_s);
    removeAPETag(onlyID3v1.path());
    setTitles(onlyID3v1.path(), "v1", nullptr);
    EXPECT_EQ(mp3test::readFile(onlyID3v1.path())->tagType(), ZORTagTypeID3v1);
}

TEST(TTAWriting, AKeptID3v1TagTakesTheNewValues)
{
    // The second argument is the preference to strip ID3v1. It is off here, so the tag stays and
    // must be rewritten, or readers of ID3v1 would still show "Old".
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
    // Clearing has to reach the other tags too. The artist, for one, stands in ID3v1 and in the
    // APE tag, and a copy left in either would fill the empty field at the next read.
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
    // No value means that the tag itself is gone, not just its title.
    EXPECT_EQ(id3v1Title(copy.path()), std::nullopt);
    withTagLibFile<TTAFile>(copy.path(), [](TTAFile& file) {
        ASSERT_TRUE(file.hasID3v2Tag());
        EXPECT_EQ(qs(file.ID3v2Tag()->title()), u"New"_s);
        // The preference asks for 3, yet the tag of this format is written as version 4.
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
    // Keeping ID3v1 tags does not mean making one: the fixture has none and gets none.
    EXPECT_EQ(id3v1Title(copy.path()), std::nullopt);
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"title"_s), u"New"_s);
}

// ---------------------------------------------------------------------------------------
// The APE tag ffmpeg writes, which ffmpeg and mutagen read

TEST(TTAReading, AnAPETagGivesWhatTheID3v2TagLacks)
{
    const FixtureCopy copy(u"tta.tta"_s);
    // The APE tag stays in place here, so three sources are possible: ID3v2 gives the title, and
    // APE the fields that ID3v2 does not have.
    setTitles(copy.path(), nullptr, "v2");
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_EQ(file->getter(u"title"_s), u"v2"_s);
    EXPECT_EQ(file->getter(u"artist"_s), u"Fixture Artist"_s);
    EXPECT_EQ(file->getter(u"track"_s), u"3/12"_s);
    EXPECT_EQ(file->tagType(), ZORTagTypeAPE | ZORTagTypeID3v2);
}

// The APE items of the fields mutagen reads, as JSON text.
std::string apeItems(const QString& path)
{
    // A file without readable tags gives "{}" rather than a failure.
    const QJsonObject fields = testsupport::nativeTagFields(path).value_or(QJsonObject());
    QJsonObject ape;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key().startsWith(u"(APE) "_s))
            ape.insert(it.key(), it.value());
    }
    // Compact output has no blanks between tokens; the search for the old title further down
    // relies on this exact form.
    return QJsonDocument(ape).toJson(QJsonDocument::Compact).toStdString();
}

struct TTAReadersCase {
    const char* id3v1Title; // nullptr: no ID3v1 tag
    bool stripID3v1;
};

void PrintTo(const TTAReadersCase& c, std::ostream* os)
{
    *os << (c.id3v1Title ? "with ID3v1" : "without ID3v1") << (c.stripID3v1 ? ", stripped" : "");
}

class TTAReadersAfterATitleSave : public ::testing::TestWithParam<TTAReadersCase> {};

TEST_P(TTAReadersAfterATitleSave, ShowTheNewTitleAndEveryOtherValue)
{
    const TagSettings settings(false, GetParam().stripID3v1, 4);
    const FixtureCopy copy(u"tta.tta"_s);
    // ffmpeg reads the APE tag only where there is no ID3v1 tag.
    QMap<QString, QString> expected = testsupport::ffprobeFormatTags(copy.path());
    if (GetParam().id3v1Title)
        setTitles(copy.path(), GetParam().id3v1Title, nullptr);
    // With the tag kept, ffprobe will see the same layout after the save as now. With the tag
    // stripped, it will see the APE tag again, so the tags probed before ID3v1 was added remain
    // the right expectation.
    if (!GetParam().stripID3v1)
        expected = testsupport::ffprobeFormatTags(copy.path());
    // The old title must be the same in each source, or its later absence would prove nothing.
    ASSERT_EQ(expected.value(u"title"_s), u"Fixture Title"_s);
    const std::string itemsBefore = apeItems(copy.path());
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_EQ(file->getter(u"title"_s), u"Fixture Title"_s);
    ASSERT_TRUE(file->setter(u"title"_s, QString(u"Changed Title"_s)));
    saveInPlace(file);

    // The title is the one difference allowed; other tags that are lost, added or altered fail the
    // comparison.
    expected.insert(u"title"_s, u"Changed Title"_s);
    EXPECT_EQ(testsupport::ffprobeFormatTags(copy.path()), expected);
    const std::string items = apeItems(copy.path());
    std::string expectedItems = itemsBefore;
    const std::string oldTitle = "{\"text\":[\"Fixture Title\"]}";
    // Stops here if the text is missing, since replace() throws when given npos as its position.
    ASSERT_NE(expectedItems.find(oldTitle), std::string::npos) << itemsBefore;
    expectedItems.replace(expectedItems.find(oldTitle), oldTitle.size(), "{\"text\":[\"Changed Title\"]}");
    EXPECT_EQ(items, expectedItems);
    // The fixture has no ID3v2 tag, so the one found here was made by the save.
    withTagLibFile<TTAFile>(copy.path(),
                            [](TTAFile& file) { EXPECT_EQ(qs(file.ID3v2Tag()->title()), u"Changed Title"_s); });
    // An ID3v1 title is expected only where the tag was there before and the preference kept it.
    EXPECT_EQ(id3v1Title(copy.path()),
              GetParam().id3v1Title && !GetParam().stripID3v1 ? std::optional(u"Changed Title"_s) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TTAReadersAfterATitleSave,
                         ::testing::Values(TTAReadersCase{nullptr, false}, TTAReadersCase{"Fixture Title", false},
                                           TTAReadersCase{"Fixture Title", true}),
                         [](const auto& info) {
                             // Test names may hold letters, digits and underscores, and must
                             // differ from each other.
                             return std::string(info.param.id3v1Title ? "ID3v1" : "NoID3v1")
                                 + (info.param.stripID3v1 ? "_stripped" : "");
                         });

TEST(TTAWriting, AFieldClearedLeavesTheAPETag)
{
    const TagSettings settings(false, false, 4);
    const FixtureCopy copy(u"tta.tta"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_TRUE(file->setter(u"artist"_s, QString(u""_s)));
    saveInPlace(file);
    const std::string items = apeItems(copy.path());
    // The item itself must go. An empty or old one would show in ffprobe or come back in the next
    // read.
    EXPECT_EQ(items.find("ARTIST"), std::string::npos) << items;
    EXPECT_NE(items.find("Fixture Album"), std::string::npos) << items;
    EXPECT_FALSE(testsupport::ffprobeFormatTags(copy.path()).contains(u"artist"_s));
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"artist"_s), u""_s);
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

// Reading such a file still gives an object that takes edits; the refusal comes with the save.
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
    // The message has to name the kind of file that was expected.
    EXPECT_TRUE(error.description.contains(file->fileKind())) << error.description.toStdString();
    // A refused save leaves the edit pending and the bytes on disk as they were.
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(readBytes(copy.path()), before);
}

// The first pair has a suffix that fits its content, and it is refused as well. The test name
// comes from the file name with its dot replaced, so each case needs a file name of its own.
INSTANTIATE_TEST_SUITE_P(
    Names, ForeignContent,
    ::testing::Values(ForeignCase{"matroska.mkv", "video.mkv"}, ForeignCase{"matroska.mkv", "video.avi"},
                      ForeignCase{"mp3-id3v24.mp3", "song.tta"}, ForeignCase{"mp3-id3v24.mp3", "song.wav"},
                      ForeignCase{"wav-plain.wav", "song.aiff"}, ForeignCase{"musepack.mpc", "song.ape"},
                      ForeignCase{"ape.ape", "song.mpc"}),
    [](const auto& info) { return QString::fromUtf8(info.param.name).replace(u'.', u'_').toStdString(); });

} // namespace
