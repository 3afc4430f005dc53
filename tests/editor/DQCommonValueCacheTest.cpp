/*
 * Checks the cache that answers, for the selected files, which value they share in a field, both
 * for the working values and for the values as read. A transformer reads and writes through the
 * cache, while tests also change files directly, to prove that a kept answer is dropped once a
 * file has moved on. Counters of walks and passes over the files show whether an answer was kept
 * or computed again. Later tests use thousands of files, writes that continue in the event loop,
 * and calls from a wrong thread.
 */
#include "EditorTestSupport.h"

#include "Editor/DQCommonValueCache.h"
#include "Editor/DQStandardTagsTransformer.h"
#include "engine/ZOREngineNotifications.h"
#include "engine/ZORValueChanges.h"
#include "platform/core/NotificationCenter.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QHash>

#include <functional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

using editortest::FileListSource;
using editortest::makeFile;

namespace {

// The shared values the panels show come from the cache: each case checks that what it keeps
// is never older than the files, and that it walks the files only when they changed.
class CommonValueCacheTest : public ::testing::Test {
protected:
    // Three files with the same values, so a read gives a value until a test makes one file
    // differ.
    void SetUp() override
    {
        files = {makeFile({{u"album"_s, u"X"_s}, {u"artist"_s, u"A"_s}, {u"track"_s, u"1/10"_s}}),
                 makeFile({{u"album"_s, u"X"_s}, {u"artist"_s, u"A"_s}, {u"track"_s, u"1/10"_s}}),
                 makeFile({{u"album"_s, u"X"_s}, {u"artist"_s, u"A"_s}, {u"track"_s, u"1/10"_s}})};
        source.setFiles(files);
        transformer.setDataSource(&source);
    }

    // The cache is shared by the whole process and its counter runs on from test to test, so tests
    // compare two readings and not absolute numbers.
    qint64 walks() const { return DQCommonValueCache::shared().walks(); }

