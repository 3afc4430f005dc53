#include "engine/ZORAudioFileMgr.h"

#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <vector>

// Files tagged by another program (the committed foreign-*, id3-* and peer-names fixtures, made
// with mutagen or byte by byte): they read as that program meant, and an edit changes only the
// native fields it stands for, and the ID3v1 tag the settings strip, as mutagen reads the file
// before and after.

namespace {

using testsupport::FixtureCopy;

// A native field the save changes: what its values read afterwards hold, or nullptr when it is gone.
struct NativeChange {
    const char* field;
    const char* holds;
};

struct ForeignCase {
    const char* fixture;
    const char* key;
    const char* value;
    std::vector<NativeChange> changes;
    qint64 id3v2Version = 4;
    bool keepsID3v1 = false;
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.fixture << " " << c.key;
}

ForeignCase titleChange(const char* fixture, const char* titleField, std::vector<NativeChange> others = {},
                        qint64 id3v2Version = 4, bool keepsID3v1 = false)
{
    others.insert(others.begin(), NativeChange{titleField, "\"Changed Title\""});
    return ForeignCase{fixture, "title", "Changed Title", std::move(others), id3v2Version, keepsID3v1};
}

std::string testName(const char* fixture, const char* key, const QString& suffix = {})
{
    return QStringLiteral("%1_%2%3").arg(QString::fromUtf8(fixture), QString::fromUtf8(key), suffix)
        .replace('.', '_').replace('-', '_').toStdString();
}

std::string caseName(const ::testing::TestParamInfo<ForeignCase>& info)
{
    return testName(info.param.fixture, info.param.key,
                    QStringLiteral("_id3v2%1%2").arg(info.param.id3v2Version).arg(info.param.keepsID3v1 ? "_keepsID3v1" : ""));
}

const NativeChange ID3v1Stripped{"(ID3v1)", nullptr};

class ForeignTags : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignTags, AnEditLeavesEveryOtherNativeFieldAsItWas)
{
    const mp3test::TagSettings settings(false, !GetParam().keepsID3v1, GetParam().id3v2Version);
    const FixtureCopy copy(GetParam().fixture);
    std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    const QString key = QString::fromUtf8(GetParam().key);
    // The artwork takes the picture file the value names.
    if (key == ZORAlbumImgKey)
        ASSERT_TRUE(file->setter(key, ZORAudioFile::AlbumImgList{ZORAudioAlbumImgItem::itemWithImgFile(
                                          testsupport::fixturePath(QString::fromUtf8(GetParam().value)))}));
    else
        ASSERT_TRUE(file->setter(key, QString::fromUtf8(GetParam().value)));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();

