/*
 * Checks that taking over a fresh read leaves an edited file in the same state as restoring it in
 * place. The central test reads one path into two objects, edits both alike, changes the disk,
 * restores each object its own way and compares them field by field. Further tests cover a file
 * damaged after loading, reads that must be refused, and the job over a list of files. The job
 * tests share a fixture that edits 40 files, starts the job and then handles events until the
 * finished callback arrives, because the results reach the main thread through its event loop.
 */
#include "library/DQLibraryRestorer.h"

#include "engine/ZORAudioFileMgr.h"
#include "engine/ZOREngineNotifications.h"
#include "library/DQMainWndFileCommands.h"
#include "platform/core/NotificationCenter.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestSupport.h"
#include "tests/library/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QtEndian>

#include <any>
#include <cctype>
#include <optional>

// A restore reads each file again into a fresh object and hands the read to the file: the file
// must end exactly as restoreFromLocal() leaves it, for every kind, whatever became of the file
// on disk; and the job over many files restores them on workers, or leaves them when canceled.
namespace {

using Files = QList<ZORAudioFilePtr>;

const QString TitleKey = QStringLiteral("title");

// The edits a user may make: a value, a custom tag, the artwork and a mark for writing.
void edit(ZORAudioFile& file)
{
    file.setValues(ZORValueChanges()
                       .set(TitleKey, QStringLiteral("Edited"))
                       .set(QStringLiteral("EDITED"), QStringLiteral("yes"), ZORValueChanges::Map::CustomTags)
                       .setArtwork({}));
    file.setEncodingChanged(true);
    // A fatal assertion in a helper returns from the helper alone; the calling test goes on with
    // its next line.
    ASSERT_TRUE(file.isDirty());
}

void expectSamePictures(const ZORAudioFile::AlbumImgList& expected, const ZORAudioFile::AlbumImgList& actual)
{
    // Must stop here on a mismatch, since the loop indexes both lists by the expected size.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i]->coverType(), expected[i]->coverType()) << "picture " << i;
        EXPECT_EQ(actual[i]->fileType(), expected[i]->fileType()) << "picture " << i;
        EXPECT_EQ(actual[i]->imageData(), expected[i]->imageData()) << "picture " << i << " reads from the file";
    }
}

// Everything a read sets or a restore resets, compared.
void expectSameState(const ZORAudioFile& expected, const ZORAudioFile& actual)
{
    // The checks are mostly non-fatal, so one run lists each field that differs instead of ending
    // at the first.
    EXPECT_EQ(actual.dicReadInfo(), expected.dicReadInfo());
    EXPECT_EQ(actual.dicCustomTags(), expected.dicCustomTags());
    EXPECT_EQ(actual.dicURLCustomTags(), expected.dicURLCustomTags());
    EXPECT_EQ(actual.dicOriginalReadInfo(), expected.dicOriginalReadInfo());
    EXPECT_EQ(actual.dicOriginalCustomTags(), expected.dicOriginalCustomTags());
    EXPECT_EQ(actual.dicOriginalURLCustomTags(), expected.dicOriginalURLCustomTags());
    expectSamePictures(expected.albumImgs(), actual.albumImgs());
    expectSamePictures(expected.originalAlbumImgs(), actual.originalAlbumImgs());
    // The casts serve asRead(), which is handed non-const references; the comparison itself
    // changes neither file.
    auto& expectedAccess = const_cast<ZORAudioFile&>(expected);
    auto& actualAccess = const_cast<ZORAudioFile&>(actual);
    EXPECT_EQ(asRead(actualAccess).peerNames(), asRead(expectedAccess).peerNames());
    EXPECT_EQ(asRead(actualAccess).legacyText(), asRead(expectedAccess).legacyText());
    EXPECT_EQ(actual.isDirty(), expected.isDirty());
    EXPECT_EQ(actual.calculateRealIsDirty(), expected.calculateRealIsDirty());
    EXPECT_EQ(actual.dirtyReason(), expected.dirtyReason());
    EXPECT_EQ(actual.encodingChanged(), expected.encodingChanged());
    EXPECT_EQ(actual.originalsAreWorking(), expected.originalsAreWorking());
    EXPECT_EQ(actual.tagType(), expected.tagType());
    EXPECT_EQ(actual.id3v2MajorVersion(), expected.id3v2MajorVersion());
    EXPECT_EQ(actual.id3v2RevisionVersion(), expected.id3v2RevisionVersion());
    EXPECT_EQ(actual.strTagVersion(), expected.strTagVersion());
    EXPECT_EQ(actual.strMineType(), expected.strMineType());
    EXPECT_EQ(actual.ratingCounter(), expected.ratingCounter());
    EXPECT_EQ(actual.eumFileType(), expected.eumFileType());
    EXPECT_EQ(actual.eumFileSubType(), expected.eumFileSubType());
    EXPECT_EQ(actual.fileKind(), expected.fileKind());
    EXPECT_EQ(actual.duration(), expected.duration());
    EXPECT_EQ(actual.bitrate(), expected.bitrate());
    EXPECT_EQ(actual.channels(), expected.channels());
    EXPECT_EQ(actual.sampleRate(), expected.sampleRate());
    // Fatal, because the branch below dereferences both optionals after testing only the expected
    // one.
    ASSERT_EQ(actual.audioSignature().has_value(), expected.audioSignature().has_value());
    if (expected.audioSignature()) {
        EXPECT_EQ(actual.audioSignature()->toString(), expected.audioSignature()->toString());
    }
    EXPECT_EQ(actual.damage(), expected.damage());
}

