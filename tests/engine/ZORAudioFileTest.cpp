/*
 * Drives an audio file object through read, edit, save, copy, clear and restore, and checks that
 * its values, artwork, dirty state and revision stay in step. Tests usually fill an in-memory
 * source, read it so that the base class takes its snapshots, edit, and compare. The read has to
 * come before the edits, because text edits are judged against those snapshots, while artwork is
 * judged by a separate mark. Dirty flips are queued and delivered later on the main thread, so a
 * StatusRecorder is made before the edit and drained before its entries are counted.
 */
#include "engine/ZORAudioFile.h"
#include "engine/ZOREngineNotifications.h"
#include "engine/ZORUtils.h"

#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/StatusRecorder.h"

#include <gtest/gtest.h>

#include <taglib/mpegfile.h>

#include <QFile>

#include <functional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

using TagDic = ZORAudioFile::TagDic;
constexpr ZORValueChanges::Map Custom = ZORValueChanges::Map::CustomTags;
constexpr ZORValueChanges::Map URL = ZORValueChanges::Map::URLCustomTags;

// What a fake container holds "on disk".
struct FakeSource {
    TagDic tags;
    TagDic customTags;
    TagDic urlTags;
    ZORAudioFile::AlbumImgList pictures;
    // Tag family bits that a read adds to the file's tag type.
    qint64 families = 0;
    double duration = 0;
    // Looked at after the base class has agreed that there is something to write, so a clean file
    // is skipped without an error even when this is set.
    bool failWrites = false;
    // Counts completed writes; a skipped or failed save leaves it alone.
    int writes = 0;
};

// A container that reads from and writes to a FakeSource, following the read/write protocol.
class FakeSourceFile : public ZORAudioFile {
public:
    // The source is shared, so a test can change what is "on disk" after the file object exists
    // and then read again.
    explicit FakeSourceFile(std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>())
        : m_source(std::move(source))
    {
    }

    // The clone shares this file's source, so a save of either one lands in the same place.
    ZORAudioFilePtr clone() const override { return cloneInto(std::make_shared<FakeSourceFile>(m_source)); }

    // The values are filled in first and the base read comes last, because the base read takes the
    // snapshots from whatever the file holds at that moment. Called first, it would record empty
    // maps, and a file just read would count as changed.
    void dumpMediaAttribInfo(DQError* error) override
    {
        setDuration(m_source->duration);
        // Entries are added to the map as it stands. A key the source no longer has is not removed
        // here, so a second read needs the map emptied beforehand.
        for (auto it = m_source->tags.cbegin(); it != m_source->tags.cend(); ++it)
            mutableReadInfo().insert(it.key(), it.value());
        setDicCustomTags(m_source->customTags);
        setDicURLCustomTags(m_source->urlTags);
        setAlbumImgs(m_source->pictures);
        // Bits already set survive this step, so a reread shows just the source's current families
        // if the tag type was reset before it.
        setTagType(tagType() | m_source->families);
        ZORAudioFile::dumpMediaAttribInfo(error);
    }

    // The base class decides first whether a write is needed; false with no error means the save
    // was skipped. A refused or failed write returns before the source or the snapshots are
    // touched, so the edits stay pending. The path goes to the base class alone: the fake writes
    // to its one source whatever the path is.
    bool saveNew(const QString& path, DQError* error) override
    {
        if (!ZORAudioFile::saveNew(path, error))
            return false;
        if (m_source->failWrites) {
            DQSetError(error, QStringLiteral("fake write failed"), -1, QString());
            return false;
        }
        m_source->tags = dicReadInfo();
        m_source->customTags = dicCustomTags();
        m_source->urlTags = dicURLCustomTags();
        // Pictures are written when the artwork mark is set, not when the list differs, so a list
        // changed without the mark never reaches the source. This has to run before
        // saveComplete(), which sets the mark back to 0 after a save in place.
        if (dirtyReason() == 1)
            m_source->pictures = albumImgs();
        ++m_source->writes;
        saveComplete();
        return true;
    }

    std::shared_ptr<FakeSource> source() const { return m_source; }

private:
    std::shared_ptr<FakeSource> m_source;
};

// Adds nothing to the base class; it exists so that identity can be compared between two different
// types.
class OtherKindFile : public ZORAudioFile {};

// Answers a file in the state right after a read: clean, with snapshots taken. Path and type are
// set by hand because the source does not supply them. The path is the same for each file made
// here, so any two of them are equal by identity.
std::shared_ptr<FakeSourceFile> readFile(const TagDic& tags, const TagDic& custom = {}, const TagDic& urls = {})
{
    auto source = std::make_shared<FakeSource>();
    source->tags = tags;
    source->customTags = custom;
    source->urlTags = urls;
    auto file = std::make_shared<FakeSourceFile>(source);
    file->setFilePath(QStringLiteral("/music/a.mp3"));
    file->setEumFileType(ZORFileTypeMPEG);
    file->dumpMediaAttribInfo(nullptr);
    return file;
}

// The bytes are not a real image, so this suits tests that pass the item around without decoding
// it.
ZORAudioAlbumImgItemPtr picture(qint64 type = ZORCoverArtTypeFrontCover)
{
    return ZORAudioAlbumImgItem::itemWithImgData(QByteArray("bytes"), type);
}

// A snapshot that is missing differs from one that is an empty map. A file that was never read has
// none, and its dirty flag stays false just until the first refresh.
TEST(ZORAudioFile, StartsEmptyUnreadAndClean)
{
    ZORAudioFile file;
    EXPECT_TRUE(file.dicReadInfo().isEmpty());
    EXPECT_TRUE(file.albumImgs().isEmpty());
    EXPECT_EQ(file.eumFileType(), ZORFileTypeUnset);
    EXPECT_EQ(file.dateFmt(), QStringLiteral("yyyy-MM-dd"));
    EXPECT_FALSE(file.isDirty());
    EXPECT_FALSE(file.dicOriginalReadInfo().has_value());
    EXPECT_FALSE(file.dicOriginalCustomTags().has_value());
    EXPECT_FALSE(file.dicOriginalURLCustomTags().has_value());
}

