// Another program writes, grows, renames, deletes or replaces the file between two steps of
// a save, or the save is killed there; mutagen and ffmpeg judge what is left.

#include "engine/ZORAudioFileMgr.h"
#include "engine/save/ZORSafeSave.h"
#include "engine/save/ZORSaveJournal.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/save/SafeSaveTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/xiphcomment.h>

#include <cstdio>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using testsupport::AudioIntegrity;
using testsupport::readBytes;
using namespace safesavetest;
using Stage = ZORSafeSave::Stage;

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");
const QByteArray Appended(5000, 'a');

// Another program, one that takes no lock, writes an album into the file.
void writeAlbumWithMutagen(const QString& path)
{
    QProcess python;
    python.start(Python,
                 {u"-c"_s,
                  u"import sys, mutagen\n"
                  "f = mutagen.File(sys.argv[1], easy=True)\n"
                  "f['album'] = 'Their album'\n"
                  "f.save()\n"_s,
                  path});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

// The album and the title as mutagen reads them; nothing when it cannot read the file.
std::optional<QStringList> albumAndTitleByMutagen(const QString& path)
{
    QProcess python;
    python.start(Python,
                 {u"-c"_s,
                  u"import sys, mutagen\n"
                  "f = mutagen.File(sys.argv[1], easy=True)\n"
                  "print(f.get('album', [''])[0]); print(f.get('title', [''])[0])\n"_s,
                  path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << "mutagen cannot read " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return std::nullopt;
    }
    QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    lines.removeLast();
    return lines;
}

// A FLAC file whose comment and title stand more than a block apart, with room to spare: a
// save that changes both at their lengths writes it in place in two parts, after each of
// which the file is whole.
void prepareTwoParts(const QString& path)
{
    TagLib::FLAC::File file(QFile::encodeName(path).constData());
    TagLib::Ogg::XiphComment* comment = file.xiphComment(true);
    comment->addField("COMMENT", "first comment", true);
    comment->addField("NOTES", TagLib::String(std::string(6000, 'n')), true);
    comment->addField("TITLE", "first title", true);
    ASSERT_TRUE(file.save());
}

ZORSafeSave::WriteStep twoFieldWriter()
{
    return [](TagLib::IOStream* stream, DQError*) {
        TagLib::FLAC::File file(stream, TagLib::ID3v2::FrameFactory::instance());
        if (!file.isValid())
            return false;
        file.xiphComment(true)->addField("COMMENT", "other comment", true);
        file.xiphComment(true)->addField("TITLE", "other title", true);
        return file.save();
    };
}

// A save of either kind: in place in two parts, or through a working copy.
struct SaveKind {
    const char* fixture;
    bool inPlace;
};
const SaveKind InPlace{"flac.flac", true};
const SaveKind Rewrite{"mp3-id3v24.mp3", false};

// Runs the save of its kind on the file, with hook on at its stages.
bool runSave(const SaveKind& kind, const QString& path, DQError* error)
{
    return kind.inPlace ? ZORSafeSave::save(path, signatureOf(path), twoFieldWriter(), error)
                        : ZORSafeSave::save(path, signatureOf(path), tagWriter(u"Grown"_s, 30000), error, LargeTags);
}

// The file of a save of that kind, in a folder of its own, and what it held before.
class Prepared {
    QTemporaryDir m_folder;

public:
    explicit Prepared(const SaveKind& kind)
        : path(m_folder.path() + u"/"_s + QString::fromUtf8(kind.fixture))
    {
        if (!QFile::copy(testsupport::fixturePath(QString::fromUtf8(kind.fixture)), path))
            qFatal("cannot copy fixture %s", kind.fixture);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (kind.inPlace)
            prepareTwoParts(path);
        before = readBytes(path);
        audio = AudioIntegrity::of(path);
    }
    QString folder() const { return m_folder.path(); }

    const QString path;
    QByteArray before;
    AudioIntegrity::Fingerprint audio;
};

// What happens to the file, and what must be found afterwards.
struct Interference {
    const char* name;
    std::function<void(const QString& path)> act;
    const char* told; // the end of what the user is told
    std::function<void(const Prepared& file, const QString& name)> check;
};

const char* const LeftTheirChanges = "another program changed the file while it was being saved; "
                                     "Orrelby left its changes in place";
const char* const LeftItMoved = "the file was renamed, moved or deleted while it was being saved; "
                                "Orrelby left it as it was";

const Interference Interferences[] = {
    {"AnotherProgramWritesATag", writeAlbumWithMutagen, LeftTheirChanges,
     [](const Prepared& file, const QString& name) {
         const auto read = albumAndTitleByMutagen(file.path);
         ASSERT_TRUE(read);
         EXPECT_EQ(read->value(0), u"Their album"_s) << "the other program's edit was lost";
         EXPECT_EQ(AudioIntegrity::of(file.path), file.audio);
         EXPECT_EQ(leftovers(file.folder(), {name}), QStringList());
     }},
    {"ItGrows",
     [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::Append));
         ASSERT_EQ(file.write(Appended), Appended.size());
     },
     LeftTheirChanges,
     [](const Prepared& file, const QString& name) {
         EXPECT_EQ(readBytes(file.path), file.before + Appended);
         EXPECT_EQ(leftovers(file.folder(), {name}), QStringList());
     }},
    {"ItIsRenamed", [](const QString& path) { ASSERT_TRUE(QFile::rename(path, path + u".moved"_s)); }, LeftItMoved,
     [](const Prepared& file, const QString& name) {
         EXPECT_FALSE(QFileInfo::exists(file.path)) << "written under the old name";
         EXPECT_EQ(readBytes(file.path + u".moved"_s), file.before);
         EXPECT_EQ(leftovers(file.folder(), {name + u".moved"_s}), QStringList());
     }},
    {"ItIsDeleted", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, LeftItMoved,
     [](const Prepared& file, const QString&) { EXPECT_EQ(leftovers(file.folder(), {}), QStringList()); }},
    {"ItIsReplaced",
     [](const QString& path) {
         ASSERT_TRUE(QFile::copy(testsupport::fixturePath(u"flac.flac"_s), path + u".new"_s));
         ASSERT_EQ(::rename(QFile::encodeName(path + u".new"_s).constData(), QFile::encodeName(path).constData()), 0);
     },
     "another file took its place while it was being saved; Orrelby left it as it was",
     [](const Prepared& file, const QString& name) {
         EXPECT_EQ(readBytes(file.path), readBytes(testsupport::fixturePath(u"flac.flac"_s)));
         EXPECT_EQ(leftovers(file.folder(), {name}), QStringList());
     }},
};