// What becomes of the file on disk between the edit and the restore.
enum class OnDisk { Unchanged, Replaced, Deleted };

struct KindCase {
    const char* fixture;
    const char* replacement; // a file of the same kind with other tags
};

class RestoreKindTest : public ::testing::TestWithParam<std::tuple<KindCase, OnDisk>> {};

TEST_P(RestoreKindTest, AdoptingAFreshReadEqualsRestoringInPlace)
{
    const auto& [kind, onDisk] = GetParam();
    const QString fixture = QString::fromLatin1(kind.fixture);
    savetest::FixtureFolder folder;
    const QString path = folder.add(fixture);
    // Both objects are read before the disk changes, so they start from equal values and any later
    // difference comes from the way they were restored.
    const ZORAudioFilePtr inPlace = savetest::reread(path);
    const ZORAudioFilePtr adopting = savetest::reread(path);
    ASSERT_TRUE(inPlace && adopting);
    edit(*inPlace);
    edit(*adopting);
    if (onDisk == OnDisk::Replaced) {
        // QFile::copy() does not overwrite an existing file, so the old one has to go first.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QString::fromLatin1(kind.replacement)), path));
    } else if (onDisk == OnDisk::Deleted) {
        ASSERT_TRUE(QFile::remove(path));
    }

    inPlace->restoreFromLocal();
    // Taken after the edit, which may itself move the revision, so that the later check sees only
    // what adopting did.
    const quint64 revision = adopting->valuesRevision();
    // Needs an object even when the file is gone: the Deleted cases dereference this result and
    // expect the adoption to succeed.
    const ZORAudioFilePtr fresh = DQLibraryRestorer::readAgain(path);
    ASSERT_TRUE(adopting->adoptRead(*fresh));

    expectSameState(*inPlace, *adopting);
    // Clean against what the read found, unless it found nothing to take as read (an MP4 file
    // gone), as a file that was never read.
    EXPECT_EQ(adopting->isDirty(), !adopting->dicOriginalReadInfo().has_value());
    if (onDisk != OnDisk::Deleted) {
        EXPECT_FALSE(adopting->isDirty());
    }
    EXPECT_GT(adopting->valuesRevision(), revision) << "what was made from the old values is made again";
    EXPECT_EQ(adopting->filePath(), path);
    if (onDisk == OnDisk::Replaced) {
        // A third object, read straight from the replaced file, shows that the new tags were
        // taken. Comparing the two restored objects alone would also pass if both had kept the old
        // ones.
        const ZORAudioFilePtr replacement = savetest::reread(path);
        ASSERT_TRUE(replacement);
        EXPECT_EQ(adopting->dicReadInfo(), replacement->dicReadInfo()) << "the file as it is on disk now";
    }
    if (onDisk == OnDisk::Deleted) {
        // A null and an empty QString compare equal, so either one passes here.
        EXPECT_EQ(adopting->getter(TitleKey), QString());
        EXPECT_EQ(adopting->bitrate(), 0) << "no audio is left to have a bitrate";
    }
}