// The text getters fold three situations into empty text: an empty key, an absent entry and an
// entry holding nothing. A caller who must tell absent from empty needs the named getters instead.
TEST(ZORAudioFile, GettersAnswerEmptyTextNeverNone)
{
    auto file = readFile({{u"title"_s, u"Song"_s}, {u"album"_s, u""_s}});
    file->setter(QStringLiteral("title"), QStringLiteral("Edited"));
    // Qt treats a null QString and an empty one as equal, so these checks do not fix which of the
    // two comes back.
    EXPECT_EQ(file->getter(QString()), QString());
    EXPECT_EQ(file->getter(QStringLiteral("composer")), QString());
    EXPECT_EQ(file->getter(QStringLiteral("album")), QString());
    EXPECT_EQ(file->getter(QStringLiteral("title")), QStringLiteral("Edited"));
    EXPECT_EQ(file->originalGetter(QStringLiteral("title")), QStringLiteral("Song"));
    EXPECT_EQ(file->originalGetter(QString()), QString());
    EXPECT_EQ(file->originalGetter(QStringLiteral("composer")), QString());
    // With no snapshot at all the answer is still empty text.
    EXPECT_EQ(ZORAudioFile().originalGetter(QStringLiteral("title")), QString());
}

// Composer-style absence and emptiness stay apart here: title has no entry and gives none, while
// album has an entry with empty text and gives that text.
TEST(ZORAudioFile, NamedGetterAnswersNoneForAnAbsentEntry)
{
    auto file = readFile({{u"album"_s, u""_s}});
    EXPECT_EQ(file->title(), std::nullopt);
    EXPECT_EQ(file->album(), QString());
}