struct Moment {
    const char* name;
    SaveKind kind;
    Stage stage;
};

void PrintTo(const Interference& interference, std::ostream* os)
{
    *os << interference.name;
}

void PrintTo(const Moment& moment, std::ostream* os)
{
    *os << moment.name;
}

const Moment Moments[] = {
    {"BeforeTheFirstPart", InPlace, Stage::JournalSynced},
    {"BetweenTwoParts", InPlace, Stage::PartWritten},
    {"BeforeTheJournalGoes", InPlace, Stage::FileSynced},
    {"BeforeTheCopyReplacesIt", Rewrite, Stage::WorkingCopySynced},
};

TEST(SafeSaveUnderInterference, TheTwoPartFileIsWrittenInPlaceInTwoParts)
{
    const ScopedStateHome state;
    const Prepared file(InPlace);
    const auto before = albumAndTitleByMutagen(file.path);
    ASSERT_TRUE(before);
    const ino_t inode = statusOf(file.path).st_ino;
    int parts = 0;
    ZORSafeSave::setStageHook([&parts](Stage stage, int) {
        parts += stage == Stage::PartWritten;
        return true;
    });
    DQError error;
    const bool saved = runSave(InPlace, file.path, &error);
    ZORSafeSave::setStageHook({});
    ASSERT_TRUE(saved) << error.description.toStdString();
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(statusOf(file.path).st_ino, inode);
    EXPECT_EQ(albumAndTitleByMutagen(file.path), QStringList({before->value(0), u"other title"_s}));
}

using InterferenceCase = std::tuple<Moment, Interference>;

class SafeSaveUnderInterference : public ::testing::TestWithParam<InterferenceCase> {};