// The first fixture is what gets loaded and edited, the second is what takes its place on disk in
// the Replaced cases. ogg-flac.oga is its own replacement, so that case puts back identical
// content and cannot tell old tags from new ones.
const KindCase Kinds[] = {
    {"mp3-all-tags.mp3", "id3-ape-id3v1.mp3"},
    {"id3-ape-id3v1.mp3", "mp3-id3v23.mp3"},
    {"legacy-cyrillic-id3v1.mp3", "mp3-id3v24.mp3"},
    {"flac.flac", "other-v1-comment.flac"},
    {"m4a-aac.m4a", "mp4-mdta-keys.m4a"},
    {"ogg-vorbis.ogg", "peer-names.ogg"},
    {"ogg-flac.oga", "ogg-flac.oga"},
    {"wav-id3.wav", "wav-info.wav"},
    {"aiff.aiff", "foreign-id3.aiff"},
    {"ape.ape", "peer-names.ape"},
    {"wma.wma", "foreign.wma"},
    {"musepack.mpc", "foreign.mpc"},
    {"tta.tta", "foreign-id3.tta"},
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite. For example, flac.flac with Replaced becomes flac_flac_Replaced.
std::string kindCaseName(const ::testing::TestParamInfo<std::tuple<KindCase, OnDisk>>& info)
{
    // Indexed by the enum's value, so the order must follow OnDisk.
    static const char* const states[] = {"Unchanged", "Replaced", "Deleted"};
    std::string name = std::get<0>(info.param).fixture;
    for (char& c : name) {
        // The cast keeps a negative char away from std::isalnum(), whose behaviour is undefined
        // for such values.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name + "_" + states[static_cast<int>(std::get<1>(info.param))];
}

// Combines 13 kinds with 3 states on disk, which makes 39 tests.
INSTANTIATE_TEST_SUITE_P(Kinds, RestoreKindTest,
                         ::testing::Combine(::testing::ValuesIn(Kinds),
                                            ::testing::Values(OnDisk::Unchanged, OnDisk::Replaced, OnDisk::Deleted)),
                         kindCaseName);

// The fixture's movie atom with a chain of user-data atoms far deeper than any real file
// nests, at its end (the movie atom comes last in the fixture).
QByteArray deeplyNestedMP4()
{
    QByteArray file = testsupport::readBytes(testsupport::fixturePath(QStringLiteral("m4a-aac.m4a")));
    constexpr int Depth = 1000;
    QByteArray chain;
    for (int i = 0; i < Depth; ++i) {
        QByteArray size(4, '\0');
        // Each atom is an 8-byte header, a big-endian size and a type, and its size covers itself
        // and all atoms nested in it. With a depth of 1000 the outermost says 8000, the next 7992
        // and the innermost 8, so the whole chain is 8000 bytes long.
        qToBigEndian(quint32(8 * (Depth - i)), size.data());
        chain += size + "udta";
    }
    qint64 movie = 0;
    // Steps over the top-level atoms by their sizes; the type stands 4 bytes after an atom's
    // start. A first atom of size 32, say, puts the next look at offset 32. The walk has no other
    // end, so the fixture must hold a moov atom and plain, non-zero 32-bit sizes before it.
    while (file.mid(movie + 4, 4) != "moov")
        movie += qFromBigEndian<quint32>(file.constData() + movie);
    // The movie atom's size grows by the 8000 bytes of the chain, so that the appended atoms count
    // as its children. Without this they would follow it as top-level atoms.
    qToBigEndian(quint32(qFromBigEndian<quint32>(file.constData() + movie) + chain.size()), file.data() + movie);
    return file + chain;
}

TEST(RestoreDamagedTest, AFileDamagedMeanwhileIsRestoredAsTheReadFindsItAndReported)
{
    savetest::FixtureFolder folder;
    const QString path = folder.add(QStringLiteral("m4a-aac.m4a"));
    const ZORAudioFilePtr inPlace = savetest::reread(path);
    const ZORAudioFilePtr adopting = savetest::reread(path);
    ASSERT_TRUE(inPlace && adopting);
    edit(*inPlace);
    edit(*adopting);
    // Damaged only after both objects were read and edited, so the damage can come to light only
    // in the restore.
    ASSERT_TRUE(testsupport::writeBytes(path, deeplyNestedMP4()));

    inPlace->restoreFromLocal();
    // Capturing starts after the in-place restore, so a warning found below comes from
    // restoreFiles() and not from the line above.
    const LogCapture log;
    // A damaged file still counts as restored, hence 1 and not 0.
    ASSERT_EQ(DQMainWndFileCommands::restoreFiles({adopting}), 1);
    ASSERT_TRUE(adopting->damage());
    expectSameState(*inPlace, *adopting);
    EXPECT_TRUE(log.contains(QStringLiteral("is a damaged file"))) << "the warning the load gives";
}

TEST(RestoreAdoptTest, AReadOfAnotherPathOrClassIsRefused)
{
    savetest::FixtureFolder folder;
    const ZORAudioFilePtr file
        = savetest::reread(folder.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("a.mp3")));
    ASSERT_TRUE(file);
    edit(*file);
    // Made from the same fixture as a.mp3, so class and content agree and only the path can cause
    // the refusal.
    const QString other = folder.add(QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("b.mp3"));
    EXPECT_FALSE(file->adoptRead(*DQLibraryRestorer::readAgain(other)));
    const ZORAudioFilePtr flac
        = ZORAudioFileMgr::createAudioFileWithPath(folder.add(QStringLiteral("flac.flac")), false);
    ASSERT_TRUE(flac);
    // Gives the FLAC object the MP3's path, so that the paths match and only the class is left to
    // cause the refusal.
    flac->setFilePath(file->filePath());
    flac->dumpMediaAttribInfo();
    EXPECT_FALSE(file->adoptRead(*flac));
    EXPECT_TRUE(file->isDirty()) << "nothing was taken";
    EXPECT_EQ(file->getter(TitleKey), QStringLiteral("Edited"));
}

// The job over many files, as Restore All runs it.
class RestoreJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Forty files cycle through four fixtures, ten copies of each. The index in front keeps
        // the copies' names apart: file 5 takes fixture 5 % 4 = 1 and is named 5-flac.flac.
        for (int i = 0; i < 40; ++i) {
            static const QStringList fixtures{QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac"),
                                              QStringLiteral("m4a-aac.m4a"), QStringLiteral("ogg-vorbis.ogg")};
            const QString& fixture = fixtures[i % fixtures.size()];
            const ZORAudioFilePtr file
                = savetest::reread(m_folder.add(fixture, QStringLiteral("%1-%2").arg(i).arg(fixture)));
            // A fatal failure in SetUp() keeps the test body from running, so the tests can count
            // on 40 files and 40 titles.
            ASSERT_TRUE(file);
            // Must come before edit(), which overwrites the title; the index in m_titles matches
            // the one in m_files.
            m_titles.append(file->getter(TitleKey));
            edit(*file);
            m_files.append(file);
        }
    }

    // Runs the job to its end; answers what it reported restored.
    std::optional<qint64> run(const std::function<void()>& afterStart = {})
    {
        std::optional<qint64> restored;
        DQLibraryRestorer::Callbacks callbacks;
        callbacks.progressed = [this](double fraction, const QString&) { m_progress.append(fraction); };
        callbacks.finished = [&restored](qint64 count) { restored = count; };
        DQLibraryRestorer::start(m_files, m_canceled, &m_receiver, callbacks);
        // Runs before this thread handles any event, so whatever the job posts to it has to wait
        // until afterStart has returned.
        if (afterStart)
            afterStart();
        QElapsedTimer clock;
        clock.start();
        // Handling events here lets the callbacks run. After 20 seconds without a finished call
        // the answer stays empty, which equals no count, so the caller's comparison fails instead
        // of hanging.
        while (!restored && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return restored;
    }

    savetest::FixtureFolder m_folder;
    Files m_files;
    QStringList m_titles;
    QList<double> m_progress;
    // Shared with the job, so a test can set it while the job is under way.
    platform::Workers::CancelFlag m_canceled = std::make_shared<std::atomic<bool>>(false);
    // Members are destroyed in reverse order, so the receiver goes before m_progress, which the
    // progress callback writes to.
    QObject m_receiver;
};