// Every named pair works on the entry keyed by the getter's name.
TEST(ZORAudioFile, NamedAccessorsWorkOnTheirOwnKey)
{
    ZORAudioFile file;
    int pairs = 0;
// Runs once for each field in the list. For title it stores "v-title" through the named setter,
// expects that text from both getter("title") and title(), then stores none and expects an entry
// with empty text. As the key is spelled from the getter's name, a setter that wrote under another
// key would fail here.
#define ZOR_CHECK_PAIR(name, setterName)                                                                               \
    {                                                                                                                  \
        const QString key = QStringLiteral(#name);                                                                     \
        asRead(file).setterName(QStringLiteral("v-") + key);                                                           \
        EXPECT_EQ(file.getter(key), QStringLiteral("v-") + key);                                                       \
        EXPECT_EQ(file.name(), std::optional<QString>(QStringLiteral("v-") + key));                                    \
        asRead(file).setterName(std::nullopt);                                                                         \
        EXPECT_EQ(file.name(), std::optional<QString>(QString())) << #name;                                            \
        ++pairs;                                                                                                       \
    }
    ZOR_AUDIO_FILE_TAG_FIELDS(ZOR_CHECK_PAIR)
#undef ZOR_CHECK_PAIR
    EXPECT_EQ(pairs, 54);
    // Setting none empties an entry without removing it, so all 54 keys are still present. Two
    // fields sharing one key would make the map smaller than the count of pairs.
    EXPECT_EQ(file.dicReadInfo().size(), 54);
    // Keys are matched by exact spelling, so the underscore and the capitals are part of them.
    EXPECT_TRUE(file.dicReadInfo().contains(QStringLiteral("dj_mixer")));
    EXPECT_TRUE(file.dicReadInfo().contains(QStringLiteral("URL")));
}

// A named setter changes the value and nothing else. The flag stays false until refreshIsDirty()
// compares with the snapshot, and that call is also what queues the notification.
TEST(ZORAudioFile, NamedSetterLeavesTheDirtyStateUntilRefreshed)
{
    auto file = readFile({{u"title"_s, u"Song"_s}});
    StatusRecorder recorder;
    asRead(*file).setTitle(QStringLiteral("New"));
    EXPECT_FALSE(file->isDirty());
    file->refreshIsDirty();
    EXPECT_TRUE(file->isDirty());
    recorder.drain();
    ASSERT_EQ(recorder.objects.size(), 1u);
    EXPECT_EQ(recorder.objects[0], file);
}

// One call of setter() on a file that holds at most a title. The last field is the title expected
// afterwards, even when the call used another key.
struct SetterCase {
    const char* name;
    std::optional<QString> existing; // the entry before, none when absent
    QString key;
    std::optional<QString> value;
    // The value setter() returns. True means an entry was written, which is not the same as the
    // file being dirty.
    bool stored;
    std::optional<QString> after;
};

// GoogleTest picks this up by argument lookup when it reports a parameter; without it a failure
// would show the struct's raw bytes.
void PrintTo(const SetterCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZORAudioFileSetter : public ::testing::TestWithParam<SetterCase> {};

TEST_P(ZORAudioFileSetter, StoresOnlyWhatChanges)
{
    const SetterCase& c = GetParam();
    // None gives a map without a title entry, while an empty string gives an entry holding empty
    // text. The setter treats the two differently.
    auto file = readFile(c.existing ? TagDic{{u"title"_s, *c.existing}} : TagDic{});
    StatusRecorder recorder;
    EXPECT_EQ(file->setter(c.key, c.value), c.stored);
    EXPECT_EQ(file->title(), c.after);
    EXPECT_FALSE(file->dicReadInfo().contains(QString()));
    recorder.drain();
    // Notifications follow the dirty state, not the stored result. In NoneWithoutEntry an empty
    // entry is added and true comes back, yet an added empty text field leaves the file clean, so
    // nothing is posted.
    EXPECT_EQ(recorder.objects.size(), file->isDirty() ? 1u : 0u);
}

// None is taken as empty text. Over an existing empty entry it changes nothing and gives false;
// with no entry it creates an empty one and gives true. Values are compared with case, so "a" to
// "A" is a change.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZORAudioFileSetter,
    ::testing::Values(
        SetterCase{"EmptyKey", QStringLiteral("A"), QString(), QStringLiteral("B"), false, QStringLiteral("A")},
        SetterCase{"SameValue", QStringLiteral("A"), u"title"_s, QStringLiteral("A"), false, QStringLiteral("A")},
        SetterCase{"NoneOverEmpty", QString(), u"title"_s, std::nullopt, false, QString()},
        SetterCase{"NoneWithoutEntry", std::nullopt, u"title"_s, std::nullopt, true, QString()},
        SetterCase{"EmptyWithoutEntry", std::nullopt, u"title"_s, QString(), true, QString()},
        SetterCase{"NewValue", QStringLiteral("A"), u"title"_s, QStringLiteral("B"), true, QStringLiteral("B")},
        SetterCase{"CaseMatters", QStringLiteral("a"), u"title"_s, QStringLiteral("A"), true, QStringLiteral("A")},
        SetterCase{"ArtworkKeyWithText", QStringLiteral("A"), u"AlbumImg"_s, QStringLiteral("x"), false,
                   QStringLiteral("A")}),
    [](const auto& info) { return std::string(info.param.name); });

// Text under the artwork key is turned away before it reaches either the picture list or the text
// map, so the file stays clean.
TEST(ZORAudioFile, TheSetterRefusesTheArtworkKey)
{
    auto file = readFile({});
    EXPECT_FALSE(file->setter(QStringLiteral("AlbumImg"), QStringLiteral("not a list")));
    EXPECT_TRUE(file->albumImgs().isEmpty());
    EXPECT_FALSE(file->dicReadInfo().contains(QStringLiteral("AlbumImg")));
    EXPECT_FALSE(file->isDirty());
}

// The artwork's one door: every change of the list goes through setValues(), which moves the
// revision (what is kept for a revision would show the old pictures otherwise) and marks the
// artwork changed, or, for the list as read, takes the mark away.
struct ArtworkCase {
    const char* name;
    // Given the picture read and a new one.
    std::function<void(ZORAudioFile&, const ZORAudioAlbumImgItemPtr& read, const ZORAudioAlbumImgItemPtr& added)>
        change;
    // Indexes into {read, added}.
    QList<int> pictures;
    // 1 when the artwork is marked as changed, 0 when it is not.
    qint64 dirtyReason;
    // The stored flag, which can stay false beside a set mark when the change asked to keep the
    // dirty state.
    bool dirty;
    // Whether both the file's own revision and the one shared by all files are expected to differ
    // afterwards.
    bool moves;
};

void PrintTo(const ArtworkCase& c, std::ostream* os) { *os << c.name; }

class ZORAudioFileArtworkDoor : public ::testing::TestWithParam<ArtworkCase> {};

TEST_P(ZORAudioFileArtworkDoor, ChangesTheListMovesTheRevisionAndSetsTheMark)
{
    const ArtworkCase& c = GetParam();
    auto source = std::make_shared<FakeSource>();
    const ZORAudioAlbumImgItemPtr read = picture();
    const ZORAudioAlbumImgItemPtr added = picture(ZORCoverArtTypeOther);
    source->pictures = {read};
    auto file = std::make_shared<FakeSourceFile>(source);
    file->dumpMediaAttribInfo(nullptr);
    ASSERT_FALSE(file->isDirty());
    // Both revisions are taken after the read, so whatever the read did to them is not counted as
    // part of the change.
    const quint64 revision = file->valuesRevision();
    const quint64 anyFile = ZORValuesRevision::anyFile();

    c.change(*file, read, added);

    ZORAudioFile::AlbumImgList expected;
    // The indexes give the order as well as the content: {1, 0} becomes the added picture followed
    // by the one that was read.
    for (int index : c.pictures)
        expected.append(index == 0 ? read : added);
    EXPECT_EQ(file->albumImgs(), expected);
    EXPECT_EQ(file->dirtyReason(), c.dirtyReason);
    EXPECT_EQ(file->isDirty(), c.dirty);
    EXPECT_EQ(file->valuesRevision() != revision, c.moves);
    EXPECT_EQ(ZORValuesRevision::anyFile() != anyFile, c.moves);
    // No edit may touch the list as read, since restoreArtwork() has to be able to bring it back.
    EXPECT_EQ(file->originalAlbumImgs(), ZORAudioFile::AlbumImgList{read});
}

ZORValueChanges setArtwork(const ZORAudioFile::AlbumImgList& imgs) { return ZORValueChanges().setArtwork(imgs); }

// Artwork is marked, not compared, so setting the very list that was read still counts as a
// change, while appending nothing does not. Insert positions are clamped to the list: with one
// picture present, -3 puts the new one first and 99 puts it last. Text moves the revision too but
// leaves the artwork mark at 0.
INSTANTIATE_TEST_SUITE_P(
    Door, ZORAudioFileArtworkDoor,
    ::testing::Values(
        ArtworkCase{"NewList",
                    [](ZORAudioFile& f, auto&, auto& added) { f.setValues(setArtwork({added})); },
                    {1},
                    1,
                    true,
                    true},
        ArtworkCase{"SameListStillAChange",
                    [](ZORAudioFile& f, auto& read, auto&) { f.setValues(setArtwork({read})); },
                    {0},
                    1,
                    true,
                    true},
        ArtworkCase{"Emptied", [](ZORAudioFile& f, auto&, auto&) { f.setValues(setArtwork({})); }, {}, 1, true, true},
        ArtworkCase{"WithTextInOneBatch",
                    [](ZORAudioFile& f, auto&, auto& added) {
                        // Text and artwork travel in one batch, and neither may push the other
                        // out.
                        f.setValues(setArtwork({added}).set(QStringLiteral("title"), QStringLiteral("T")));
                        EXPECT_EQ(f.getter(QStringLiteral("title")), QStringLiteral("T"));
                    },
                    {1},
                    1,
                    true,
                    true},
        ArtworkCase{"RestoredAfterAChange",
                    [](ZORAudioFile& f, auto&, auto& added) {
                        // The second call brings back the list as read and takes the mark away, so
                        // the file is clean again. The revision still ends up different from the
                        // start, because it tracks that changes happened and not what the content
                        // is.
                        f.setValues(setArtwork({added}));
                        f.setValues(ZORValueChanges().restoreArtwork());
                    },
                    {0},
                    0,
                    false,
                    true},
        ArtworkCase{
            "KeptForTheSave",
            [](ZORAudioFile& f, auto&, auto& added) { f.setValues(setArtwork({added}), ZORAudioFile::Dirty::Keep); },
            {1},
            1,
            false,
            true},
        ArtworkCase{"InsertedAtTheFront",
                    [](ZORAudioFile& f, auto&, auto& added) { f.insertAlbumImgs({added}, -3); },
                    {1, 0},
                    1,
                    true,
                    true},
        ArtworkCase{"InsertedPastTheEnd",
                    [](ZORAudioFile& f, auto&, auto& added) { f.insertAlbumImgs({added}, 99); },
                    {0, 1},
                    1,
                    true,
                    true},
        ArtworkCase{
            "Appended", [](ZORAudioFile& f, auto&, auto& added) { f.appendAlbumImgs({added}); }, {0, 1}, 1, true, true},
        ArtworkCase{
            "NothingAppended", [](ZORAudioFile& f, auto&, auto&) { f.appendAlbumImgs({}); }, {0}, 0, false, false},
        ArtworkCase{"TextOnly",
                    [](ZORAudioFile& f, auto&, auto&) { f.setter(QStringLiteral("title"), QStringLiteral("T")); },
                    {0},
                    0,
                    true,
                    true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZORAudioFile, ABatchMakesItsChangesInOrderAndMovesTheRevisionOnce)
{
    auto file = readFile({{u"title"_s, u"A"_s}, {u"album"_s, u"B"_s}}, {{u"MOOD"_s, u"calm"_s}},
                         {{u"home"_s, u"http://a"_s}});
    const quint64 before = file->valuesRevision();
    StatusRecorder recorder;
    // The title goes from A to A2 to A3 as the changes are applied in turn. Setting MOOD to none
    // leaves an entry with empty text, whereas remove() takes the album entry out altogether.
    EXPECT_TRUE(file->setValues(ZORValueChanges()
                                    .set(QStringLiteral("title"), QStringLiteral("A2"))
                                    .remove(QStringLiteral("album"))
                                    .set(QStringLiteral("MOOD"), std::nullopt, Custom)
                                    .set(QStringLiteral("shop"), QStringLiteral("http://b"), URL)
                                    .set(QStringLiteral("title"), QStringLiteral("A3"))));
    EXPECT_EQ(file->title(), QStringLiteral("A3")) << "a later change of a key wins";
    EXPECT_FALSE(file->dicReadInfo().contains(QStringLiteral("album")));
    EXPECT_EQ(file->dicCustomTags(), (TagDic{{u"MOOD"_s, u""_s}}));
    EXPECT_EQ(file->dicURLCustomTags(), (TagDic{{u"home"_s, u"http://a"_s}, {u"shop"_s, u"http://b"_s}}));
    // Five changes across three maps move the revision by one step, so whatever is kept per
    // revision is renewed once for the batch.
    EXPECT_EQ(file->valuesRevision(), before + 1);
    EXPECT_TRUE(file->isDirty());
    recorder.drain();
    ASSERT_EQ(recorder.objects.size(), 1u);
    EXPECT_EQ(recorder.objects[0], file);
}

TEST(ZORAudioFile, ABatchRefreshesTheDirtyStateAtItsEndOnly)
{
    auto file = readFile({{u"title"_s, u"A"_s}});
    StatusRecorder recorder;
    // The title goes A, B, A. The answer is true because entries were written on the way, although
    // the end state matches the snapshot and the file is clean.
    EXPECT_TRUE(file->setValues(
        ZORValueChanges().set(QStringLiteral("title"), QStringLiteral("B")).set(QStringLiteral("title"), QStringLiteral("A"))));
    EXPECT_FALSE(file->isDirty());
    recorder.drain();
    EXPECT_TRUE(recorder.objects.empty()) << "the state between two changes of a batch is never posted";
}

TEST(ZORAudioFile, ABatchThatChangesNothingTouchesNeitherTheRevisionNorTheDirtyState)
{
    auto file = readFile({{u"title"_s, u"A"_s}}, {{u"MOOD"_s, u"calm"_s}});
    // The title now differs from the snapshot while the flag still says clean. A batch that
    // refreshed the state by mistake would turn the flag true, and the last check would catch it.
    asRead(*file).setTitle(QStringLiteral("B")); // the named setter leaves the state to be refreshed
    const quint64 before = file->valuesRevision();
    // Each change here is empty for its own reason: the title is already B, album and home have no
    // entry to remove, MOOD already reads calm, and an empty key is ignored.
    EXPECT_FALSE(file->setValues(ZORValueChanges()
                                     .set(QStringLiteral("title"), QStringLiteral("B"))
                                     .remove(QStringLiteral("album"))
                                     .set(QStringLiteral("MOOD"), QStringLiteral("calm"), Custom)
                                     .remove(QStringLiteral("home"), URL)
                                     .set(QString(), QStringLiteral("x"))));
    EXPECT_EQ(file->valuesRevision(), before);
    EXPECT_FALSE(file->dicReadInfo().contains(QString()));
    EXPECT_FALSE(file->isDirty());
}

// Dirty::Keep holds back the flag and its notification but not the revision, since the values
// really are different and anything built from the old ones is out of date.
TEST(ZORAudioFile, ABatchThatKeepsTheDirtyStateStillMovesTheRevision)
{
    auto file = readFile({{u"title"_s, u"A"_s}});
    const quint64 before = file->valuesRevision();
    StatusRecorder recorder;
    EXPECT_TRUE(file->setValues(ZORValueChanges().set(QStringLiteral("title"), QStringLiteral("B")),
                                ZORAudioFile::Dirty::Keep));
    EXPECT_EQ(file->title(), QStringLiteral("B"));
    EXPECT_GT(file->valuesRevision(), before);
    EXPECT_FALSE(file->isDirty());
    // This works the answer out from the values and the snapshots, while isDirty() gives the
    // stored flag, so the two may disagree until the next refresh.
    EXPECT_TRUE(file->calculateRealIsDirty());
    recorder.drain();
    EXPECT_TRUE(recorder.objects.empty());
}

TEST(ZORAudioFile, BatchesOverManyFilesReachTheMainThreadAsOneBurst)
{
    constexpr int Count = 2000;
    QList<std::shared_ptr<FakeSourceFile>> files;
    // All 2000 files have the same path and are therefore equal by identity. Expecting 2000
    // recorded objects also shows that queued files are not merged by path.
    for (int i = 0; i < Count; ++i)
        files << readFile({{u"title"_s, u"A"_s}});
    StatusRecorder recorder;
    for (const auto& file : files)
        file->setValues(ZORValueChanges().set(QStringLiteral("title"), QStringLiteral("B")));
    // Everything the loop changed is posted at once, before the main thread takes its turn.
    ZORAudioFile::postPendingStatusNotifications();
    // The recorder is full before drain() is called, so the posting call above delivers on the
    // spot when made from the main thread.
    EXPECT_EQ(recorder.objects.size(), size_t(Count));
    EXPECT_EQ(recorder.notes, 1) << "a burst is delivered in one notification";
    // Draining afterwards must add nothing; a higher count would mean the files were queued a
    // second time.
    recorder.drain();
    EXPECT_EQ(recorder.objects.size(), size_t(Count));
}

// If looking at a map moved the revision, anything kept for that revision would be rebuilt after a
// plain read.
TEST(ZORAudioFile, ReadingTheValueMapsIsNoChange)
{
    auto file = readFile({{u"title"_s, u"A"_s}}, {{u"MOOD"_s, u"calm"_s}}, {{u"home"_s, u"http://a"_s}});
    const quint64 before = file->valuesRevision();
    EXPECT_EQ(file->dicReadInfo().value(QStringLiteral("title")), QStringLiteral("A"));
    EXPECT_EQ(file->dicCustomTags().size(), 1);
    EXPECT_EQ(file->dicURLCustomTags().size(), 1);
    EXPECT_EQ(file->valuesRevision(), before);
}

// Type plays no part in identity and case does, so "/m/a.mp3" and "/m/A.mp3" are two files. Equal
// files must also give equal hashes, or hashed containers would hold the same file twice.
TEST(ZORAudioFile, IdentityIsTheExactPath)
{
    auto mpeg = std::make_shared<FakeSourceFile>();
    auto other = std::make_shared<OtherKindFile>();
    mpeg->setFilePath(QStringLiteral("/m/a.mp3"));
    other->setFilePath(QStringLiteral("/m/a.mp3"));
    EXPECT_TRUE(mpeg->isEqual(other.get()));
    EXPECT_TRUE(other->isEqual(mpeg.get()));
    EXPECT_EQ(mpeg->hash(), other->hash());

    other->setFilePath(QStringLiteral("/m/A.mp3"));
    EXPECT_FALSE(mpeg->isEqual(other.get()));
    EXPECT_FALSE(mpeg->isEqual(nullptr));

    // Without a path a file is equal to itself alone. Two such files must not match merely because
    // both paths are empty.
    ZORAudioFile first;
    ZORAudioFile second;
    EXPECT_TRUE(first.isEqual(&first));
    EXPECT_FALSE(first.isEqual(&second));
    EXPECT_FALSE(second.isEqual(&first));
    EXPECT_NE(first.hash(), second.hash());
}

TEST(ZORAudioFile, FileNameIsTheLastPathComponent)
{
    ZORAudioFile file;
    file.setFilePath(QStringLiteral("/music/album/01 Song.flac"));
    EXPECT_EQ(file.fileName(), QStringLiteral("01 Song.flac"));
    // A trailing slash is skipped and the component before it is the answer. QFileInfo::fileName()
    // would give empty text for the same path.
    file.setFilePath(QStringLiteral("/music/album/"));
    EXPECT_EQ(file.fileName(), QStringLiteral("album"));
    file.setFilePath(QStringLiteral("plain.mp3"));
    EXPECT_EQ(file.fileName(), QStringLiteral("plain.mp3"));
}

TEST(ZORAudioFile, CloneKeepsValuesAndPathButNoCustomTagsOrSnapshots)
{
    auto file = readFile({{u"title"_s, u"Song"_s}}, {{u"MOOD"_s, u"calm"_s}}, {{u"home"_s, u"http://a"_s}});
    // The fields are given values other than their defaults, so that a zero found in the copy
    // means the field was left out and not that it was zero all along.
    file->setTagType(ZORTagTypeID3v2);
    file->setRatingCounter(7);
    file->setFileKind(QStringLiteral("MPEG File"));
    file->setDuration(12);
    file->setBitrate(128);
    file->setEncodingChanged(true);
    file->appendAlbumImgs({picture()});
    ASSERT_TRUE(file->isDirty());
    StatusRecorder recorder;

    ZORAudioFilePtr copy = file->clone();
    // Cloning through a base pointer has to give the same concrete type, or the copy would lose
    // its own way of reading and writing.
    ASSERT_NE(std::dynamic_pointer_cast<FakeSourceFile>(copy), nullptr);
    EXPECT_NE(copy, file);
    EXPECT_TRUE(copy->isEqual(file.get()));
    EXPECT_EQ(copy->dicReadInfo(), file->dicReadInfo());
    EXPECT_EQ(copy->eumFileType(), ZORFileTypeMPEG);
    EXPECT_EQ(copy->fileKind(), QStringLiteral("MPEG File"));
    EXPECT_EQ(copy->duration(), 12);
    EXPECT_EQ(copy->bitrate(), 128);
    EXPECT_TRUE(copy->encodingChanged());
    // The dirty flag is carried over but its reason is not: the copy says it is dirty while its
    // artwork mark is 0.
    EXPECT_TRUE(copy->isDirty());
    ASSERT_EQ(copy->albumImgs().size(), 1);
    // The list is copied but the picture items in it are the same ones the original holds.
    EXPECT_EQ(copy->albumImgs().first(), file->albumImgs().first());
    // The custom and URL maps, the snapshots, the tag type and the rating counter start afresh in
    // the copy. Code that saves or compares a clone cannot count on them.
    EXPECT_TRUE(copy->dicCustomTags().isEmpty());
    EXPECT_TRUE(copy->dicURLCustomTags().isEmpty());
    EXPECT_FALSE(copy->dicOriginalReadInfo().has_value());
    EXPECT_EQ(copy->dirtyReason(), 0);
    EXPECT_EQ(copy->tagType(), 0);
    EXPECT_EQ(copy->ratingCounter(), 0u);

    // The text map belongs to the copy, so this edit must not show in the original.
    copy->setter(QStringLiteral("title"), QStringLiteral("Other"));
    EXPECT_EQ(file->getter(QStringLiteral("title")), QStringLiteral("Song"));
    recorder.drain();
    ASSERT_EQ(recorder.objects.size(), 1u);
    // The single notification concerns the copy; cloning and editing it post nothing about the
    // original.
    EXPECT_EQ(recorder.objects[0], copy);
}

// The edit is applied to a freshly read file, and the flag is what a refresh gives afterwards.
struct DirtyCase {
    const char* name;
    std::function<void(ZORAudioFile&)> edit;
    bool dirty;
};

void PrintTo(const DirtyCase& c, std::ostream* os)
{
    *os << c.name;
}

// An edit through the batch setter.
std::function<void(ZORAudioFile&)> change(const ZORValueChanges& changes)
{
    // The changes are captured by value because the lambda runs long after the temporary passed in
    // is gone; a reference would dangle.
    return [changes](ZORAudioFile& file) { file.setValues(changes); };
}

class ZORAudioFileDirtyRule : public ::testing::TestWithParam<DirtyCase> {};

TEST_P(ZORAudioFileDirtyRule, ComparesWithTheSnapshot)
{
    auto file
        = readFile({{u"title"_s, u"A"_s}, {u"album"_s, u""_s}}, {{u"MOOD"_s, u"calm"_s}}, {{u"home"_s, u"http://a"_s}});
    GetParam().edit(*file);
    // Edits made through the named setters do not refresh the state themselves, so this brings all
    // cases to the same point before the check.
    file->refreshIsDirty();
    EXPECT_EQ(file->isDirty(), GetParam().dirty);
    EXPECT_EQ(file->calculateRealIsDirty(), GetParam().dirty);
}

// The text map is judged leniently: an added empty field or a removed entry does not count. The
// custom and URL maps are judged strictly, so an added empty entry or a removed one does, and so
// does a missing snapshot. For artwork the mark alone decides, so a list changed without it stays
// clean. A changed encoding does not count as dirty.
INSTANTIATE_TEST_SUITE_P(
    Rule, ZORAudioFileDirtyRule,
    ::testing::Values(
        DirtyCase{"Untouched", [](ZORAudioFile&) {}, false},
        DirtyCase{"SameValue", [](ZORAudioFile& f) { asRead(f).setTitle(QStringLiteral("A")); }, false},
        DirtyCase{"ChangedValue", [](ZORAudioFile& f) { asRead(f).setTitle(QStringLiteral("B")); }, true},
        DirtyCase{"NewFieldEmpty", [](ZORAudioFile& f) { asRead(f).setComposer(QString()); }, false},
        DirtyCase{"NewFieldWithText", [](ZORAudioFile& f) { asRead(f).setComposer(QStringLiteral("C")); }, true},
        DirtyCase{"EntryRemoved", change(ZORValueChanges().remove(QStringLiteral("title"))), false},
        DirtyCase{"ArtworkEntryIgnored", change(ZORValueChanges().set(QStringLiteral("AlbumImg"), QStringLiteral("x"))),
                  false},
        DirtyCase{"CustomAddedEmpty", change(ZORValueChanges().set(QStringLiteral("NEW"), QString(), Custom)), true},
        DirtyCase{"CustomRemoved", change(ZORValueChanges().remove(QStringLiteral("MOOD"), Custom)), true},
        DirtyCase{"CustomChanged", change(ZORValueChanges().set(QStringLiteral("MOOD"), QStringLiteral("sad"), Custom)),
                  true},
        DirtyCase{"URLRemoved", change(ZORValueChanges().remove(QStringLiteral("home"), URL)), true},
        DirtyCase{"URLAdded", change(ZORValueChanges().set(QStringLiteral("x"), QStringLiteral("y"), URL)), true},
        DirtyCase{"ArtworkReason", [](ZORAudioFile& f) { asRead(f).setDirtyReason(1); }, true},
        DirtyCase{"ArtworkListChangedAlone", [](ZORAudioFile& f) { asRead(f).setAlbumImgs({picture()}); }, false},
        DirtyCase{"EncodingChangedAlone", [](ZORAudioFile& f) { f.setEncodingChanged(true); }, false},
        DirtyCase{"CustomSnapshotUnset", [](ZORAudioFile& f) { asRead(f).setDicOriginalCustomTags(std::nullopt); },
                  true},
        DirtyCase{"URLSnapshotUnset", [](ZORAudioFile& f) { asRead(f).setDicOriginalURLCustomTags(std::nullopt); },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// There are no snapshots to compare with, so the first refresh turns the flag on even though no
// value was set.
TEST(ZORAudioFile, FileMadeWithoutReadingIsDirtyOnceRefreshed)
{
    auto file = std::make_shared<FakeSourceFile>();
    EXPECT_FALSE(file->isDirty());
    file->refreshIsDirty();
    EXPECT_TRUE(file->isDirty());
}

TEST(ZORAudioFile, OneNotificationPerFlipOnTheMainThread)
{
    auto file = readFile({{u"title"_s, u"A"_s}});
    StatusRecorder recorder;
    // A to B turns the file dirty, B to C and the extra refresh leave it dirty, and going back to
    // A turns it clean. That makes two flips and two notifications from three edits.
    EXPECT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("B")));
    EXPECT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("C")));
    file->refreshIsDirty();
    EXPECT_TRUE(recorder.objects.empty()) << "posted later, not from inside the change";
    EXPECT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("A")));
    EXPECT_FALSE(file->isDirty());
    recorder.drain();
    ASSERT_EQ(recorder.objects.size(), 2u);
    EXPECT_EQ(recorder.objects[0], file);
    EXPECT_EQ(recorder.objects[1], file);
    EXPECT_EQ(recorder.onMainThread, (std::vector<bool>{true, true}));
}

