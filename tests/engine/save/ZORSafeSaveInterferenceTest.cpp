// Another program writes, grows, renames, deletes or replaces the file between two steps of
// a save, or the save is killed there; mutagen and ffmpeg judge what is left.

#include "engine/ZORAudioFileMgr.h"
#include "engine/save/ZORFileIO.h"
#include "engine/save/ZORSafeSave.h"
#include "engine/save/ZORSaveGroup.h"
#include "engine/save/ZORSaveJournal.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/save/SafeSaveTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <taglib/flacfile.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/xiphcomment.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <tuple>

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

// Written over right after the save's last part, while the clock has not ticked, the file
// keeps its stamp: the save still finds the other program's byte before it lets its journal
// go, and does not report itself saved.
TEST(SafeSaveUnderInterference, AWriteAfterTheLastPartIsFoundBeforeTheJournalGoes)
{
    const ScopedStateHome state;
    const Prepared file(InPlace);
    DQError error;
    bool saved = true;
    {
        int parts = 0;
        qsizetype at = -1;
        const StopAt hook(
            Stage::PartWritten,
            [&](int fd) {
                // Found after the first part, so that the write comes right after the last.
                if (++parts == 1) {
                    at = readBytes(file.path).indexOf("other comment");
                } else if (parts == 2 && at > 0) {
                    ASSERT_EQ(::pwrite(fd, "X", 1, at), 1);
                }
            },
            StopAt::GoOn);
        saved = runSave(InPlace, file.path, &error);
        ASSERT_EQ(parts, 2) << "not a save of two parts";
        ASSERT_GT(at, 0);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(error.code, ESTALE) << error.description.toStdString();
    EXPECT_TRUE(readBytes(file.path).contains("Xther comment"));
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

// A file of original bytes, open for writing, in a folder of its own, for a journal whose
// state folder is the test's own.
struct JournalledFile {
    explicit JournalledFile(qsizetype blocks)
        : path(folder.path() + u"/file"_s)
        , original(originalBytes(blocks))
        , handle(testsupport::writeBytes(path, original)
                     ? ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC)
                     : -1)
    {
    }

    const ScopedStateHome state;
    const QTemporaryDir folder;
    const QString path;
    const QByteArray original;
    const ZORFileIO::FileHandle handle;
};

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
    const JournalledFile file(3);
    ASSERT_TRUE(file.handle.isOpen());
    const QString& path = file.path;
    const QByteArray& original = file.original;
    const int fd = file.handle.fd();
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

// A journal as the version before this one wrote it, with the new bytes of the parts before
// the old end, of a save of the file at path (status) whose ranges keep the given old bytes.
QByteArray thirdFormJournal(const QString& path, const struct stat& status,
                            const QList<std::pair<qint64, QByteArray>>& ranges, qint64 newLength,
                            const QList<ZORSaveJournal::Written>& parts)
{
    const auto number
        = [](QByteArray& bytes, quint64 value) { bytes.append(reinterpret_cast<const char*>(&value), 8); };
    const QByteArray target = QFile::encodeName(path);
    QByteArray journal("ORRELBYJOURNAL03");
    for (const quint64 value :
         {quint64(status.st_dev), quint64(status.st_ino), quint64(status.st_size), quint64(newLength),
          quint64(ranges.size()), quint64(parts.size()), quint64(target.size())})
        number(journal, value);
    journal += target;
    for (const auto& [offset, bytes] : ranges) {
        number(journal, quint64(offset));
        number(journal, quint64(bytes.size()));
    }
    for (const ZORSaveJournal::Written& part : parts) {
        number(journal, quint64(part.offset));
        number(journal, quint64(part.length));
        number(journal, part.checksum);
    }
    number(journal, ZORSaveJournal::checksum(journal.constData(), journal.size()));
    for (const auto& range : ranges)
        journal += range.second;
    for (const ZORSaveJournal::Written& part : parts) {
        if (part.offset < status.st_size)
            journal += part.bytes;
    }
    number(journal, ZORSaveJournal::checksum(journal.constData(), journal.size()));
    return journal;
}

ZORSaveJournal::Written writtenPart(qint64 offset, const QByteArray& bytes)
{
    return {offset, bytes.size(), ZORSaveJournal::checksum(bytes.constData(), bytes.size()), bytes};
}

// A part of 700 bytes at 4200, over two sectors (4096 to 4608 and 4608 to 5120), as a kill or
// a crash left it, or something else after them.
constexpr qsizetype TornAt = 4200;
constexpr qsizetype SectorEnd = 4608;

struct Tear {
    const char* name;
    std::function<void(QByteArray& file, const QByteArray& part)> tear; // on the file as it was
    bool putBack;                                                       // by a journal of this form
    bool putBackByThirdForm; // by one of the third form, which knows the new bytes themselves
};

void PrintTo(const Tear& tear, std::ostream* os) { *os << tear.name; }

void writeFirstSector(QByteArray& file, const QByteArray& part)
{
    file.replace(TornAt, SectorEnd - TornAt, part.left(SectorEnd - TornAt));
}

const Tear Tears[] = {
    {"FirstSectorNew", writeFirstSector, true, true},
    {"SecondSectorNew",
     [](QByteArray& file, const QByteArray& part) {
         file.replace(SectorEnd, part.size() - (SectorEnd - TornAt), part.mid(SectorEnd - TornAt));
     },
     true, true},
    // No write of the save stops inside a sector: these bytes are another program's.
    {"MixedInASector", [](QByteArray& file, const QByteArray& part) { file.replace(TornAt, 100, part.left(100)); },
     false, true},
    {"OneByteNeither",
     [](QByteArray& file, const QByteArray& part) {
         file.replace(TornAt, 100, part.left(100));
         file[4250] = 'e';
     },
     false, false},
    {"OneByteNeitherInAnOldSector",
     [](QByteArray& file, const QByteArray& part) {
         writeFirstSector(file, part);
         file[4700] = 'e';
     },
     false, false},
};

// A save killed or crashed while it wrote one part leaves some of its sectors new and the
// rest old: the next start rolls that back, but not where a sector holds anything else.
class SaveJournalTornPart : public ::testing::TestWithParam<std::tuple<Tear, bool>> {};

TEST_P(SaveJournalTornPart, IsRolledBackOnlyWhereEachSectorIsOldOrNew)
{
    const auto& [tear, thirdForm] = GetParam();
    const ScopedStateHome state;
    const QTemporaryDir folder;
    const QString path = folder.path() + u"/file"_s;
    const QByteArray original = originalBytes(2);
    ASSERT_TRUE(testsupport::writeBytes(path, original));
    QByteArray part(700, Qt::Uninitialized);
    for (qsizetype i = 0; i < part.size(); ++i)
        part[i] = char('N' + i % 7);
    const ZORSaveJournal::Written written = writtenPart(TornAt, part);
    if (thirdForm) {
        ASSERT_TRUE(QDir().mkpath(ZORSaveJournal::slotsFolder()));
        ASSERT_TRUE(testsupport::writeBytes(
            ZORSaveJournal::slotsFolder() + u"/0.orrelby-journal"_s,
            thirdFormJournal(path, statusOf(path), {{4096, original.mid(4096)}}, original.size(), {written})));
    } else {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ZORSaveJournal journal;
        ASSERT_TRUE(journal.takeSlot());
        ASSERT_TRUE(journal.write(path, statusOf(path), fd, {{4096, 4096}}, original.size(), {written}));
        ::close(fd);
        // Dropped undiscarded, as by a kill.
    }
    QByteArray torn = original;
    tear.tear(torn, part);
    ASSERT_TRUE(testsupport::writeBytes(path, torn));

    const bool putBack = thirdForm ? tear.putBackByThirdForm : tear.putBack;
    const QStringList told = ZORSaveJournal::recoverSlots();
    EXPECT_EQ(told.size(), putBack ? 0 : 1);
    EXPECT_EQ(readBytes(path), putBack ? original : torn);
    EXPECT_EQ(liveJournals(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Tears, SaveJournalTornPart, ::testing::Combine(::testing::ValuesIn(Tears), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                 + (std::get<1>(info.param) ? "ThirdForm" : "");
                         });

// A byte another program changed before a run of parts is written over it, inside or beside
// them, and whether the bytes the run goes over are still those the journal keeps.
struct OverwrittenByte {
    const char* name;
    qsizetype at; // -1 for none
    bool holds;
};

void PrintTo(const OverwrittenByte& byte, std::ostream* os) { *os << byte.name; }

const OverwrittenByte OverwrittenBytes[] = {
    {"None", -1, true},
    {"InTheFirstPart", 4000, false},
    {"InTheLastPart", 4500, false},
    {"BetweenTheParts", 4150, false},
    {"BeforeTheRun", 3000, true},
};

// Where the journal keeps more original bytes than it holds at hand, they are read back from it.
class SaveJournalHoldsOriginal : public ::testing::TestWithParam<std::tuple<OverwrittenByte, bool>> {};

TEST_P(SaveJournalHoldsOriginal, SeesEveryChangeOfTheBytesARunGoesOver)
{
    const auto& [byte, large] = GetParam();
    constexpr qint64 Mebibyte = 1 << 20;
    const JournalledFile file(large ? 2 + Mebibyte / 4096 : 2);
    ASSERT_TRUE(file.handle.isOpen());
    const QString& path = file.path;
    const int fd = file.handle.fd();
    QByteArray bytes = file.original;
    QList<std::pair<qint64, qint64>> ranges{{0, 8192}};
    if (large)
        ranges.append({8192, Mebibyte});
    ZORSaveJournal journal;
    ASSERT_TRUE(journal.takeSlot());
    // The run goes from 3990 to 4600, over two parts and the bytes between them.
    ASSERT_TRUE(journal.write(path, statusOf(path), fd, ranges, bytes.size(),
                              {writtenPart(3990, QByteArray(106, 'N')), writtenPart(4200, QByteArray(400, 'M'))}));
    if (byte.at >= 0) {
        bytes[byte.at] = 'E';
        ASSERT_TRUE(ZORFileIO::writeAt(fd, bytes.constData() + byte.at, 1, byte.at));
    }
    EXPECT_EQ(journal.holdsOriginal(fd, 3990, 4600), byte.holds);
    EXPECT_TRUE(journal.holdsOriginal(fd, 5000, 8192));
    journal.discard();
    journal.release();
}

INSTANTIATE_TEST_SUITE_P(Bytes, SaveJournalHoldsOriginal,
                         ::testing::Combine(::testing::ValuesIn(OverwrittenBytes), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name)
                                 + (std::get<1>(info.param) ? "LargeJournal" : "");
                         });

// The file as the save left it holds every part and, around them in the blocks the journal
// keeps, the old bytes: a byte changed anywhere there means something else wrote it.
class SaveJournalHoldsItsSave : public ::testing::TestWithParam<OverwrittenByte> {};

TEST_P(SaveJournalHoldsItsSave, SeesEveryByteTheSaveDidNotWrite)
{
    const JournalledFile file(3);
    ASSERT_TRUE(file.handle.isOpen());
    const QString& path = file.path;
    const QByteArray& original = file.original;
    const int fd = file.handle.fd();
    const QList<ZORSaveJournal::Written> parts{writtenPart(3990, QByteArray(106, 'N')),
                                               writtenPart(4200, QByteArray(400, 'M')),
                                               writtenPart(original.size(), QByteArray(300, 'P'))};
    ZORSaveJournal journal;
    ASSERT_TRUE(journal.takeSlot());
    const qint64 newLength = original.size() + 300;
    ASSERT_TRUE(journal.write(path, statusOf(path), fd, {{0, 8192}}, newLength, parts));
    QByteArray saved = original;
    for (const ZORSaveJournal::Written& part : parts)
        saved.replace(part.offset, part.length, part.bytes);
    if (GetParam().at >= 0)
        saved[GetParam().at] = 'E';
    ASSERT_TRUE(ZORFileIO::writeAt(fd, saved.constData(), saved.size(), 0));
    EXPECT_EQ(journal.holdsItsSave(fd, newLength), GetParam().holds);
    ASSERT_EQ(::ftruncate(fd, newLength - 1), 0);
    EXPECT_FALSE(journal.holdsItsSave(fd, newLength)) << "the last part cut short";
    journal.discard();
    journal.release();
}

const OverwrittenByte BytesAroundTheSave[] = {
    {"None", -1, true},
    {"InAPart", 4000, false},
    {"BetweenTheParts", 4150, false},
    {"InTheKeptBlocksAfterTheParts", 8000, false},
    {"InThePartPastTheOldEnd", 12300, false},
    {"WhereTheJournalKeepsNothing", 9000, true},
};

INSTANTIATE_TEST_SUITE_P(Bytes, SaveJournalHoldsItsSave, ::testing::ValuesIn(BytesAroundTheSave),
                         [](const auto& info) { return std::string(info.param.name); });

// Where a journal of the third form was left.
enum class LeftIn { ASlot, ItsOwnFile, AFileOfJournals };

// The file of journals at path holding the one journal, as the group's saves write them.
QByteArray fileOfJournals(const QByteArray& journal)
{
    constexpr qint64 Base = 4096;
    const quint64 number = 0x5eed;
    QByteArray file("ORRELBYJOURNALG2");
    file.append(reinterpret_cast<const char*>(&number), 8);
    const quint64 headChecksum = ZORSaveJournal::checksum(file.constData(), file.size());
    file.append(reinterpret_cast<const char*>(&headChecksum), 8);
    file.append(64 - file.size(), '\0');
    quint64 entry[5] = {number, quint64(Base), quint64(journal.size()), 0, 0};
    std::memcpy(&entry[3], journal.constData() + journal.size() - 8, 8);
    entry[4] = ZORSaveJournal::checksum(reinterpret_cast<const char*>(entry), 32);
    file.append(reinterpret_cast<const char*>(entry), sizeof entry);
    file.append(Base - file.size(), '\0');
    return file + journal;
}

class ThirdFormJournal : public ::testing::TestWithParam<LeftIn> {};

TEST_P(ThirdFormJournal, IsStillRolledBack)
{
    const ScopedStateHome state;
    ASSERT_TRUE(QDir().mkpath(ZORSaveJournal::slotsFolder()));
    const QTemporaryDir folder;
    const QString path = folder.path() + u"/file"_s;
    const QByteArray original = originalBytes(3);
    ASSERT_TRUE(testsupport::writeBytes(path, original));
    const struct stat before = statusOf(path);
    // Over the end of the first block, into the second, and a block past the old end.
    const QList<ZORSaveJournal::Written> parts{writtenPart(4000, QByteArray(96, 'N')),
                                               writtenPart(4096, QByteArray(200, 'M')),
                                               writtenPart(original.size(), QByteArray(4096, 'P'))};
    QByteArray saved = original;
    for (const ZORSaveJournal::Written& part : parts)
        saved.replace(part.offset, part.length, part.bytes);
    ASSERT_TRUE(testsupport::writeBytes(path, saved));
    const QByteArray journal = thirdFormJournal(path, before, {{0, original.left(8192)}}, saved.size(), parts);
    const QString own = folder.path() + u"/.file.orrelby-journal"_s;
    const QString where = GetParam() == LeftIn::ASlot ? ZORSaveJournal::slotsFolder() + u"/0.orrelby-journal"_s
        : GetParam() == LeftIn::ItsOwnFile            ? own
                                                      : ZORSaveJournal::slotsFolder() + u"/group-0.orrelby-journal"_s;
    ASSERT_TRUE(
        testsupport::writeBytes(where, GetParam() == LeftIn::AFileOfJournals ? fileOfJournals(journal) : journal));

    QStringList told = ZORSaveJournal::recoverSlots();
    told += ZORSaveGroup::recover();
    if (const QString message = ZORSaveJournal::recoverFile(own); !message.isEmpty())
        told += message;
    EXPECT_EQ(told, QStringList());
    EXPECT_EQ(readBytes(path), original);
    EXPECT_EQ(statusOf(path).st_ino, before.st_ino);
    EXPECT_EQ(liveJournals(), QStringList());
    EXPECT_FALSE(QFile::exists(own));
}

INSTANTIATE_TEST_SUITE_P(Places, ThirdFormJournal,
                         ::testing::Values(LeftIn::ASlot, LeftIn::ItsOwnFile, LeftIn::AFileOfJournals),
                         [](const auto& info) {
                             return std::string(info.param == LeftIn::ASlot            ? "InASlot"
                                                    : info.param == LeftIn::ItsOwnFile ? "InItsOwnFile"
                                                                                       : "InAFileOfJournals");
                         });

// What a save writes over a file of blocks of originalByte(), and the old bytes its journal
// keeps.
struct JournalShape {
    const char* name;
    qint64 oldLength;
    QList<std::pair<qint64, qint64>> parts; // offset, length
    QList<std::pair<qint64, qint64>> ranges;
    qint64 newLength;
};

void PrintTo(const JournalShape& shape, std::ostream* os) { *os << shape.name; }

// A new cover of 256 KiB from 4000 on, a part per block as a save cuts it.
QList<std::pair<qint64, qint64>> coverParts()
{
    QList<std::pair<qint64, qint64>> parts;
    for (qint64 at = 4000; at < 4000 + 256 * 1024;) {
        const qint64 end = std::min<qint64>((at / 4096 + 1) * 4096, 4000 + 256 * 1024);
        parts.append({at, end - at});
        at = end;
    }
    return parts;
}

const JournalShape Shapes[] = {
    {"ACoverOverTheOldOne", 80 * 4096, coverParts(), {{0, 65 * 4096}}, 80 * 4096},
    {"APartPastTheOldEnd", 3 * 4096, {{100, 50}, {3 * 4096, 4096}}, {{0, 4096}}, 4 * 4096},
    // The journal is shorter than the parts it writes past the old end.
    {"ATinyFileGrowingByTwoBlocks", 100, {{10, 20}, {100, 3996}, {4096, 4096}}, {{0, 100}}, 2 * 4096},
    // The long range is kept a buffer at a time.
    {"CutBeforeALongRange", 700 * 4096, {{10, 20}}, {{0, 4096}, {2 * 4096, 698 * 4096}}, 2 * 4096},
};

class SaveJournalShape : public ::testing::TestWithParam<JournalShape> {};

// The journal keeps the old bytes it must and, of the new ones, only a checksum of every
// sector: not twice the bytes of a cover.
TEST_P(SaveJournalShape, TakesTheOldBytesAndSmallTablesAndPutsThemBack)
{
    const JournalShape& shape = GetParam();
    const ScopedStateHome state;
    const QTemporaryDir folder;
    const QString path = folder.path() + u"/file"_s;
    const QByteArray original = originalBytes((shape.oldLength + 4095) / 4096).left(shape.oldLength);
    ASSERT_TRUE(testsupport::writeBytes(path, original));
    QList<ZORSaveJournal::Written> parts;
    QByteArray saved = original;
    qint64 oldBytes = 0, newBytesBefore = 0;
    for (const auto& [offset, length] : shape.parts) {
        parts.append(writtenPart(offset, QByteArray(length, char('A' + parts.size() % 26))));
        saved.replace(offset, length, parts.last().bytes);
        newBytesBefore += offset < original.size() ? length : 0;
    }
    for (const auto& range : shape.ranges)
        oldBytes += range.second;
    saved.resize(shape.newLength, 'Z');

    const QString own = folder.path() + u"/.file.orrelby-journal"_s;
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ZORSaveJournal journal;
        ASSERT_TRUE(journal.create(own));
        ASSERT_TRUE(journal.write(path, statusOf(path), fd, shape.ranges, shape.newLength, parts));
        ::close(fd);
        // Dropped undiscarded, as by a kill.
    }
    const qint64 size = QFileInfo(own).size();
    EXPECT_EQ(size, ZORSaveJournal::sizeFor(path, shape.ranges, parts, original.size()));
    EXPECT_GT(size, oldBytes);
    EXPECT_LT(size, oldBytes + 8192 + newBytesBefore / 32);

    ASSERT_TRUE(testsupport::writeBytes(path, saved));
    EXPECT_EQ(ZORSaveJournal::recoverFile(own), QString());
    EXPECT_EQ(readBytes(path), original);
    EXPECT_FALSE(QFile::exists(own));
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveJournalShape, ::testing::ValuesIn(Shapes),
                         [](const auto& info) { return std::string(info.param.name); });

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