    QList<ZORAudioFilePtr> files;
    FileListSource source;
    DQStandardTagsTransformer transformer;
};

TEST_F(CommonValueCacheTest, AFileChangedBehindThePanelShowsAtTheNextRead)
{
    // These first reads fill the cache for both sides. The counter is read after them, so that the
    // next read must be answered without a walk.
    ASSERT_EQ(transformer.getter(u"album"_s), QString(u"X"_s));
    ASSERT_FALSE(transformer.isDirtyWithKey(u"album"_s));
    const qint64 before = walks();
    EXPECT_EQ(transformer.getter(u"album"_s), QString(u"X"_s));
    EXPECT_EQ(walks(), before) << "nothing changed: the kept answer";

    ASSERT_TRUE(files[1]->setter(u"album"_s, u"Y"_s));
    // No value at all means that the files differ. An empty string is another answer: the files
    // agree that the field is empty.
    EXPECT_FALSE(transformer.getter(u"album"_s).has_value());
    EXPECT_TRUE(transformer.isDirtyWithKey(u"album"_s)) << "one file differs from what was read: empty against X";
    // Saving makes the file's working values its as-read ones, so the as-read albums are now X, Y,
    // X and no longer shared.
    files[1]->saveComplete();
    EXPECT_FALSE(transformer.originalGetter(u"album"_s).has_value()) << "the saved file was read as Y now";
    // Turns back the as-read side alone: it agrees on X again, while the working side still has
    // the Y.
    asRead(*files[1]).setDicOriginalReadInfo(ZORAudioFile::TagDic{{u"album"_s, u"X"_s}});
    EXPECT_EQ(transformer.originalGetter(u"album"_s), QString(u"X"_s));
    EXPECT_FALSE(transformer.getter(u"album"_s).has_value());
}

TEST_F(CommonValueCacheTest, APanelWriteKeepsTheOtherFieldsAndReadsItsPartsAgain)
{
    // Reads the fields and both parts of the track first, so that the answers after the write can
    // come from what was kept.
    ASSERT_EQ(transformer.getter(u"artist"_s), QString(u"A"_s));
    ASSERT_EQ(transformer.trackNum(), QString(u"1"_s));
    ASSERT_EQ(transformer.totoalTrack(), QString(u"10"_s));
    const qint64 before = walks();
    transformer.setter(u"album"_s, QString(u"Z"_s));
    EXPECT_EQ(transformer.getter(u"album"_s), QString(u"Z"_s));
    EXPECT_EQ(transformer.getter(u"artist"_s), QString(u"A"_s));
    EXPECT_EQ(transformer.trackNum(), QString(u"1"_s));
    EXPECT_EQ(walks(), before) << "the write told the cache what every file holds now";

    // The number and the total are cut out of the track, so a write of the whole field has to
    // renew both of them: 3/12 gives 3 and 12.
    transformer.setter(u"track"_s, QString(u"3/12"_s));
    EXPECT_EQ(transformer.trackNum(), QString(u"3"_s));
    EXPECT_EQ(transformer.totoalTrack(), QString(u"12"_s));
    // Writes the number and leaves the total, so 3/12 keeps its 12.
    transformer.setTrackNum(QString(u"5"_s));
    // The number is written in the configured format, so the expected text is built with the same
    // format. With two digits, for example, the track would become 05/12.
    const QString five = QString::asprintf(qPrintable(DQStandardTagsTransformer::getNumberFmt()), 5);
    EXPECT_EQ(transformer.getter(u"track"_s), five + u"/12"_s);
    EXPECT_EQ(transformer.trackNum(), five);
}

TEST_F(CommonValueCacheTest, SavedFilesReadTheirAsReadValuesFromTheWorkingOnes)
{
    transformer.setter(u"album"_s, QString(u"Z"_s));
    ASSERT_TRUE(transformer.isDirtyWithKey(u"album"_s));
    ASSERT_EQ(transformer.originalGetter(u"album"_s), QString(u"X"_s));
    // After this loop the working values and the as-read values agree in all three files, so the
    // as-read answers can be taken from the working ones without a walk.
    for (const ZORAudioFilePtr& file : files)
        file->saveComplete();
    const qint64 before = walks();
    EXPECT_FALSE(transformer.isDirtyWithKey(u"album"_s));
    EXPECT_EQ(transformer.originalGetter(u"album"_s), QString(u"Z"_s));
    EXPECT_EQ(walks(), before);

    // Saved but edited again: the as-read values are their own again.
    ASSERT_TRUE(files[0]->setter(u"album"_s, u"W"_s));
    // The edit gave one file a working album of its own, but its as-read album is still Z, so the
    // two sides must part again.
    EXPECT_EQ(transformer.originalGetter(u"album"_s), QString(u"Z"_s));
    EXPECT_FALSE(transformer.getter(u"album"_s).has_value());
}

TEST_F(CommonValueCacheTest, EachSelectionHasItsOwnAnswers)
{
    // Has an album but no artist or track, and shares nothing with the other three files.
    const ZORAudioFilePtr other = makeFile({{u"album"_s, u"Other"_s}});
    ASSERT_EQ(transformer.getter(u"album"_s), QString(u"X"_s));
    source.setFiles({files[0], other});
    EXPECT_FALSE(transformer.getter(u"album"_s).has_value());
    source.setFiles({other});
    EXPECT_EQ(transformer.getter(u"album"_s), QString(u"Other"_s));
    // Back to the first selection, in a new list object with the same files: what counts is which
    // files are selected.
    source.setFiles({files[0], files[1], files[2]});
    EXPECT_EQ(transformer.getter(u"album"_s), QString(u"X"_s));
    transformer.setter(u"album"_s, QString(u"Z"_s));
    source.setFiles({files[0], other});
    EXPECT_FALSE(transformer.getter(u"album"_s).has_value());
    // A part of the selection that was written to. An answer kept from before the write would
    // still say X.
    source.setFiles({files[2]});
    EXPECT_EQ(transformer.getter(u"album"_s), QString(u"Z"_s));
}

TEST_F(CommonValueCacheTest, AFieldNoFileFillsIsEmptyWithoutAWalkUntilAFileFillsIt)
{
    // An entry with an empty text is not the same as a missing entry inside the file, but for the
    // shared value it must count as one.
    files[0]->setter(u"comment"_s, u""_s);
    const qint64 before = walks();
    // No file has this field, so the answer is an empty string, meaning agreement, and needs no
    // look at the single files.
    EXPECT_EQ(transformer.getter(u"composer"_s), QString());
    EXPECT_EQ(transformer.getter(u"comment"_s), QString()) << "an empty value fills nothing";
    EXPECT_EQ(transformer.originalGetter(u"composer"_s), QString());
    EXPECT_EQ(walks(), before);
    EXPECT_EQ(transformer.getter(u"album"_s), QString(u"X"_s)) << "a filled key still walks";

    transformer.setter(u"composer"_s, u"C"_s);
    EXPECT_EQ(transformer.getter(u"composer"_s), QString(u"C"_s)) << "the panel's own write";
    EXPECT_TRUE(transformer.isDirtyWithKey(u"composer"_s));
    EXPECT_EQ(transformer.originalGetter(u"composer"_s), QString()) << "as read, still none";

    // Changes one file without the transformer. The field is now filled in one file and empty in
    // two, so there is no shared value.
    ASSERT_TRUE(files[2]->setter(u"lyricist"_s, u"L"_s));
    EXPECT_FALSE(transformer.getter(u"lyricist"_s).has_value()) << "one file filled behind the panel";
    files[2]->saveComplete();
    EXPECT_FALSE(transformer.originalGetter(u"lyricist"_s).has_value()) << "and its save is what was read now";
}

TEST_F(CommonValueCacheTest, AConversionThatChangesNothingKeepsTheRevision)
{
    // The values are plain ASCII, which the conversion leaves as it is. Raising the revision
    // anyway would throw away answers that still hold, and the as-read values would be split off
    // without need.
    const quint64 revision = files[0]->valuesRevision();
    files[0]->convertToEncoding(QStringLiteral("windows-1252"));
    EXPECT_EQ(files[0]->valuesRevision(), revision);
    EXPECT_TRUE(files[0]->originalsAreWorking());
}

// Enough files that the comparison and the writes run in slices on several threads.
constexpr int kManyFiles = 3000;

// Each file is an object of its own with equal values, so a test can change one of them without
// touching the rest.
QList<ZORAudioFilePtr> manyFiles(const ZORAudioFile::TagDic& values)
{
    QList<ZORAudioFilePtr> files;
    for (int i = 0; i < kManyFiles; ++i)
        files << makeFile(values);
    return files;
}

// One file of many changed behind the panel, and what every field shows then.
struct ChangeCase {
    const char* name;
    // The index of the file that changes. The table uses the first, the last and some in between,
    // so that a slice which leaves out an edge would show.
    int file;
    const char* key;
    std::optional<const char*> value; // none removes the entry
    const char* album;                // the shared values then; "*" for none
    const char* artist;
    // An empty string means that no file fills the field, which is an agreed answer and differs
    // from "*".
    const char* composer;
};

// Many files that share an album and an artist, shown in a panel that has read the album.
class CommonValueChangeTest : public ::testing::TestWithParam<ChangeCase> {
protected:
    // Reads the album before the change, so that an answer is already kept and the change has to
    // outdate it.
    void SetUp() override
    {
        transformer.setDataSource(&source);
        ASSERT_EQ(transformer.getter(u"album"_s), QString(u"X"_s));
    }