TEST_F(RestoreJobTest, RestoresEveryFileInItsOwnObjectWithProgress)
{
    // Keeps the original pointers, to show below that each file was restored in its own object and
    // not swapped for the fresh one.
    const Files before = m_files;
    QList<quint64> revisions;
    for (const ZORAudioFilePtr& file : std::as_const(m_files))
        revisions.append(file->valuesRevision());
    QSet<ZORAudioFile*> announced;
    const platform::ScopedObserver observer(DQAudioItemStatusChangeNotification, nullptr,
                                            [&announced](const platform::Notification& note) {
                                                // The pointer form of any_cast gives null for a
                                                // payload of another type, so such notifications are
                                                // passed over without an exception.
                                                if (const auto* files = std::any_cast<Files>(&note.payload)) {
                                                    for (const ZORAudioFilePtr& file : *files)
                                                        announced.insert(file.get());
                                                }
                                            });

    EXPECT_EQ(run(), m_files.size());
    // Gives notifications still queued when the finished callback came a chance to reach the
    // observer before the checks.
    QCoreApplication::processEvents();
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        EXPECT_EQ(m_files[i].get(), before[i].get());
        EXPECT_FALSE(m_files[i]->isDirty()) << i;
        EXPECT_FALSE(m_files[i]->encodingChanged()) << i;
        EXPECT_EQ(m_files[i]->getter(TitleKey), m_titles[i]) << i;
        EXPECT_TRUE(m_files[i]->dicCustomTags().value(QStringLiteral("EDITED")).isEmpty()) << i;
        EXPECT_GT(m_files[i]->valuesRevision(), revisions[i]) << i;
        EXPECT_TRUE(announced.contains(m_files[i].get())) << "the window hears that file " << i << " is clean";
    }
    // Fatal, because last() must not be called on an empty list.
    ASSERT_FALSE(m_progress.isEmpty());
    EXPECT_DOUBLE_EQ(m_progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(m_progress.cbegin(), m_progress.cend()));
}