TEST_P(SafeSaveUnderInterference, NeverClaimsASaveAndKeepsWhatTheOtherLeft)
{
    const auto& [moment, interference] = GetParam();
    const ScopedStateHome state;
    const Prepared file(moment.kind);
    DQError error;
    bool saved = true;
    {
        bool done = false;
        const StopAt hook(
            moment.stage,
            [&](int) {
                if (!std::exchange(done, true))
                    interference.act(file.path);
            },
            StopAt::GoOn);
        saved = runSave(moment.kind, file.path, &error);
        ASSERT_TRUE(done) << "the stage was not reached";
    }
    EXPECT_FALSE(saved) << "reported saved";
    EXPECT_EQ(error.code, ESTALE) << error.description.toStdString();
    const QString told = QStringLiteral("“%1” was not saved: %2")
                             .arg(QFileInfo(file.path).fileName(), QString::fromUtf8(interference.told));
    EXPECT_EQ(error.description.toStdString(), told.toStdString());
    EXPECT_EQ(liveJournals(), QStringList());

    interference.check(file, QFileInfo(file.path).fileName());
}

INSTANTIATE_TEST_SUITE_P(Stages, SafeSaveUnderInterference,
                         ::testing::Combine(::testing::ValuesIn(Moments), ::testing::ValuesIn(Interferences)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Written over right after the save wrote it (where the clock has not ticked since, the file
// even keeps its stamp), the file is not written on: the save stops before its next part and
// leaves the other's byte.
TEST(SafeSaveUnderInterference, AWriteIntoWhatTheSaveJustWroteStopsItAtOnce)
{
    const ScopedStateHome state;
    const Prepared file(InPlace);
    DQError error;
    bool saved = true;
    {
        bool done = false;
        const StopAt hook(
            Stage::PartWritten,
            [&](int) {
                if (std::exchange(done, true))
                    return;
                const qsizetype at = readBytes(file.path).indexOf("other comment");
                ASSERT_GT(at, 0);
                QFile other(file.path);
                ASSERT_TRUE(other.open(QIODevice::ReadWrite));
                ASSERT_TRUE(other.seek(at));
                ASSERT_EQ(other.write("X"), 1);
            },
            StopAt::GoOn);
        saved = runSave(InPlace, file.path, &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.description.endsWith(QString::fromUtf8(LeftTheirChanges))) << error.description.toStdString();
    EXPECT_TRUE(readBytes(file.path).contains("Xther comment"));
    EXPECT_EQ(albumAndTitleByMutagen(file.path).value_or(QStringList()).value(1), u"first title"_s) << "written on";
    EXPECT_EQ(liveJournals(), QStringList());
}

// Killed at each stage, the save leaves what the next start puts back whole.
class SafeSaveKilled : public ::testing::TestWithParam<Moment> {};

TEST_P(SafeSaveKilled, TheNextStartPutsTheFileBack)
{
    const ScopedStateHome state;
    const Prepared file(GetParam().kind);
    {
        const StopAt kill(GetParam().stage);
        DQError error;
        EXPECT_FALSE(runSave(GetParam().kind, file.path, &error));
    }
    EXPECT_EQ(ZORSafeSave::recoverLeftovers(), QStringList());
    EXPECT_EQ(readBytes(file.path), file.before);
    EXPECT_EQ(liveJournals(), QStringList());
    EXPECT_EQ(leftovers(file.folder(), {QFileInfo(file.path).fileName()}), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Stages, SafeSaveKilled, ::testing::ValuesIn(Moments),
                         [](const auto& info) { return std::string(info.param.name); });

// Through the application: the user's edit stays to be saved, and saved again it joins the
// other program's.
TEST(SafeSaveUnderInterference, TheUsersEditStaysToBeSavedAgain)
{
    const ScopedStateHome state;
    const Prepared file(InPlace);
    const ZORAudioFilePtr audio = ZORAudioFileMgr::createAudioFileWithPath(file.path, true);
    ASSERT_TRUE(audio);
    audio->setter(QStringLiteral("title"), QStringLiteral("The user's title"));
    DQError error;
    {
        bool done = false;
        const StopAt hook(
            Stage::PartWritten,
            [&](int) {
                if (!std::exchange(done, true))
                    writeAlbumWithMutagen(file.path);
            },
            StopAt::GoOn);
        EXPECT_FALSE(audio->saveNew(file.path, &error));
    }
    EXPECT_TRUE(error.description.endsWith(QString::fromUtf8(LeftTheirChanges))) << error.description.toStdString();
    EXPECT_TRUE(audio->isDirty());

    ASSERT_TRUE(audio->saveNew(file.path, &error)) << error.description.toStdString();
    EXPECT_FALSE(audio->isDirty());
    EXPECT_EQ(albumAndTitleByMutagen(file.path), QStringList({u"Their album"_s, u"The user's title"_s}));
    EXPECT_EQ(AudioIntegrity::of(file.path), file.audio);
}

// ---------------------------------------------------------------------------------------

// The journal of a save that wrote two parts into a file of three blocks, and what something
// else did to the file after them.
struct AfterTheParts {
    const char* name;
    std::function<void(QByteArray& bytes)> change; // on the file as the save left it
    ZORSaveJournal::Undo undone;
    bool putBack; // else the file stays as the change left it
};

void PrintTo(const AfterTheParts& after, std::ostream* os)
{
    *os << after.name;
}

char originalByte(qsizetype at) { return char('a' + at % 23); }

// A file's bytes before the save: blocks of 4 KiB of originalByte().
QByteArray originalBytes(qsizetype blocks)
{
    QByteArray bytes(blocks * 4096, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = originalByte(i);
    return bytes;
}

const AfterTheParts AfterParts[] = {
    {"NothingElseWrote", [](QByteArray&) {}, ZORSaveJournal::Undo::PutBack, true},
    // Each byte of the part is its old one or its new one: a kill between two writes of it.
    {"TheKillToreAPart",
     [](QByteArray& bytes) {
         for (qsizetype at = 125; at < 150; ++at)
             bytes[at] = originalByte(at);
     },
     ZORSaveJournal::Undo::PutBack, true},
    {"SomethingAppended", [](QByteArray& bytes) { bytes += Appended; }, ZORSaveJournal::Undo::PutBack, true},
    {"AnotherWroteElsewhere", [](QByteArray& bytes) { bytes[10000] = 'e'; }, ZORSaveJournal::Undo::PutBack, true},
    {"AnotherWroteIntoAPart", [](QByteArray& bytes) { bytes[120] = 'e'; }, ZORSaveJournal::Undo::LeftAlone, false},
    {"AnotherWroteBesideAPart", [](QByteArray& bytes) { bytes[4000] = 'e'; }, ZORSaveJournal::Undo::LeftAlone, false},
    {"AnotherCutIt", [](QByteArray& bytes) { bytes.truncate(5005); }, ZORSaveJournal::Undo::LeftAlone, false},
};

class SaveJournalUndo : public ::testing::TestWithParam<AfterTheParts> {};

TEST_P(SaveJournalUndo, PutsBackOnlyWhatTheSaveWroteAndOnlyWhereNothingElseDid)
{
    const ScopedStateHome state;
    const QTemporaryDir folder;
    const QString path = folder.path() + u"/file"_s;
    const QByteArray original = originalBytes(3);
    ASSERT_TRUE(testsupport::writeBytes(path, original));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const struct stat status = statusOf(path);

    const QByteArray first(50, 'N'), second(10, 'M');
    const QList<ZORSaveJournal::Written> parts{
        {100, first.size(), ZORSaveJournal::checksum(first.constData(), first.size()), first},
        {5000, second.size(), ZORSaveJournal::checksum(second.constData(), second.size()), second}};
    ZORSaveJournal journal;
    ASSERT_TRUE(journal.takeSlot());
    ASSERT_TRUE(journal.write(path, status, fd, {{0, 4096}, {4096, 4096}}, original.size(), parts));
    QByteArray written = original;
    written.replace(100, first.size(), first);
    written.replace(5000, second.size(), second);
    QByteArray changed = written;
    GetParam().change(changed);
    ASSERT_TRUE(testsupport::writeBytes(path, changed));

    QString why;
    EXPECT_EQ(journal.undo(fd, written.size(), parts.size(), &why), GetParam().undone) << why.toStdString();
    ::close(fd);
    QByteArray expected = changed;
    if (GetParam().putBack) {
        expected.replace(100, first.size(), original.mid(100, first.size()));
        expected.replace(5000, second.size(), original.mid(5000, second.size()));
    }
    EXPECT_EQ(readBytes(path), expected);
    EXPECT_EQ(liveJournals(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Changes, SaveJournalUndo, ::testing::ValuesIn(AfterParts),
                         [](const auto& info) { return std::string(info.param.name); });

// A save killed between two writes of one part leaves it half new, half old: the next start
// rolls that back, but not once a byte of it holds neither.
class SaveJournalTornPart : public ::testing::TestWithParam<bool> {};

TEST_P(SaveJournalTornPart, IsRolledBackUnlessAByteIsNeitherOldNorNew)
{
    const bool thirdByte = GetParam();
    const ScopedStateHome state;
    const QTemporaryDir folder;
    const QString path = folder.path() + u"/file"_s;
    const QByteArray original = originalBytes(2);
    ASSERT_TRUE(testsupport::writeBytes(path, original));
    const QByteArray part(300, 'N');
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ZORSaveJournal journal;
        ASSERT_TRUE(journal.takeSlot());
        ASSERT_TRUE(
            journal.write(path, statusOf(path), fd, {{4096, 4096}}, original.size(),
                          {{4200, part.size(), ZORSaveJournal::checksum(part.constData(), part.size()), part}}));
        ::close(fd);
        // Dropped undiscarded, as by a kill.
    }
    QByteArray torn = original;
    torn.replace(4200, 100, part.left(100));
    if (thirdByte)
        torn[4250] = 'e';
    ASSERT_TRUE(testsupport::writeBytes(path, torn));

    const QStringList told = ZORSaveJournal::recoverSlots();
    EXPECT_EQ(told.size(), thirdByte ? 1 : 0);
    EXPECT_EQ(readBytes(path), thirdByte ? torn : original);
    EXPECT_EQ(liveJournals(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Bytes, SaveJournalTornPart, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "OneNeither" : "OldOrNew"); });

// ---------------------------------------------------------------------------------------

// Files named like working copies beside a file; recovery removes only those provably ours.
struct Planted {
    const char* name; // "%1" stands for the file's inode number
    QByteArray content;
    bool removed;
};

void PrintTo(const Planted& planted, std::ostream* os)
{
    *os << planted.name << " of " << planted.content.size() << " bytes";
}

class SafeSaveRecoveryOfCopies : public ::testing::TestWithParam<Planted> {};

TEST_P(SafeSaveRecoveryOfCopies, RemovesOnlyTheSavesOwn)
{
    const QTemporaryDir folder;
    const QString made = folder.path() + u"/made"_s;
    ASSERT_TRUE(testsupport::writeBytes(made, GetParam().content));
    const QString name = QString::fromLatin1(GetParam().name).arg(quint64(statusOf(made).st_ino), 0, 16);
    ASSERT_TRUE(QFile::rename(made, folder.path() + u"/"_s + name));

    EXPECT_EQ(ZORSafeSave::recoverFolder(folder.path()), QStringList());
    EXPECT_EQ(leftovers(folder.path(), {}), GetParam().removed ? QStringList() : QStringList{name});
}

// A copy is named after its inode once made; where the file system makes no nameless file,
// a save killed before that leaves it empty under the name it was made with.
INSTANTIATE_TEST_SUITE_P(Names, SafeSaveRecoveryOfCopies,
                         ::testing::Values(Planted{".song.orrelby-save-%1.mp3", "half a copy", true},
                                           Planted{".song.orrelby-save-%1.mp3", "", true},
                                           Planted{".song.orrelby-save-%1", "no suffix", true},
                                           Planted{".song.orrelby-save-Ab3xYz.mp3", "", true},
                                           Planted{".song.orrelby-save-Ab3xYz.mp3", "the user's own", false},
                                           Planted{".song.orrelby-save-Ab3x.mp3", "", false},
                                           Planted{"song.orrelby-save-Ab3xYz.mp3", "", false},
                                           Planted{".song.orrelby-save-1a2b3c.mp3", "the user's own", false}));

TEST(SafeSaveRecoveryOfCopies, AKilledRewriteLeavesOnlyACopyNamedAfterItsInode)
{
    const ScopedStateHome state;
    const Prepared file(Rewrite);
    {
        const StopAt kill(Stage::WorkingCopySynced);
        DQError error;
        EXPECT_FALSE(runSave(Rewrite, file.path, &error));
    }
    const QStringList stale = leftovers(file.folder(), {QFileInfo(file.path).fileName()});
    ASSERT_EQ(stale.size(), 1);
    const QString expected = QStringLiteral(".mp3-id3v24.orrelby-save-%1.mp3")
                                 .arg(quint64(statusOf(file.folder() + u"/"_s + stale.first()).st_ino), 0, 16);
    EXPECT_EQ(stale.first(), expected);
}

} // namespace