    // Declared before the source, which is initialized from it.
    const QList<ZORAudioFilePtr> files = manyFiles({{u"album"_s, u"X"_s}, {u"artist"_s, u"A"_s}});
    FileListSource source{files};
    DQStandardTagsTransformer transformer;
};

// The change a case makes to its file.
ZORValueChanges changeOf(const ChangeCase& c)
{
    // An entry set to an empty text and a removed entry are kept apart here, since the files store
    // them differently even though the shared value treats both as empty.
    const QString key = QString::fromLatin1(c.key);
    ZORValueChanges change;
    if (c.value)
        change.set(key, QString::fromLatin1(*c.value));
    else
        change.remove(key);
    return change;
}

// Compares the text and not the pointers, since equal literals need not have one address.
std::optional<QString> expected(const char* value)
{
    if (QLatin1String(value) == QLatin1String("*"))
        return std::nullopt;
    return QString::fromLatin1(value);
}

TEST_P(CommonValueChangeTest, EveryFieldFollowsAChangeOfOneFile)
{
    const ChangeCase& c = GetParam();

    // Goes to the file itself, past the transformer, so the cache gets no word from the panel and
    // has to notice the change.
    files.at(c.file)->setValues(changeOf(c));

    EXPECT_EQ(transformer.getter(u"album"_s), expected(c.album));
    EXPECT_EQ(transformer.getter(u"artist"_s), expected(c.artist));
    EXPECT_EQ(transformer.getter(u"composer"_s), expected(c.composer));
    // The values as read did not move.
    EXPECT_EQ(transformer.originalGetter(u"album"_s), QString(u"X"_s));
    EXPECT_EQ(transformer.originalGetter(u"artist"_s), QString(u"A"_s));
    EXPECT_EQ(transformer.originalGetter(u"composer"_s), QString());
}

// The same change, then a panel's write of another field before any read: the write compares
// the files in its own pass over them, and every field answers from that pass.
TEST_P(CommonValueChangeTest, APanelWriteAfterTheChangeComparesInItsOwnPass)
{
    const ChangeCase& c = GetParam();
    // Makes sure that an as-read answer is kept before the passes are counted.
    ASSERT_EQ(transformer.originalGetter(u"album"_s), QString(u"X"_s));

    // setValues tells whether anything changed. A real change allows one more pass, the one the
    // write makes; in the case that sets X over X the kept answers still hold, so none is allowed.
    const qint64 passes = DQCommonValueCache::shared().passes() + (files.at(c.file)->setValues(changeOf(c)) ? 1 : 0);
    transformer.setter(u"genre"_s, u"G"_s);

    EXPECT_EQ(transformer.getter(u"genre"_s), QString(u"G"_s));
    EXPECT_EQ(transformer.getter(u"album"_s), expected(c.album));
    EXPECT_EQ(transformer.getter(u"artist"_s), expected(c.artist));
    EXPECT_EQ(transformer.getter(u"composer"_s), expected(c.composer));
    EXPECT_EQ(transformer.originalGetter(u"album"_s), QString(u"X"_s));
    // The genre was written to the working side, so as read it is still empty in every file.
    EXPECT_EQ(transformer.originalGetter(u"genre"_s), QString());
    EXPECT_EQ(DQCommonValueCache::shared().passes(), passes) << "after a change, the write's own pass, and no other";
}

// The last file has index 2999. One album Y among 2999 times X leaves no shared album, and so does
// one that is missing or empty. An empty composer in file 1024 changes nothing, since the other
// files have none either, but a C in a single file ends the agreement.
INSTANTIATE_TEST_SUITE_P(
    Table, CommonValueChangeTest,
    ::testing::Values(ChangeCase{"Unchanged", 5, "album", "X", "X", "A", ""},
                      ChangeCase{"LastFileDiffers", kManyFiles - 1, "album", "Y", "*", "A", ""},
                      ChangeCase{"FirstFileDiffers", 0, "album", "Y", "*", "A", ""},
                      ChangeCase{"AFileLosesTheEntry", 1500, "album", std::nullopt, "*", "A", ""},
                      ChangeCase{"AnEmptyEntryIsNoValue", 1700, "album", "", "*", "A", ""},
                      ChangeCase{"OnlyTheLastFileFillsAKey", kManyFiles - 1, "composer", "C", "X", "A", "*"},
                      ChangeCase{"OnlyTheFirstFileFillsAKey", 0, "composer", "C", "X", "A", "*"},
                      ChangeCase{"AnEmptyKeyOfOneFileIsLikeNone", 1024, "composer", "", "X", "A", ""},
                      ChangeCase{"TheFirstFileLosesAnEntry", 0, "artist", std::nullopt, "X", "*", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A refresh asks for every field on both sides: the files are compared in one pass for both,
// not once per side or per field.
TEST(CommonValueCacheMany, APanelRefreshComparesBothSidesInOnePass)
{
    const QList<ZORAudioFilePtr> files
        = manyFiles({{u"album"_s, u"X"_s}, {u"artist"_s, u"A"_s}, {u"track"_s, u"1/10"_s}});
    // One file of many gets a title after it was made, so the title differs on the working side
    // and is empty on the as-read side.
    files.at(2000)->setter(u"title"_s, u"T"_s);
    FileListSource source(files);
    DQStandardTagsTransformer transformer;
    transformer.setDataSource(&source);
    DQCommonValueCache& cache = DQCommonValueCache::shared();
    const qint64 passes = cache.passes();
    const qint64 walks = cache.walks();
    // Asking for the value reads the working side, and asking whether it is dirty needs the
    // as-read side as well. Seven fields on two sides would make fourteen passes if each were
    // compared alone.
    for (const char* key : {"album", "artist", "title", "composer", "genre", "date", "comment"}) {
        transformer.getter(QString::fromUtf8(key));
        transformer.isDirtyWithKey(QString::fromUtf8(key));
    }
    EXPECT_EQ(transformer.trackNum(), QString(u"1"_s));
    EXPECT_EQ(transformer.totoalTrack(), QString(u"10"_s));
    EXPECT_EQ(cache.passes() - passes, 1) << "the working values and the values as read together";
    // All files have 1/10, so the number and the total can be worked out from one file.
    EXPECT_EQ(cache.walks(), walks) << "a part of a field every file shares is the first file's";
    EXPECT_FALSE(transformer.getter(u"title"_s).has_value());
    EXPECT_EQ(transformer.originalGetter(u"title"_s), QString()) << "no file was read with a title";
}

// The track's number and total over many files whose tracks take the given values in turn:
// with few values the parts are asked of one file of each, with many the files are walked.
struct PartCase {
    // Each case names the tracks to hand out, the shared number and total to expect, and how many
    // walks both reads may cost together. A number or total without a value means that the files
    // differ in it.
    const char* name;
    QStringList tracks;
    std::optional<QString> number;
    std::optional<QString> total;
    qint64 walks;
};

class CommonValuePartTest : public ::testing::TestWithParam<PartCase> {};

TEST_P(CommonValuePartTest, ThePartsOfTheTrackFollowItsValues)
{
    const PartCase& c = GetParam();
    QList<ZORAudioFilePtr> files;
    // Deals out the tracks in turn: with two of them, even files get the first and odd files the
    // second.
    for (int i = 0; i < kManyFiles; ++i)
        files << makeFile({{u"track"_s, c.tracks.at(i % c.tracks.size())}});
    FileListSource source(files);
    DQStandardTagsTransformer transformer;
    transformer.setDataSource(&source);
    const qint64 walks = DQCommonValueCache::shared().walks();
    EXPECT_EQ(transformer.trackNum(), c.number);
    EXPECT_EQ(transformer.totoalTrack(), c.total);
    EXPECT_EQ(DQCommonValueCache::shared().walks() - walks, c.walks);

    // The last file alone takes another total.
    files.last()->setter(u"track"_s, u"1/99"_s);
    // One file with the total 99 is enough to end the agreement, also in the case where the other
    // files have no total.
    EXPECT_FALSE(transformer.totoalTrack().has_value());
}

// Gives 1/12, 2/12 and so on up to the count. With an empty total the slash stays, as in 1/, which
// must read as a track without a total.
QStringList numbered(int count, const char* total)
{
    QStringList tracks;
    for (int i = 1; i <= count; ++i)
        tracks << QStringLiteral("%1/%2").arg(i).arg(QLatin1String(total));
    return tracks;
}

// Tracks 3/12 and 3 share the number 3, but one total is 12 and the other empty, so there is no
// total. Ten different tracks still need no walk. With forty, the number and the total cost one
// walk each, hence 2.
INSTANTIATE_TEST_SUITE_P(
    Table, CommonValuePartTest,
    ::testing::Values(PartCase{"AllAlike", {u"3/12"_s}, u"3"_s, u"12"_s, 0},
                      PartCase{"TheNumberAloneShared", {u"3/12"_s, u"3"_s}, u"3"_s, std::nullopt, 0},
                      PartCase{"TheTotalAloneShared", numbered(10, "12"), std::nullopt, u"12"_s, 0},
                      PartCase{"ManyValuesOneTotal", numbered(40, "12"), std::nullopt, u"12"_s, 2},
                      PartCase{"ManyValuesNoTotal", numbered(40, ""), std::nullopt, QString(), 2}),
    [](const auto& info) { return std::string(info.param.name); });

// A panel's write reaches every file once, with one status notification for each file whose
// dirty state flipped, and the panel reads it back without comparing the files again.
TEST(CommonValueCacheMany, AWriteReachesEveryFileAndItsStatusOnce)
{
    const QList<ZORAudioFilePtr> files = manyFiles({{u"album"_s, u"X"_s}, {u"artist"_s, u"A"_s}});
    files.at(10)->setter(u"album"_s, u"Z"_s);
    // Sends out what the edit of file 10 left pending, before anyone observes, so that it is not
    // counted as an effect of the write.
    ZORAudioFile::postPendingStatusNotifications();
    FileListSource source(files);
    DQStandardTagsTransformer transformer;
    transformer.setDataSource(&source);
    // Both sides are read before the passes are counted, so the write has kept answers to carry
    // on.
    ASSERT_FALSE(transformer.getter(u"album"_s).has_value());
    ASSERT_EQ(transformer.originalGetter(u"album"_s), QString(u"X"_s));
    QHash<const void*, int> notes;
    const platform::ScopedObserver observer(DQAudioItemStatusChangeNotification, nullptr,
                                            [&](const platform::Notification& note) {
                                                // One notification can name several files, so the
                                                // count is kept for each file and not for each
                                                // notification.
                                                for (const ZORAudioFilePtr& file : statusChangedFiles(note))
                                                    ++notes[file.get()];
                                            });
    const qint64 passes = DQCommonValueCache::shared().passes();

    transformer.setter(u"album"_s, QString(u"Z"_s));
    // Status changes are collected and posted on demand. Without this call the observer might not
    // have heard of them yet.
    ZORAudioFile::postPendingStatusNotifications();

    EXPECT_EQ(editortest::valuesOf(files, u"album"_s), QStringList(kManyFiles, u"Z"_s));
    // File 10 was already Z against an as-read X, so the write does not flip its state: 3000 files
    // give 2999 entries.
    EXPECT_EQ(notes.size(), kManyFiles - 1) << "the file that held Z already was dirty already";
    EXPECT_FALSE(notes.contains(files.at(10).get()));
    EXPECT_TRUE(std::all_of(notes.cbegin(), notes.cend(), [](int count) { return count == 1; }));
    EXPECT_TRUE(std::all_of(files.cbegin(), files.cend(), [](const ZORAudioFilePtr& file) { return file->isDirty(); }));
    EXPECT_EQ(transformer.getter(u"album"_s), QString(u"Z"_s));
    EXPECT_EQ(transformer.originalGetter(u"album"_s), QString(u"X"_s));
    EXPECT_EQ(transformer.getter(u"artist"_s), QString(u"A"_s));
    EXPECT_TRUE(transformer.isDirtyWithKey(u"album"_s));
    EXPECT_EQ(DQCommonValueCache::shared().passes(), passes);

    // Writing the as-read value back makes the files clean again. Dirtiness follows from the
    // comparison with what was read, not from the fact that something was written.
    transformer.setter(u"album"_s, QString(u"X"_s));
    EXPECT_TRUE(std::none_of(files.cbegin(), files.cend(), [](const ZORAudioFilePtr& file) { return file->isDirty(); }));
    EXPECT_FALSE(transformer.isDirtyWithKey(u"album"_s));
}

// A file saved behind the panel between its writes: the next write sees that the values as
// read moved, and the panel reads them again.
TEST(CommonValueCacheMany, AWriteSeesAFileSavedBehindThePanel)
{
    const QList<ZORAudioFilePtr> files = manyFiles({{u"album"_s, u"X"_s}});
    FileListSource source(files);
    DQStandardTagsTransformer transformer;
    transformer.setDataSource(&source);
    transformer.setter(u"album"_s, u"Y"_s);
    // Keeps answers for the as-read side, which the save below then outdates.
    ASSERT_EQ(transformer.originalGetter(u"genre"_s), QString());
    ASSERT_TRUE(transformer.isDirtyWithKey(u"album"_s));

    ASSERT_TRUE(files.at(2000)->setter(u"genre"_s, u"G"_s));
    // The save covers the whole file, so not only the genre but also the album Y becomes as-read
    // here, while the other files keep X.
    files.at(2000)->saveComplete();
    transformer.setter(u"album"_s, u"Z"_s);

    EXPECT_FALSE(transformer.originalGetter(u"genre"_s).has_value()) << "one file was saved with a genre";
    EXPECT_FALSE(transformer.getter(u"genre"_s).has_value());
    EXPECT_FALSE(transformer.originalGetter(u"album"_s).has_value()) << "and with album Y";

    // Every file saved: the values as read are the working ones again.
    for (const ZORAudioFilePtr& file : files)
        file->saveComplete();
    // Only the comment is written after the saves, so it alone is dirty, and the as-read album is
    // the Z that was saved.
    transformer.setter(u"comment"_s, u"C"_s);
    EXPECT_EQ(transformer.originalGetter(u"album"_s), QString(u"Z"_s));
    EXPECT_TRUE(transformer.isDirtyWithKey(u"comment"_s));
    EXPECT_FALSE(transformer.isDirtyWithKey(u"album"_s));
}

// A write over many files with steps of a few hundred of them: after the call, it goes on in
// later turns of the event loop.
class CommonValueSteppedWriteTest : public ::testing::Test {
protected:
    // The step size has to be set before a write begins. Reading the album and the artist gives
    // the cache answers to keep through the steps.
    void SetUp() override
    {
        DQCommonValueCache::shared().setFilesWrittenPerStep(kFilesPerStep);
        transformer.setDataSource(&source);
        ASSERT_EQ(transformer.getter(u"album"_s), QString(u"X"_s));
        ASSERT_EQ(transformer.getter(u"artist"_s), QString(u"A"_s));
    }
    // Ends any write that is still going on while its files are alive, then puts the step size
    // back, because the cache is shared and the setting would reach the tests that follow.
    void TearDown() override
    {
        DQCommonValueCache::shared().finishWrites();
        DQCommonValueCache::shared().setFilesWrittenPerStep(0);
    }

    // With 3000 files this makes six steps, so there is time between the first and the last for a
    // test to interfere.
    static constexpr qsizetype kFilesPerStep = 500;
    const QList<ZORAudioFilePtr> files = manyFiles({{u"album"_s, u"X"_s}, {u"artist"_s, u"A"_s}});
    FileListSource source{files};
    DQStandardTagsTransformer transformer;
};

TEST_F(CommonValueSteppedWriteTest, ThePanelShowsTheValueWhileTheStepsGoOn)
{
    transformer.setter(u"album"_s, u"Y"_s);
    ASSERT_TRUE(DQCommonValueCache::shared().isWriting());
    // The first step is done inside the call itself, so the first file has the new value at once.
    EXPECT_EQ(files.first()->getter(u"album"_s), u"Y"_s);
    EXPECT_EQ(files.last()->getter(u"album"_s), u"X"_s) << "the last files come in a later step";
    // The panel is told the value that the write leads to, although most files still hold the old
    // one. Otherwise the field would show as differing until the last step.
    EXPECT_EQ(transformer.getter(u"album"_s), QString(u"Y"_s));
    EXPECT_EQ(transformer.originalGetter(u"album"_s), QString(u"X"_s));
    EXPECT_TRUE(transformer.isDirtyWithKey(u"album"_s));
    // A second write of the same field arrives while the first is going on. The newer value must
    // reach all files, with none left at Y.
    transformer.setter(u"album"_s, u"YZ"_s);

    // Runs the event loop, since the remaining steps are done in its later turns.
    ASSERT_TRUE(testsupport::spinUntil([] { return !DQCommonValueCache::shared().isWriting(); }));
    EXPECT_EQ(editortest::valuesOf(files, u"album"_s), QStringList(kManyFiles, u"YZ"_s));
    const qint64 passes = DQCommonValueCache::shared().passes();
    EXPECT_EQ(transformer.getter(u"album"_s), QString(u"YZ"_s));
    EXPECT_EQ(transformer.getter(u"artist"_s), QString(u"A"_s));
    EXPECT_EQ(DQCommonValueCache::shared().passes(), passes) << "the steps kept what the panel had read";
}

// A file changed by someone else between two steps: what was kept is not trusted afterwards.
TEST_F(CommonValueSteppedWriteTest, AChangeBetweenTheStepsIsSeenOnceTheyEnd)
{
    transformer.setter(u"album"_s, u"Y"_s);
    ASSERT_TRUE(DQCommonValueCache::shared().isWriting());
    // Touches a field that the write does not, so the album still ends as Y everywhere, while the
    // kept artist A has become wrong.
    ASSERT_TRUE(files.last()->setter(u"artist"_s, u"B"_s));
    ASSERT_TRUE(testsupport::spinUntil([] { return !DQCommonValueCache::shared().isWriting(); }));

    EXPECT_EQ(editortest::valuesOf(files, u"album"_s), QStringList(kManyFiles, u"Y"_s));
    EXPECT_FALSE(transformer.getter(u"artist"_s).has_value());
    EXPECT_EQ(transformer.getter(u"album"_s), QString(u"Y"_s));
}

// A file the write has not reached yet, changed between two steps: its newer value stays.
TEST_F(CommonValueSteppedWriteTest, ANewerChangeOfAFileNotYetReachedWins)
{
    transformer.setter(u"album"_s, u"Y"_s);
    ASSERT_TRUE(DQCommonValueCache::shared().isWriting());
    // Makes sure that the last file is still waiting, or the test would show nothing about the
    // order.
    ASSERT_EQ(files.last()->getter(u"album"_s), u"X"_s);
    ASSERT_TRUE(files.last()->setter(u"album"_s, u"Z"_s));
    ASSERT_TRUE(testsupport::spinUntil([] { return !DQCommonValueCache::shared().isWriting(); }));

    EXPECT_EQ(files.last()->getter(u"album"_s), u"Z"_s);
    // The other 2999 files get the written value, so the album is no longer shared.
    EXPECT_EQ(editortest::valuesOf(files.mid(0, kManyFiles - 1), u"album"_s), QStringList(kManyFiles - 1, u"Y"_s));
    EXPECT_FALSE(transformer.getter(u"album"_s).has_value());
}

// What reads or writes the files otherwise, each ending the write first.
struct FinishCase {
    // Each case names an action that comes in while the album is being written, and the album that
    // all files must have afterwards. The action may hold checks of its own.
    const char* name;
    std::function<void(DQStandardTagsTransformer& transformer, const QList<ZORAudioFilePtr>& files)> act;
    const char* album; // every file's album afterwards
    // Being a friend defined in the struct, it is found through the argument's type, and
    // GoogleTest prints the name instead of the bytes.
    friend void PrintTo(const FinishCase& c, std::ostream* out) { *out << c.name; }
};

class CommonValueFinishTest : public CommonValueSteppedWriteTest, public ::testing::WithParamInterface<FinishCase> {};

TEST_P(CommonValueFinishTest, EndsTheWriteFirst)
{
    transformer.setter(u"album"_s, u"Y"_s);
    ASSERT_TRUE(DQCommonValueCache::shared().isWriting());
    GetParam().act(transformer, files);
    // Checked straight after the action, without running the event loop, so the action itself must
    // have finished the remaining steps.
    EXPECT_FALSE(DQCommonValueCache::shared().isWriting());
    EXPECT_EQ(editortest::valuesOf(files, u"album"_s), QStringList(kManyFiles, QString::fromLatin1(GetParam().album)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommonValueFinishTest,
    ::testing::Values(FinishCase{"AnotherSelection",
                                 [](DQStandardTagsTransformer&, const QList<ZORAudioFilePtr>& files) {
                                     // Two of the files form another selection. The write is
                                     // finished before they are read, so that the answer does not
                                     // mix files that are done with files that are waiting.
                                     EXPECT_EQ(DQCommonValueCache::shared().fieldValue(
                                                   files.mid(0, 2), DQCommonValueCache::Side::Working, u"album"_s),
                                               QString(u"Y"_s));
                                 },
                                 "Y"},
                      FinishCase{"AnotherField",
                                 [](DQStandardTagsTransformer& transformer, const QList<ZORAudioFilePtr>& files) {
                                     transformer.setter(u"genre"_s, u"G"_s);
                                     // The last file has its album as soon as the setter returns,
                                     // which shows that the first write was completed before the
                                     // second began.
                                     EXPECT_EQ(files.last()->getter(u"album"_s), u"Y"_s);
                                     // The genre is written in steps too, so that second write has
                                     // to be finished before the test asks whether one is going
                                     // on.
                                     DQCommonValueCache::shared().finishWrites();
                                 },
                                 "Y"},
                      FinishCase{"Restore",
                                 [](DQStandardTagsTransformer& transformer, const QList<ZORAudioFilePtr>&) {
                                     // Restore must come after the waiting steps. If they ran
                                     // later, they would put Y over the restored X.
                                     transformer.restore(u"album"_s);
                                 },
                                 "X"},
                      FinishCase{"TrackNumber",
                                 [](DQStandardTagsTransformer& transformer, const QList<ZORAudioFilePtr>& files) {
                                     // The new track depends on what each file holds, so the
                                     // setter cannot simply take over the waiting write of another
                                     // field.
                                     transformer.setTrackNum(u"4"_s);
                                     EXPECT_EQ(files.last()->getter(u"album"_s), u"Y"_s);
                                 },
                                 "Y"}),
    [](const auto& info) { return std::string(info.param.name); });

// One entry point that must be called from the main thread, with the name under which its test is
// listed.
struct OffThreadCase {
    const char* name;
    std::function<void(const QList<ZORAudioFilePtr>& files)> call;
    friend void PrintTo(const OffThreadCase& c, std::ostream* out) { *out << c.name; }
};

class MainThreadOnlyDeathTest : public ::testing::TestWithParam<OffThreadCase> {};

// The kept answers and stamps have no lock: a call from another thread stops at once in the
// builds that keep assertions, instead of racing the panels.
TEST_P(MainThreadOnlyDeathTest, RefusesACallFromAnotherThread)
{
#ifdef QT_NO_DEBUG
    // Without assertions the call would not stop, and the death test would fail for want of a
    // death.
    GTEST_SKIP() << "a build without assertions";
#endif
    // This style starts the test program anew for the child process. A plain fork would copy a
    // process that may already have worker threads, which can leave locks held in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The file is made on the main thread, so that the tested call is the one thing that happens
    // off it.
    const QList<ZORAudioFilePtr> files{makeFile({{QStringLiteral("album"), QStringLiteral("X")}})};
    const auto call = GetParam().call;
    // The thread is started inside the statement, so it runs in the child process alone. The
    // pattern looks for the name of the asserted condition in the child's error output, so a crash
    // for some other reason does not pass.
    EXPECT_DEATH(std::thread([&] { call(files); }).join(), "isMainThread");
}

// Has to stand before the table, whose functions use it. Being at namespace scope, it needs no
// capture.
const QString Album = QStringLiteral("album");

// Covers reading and writing through the cache as well as recording and checking a stamp. The
// stamps are temporaries made on the second thread, so no stamp is shared between threads.
const OffThreadCase kOffThreadCases[] = {
    {"cacheValue",
     [](const auto& files) {
         DQCommonValueCache::shared().fieldValue(files, DQCommonValueCache::Side::Working, Album);
     }},
    {"cacheWrite", [](const auto& files) { DQCommonValueCache::shared().write(files, Album, QStringLiteral("Y")); }},
    {"stampRecord", [](const auto& files) { DQRevisionStamp().record(files); }},
    {"stampHolds", [](const auto&) { DQRevisionStamp().holds(); }},
};

INSTANTIATE_TEST_SUITE_P(Entries, MainThreadOnlyDeathTest, ::testing::ValuesIn(kOffThreadCases),
                         [](const ::testing::TestParamInfo<OffThreadCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