// A canceled job still calls finished, with a count of 0; if it did not, run() would wait out its
// limit and answer an empty optional.
TEST_F(RestoreJobTest, CancelLeavesTheFilesNotTakenYetAsTheyWere)
{
    // Canceled before the main thread took any batch: none is taken, whatever the workers read.
    EXPECT_EQ(run([this] { m_canceled->store(true); }), 0);
    for (qsizetype i = 0; i < m_files.size(); ++i) {
        EXPECT_TRUE(m_files[i]->isDirty()) << i;
        EXPECT_TRUE(m_files[i]->encodingChanged()) << i;
        EXPECT_EQ(m_files[i]->getter(TitleKey), QStringLiteral("Edited")) << i;
    }
}

TEST_F(RestoreJobTest, NothingReachesAReceiverThatIsGone)
{
    auto receiver = std::make_unique<QObject>();
    bool called = false;
    DQLibraryRestorer::Callbacks callbacks;
    callbacks.progressed = [&called](double, const QString&) { called = true; };
    callbacks.finished = [&called](qint64) { called = true; };
    DQLibraryRestorer::start(m_files, m_canceled, receiver.get(), callbacks);
    // Destroyed before this thread handles any event, so no callback can have run yet.
    receiver.reset();
    // Waits for the workers and then handles events, so that anything they posted has had its
    // chance to arrive. Without both steps the check on called could pass merely by coming too
    // early.
    ASSERT_TRUE(platform::Workers::waitForIdle(20000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    // With the receiver gone the files are not restored either: the first one keeps its edits.
    EXPECT_TRUE(m_files.first()->isDirty());
}

} // namespace