TEST(ZORAudioFile, NotificationFromAWorkerKeepsTheFileAliveAndArrivesOnTheMainThread)
{
    StatusRecorder recorder;
    // A weak pointer watches the file's lifetime without prolonging it.
    std::weak_ptr<ZORAudioFile> weak;
    {
        auto file = readFile({{u"title"_s, u"A"_s}});
        weak = file;
        // The lambda holds its own pointer to the file. Once the thread is joined and the block
        // ends, the queued notification is the last owner left.
        std::thread worker([file] {
            asRead(*file).setTitle(QStringLiteral("B"));
            file->refreshIsDirty();
        });
        worker.join();
    }
    EXPECT_FALSE(weak.expired()) << "the queued notification holds the file";
    recorder.drain();
    ASSERT_EQ(recorder.objects.size(), 1u);
    EXPECT_TRUE(recorder.onMainThread[0]);
    EXPECT_EQ(recorder.objects[0]->title(), QStringLiteral("B"));
    // The recorder took over a reference at delivery. With that released nothing may hold the
    // file, which shows that the queue let go of it too.
    recorder.objects.clear();
    EXPECT_TRUE(weak.expired());
}

TEST(ZORAudioFile, ArtworkMarkStaysUntilTheDirtyStatusIsReset)
{
    auto file = readFile({{u"title"_s, u"A"_s}});
    // The list is put back exactly as it is, here empty, which still sets the mark.
    file->setValues(ZORValueChanges().setArtwork(file->albumImgs()));
    EXPECT_TRUE(file->isDirty());
    // Taking the title away from its snapshot and back makes the state be worked out again twice.
    // The file remains dirty because the mark is not undone by matching text.
    file->setter(QStringLiteral("title"), QStringLiteral("B"));
    file->setter(QStringLiteral("title"), QStringLiteral("A"));
    EXPECT_TRUE(file->isDirty());
    // Resets the flag and the mark together; with the mark left behind, the next refresh would
    // make the file dirty again.
    file->resetDirtyStatus();
    EXPECT_FALSE(file->isDirty());
    EXPECT_EQ(file->dirtyReason(), 0);
}