    std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    for (const NativeChange& change : GetParam().changes) {
        const QString field = QString::fromUtf8(change.field);
        const QJsonValue written = after->take(field);
        before->remove(field);
        if (!change.holds) {
            EXPECT_TRUE(written.isUndefined()) << change.field << " is still there";
            continue;
        }
        const QByteArray json = QJsonDocument(QJsonObject{{field, written}}).toJson(QJsonDocument::Compact);
        EXPECT_TRUE(json.contains(change.holds)) << json.constData();
    }
    EXPECT_EQ(testsupport::nativeFieldDifferences(*before, *after).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Containers, ForeignTags,
    ::testing::Values(titleChange("foreign-id3.mp3", "TIT2"), titleChange("foreign-id3.wav", "TIT2"),
                      titleChange("foreign-id3.aiff", "TIT2"), titleChange("foreign-id3.tta", "TIT2"),
                      titleChange("foreign.m4a", "\xC2\xA9nam"), titleChange("foreign.3g2", "\xC2\xA9nam"),
                      titleChange("3g2-aac.3g2", "\xC2\xA9nam"), titleChange("mp4-video.m4v", "\xC2\xA9nam"),
                      titleChange("foreign.flac", "TITLE"), titleChange("foreign.ogg", "TITLE"),
                      titleChange("foreign.ape", "TITLE"), titleChange("foreign.mpc", "TITLE"),
                      titleChange("foreign.wma", "Title")),
    caseName);

// ID3 as other programs write it. Stripping the ID3v1 tag moves into ID3v2 only what the
// ID3v1 tag alone held; the APE tag keeps its own values and cover.
INSTANTIATE_TEST_SUITE_P(
    ID3Variants, ForeignTags,
    ::testing::Values(titleChange("id3-wxxx-undescribed.mp3", "TIT2", {ID3v1Stripped}),
                      titleChange("id3-tdrc-zero.mp3", "TIT2", {ID3v1Stripped}),
                      // A kept ID3v1 tag takes the new title, and the two tags fill their empty
                      // basic fields from each other, but a year of 0 leaves the date alone.
                      titleChange("id3-tdrc-zero.mp3", "TIT2", {{"(ID3v1)", "bytes:128:"}}, 4, true),
                      titleChange("id3-ape-id3v1.mp3", "TIT2",
                                  {{"(ID3v1)", "bytes:128:"}, {"(APE) TITLE", "\"Changed Title\""},
                                   {"TALB", "\"V1 Album\""}, {"TDRC", "\"2020\""}, {"TRCK", "\"3\""}},
                                  4, true),
                      titleChange("id3-comm-id3v1.mp3", "TIT2", {ID3v1Stripped}, 3),
                      ForeignCase{"id3-comm-id3v1.mp3", "comment", "Changed comment",
                                  {ID3v1Stripped, {"COMM:ID3v1 Comment:eng", "\"Changed comment\""}}, 3},
                      titleChange("id3-described-text.mp3", "TIT2"),
                      ForeignCase{"id3-described-text.mp3", "comment", "Changed note",
                                  {{"COMM:Note:eng", "\"Changed note\""}}},
                      ForeignCase{"id3-described-text.mp3", "lyric", "Changed words",
                                  {{"USLT:Words:eng", "\"Changed words\""}}},
                      titleChange("id3-rva2.mp3", "TIT2"),
                      titleChange("id3-ape-id3v1.mp3", "TIT2",
                                  {ID3v1Stripped, {"(APE) TITLE", "\"Changed Title\""}, {"TALB", "\"V1 Album\""},
                                   {"TDRC", "\"2020\""}, {"TRCK", "\"3\""}}),
                      titleChange("id3v22-date.mp3", "TIT2", {{"(version)", "[[2,4,0]]"}, {"TDRC", "\"2019-05-31\""}}),
                      // A cover edit reaches the APE tag only where it holds covers.
                      ForeignCase{"id3-ape-text.mp3", "AlbumImg", "cover.png", {{"APIC:", "\"image/png\""}}},
                      ForeignCase{"id3-ape-id3v1.mp3", "AlbumImg", "cover.png",
                                  {ID3v1Stripped, {"APIC:", "\"image/png\""}, {"(APE) COVER ART (FRONT)", "cover.png"},
                                   {"TALB", "\"V1 Album\""}, {"TDRC", "\"2020\""}, {"TRCK", "\"3\""}}}),
    caseName);

// Other taggers' names of the track and disc totals and of the album artist: a changed value
// goes back under the name the file used.
INSTANTIATE_TEST_SUITE_P(
    PeerNames, ForeignTags,
    ::testing::Values(titleChange("peer-names.ogg", "TITLE"),
                      ForeignCase{"peer-names.ogg", "track", "4/13", {{"TRACKNUMBER", "[\"4\"]"}, {"TRACKTOTAL", "[\"13\"]"}}},
                      ForeignCase{"peer-names.ogg", "discNumber", "2/3", {{"DISCNUMBER", "[\"2\"]"}, {"DISCTOTAL", "[\"3\"]"}}},
                      titleChange("peer-names.ape", "TITLE"),
                      ForeignCase{"peer-names.ape", "track", "4/13",
                                  {{"TRACK", "[\"4\"]"}, {"TRACKTOTAL", "[\"13\"]"}}},
                      ForeignCase{"peer-names.ape", "albumArtist", "Changed Album Artist",
                                  {{"ALBUM ARTIST", "[\"Changed Album Artist\"]"}}}),
    caseName);

// ID3v2.3 has no place for RVA2: a save as ID3v2.3 is refused, the file left as it was.
TEST(ForeignVersions, ASaveThatWouldDropFramesOfItsVersionIsRefused)
{
    for (const char* fixture : {"id3-rva2.mp3", "id3-rva2.wav"}) {
        const mp3test::TagSettings settings(false, true, 3);
        const FixtureCopy copy(QString::fromUtf8(fixture));
        const QByteArray before = testsupport::readBytes(copy.path());
        const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
        ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
        DQError error;
        EXPECT_FALSE(file->saveNew(copy.path(), &error));
        EXPECT_EQ(error.code, ZORAudioFileErrorFramesLostInVersion);
        EXPECT_TRUE(error.description.contains(QStringLiteral("its RVA2 frames"))) << error.description.toStdString();
        EXPECT_EQ(testsupport::readBytes(copy.path()), before);
        EXPECT_TRUE(file->isDirty());
    }
}

struct ReadCase {
    const char* fixture;
    const char* key;
    const char* value;
};

void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.fixture << " " << c.key;
}

class ForeignReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ForeignReads, ShowTheValueTheOtherProgramWrote)
{
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(testsupport::fixturePath(GetParam().fixture), true);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->getter(QString::fromUtf8(GetParam().key)), QString::fromUtf8(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ForeignReads,
    ::testing::Values(ReadCase{"id3-described-text.mp3", "comment", "Only a note"},
                      ReadCase{"id3-described-text.mp3", "lyric", "Only words"},
                      ReadCase{"id3-comm-id3v1.mp3", "comment", "Old comment"},
                      // The undescribed frame, not the iTunNORM one.
                      ReadCase{"foreign-id3.mp3", "comment", "Ein Kommentar"},
                      ReadCase{"id3v22-date.mp3", "date", "2019-05-31"},
                      ReadCase{"peer-names.ogg", "track", "3/12"}, ReadCase{"peer-names.ogg", "discNumber", "1/2"},
                      ReadCase{"peer-names.ape", "track", "3/12"}, ReadCase{"peer-names.ape", "discNumber", "1/2"},
                      ReadCase{"peer-names.ape", "albumArtist", "Peer Album Artist"}),
    [](const auto& info) { return testName(info.param.fixture, info.param.key); });

TEST(ForeignReads, OtherTaggersNamesReadAsFieldsAreNoCustomTags)
{
    for (const char* fixture : {"peer-names.ogg", "peer-names.ape"}) {
        const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(testsupport::fixturePath(fixture), true);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->dicCustomTags().keys(), QStringList()) << fixture;
    }
}

TEST(ForeignReads, APECoversKeepTheirFormat)
{
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(testsupport::fixturePath("peer-names.ape"), true);
    ASSERT_TRUE(file);
    QStringList covers;
    for (const ZORAudioAlbumImgItemPtr& item : file->albumImgs())
        covers << QStringLiteral("%1 %2").arg(item->coverType()).arg(ZORAudioAlbumImgItem::mimeTypeWithFileType(item->fileType()));
    EXPECT_EQ(covers, (QStringList{"3 image/jpeg", "4 image/png"}));
}

// Tags in forms TagLib 1.13 misreads (hand-built bytes and files ffmpeg wrote): a title change
// keeps every other native field as mutagen reads it (MP4 items named through a keys atom
// included), or the save is refused with the
// fields it would lose named and the file left byte for byte as it was.
struct HandMadeCase {
    const char* fixture;
    const char* titleField;
    qint64 id3v2Version;  // the version the settings save in
    bool keepsID3v1;      // else the settings strip ID3v1, so that none is added
    const char* refusal;  // what the refusal names; none when the save goes ahead
};

void PrintTo(const HandMadeCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class HandMadeTags : public ::testing::TestWithParam<HandMadeCase> {};

TEST_P(HandMadeTags, ATitleChangeKeepsEveryOtherFieldOrIsRefused)
{
    const mp3test::TagSettings settings(false, !GetParam().keepsID3v1, GetParam().id3v2Version);
    const FixtureCopy copy(GetParam().fixture);
    const QString title = QString::fromUtf8(GetParam().titleField);
    const QByteArray bytes = testsupport::readBytes(copy.path());
    std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
    DQError error;
    const bool saved = file->saveNew(copy.path(), &error);
    if (GetParam().refusal) {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(error.description.contains(QString::fromUtf8(GetParam().refusal))) << error.description.toStdString();
        EXPECT_EQ(testsupport::readBytes(copy.path()), bytes);
        return;
    }
    ASSERT_TRUE(saved) << error.description.toStdString();
    std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    EXPECT_TRUE(QJsonDocument(QJsonObject{{title, after->take(title)}}).toJson().contains("\"Changed Title\""));
    before->remove(title);
    if (before->take(QStringLiteral("(version)")).isArray()) {
        EXPECT_EQ(after->take(QStringLiteral("(version)")), (QJsonArray{QJsonArray{2, GetParam().id3v2Version, 0}}));
    }
    // A kept ID3v1 tag takes the new title too.
    if (GetParam().keepsID3v1) {
        EXPECT_NE(before->take(QStringLiteral("(ID3v1)")), after->take(QStringLiteral("(ID3v1)")));
    }
    EXPECT_EQ(testsupport::nativeFieldDifferences(testsupport::withoutEncodings(*before), testsupport::withoutEncodings(*after)).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, HandMadeTags,
                         ::testing::Values(HandMadeCase{"id3-v23-extended-header.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-v24-footer.mp3", "TIT2", 4, false, nullptr},
                                           HandMadeCase{"id3-v23-frame-flags.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-v23-frame-flags.mp3", "TIT2", 4, false, nullptr},
                                           HandMadeCase{"id3-v23-encrypted.mp3", "TIT2", 3, false,
                                                        "would lose 1 field that was not edited: TPE2"},
                                           HandMadeCase{"id3-v23-unsynchronised.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-v22.mp3", "TIT2", 4, false, nullptr},
                                           // Genre references, which TagLib rewrites in a form of its own.
                                           HandMadeCase{"id3-genre-refs.mp3", "TIT2", 3, false, nullptr},
                                           HandMadeCase{"id3-genre-refs.mp3", "TIT2", 4, false, nullptr},
                                           HandMadeCase{"ape-before-lyrics3.mp3", "TIT2", 4, true, nullptr},
                                           HandMadeCase{"mp4-mdta-keys.m4a", "", 4, false,
                                                        "would lose 4 fields that were not edited: mdta:title, "
                                                        "mdta:album, mdta:com.example.mood, mdta:encoder"}),
                         [](const auto& info) { return std::to_string(info.index); });

} // namespace