struct ClearCase {
    const char* name;
    TagDic tags;
    bool withPicture;
    bool dirty;
};

void PrintTo(const ClearCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZORAudioFileClear : public ::testing::TestWithParam<ClearCase> {};

// Clearing blanks the text values and drops the pictures but keeps the text and custom keys. The
// artwork mark is set just when there was a picture to remove, so clearing an already empty file
// leaves it clean.
TEST_P(ZORAudioFileClear, EmptiesValuesKeepingKeys)
{
    const ClearCase& c = GetParam();
    auto source = std::make_shared<FakeSource>();
    source->tags = c.tags;
    // The custom entry is empty from the start, so clearing it cannot be what makes a case dirty.
    source->customTags = {{u"MOOD"_s, u""_s}};
    if (c.withPicture)
        source->pictures = {picture()};
    auto file = std::make_shared<FakeSourceFile>(source);
    file->dumpMediaAttribInfo(nullptr);

    file->clearAllTags();
    EXPECT_EQ(file->dicReadInfo().keys(), c.tags.keys());
    for (const ZORTagText& value : file->dicReadInfo())
        EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(file->dicCustomTags(), (TagDic{{u"MOOD"_s, u""_s}}));
    EXPECT_TRUE(file->albumImgs().isEmpty());
    EXPECT_EQ(file->dirtyReason(), c.withPicture ? 1 : 0);
    EXPECT_EQ(file->isDirty(), c.dirty);
}

// EmptyTextWithPicture has no text to lose, so its dirty state comes from the removed picture
// alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZORAudioFileClear,
    ::testing::Values(ClearCase{"TextOnly", {{u"title"_s, u"A"_s}, {u"album"_s, u""_s}}, false, true},
                      ClearCase{"EmptyTextWithPicture", {{u"title"_s, u""_s}}, true, true},
                      ClearCase{"NothingToClear", {{u"title"_s, u""_s}}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZORAudioFile, RestoreReadsTheFileAgainAndIsClean)
{
    auto file = readFile({{u"title"_s, u"A"_s}}, {}, {{u"home"_s, u"http://a"_s}});
    // The first restore picks up APE and the duration of 42 from the changed source. ID3v1 and a
    // version are then added in memory, and the source is switched to ID3v2, so anything left over
    // from before would show after the second restore.
    file->source()->families = ZORTagTypeAPE;
    file->source()->duration = 42;
    file->restoreFromLocal();
    file->setTagType(file->tagType() | ZORTagTypeID3v1);
    file->setId3v2MajorVersion(4);
    file->source()->families = ZORTagTypeID3v2;

    file->setter(QStringLiteral("title"), QStringLiteral("B"));
    file->setValues(ZORValueChanges().set(QStringLiteral("shop"), QStringLiteral("http://b"), ZORValueChanges::Map::URLCustomTags));
    file->appendAlbumImgs({picture()});
    file->setEncodingChanged(true);
    ASSERT_TRUE(file->isDirty());
    StatusRecorder recorder;

    file->restoreFromLocal();
    EXPECT_FALSE(file->isDirty());
    EXPECT_FALSE(file->encodingChanged());
    EXPECT_EQ(file->dirtyReason(), 0);
    EXPECT_EQ(file->title(), QStringLiteral("A"));
    EXPECT_EQ(file->dicURLCustomTags(), (TagDic{{u"home"_s, u"http://a"_s}}));
    EXPECT_TRUE(file->albumImgs().isEmpty());
    // The source supplies neither type nor path, so restoring has to keep both while it resets the
    // rest.
    EXPECT_EQ(file->eumFileType(), ZORFileTypeMPEG);
    EXPECT_EQ(file->filePath(), QStringLiteral("/music/a.mp3"));
    EXPECT_EQ(file->duration(), 42);
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v2) << "only the families the file holds now";
    // The fake never sets the version during a read, so 0 means that the restore itself cleared
    // the 4.
    EXPECT_EQ(file->id3v2MajorVersion(), 0);
    recorder.drain();
    // Several values are put back, but the file turns from dirty to clean once, and that is one
    // notification.
    EXPECT_EQ(recorder.objects.size(), 1u);
}

TEST(ZORAudioFile, BaseReadTakesTheSnapshots)
{
    ZORAudioFile file;
    asRead(file).setTitle(QStringLiteral("A"));
    // The base class reads no container, so the values are placed by hand. Keeping the dirty state
    // leaves the flag as a real read would find it.
    file.setValues(ZORValueChanges().set(QStringLiteral("X"), QStringLiteral("1"), ZORValueChanges::Map::CustomTags), ZORAudioFile::Dirty::Keep);
    asRead(file).setAlbumImgs({picture()});
    file.dumpMediaAttribInfo();
    EXPECT_EQ(file.dicOriginalReadInfo(), std::optional<TagDic>(TagDic{{u"title"_s, u"A"_s}}));
    EXPECT_EQ(file.dicOriginalCustomTags(), std::optional<TagDic>(TagDic{{u"X"_s, u"1"_s}}));
    // A map without entries still gets a snapshot, so a file that was read without URL tags is not
    // mistaken for one that was never read.
    EXPECT_EQ(file.dicOriginalURLCustomTags(), std::optional<TagDic>(TagDic{}));
    EXPECT_EQ(file.originalAlbumImgs(), file.albumImgs());
    file.refreshIsDirty();
    EXPECT_FALSE(file.isDirty());
}

TEST(ZORAudioFile, BaseSaveAnswersWhetherThereIsSomethingToWrite)
{
    auto file = readFile({{u"title"_s, u"A"_s}});
    // The qualified call skips the fake's override, so nothing is written and the snapshots stay
    // as they are. What is tested is purely the base class's answer.
    EXPECT_FALSE(file->ZORAudioFile::saveNew(file->filePath(), nullptr));
    // A changed encoding is enough to ask for a write even though the file does not count as
    // dirty, so isDirty() alone cannot tell whether a save would do anything.
    file->setEncodingChanged(true);
    EXPECT_FALSE(file->isDirty());
    EXPECT_TRUE(file->ZORAudioFile::saveNew(file->filePath(), nullptr));
    file->setEncodingChanged(false);
    file->setter(QStringLiteral("title"), QStringLiteral("B"));
    DQError error;
    EXPECT_TRUE(file->ZORAudioFile::saveNew(file->filePath(), &error));
    EXPECT_TRUE(error.domain.isEmpty());
}

TEST(ZORAudioFile, SuccessfulWriteMakesTheWrittenValuesTheAsReadOnes)
{
    auto file = readFile({{u"title"_s, u"A"_s}});
    DQError error;
    // Skipping also gives false, and what separates it from a failure is that the error stays
    // empty.
    EXPECT_FALSE(file->saveNew(file->filePath(), &error)) << "a clean file is skipped";
    EXPECT_EQ(file->source()->writes, 0);
    EXPECT_TRUE(error.domain.isEmpty());

    file->setter(QStringLiteral("title"), QStringLiteral("B"));
    file->appendAlbumImgs({picture()});
    file->setEncodingChanged(true);
    EXPECT_TRUE(file->saveNew(file->filePath(), &error));
    EXPECT_FALSE(file->isDirty());
    EXPECT_FALSE(file->encodingChanged());
    EXPECT_EQ(file->dirtyReason(), 0);
    EXPECT_EQ(file->originalGetter(QStringLiteral("title")), QStringLiteral("B"));
    EXPECT_EQ(file->originalAlbumImgs(), file->albumImgs());
    // The picture reached the source because the mark was still set during the write, although it
    // reads 0 by now.
    EXPECT_EQ(file->source()->pictures.size(), 1);
}

// The title stays B and its snapshot stays A after the failure, so the difference survives and the
// same save can be tried again.
TEST(ZORAudioFile, FailedWriteKeepsTheEdits)
{
    auto file = readFile({{u"title"_s, u"A"_s}});
    file->source()->failWrites = true;
    file->setter(QStringLiteral("title"), QStringLiteral("B"));
    DQError error;
    EXPECT_FALSE(file->saveNew(file->filePath(), &error));
    EXPECT_EQ(error.domain, QStringLiteral("fake write failed"));
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(file->getter(QStringLiteral("title")), QStringLiteral("B"));
    EXPECT_EQ(file->originalGetter(QStringLiteral("title")), QStringLiteral("A"));
}

// A copy written elsewhere leaves the file's own file as read: the edits, the artwork mark and
// the snapshots stay, so a later save in place still writes them.
TEST(ZORAudioFile, ACopyKeepsTheFileUnsavedWithItsArtworkMark)
{
    auto file = readFile({{u"title"_s, u"A"_s}}, {{u"MOOD"_s, u"calm"_s}});
    file->setValues(ZORValueChanges()
                        .set(QStringLiteral("title"), QStringLiteral("B"))
                        .set(QStringLiteral("MOOD"), QStringLiteral("sad"), Custom)
                        .setArtwork({picture()}));
    DQError error;
    ASSERT_TRUE(file->saveCopy(QStringLiteral("/music/copy.mp3"), &error));
    // The copy goes through the same write as a save in place. As the fake ignores the path, the
    // difference between the two shows in the snapshots and the mark, not in the source.
    EXPECT_EQ(file->source()->writes, 1);
    EXPECT_EQ(file->source()->pictures.size(), 1);
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(file->dirtyReason(), 1);
    EXPECT_EQ(file->originalGetter(QStringLiteral("title")), QStringLiteral("A"));
    EXPECT_EQ(file->dicOriginalCustomTags(), std::optional<TagDic>(TagDic{{u"MOOD"_s, u"calm"_s}}));
    EXPECT_TRUE(file->originalAlbumImgs().isEmpty());

    // A copy that fails must leave the pending state just as a successful one does.
    file->source()->failWrites = true;
    EXPECT_FALSE(file->saveCopy(QStringLiteral("/music/copy.mp3"), &error));
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(file->dirtyReason(), 1);
}

TEST(ZORAudioFile, AudioPropertiesComeFromTheTagLibFile)
{
    ZORAudioFile file;
    // Values that the null call below would overwrite if it reset the properties instead of
    // leaving them alone.
    file.setDuration(99);
    file.setChannels(9);
    file.dumpAudioPropeties(nullptr);
    EXPECT_EQ(file.duration(), 99);
    EXPECT_EQ(file.channels(), 9);

    // TagLib is given the path as bytes in the file system's encoding. The array has a name so
    // that its data outlives the call that uses the pointer.
    const QByteArray path = QFile::encodeName(testsupport::fixturePath(QStringLiteral("mp3-id3v24.mp3")));
    TagLib::MPEG::File mpeg(path.constData());
    ASSERT_TRUE(mpeg.isValid());
    ASSERT_NE(mpeg.audioProperties(), nullptr);
    file.dumpAudioPropeties(&mpeg);
    EXPECT_EQ(file.duration(), mpeg.audioProperties()->lengthInSeconds());
    EXPECT_EQ(file.bitrate(), mpeg.audioProperties()->bitrate());
    EXPECT_EQ(file.channels(), mpeg.audioProperties()->channels());
    EXPECT_EQ(file.sampleRate(), mpeg.audioProperties()->sampleRate());
    // Guards the comparisons above, which would also pass if both sides were zero.
    EXPECT_GT(file.sampleRate(), 0);
}

TEST(ZORUtils, DefaultMediaTypesInOrderAndFreshEachCall)
{
    QStringList first = ZORUtils::getDefaultMediaTypes();
    EXPECT_EQ(first,
              (QStringList{u"Home Video"_s, u"Music"_s, u"Audiobook"_s, u"Whacked Bookmark"_s, u"Music Video"_s,
                           u"Short Film / Movie"_s, u"TV Show"_s, u"Booklet"_s, u"Ringtone"_s, u"Podcast"_s,
                           u"iTunes U"_s, u"Alert Tone"_s}));
    // Emptying the caller's list must not affect what the next call answers.
    first.clear();
    EXPECT_EQ(ZORUtils::getDefaultMediaTypes().size(), 12);
}

} // namespace
