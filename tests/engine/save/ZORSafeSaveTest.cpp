#include "engine/save/ZORSafeSave.h"
#include "engine/save/ZORAudioDataLayout.h"
#include "engine/save/ZORFileIO.h"
#include "engine/save/ZORSaveGroup.h"
#include "engine/save/ZORSaveJournal.h"
#include "platform/core/Workers.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3LayoutBytes.h"
#include "tests/engine/save/FileSizeLimit.h"
#include "tests/engine/save/SafeSaveTestSupport.h"
#include "tests/engine/save/TmpfsMount.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/tag.h>
#include <taglib/tiostream.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

using testsupport::AudioIntegrity;
using testsupport::readBytes;
using testsupport::writeBytes;
using namespace safesavetest;

namespace {

// Keeps TMPDIR on a folder of the test's own while it lives, so the backups can be seen.
class ScopedTempPath {
public:
    ScopedTempPath() : m_saved(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(m_dir.path())); }
    ~ScopedTempPath()
    {
        if (m_saved.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_saved);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// A folder no new file can be made in while its files stay writable. Root is not held back
// by permission bits, so it also gets the immutable flag.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : m_path(path)
    {
        ::chmod(QFile::encodeName(m_path).constData(), 0555);
        if (::geteuid() == 0)
            testsupport::setImmutable(m_path, true);
    }
    ~ReadOnlyFolder()
    {
        if (::geteuid() == 0)
            testsupport::setImmutable(m_path, false);
        ::chmod(QFile::encodeName(m_path).constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool holds() const
    {
        QFile probe(m_path + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::NewOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    QString m_path;
};

const char* const TaggedFixtures[] = {"mp3-id3v24.mp3", "flac.flac"};

// ---------------------------------------------------------------------------------------

struct RoundTrip {
    const char* fixture;
    bool audioMoves; // the grown tags stand in front of the audio: a working copy replaces the file
};

void PrintTo(const RoundTrip& trip, std::ostream* os)
{
    *os << trip.fixture;
}

class SafeSaveRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(SafeSaveRoundTrip, WritesTagsAndKeepsTheAudio)
{
    const char* fixture = GetParam().fixture;
    Target target(fixture);
    const ino_t inodeBefore = statusOf(target.path()).st_ino;

    DQError error;
    ASSERT_TRUE(
        ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Safe Title"_s, 300000), &error, LargeTags))
        << error.description.toStdString();

    EXPECT_EQ(titleOf(target.path()), u"Safe Title"_s);
    EXPECT_EQ(AudioIntegrity::of(target.path()),
              AudioIntegrity::of(testsupport::fixturePath(QString::fromUtf8(fixture))));
    EXPECT_EQ(statusOf(target.path()).st_ino != inodeBefore, GetParam().audioMoves) << "replaced or written in place";
    target.expectAlone();
}

// A save takes the audio layout it found at the last save of the file on trust, and looks at
// its frames while the disk takes the journal: frames added behind it since send the save
// back to a new walk, which it then writes on.
TEST(SafeSave, AudioChangedBehindTheLayoutOfTheLastSaveIsWalkedAgain)
{
    Target target("mp3-id3v24.mp3");
    DQError error;
    // The first save may give the tags room in a new file; the second one finds the layout.
    for (const QString& title : {u"First"_s, u"Again"_s})
        ASSERT_TRUE(ZORSafeSave::save(target.path(), std::nullopt, tagWriter(title), &error, LargeTags))
            << error.description.toStdString();
    QByteArray bytes = testsupport::readBytes(target.path());
    const auto layout = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QString why;
        return ZORAudioDataLayout::of(file.handle(), file.size(), &why);
    };
    const std::optional<ZORAudioDataLayout> before = layout(target.path());
    ASSERT_TRUE(before);
    const ZORAudioDataLayout::Range audio = before->audio.first();
    const qint64 lastFrame = before->frameMarks.last();
    bytes.insert(audio.end, bytes.mid(lastFrame, audio.end - lastFrame).repeated(3));
    {
        // Written over in place, as another program would: the file keeps its inode.
        QFile file(target.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    const auto grown = AudioIntegrity::of(target.path());

    ASSERT_TRUE(ZORSafeSave::save(target.path(), std::nullopt, tagWriter(u"Second"_s), &error, LargeTags))
        << error.description.toStdString();
    EXPECT_EQ(titleOf(target.path()), u"Second"_s);
    EXPECT_EQ(AudioIntegrity::of(target.path()), grown);
    const std::optional<ZORAudioDataLayout> after = layout(target.path());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->audio.first().end - after->audio.first().start,
              audio.end - audio.start + 3 * (audio.end - lastFrame));
    target.expectAlone();
}

// The Ogg stream's bitrate grows with its tags, the others' do not. The M4A file's movie
// atom and the WAV file's tag chunk follow the audio.
INSTANTIATE_TEST_SUITE_P(Containers, SafeSaveRoundTrip,
                         ::testing::Values(RoundTrip{"mp3-id3v24.mp3", true}, RoundTrip{"flac.flac", true},
                                           RoundTrip{"ogg-vorbis.ogg", true}, RoundTrip{"ogg-opus.ogg", true},
                                           RoundTrip{"m4a-aac.m4a", false}, RoundTrip{"wav-id3.wav", false}));

// ---------------------------------------------------------------------------------------

QByteArray contentOf(TagLib::IOStream* stream)
{
    stream->seek(0);
    const TagLib::ByteVector data = stream->readBlock(static_cast<unsigned long>(stream->length()));
    return QByteArray(data.data(), data.size());
}

void overwrite(TagLib::IOStream* stream, const QByteArray& bytes)
{
    stream->seek(0);
    stream->writeBlock(TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size())));
}

// Changes what the file's own headers say about its audio.
void changeAudioProperties(TagLib::IOStream* stream)
{
    QByteArray bytes = contentOf(stream);
    if (bytes.startsWith("fLaC")) {
        // STREAMINFO's sample rate, 20 bits from byte 18: 22050 becomes 44100.
        bytes[18] = char(0x0A);
        bytes[19] = char(0xC4);
        bytes[20] = char(0x40 | (bytes[20] & 0x0F));
    } else {
        // The Info header's frame count, after its flags.
        const qsizetype info = bytes.indexOf("Info");
        ASSERT_GT(info, 0);
        bytes[info + 11] = char(bytes[info + 11] / 2);
    }
    overwrite(stream, bytes);
}

struct Fault {
    const char* name;
    ZORSafeSave::WriteStep write;
    QList<qint64> codes; // any of them will do: which check notices depends on the container
};

const Fault Faults[] = {
    {"StepFailsWithItsError",
     [](TagLib::IOStream*, DQError* error) {
         DQSetError(error, u"can not create id3v2 tag!"_s, -1000, {});
         return false;
     },
     {-1000}},
    {"StepFailsSilently", [](TagLib::IOStream*, DQError*) { return false; }, {ZORSafeSave::WriteFailed}},
    // Caught before anything is written: both cut into the audio data.
    {"StepTruncates",
     [](TagLib::IOStream* stream, DQError*) {
         stream->truncate(stream->length() / 2);
         return true;
     },
     {ZORSafeSave::AudioDataOverwritten}},
    {"StepCorrupts",
     [](TagLib::IOStream* stream, DQError*) {
         overwrite(stream, QByteArray(stream->length(), 'x'));
         return true;
     },
     {ZORSafeSave::AudioDataOverwritten}},
    // The MP3's Info header is the first frame of its audio; FLAC's stream info is a metadata block.
    {"StepChangesTheAudio",
     [](TagLib::IOStream* stream, DQError*) {
         changeAudioProperties(stream);
         return true;
     },
     {ZORSafeSave::AudioChanged, ZORSafeSave::AudioDataOverwritten}},
};

void PrintTo(const Fault& fault, std::ostream* os)
{
    *os << fault.name;
}

class SafeSaveFault : public ::testing::TestWithParam<std::tuple<const char*, Fault>> {};

TEST_P(SafeSaveFault, LeavesTheTargetAsItWas)
{
    const auto& [fixture, fault] = GetParam();
    Target target(fixture);

    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(target.path(), target.expected, fault.write, &error));
    EXPECT_TRUE(fault.codes.contains(error.code)) << error.code << " " << error.description.toStdString();
    if (error.domain == ZORSafeSave::ErrorDomain) {
        EXPECT_TRUE(error.description.startsWith(QStringLiteral("“%1” was not saved: ").arg(target.name())))
            << error.description.toStdString();
    }
    target.expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Writers, SafeSaveFault,
                         ::testing::Combine(::testing::ValuesIn(TaggedFixtures), ::testing::ValuesIn(Faults)),
                         [](const auto& info) {
                             return QFileInfo(QString::fromUtf8(std::get<0>(info.param))).suffix().toStdString() + "_"
                                 + std::get<1>(info.param).name;
                         });

TEST(SafeSave, ACallerGivenReaderDecides)
{
    Target target("mp3-id3v24.mp3");
    int reads = 0;
    const auto rejecting = [&](const QString&, DQError*) {
        ++reads;
        return std::optional<Signature>();
    };
    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(target.path(), target.expected, tagWriter(u"T"_s), &error,
                                   {rejecting, {}, 0, std::chrono::seconds(20), std::nullopt}));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(error.code, ZORSafeSave::UnreadableAudio);
    target.expectUntouched();
}

TEST(SafeSave, MissingTargetOrNoAudio)
{
    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(u"/nonexistent/x.mp3"_s, {}, tagWriter(u"T"_s), &error));
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_TRUE(error.description.contains(u"No such file or directory"_s)) << error.description.toStdString();

    const QTemporaryDir folder;
    const QString text = folder.path() + u"/notes.mp3"_s;
    ASSERT_TRUE(writeBytes(text, "not audio at all"));
    EXPECT_FALSE(ZORSafeSave::readSignature(text, &error));
    EXPECT_EQ(error.code, ZORSafeSave::UnreadableAudio);
    EXPECT_EQ(error.description, u"“notes.mp3” cannot be read as audio"_s);
}

// ---------------------------------------------------------------------------------------

TEST(SafeSave, KeepsPermissionBitsAndOwner)
{
    Target target("flac.flac");
    const QByteArray path = QFile::encodeName(target.path());
    ASSERT_EQ(::chmod(path.constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
    }
    const struct stat before = statusOf(target.path());

    DQError error;
    ASSERT_TRUE(ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Kept"_s), &error))
        << error.description.toStdString();
    const struct stat after = statusOf(target.path());
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(titleOf(target.path()), u"Kept"_s);
}

// Runs fn on a thread of its own that may not give files away (without CAP_CHOWN), as a user
// saving a group-writable file of someone else's is; false where the thread cannot drop it.
bool runWithoutChown(const std::function<void()>& fn)
{
    bool dropped = false;
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            return;
        data[0].effective &= ~(1u << CAP_CHOWN);
        if (::syscall(SYS_capset, &header, data) != 0)
            return;
        dropped = true;
        fn();
    }).join();
    return dropped;
}

// A save that would replace another user's group-writable file with a copy the saver owns
// writes the file itself instead, keeping its owner, group and mode; where that fails too, it
// says that the owner was in the way, and leaves the file as it was.
TEST(SafeSave, AFileACopyCannotKeepTheOwnerOfIsWrittenInPlaceOrLeft)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make a file of another user's here";
    for (const bool roomToWrite : {true, false}) {
        SCOPED_TRACE(roomToWrite ? "room to write" : "no room to write");
        Target target("mp3-id3v24.mp3");
        const ScopedTempPath backups;
        const QByteArray path = QFile::encodeName(target.path());
        ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(path.constData(), 0664), 0);
        const struct stat before = statusOf(target.path());

        DQError error;
        bool saved = false;
        const bool ran = runWithoutChown([&] {
            std::optional<FileSizeLimit> limit;
            if (!roomToWrite)
                limit.emplace(rlim_t(target.before.size() + 1024));
            saved = ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Not mine"_s, 300000), &error,
                                      LargeTags);
        });
        if (!ran)
            GTEST_SKIP() << "cannot drop the capability to give files away here";

        const struct stat after = statusOf(target.path());
        EXPECT_EQ(after.st_ino, before.st_ino) << "replaced";
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, 0664u);
        EXPECT_EQ(leftovers(backups.path(), {}), QStringList());
        if (roomToWrite) {
            ASSERT_TRUE(saved) << error.description.toStdString();
            EXPECT_EQ(titleOf(target.path()), u"Not mine"_s);
            EXPECT_EQ(AudioIntegrity::of(target.path()),
                      AudioIntegrity::of(testsupport::fixturePath(u"mp3-id3v24.mp3"_s)));
            target.expectAlone();
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(error.code, EFBIG);
            EXPECT_TRUE(error.description.startsWith(
                u"“mp3-id3v24.mp3” was not saved: a copy of it could not be given its owner (nobody), and writing it in place failed: "_s))
                << error.description.toStdString();
            target.expectUntouched();
        }
    }
}

// The folder stops taking new names while a save's working copy is being checked (another
// file of a Save All in it meanwhile): the saves that give up leave no copy in it.
class SafeSaveFolderTurnsReadOnly : public ::testing::TestWithParam<int> {};

TEST_P(SafeSaveFolderTurnsReadOnly, LeavesNoWorkingCopyInIt)
{
    const QTemporaryDir folder;
    std::vector<std::unique_ptr<Target>> targets;
    for (int i = 0; i < GetParam(); ++i)
        targets.push_back(std::make_unique<Target>(i ? "flac.flac" : "mp3-id3v24.mp3", folder.path()));
    const ScopedTempPath links;
    std::once_flag turned;
    std::optional<ReadOnlyFolder> readOnly;
    const auto reader = [&](const QString& path, DQError* error) {
        std::call_once(turned, [&] { readOnly.emplace(folder.path()); });
        return ZORSafeSave::readSignature(path, error);
    };
    const ZORSafeSave::Checks checks{reader, {}, 400000, std::chrono::seconds(20), std::nullopt};
    std::vector<char> saved(targets.size(), 0);
    std::vector<DQError> errors(targets.size());
    const auto saveOne = [&](qsizetype i) {
        saved[i] = ZORSafeSave::save(targets[i]->path(), targets[i]->expected, tagWriter(u"Turned"_s, 300000),
                                     &errors[i], checks);
        return true;
    };
    if (targets.size() == 1) {
        saveOne(0);
    } else {
        ZORSaveGroup group;
        group.run(qsizetype(targets.size()), 2, saveOne);
    }
    ASSERT_TRUE(readOnly);
    if (!readOnly->holds())
        GTEST_SKIP() << "cannot make a folder read-only here";

    QStringList names;
    for (size_t i = 0; i < targets.size(); ++i) {
        names << targets[i]->name();
        if (saved[i]) {
            EXPECT_EQ(titleOf(targets[i]->path()), u"Turned"_s);
            continue;
        }
        EXPECT_EQ(errors[i].code, ::geteuid() == 0 ? EPERM : EACCES) << errors[i].description.toStdString();
        EXPECT_TRUE(errors[i].description.contains(u"while replacing it"_s)) << errors[i].description.toStdString();
        EXPECT_EQ(readBytes(targets[i]->path()), targets[i]->before);
    }
    EXPECT_LT(std::count(saved.begin(), saved.end(), 1), qsizetype(saved.size()))
        << "the save checked as it turned went on";
    EXPECT_EQ(leftovers(folder.path(), names), QStringList());
    EXPECT_EQ(leftovers(links.path(), {}), QStringList()) << "the link the check read through stayed";
}

INSTANTIATE_TEST_SUITE_P(Saves, SafeSaveFolderTurnsReadOnly, ::testing::Values(1, 2), [](const auto& info) {
    return info.param == 1 ? std::string("Alone") : std::string("InAGroup");
});

TEST(SafeSave, ReplacesTheRealFileOfASymbolicLink)
{
    Target target("mp3-id3v24.mp3");
    QTemporaryDir links;
    const QString link = links.path() + u"/link.mp3"_s;
    ASSERT_TRUE(QFile::link(target.path(), link));

    DQError error;
    ASSERT_TRUE(ZORSafeSave::save(link, target.expected, tagWriter(u"Through a link"_s), &error))
        << error.description.toStdString();
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target.path());
    EXPECT_EQ(titleOf(target.path()), u"Through a link"_s);
    EXPECT_EQ(AudioIntegrity::of(target.path()), AudioIntegrity::of(testsupport::fixturePath(u"mp3-id3v24.mp3"_s)));
    EXPECT_EQ(leftovers(links.path(), {u"link.mp3"_s}), QStringList());
    target.expectAlone();
}

// ---------------------------------------------------------------------------------------

class SafeSaveInPlace : public ::testing::Test {
protected:
    Target target{"flac.flac"};
    ScopedTempPath backups;
};

TEST_F(SafeSaveInPlace, WritesTheFileItselfWhereItsFolderTakesNoNewFile)
{
    const ino_t inodeBefore = statusOf(target.path()).st_ino;
    const ReadOnlyFolder folder(target.folder());
    if (!folder.holds())
        GTEST_SKIP() << "cannot make a folder read-only here";

    DQError error;
    ASSERT_TRUE(ZORSafeSave::save(target.path(), target.expected, tagWriter(u"In place"_s, 50000), &error, LargeTags))
        << error.description.toStdString();
    EXPECT_EQ(titleOf(target.path()), u"In place"_s);
    EXPECT_EQ(statusOf(target.path()).st_ino, inodeBefore);
    EXPECT_EQ(AudioIntegrity::of(target.path()), AudioIntegrity::of(testsupport::fixturePath(u"flac.flac"_s)));
    EXPECT_EQ(leftovers(backups.path(), {}), QStringList()) << "the backup copy stayed";
}

TEST_F(SafeSaveInPlace, RestoresTheBackupWhenTheCheckFails)
{
    const ReadOnlyFolder folder(target.folder());
    if (!folder.holds())
        GTEST_SKIP() << "cannot make a folder read-only here";

    DQError error;
    const auto rejecting = [](const QString&, DQError*) { return std::optional<Signature>(); };
    EXPECT_FALSE(ZORSafeSave::save(target.path(), target.expected, tagWriter(u"In place"_s, 50000), &error,
                                   {rejecting, {}, 400000, std::chrono::seconds(20), std::nullopt}));
    EXPECT_EQ(error.code, ZORSafeSave::UnreadableAudio) << error.description.toStdString();
    target.expectUntouched();
    EXPECT_EQ(leftovers(backups.path(), {}), QStringList()) << "the backup copy stayed";
}

// ---------------------------------------------------------------------------------------

// The device runs out of room while the tags grow, which TagLib does not notice. Where no
// file system can be mounted, writes failing past a file size limit stand in for it.
struct OutOfRoom {
    const char* fixture;
    int commentSize;
    bool readOnlyFolder;
    qint64 tmpfsSize; // 0: a file size limit instead
};

void PrintTo(const OutOfRoom& room, std::ostream* os)
{
    *os << room.fixture << " growing by " << room.commentSize << (room.readOnlyFolder ? ", in place" : "");
    if (room.tmpfsSize)
        *os << " on " << room.tmpfsSize / 1024 << " KiB";
}

class SafeSaveOutOfRoom : public ::testing::TestWithParam<OutOfRoom> {};

TEST_P(SafeSaveOutOfRoom, SaysWhyAndLeavesTheTarget)
{
    const OutOfRoom& room = GetParam();
    std::optional<TmpfsMount> mount;
    if (room.tmpfsSize) {
        mount.emplace(room.tmpfsSize);
        if (!mount->isMounted())
            GTEST_SKIP() << mount->failure().toStdString();
    }
    const Target target(room.fixture, mount ? mount->path() : QString());
    const ScopedTempPath backups;
    std::optional<ReadOnlyFolder> folder;
    if (room.readOnlyFolder && !folder.emplace(target.folder()).holds())
        GTEST_SKIP() << "cannot make a folder read-only here";

    std::optional<FileSizeLimit> limit;
    if (!room.tmpfsSize)
        limit.emplace(rlim_t(target.before.size() + 1024));
    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Too big"_s, room.commentSize), &error,
                                   LargeTags));
    limit.reset();
    folder.reset();

    const int reason = room.tmpfsSize ? ENOSPC : EFBIG;
    EXPECT_EQ(error.code, reason);
    EXPECT_TRUE(error.description.contains(QString::fromLocal8Bit(std::strerror(reason)))) << error.description.toStdString();
    target.expectUntouched();
    EXPECT_EQ(leftovers(backups.path(), {}), QStringList()) << "the backup copy stayed";
}

// An MP3 cut off a little after its grown tag still reads as the same audio.
INSTANTIATE_TEST_SUITE_P(Devices, SafeSaveOutOfRoom,
                         ::testing::Values(OutOfRoom{"mp3-id3v24.mp3", 300000, false, 64 * 1024},
                                           OutOfRoom{"flac.flac", 300000, false, 64 * 1024},
                                           OutOfRoom{"wav-id3.wav", 30000, false, 32 * 1024}, // no room for the tag
                                           OutOfRoom{"flac.flac", 30000, true, 16 * 1024},    // none to save in place
                                           OutOfRoom{"mp3-id3v24.mp3", 1500, false, 0},
                                           OutOfRoom{"mp3-id3v24.mp3", 1500, true, 0},
                                           OutOfRoom{"mp3-id3v24.mp3", 300000, false, 0},
                                           OutOfRoom{"flac.flac", 12000, false, 0},
                                           OutOfRoom{"flac.flac", 300000, true, 0}));

// ---------------------------------------------------------------------------------------

struct Comparison {
    Signature written;
    bool matches;
};

void PrintTo(const Comparison& comparison, std::ostream* os)
{
    *os << comparison.written.toString().toStdString() << (comparison.matches ? " matches" : " differs");
}

class AudioSignatureMatch : public ::testing::TestWithParam<Comparison> {};

TEST_P(AudioSignatureMatch, AllowsOnlyRounding)
{
    const Signature expected{1000, 44100, 2, 128};
    EXPECT_EQ(expected.matches(GetParam().written), GetParam().matches) << GetParam().written.toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Figures, AudioSignatureMatch,
                         ::testing::Values(Comparison{{1000, 44100, 2, 128}, true}, Comparison{{1002, 44100, 2, 127}, true},
                                           Comparison{{997, 44100, 2, 128}, false}, Comparison{{1000, 48000, 2, 128}, false},
                                           Comparison{{1000, 44100, 1, 128}, false}, Comparison{{1000, 44100, 2, 130}, false},
                                           Comparison{{1000, 44100, 2, 0}, false}));

TEST(AudioSignatureMatch, AnUnknownBitrateIsNotCompared)
{
    const Signature ogg{500, 22050, 1, 0};
    EXPECT_TRUE(ogg.matches({500, 22050, 1, 46}));
    EXPECT_FALSE(ogg.matches({400, 22050, 1, 0}));
}

// ---------------------------------------------------------------------------------------

// Killed half-way through writing the file: the RIFF size it rewrites is new already, the
// grown tag is not there yet.
void killHalfWay(const Target& target)
{
    const StopAt kill(ZORSafeSave::Stage::PartWritten);
    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Killed"_s, 30000), &error, LargeTags));
    ASSERT_NE(readBytes(target.path()), target.before);
}

TEST(SafeSaveRecovery, AJournalLeftByAKilledSaveIsRolledBackAtTheNextStart)
{
    Target killed("wav-id3.wav");
    killHalfWay(killed);
    EXPECT_EQ(leftovers(killed.folder(), {killed.name()}), QStringList()) << "the journal is kept apart from the file";

    // Saves in between neither take the journal's place nor are undone by it.
    Target saved("wav-id3.wav");
    DQError error;
    ASSERT_TRUE(ZORSafeSave::save(saved.path(), saved.expected, tagWriter(u"Saved"_s, 30000), &error, LargeTags))
        << error.description.toStdString();

    ZORSafeSave::recoverLeftovers();
    killed.expectUntouched();
    EXPECT_EQ(titleOf(saved.path()), u"Saved"_s);
    saved.expectAlone();
}

// The slot a save let go stays open for the next, but not once its file is gone: a journal
// written there would be one no recovery finds.
TEST(SafeSaveRecovery, AJournalIsNeverWrittenIntoASlotWhoseFileWent)
{
    const ScopedStateHome state;
    Target saved("wav-id3.wav");
    DQError error;
    ASSERT_TRUE(ZORSafeSave::save(saved.path(), saved.expected, tagWriter(u"Saved"_s, 30000), &error, LargeTags))
        << error.description.toStdString();
    ASSERT_TRUE(platform::Workers::waitForIdle(10000));
    ASSERT_TRUE(QDir(ZORSaveJournal::slotsFolder()).removeRecursively());

    Target killed("wav-id3.wav");
    killHalfWay(killed);
    EXPECT_EQ(liveJournals().size(), 1);
    ZORSafeSave::recoverLeftovers();
    killed.expectUntouched();
    EXPECT_EQ(liveJournals(), QStringList());
}

TEST(SafeSaveRecovery, WithoutItsJournalFolderASaveKeepsTheJournalBesideTheFile)
{
    // The journals' folder cannot be made where a file stands.
    const ScopedStateHome state;
    ASSERT_TRUE(writeBytes(state.path() + u"/Orrelby"_s, "a file"));

    Target target("wav-id3.wav");
    killHalfWay(target);
    EXPECT_EQ(leftovers(target.folder(), {target.name()}), QStringList{u"."_s + target.name() + u".orrelby-journal"_s});
    EXPECT_EQ(ZORSafeSave::recoverLeftovers(), QStringList());
    target.expectUntouched();
}

TEST(SafeSaveRecovery, AJournalBesideTheFileNeverTakesTheNameOfAUsersFile)
{
    const ScopedStateHome state;
    ASSERT_TRUE(writeBytes(state.path() + u"/Orrelby"_s, "a file"));
    Target target("wav-id3.wav");
    const QString users = target.folder() + u"/."_s + target.name() + u".orrelby-journal"_s;
    ASSERT_TRUE(writeBytes(users, "the user's own"));

    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Blocked"_s, 30000), &error, LargeTags));
    EXPECT_EQ(error.code, EEXIST) << error.description.toStdString();
    EXPECT_EQ(readBytes(users), "the user's own");
    EXPECT_EQ(readBytes(target.path()), target.before);
    EXPECT_EQ(leftovers(target.folder(), {target.name(), QFileInfo(users).fileName()}), QStringList());
}

// Another program edits the tag in place after the save was killed, before or after it
// wrote its first part.
class SafeSaveRecoveryOverALaterEdit : public ::testing::TestWithParam<ZORSafeSave::Stage> {};

TEST_P(SafeSaveRecoveryOverALaterEdit, LeavesTheOtherProgramsEditAndSaysSo)
{
    const ScopedStateHome state;
    Target target("wav-id3.wav");
    {
        const StopAt kill(GetParam());
        DQError error;
        EXPECT_FALSE(
            ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Killed"_s, 30000), &error, LargeTags));
    }
    const ino_t inode = statusOf(target.path()).st_ino;
    const qsizetype tag = readBytes(target.path()).indexOf("ID3");
    ASSERT_GT(tag, 0);
    {
        QFile file(target.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(tag + 20));
        ASSERT_EQ(file.write("another program's edit"), 22);
    }
    const QByteArray edited = readBytes(target.path());

    const QStringList told = ZORSafeSave::recoverLeftovers();
    EXPECT_EQ(readBytes(target.path()), edited);
    EXPECT_EQ(statusOf(target.path()).st_ino, inode);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(u"“"_s + target.path() + u"” was left as it is"_s))
        << told.first().toStdString();
    const QStringList kept = QDir(ZORSaveJournal::keptFolder()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(told.first().contains(kept.first())) << told.first().toStdString();
    EXPECT_EQ(liveJournals(), QStringList());
    EXPECT_EQ(ZORSafeSave::recoverLeftovers(), QStringList()) << "told once";
    target.expectAlone();
}

INSTANTIATE_TEST_SUITE_P(Kills, SafeSaveRecoveryOverALaterEdit,
                         ::testing::Values(ZORSafeSave::Stage::JournalSynced, ZORSafeSave::Stage::PartWritten),
                         [](const auto& info) {
                             return std::string(info.param == ZORSafeSave::Stage::JournalSynced ? "AfterTheJournal"
                                                                                                : "AfterAPart");
                         });

// Something appends to the file while it is being saved, as a download still going on does.
struct Growth {
    const char* fixture;
    ZORSafeSave::Stage stage; // the working copy of a save that moves the audio, or the journal of one in place
};

void PrintTo(const Growth& growth, std::ostream* os)
{
    *os << growth.fixture;
}

class SafeSaveGrowingFile : public ::testing::TestWithParam<Growth> {};

TEST_P(SafeSaveGrowingFile, IsRefusedAndKeepsWhatWasAppended)
{
    Target target(GetParam().fixture);
    const QByteArray appended(5000, 'a');
    DQError error;
    {
        const StopAt grow(
            GetParam().stage,
            [&target, &appended](int) {
                QFile file(target.path());
                ASSERT_TRUE(file.open(QIODevice::Append));
                ASSERT_EQ(file.write(appended), appended.size());
            },
            StopAt::GoOn);
        EXPECT_FALSE(
            ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Grown"_s, 30000), &error, LargeTags));
    }
    EXPECT_EQ(error.code, ESTALE) << error.description.toStdString();
    EXPECT_EQ(readBytes(target.path()), target.before + appended);
    target.expectAlone();
}

INSTANTIATE_TEST_SUITE_P(Saves, SafeSaveGrowingFile,
                         ::testing::Values(Growth{"mp3-id3v24.mp3", ZORSafeSave::Stage::WorkingCopySynced},
                                           Growth{"wav-id3.wav", ZORSafeSave::Stage::JournalSynced}));

TEST(SafeSaveAcrossProcesses, ASaveWaitsForTheOneHoldingTheFileThenRefuses)
{
    const Target target("flac.flac");
    // Another process's save holds the lock; a description of its own excludes this one alike.
    const int other = ::open(QFile::encodeName(target.path()).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(other, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &lock), 0);

    QElapsedTimer timer;
    timer.start();
    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Waited"_s), &error,
                                   {ZORSafeSave::readSignature, {}, 0, std::chrono::milliseconds(300), std::nullopt}));
    EXPECT_GE(timer.elapsed(), 250) << "refused without waiting";
    EXPECT_EQ(error.code, ZORSafeSave::FileBusy);
    EXPECT_TRUE(error.description.contains(u"another save of it"_s)) << error.description.toStdString();
    target.expectUntouched();

    ::close(other);
    ASSERT_TRUE(ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Waited"_s), &error))
        << error.description.toStdString();
    EXPECT_EQ(titleOf(target.path()), u"Waited"_s);
}

// An M4A atom claiming gigabytes the file does not have (a file that plays): TagLib would
// allocate what it claims. Timed and measured in a process of its own.
struct Claim {
    const char* name;
    const char* atom;
    quint32 size;
};

void PrintTo(const Claim& claim, std::ostream* os)
{
    *os << claim.name;
}

class SafeSaveHugeAtom : public ::testing::TestWithParam<Claim> {};

// One save of the file by the save helper in a process of its own, of a new title or, given a
// picture file, of that as its cover: its figures (whether it saved, its milliseconds and its
// peak KiB), as printed, and what it said on its error output.
struct MeasuredSave {
    QByteArray output;
    QList<QByteArray> figures;
    QByteArray errors;
};

MeasuredSave runHelper(const QStringList& arguments, int timeoutMs)
{
    QProcess helper;
    helper.start(QString::fromUtf8(ORRELBY_SAVE_HELPER), arguments);
    MeasuredSave measured;
    if (!helper.waitForFinished(timeoutMs))
        return measured;
    measured.output = helper.readAllStandardOutput();
    measured.figures = measured.output.trimmed().split(' ');
    measured.errors = helper.readAllStandardError();
    return measured;
}

MeasuredSave measureSave(const QString& path, int timeoutMs, const QString& picture = {})
{
    return runHelper(picture.isEmpty() ? QStringList{u"measure"_s, path} : QStringList{u"cover"_s, path, picture},
                     timeoutMs);
}

TEST_P(SafeSaveHugeAtom, IsRefusedAtOnceWithoutALargeAllocation)
{
    const QTemporaryDir folder;
    const QString path = folder.path() + u"/m4a-aac.m4a"_s;
    QByteArray bytes = readBytes(testsupport::fixturePath(u"m4a-aac.m4a"_s));
    const qsizetype atom = bytes.indexOf(GetParam().atom) - 4;
    ASSERT_GT(atom, 0);
    for (int i = 0; i < 4; ++i)
        bytes[atom + i] = char(GetParam().size >> (24 - 8 * i));
    ASSERT_TRUE(writeBytes(path, bytes));

    const MeasuredSave measured = measureSave(path, 60000);
    const QList<QByteArray>& figures = measured.figures;
    ASSERT_EQ(figures.size(), 3) << measured.output.toStdString();
    EXPECT_TRUE(measured.errors.contains("atom does not fit in its place"));
    EXPECT_EQ(figures[0], "0") << "saved";
    EXPECT_LT(figures[1].toLongLong(), 1000) << "milliseconds";
    EXPECT_LT(figures[2].toLongLong(), 200 * 1024) << "KiB at the peak";
    EXPECT_EQ(readBytes(path), bytes);
    EXPECT_EQ(leftovers(folder.path(), {u"m4a-aac.m4a"_s}), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Claims, SafeSaveHugeAtom,
                         ::testing::Values(Claim{"Free4GiB", "free", 0xffffffffu}, Claim{"Free2GiB", "free", 0x80000000u},
                                           Claim{"TitleItem4GiB", "\xa9nam", 0xffffffffu}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cover that outgrows the room of an M4A's tags moves all that follows its movie atom: here
// a free atom of 64 MB (sparse on the disk, so cheap), which the save writes in place. The
// save's peak may grow with the cover, not with the tail: it is held against that of the same
// save of the file without the tail.
constexpr qint64 TailBytes = 64 * 1024 * 1024;
constexpr qsizetype CoverBytes = 300 * 1024;

// The fixture at path, with the free atom of TailBytes at its end where withTail says.
bool writeM4A(const QString& path, bool withTail)
{
    const QByteArray bytes = readBytes(testsupport::fixturePath(u"m4a-aac.m4a"_s));
    QByteArray header(4, '\0');
    qToBigEndian(quint32(TailBytes), header.data());
    if (!writeBytes(path, withTail ? bytes + header + "free" : bytes))
        return false;
    return !withTail || QFile(path).resize(bytes.size() + TailBytes);
}

TEST(SafeSaveLongTail, ACoverSaveTakesMemoryForTheCoverButNotForWhatItMoves)
{
    const QTemporaryDir folder;
    const QString picture = folder.path() + u"/cover.jpg"_s;
    QByteArray cover(CoverBytes, '\0');
    for (qsizetype i = 0; i < cover.size(); ++i)
        cover[i] = char((i * 7919) >> 3);
    std::memcpy(cover.data(), "\xFF\xD8\xFF\xE0", 4);
    ASSERT_TRUE(writeBytes(picture, cover));

    qint64 peaks[2] = {};
    for (const bool withTail : {false, true}) {
        const QString path = folder.path() + (withTail ? u"/tail.m4a"_s : u"/plain.m4a"_s);
        ASSERT_TRUE(writeM4A(path, withTail));
        const ino_t inode = statusOf(path).st_ino;
        const MeasuredSave measured = measureSave(path, 120000, picture);
        ASSERT_EQ(measured.figures.size(), 3) << measured.output.toStdString();
        ASSERT_EQ(measured.figures[0], "1") << measured.errors.toStdString();
        peaks[withTail] = measured.figures[2].toLongLong();
        EXPECT_EQ(statusOf(path).st_ino, inode) << "written in place";

        const std::optional<QJsonObject> fields = testsupport::nativeTagFields(path);
        ASSERT_TRUE(fields);
        const QJsonArray covers = fields->value(u"covr"_s).toArray();
        ASSERT_EQ(covers.size(), 1);
        EXPECT_EQ(covers.first().toObject().value(u"cover"_s).toString(),
                  QStringLiteral("bytes:%1:%2")
                      .arg(CoverBytes)
                      .arg(QString::fromLatin1(QCryptographicHash::hash(cover, QCryptographicHash::Sha1).toHex())));
        EXPECT_EQ(AudioIntegrity::of(path), AudioIntegrity::of(testsupport::fixturePath(u"m4a-aac.m4a"_s)));
    }
    // The tail came through at the end of the file, as long as it was and all zeros.
    const QString tailed = folder.path() + u"/tail.m4a"_s;
    QFile file(tailed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 tailStart = file.size() - TailBytes;
    ASSERT_TRUE(file.seek(tailStart));
    QByteArray expectedHeader(4, '\0');
    qToBigEndian(quint32(TailBytes), expectedHeader.data());
    EXPECT_EQ(file.read(8), expectedHeader + "free");
    for (qint64 at = tailStart + 8; at < file.size();) {
        const QByteArray part = file.read(1 << 20);
        ASSERT_FALSE(part.isEmpty());
        ASSERT_EQ(part.count('\0'), part.size()) << "at " << at;
        at += part.size();
    }
    EXPECT_LT(peaks[1] - peaks[0], TailBytes / 1024 / 8) << "KiB more at the peak with the tail";
}

// A user text frame of 32 MB, ending in a terminator TagLib would drop if it parsed and
// rendered it again, that a title save leaves: it comes out byte for byte, and the saving
// process stays within some ten times its size (TagLib holds parsed text at four bytes a
// character, and renders UTF-8 through a buffer four times its length).
struct LargeText {
    const char* name;
    QByteArray fields; // the frame's content: encoding, description and value
};

void PrintTo(const LargeText& text, std::ostream* os) { *os << text.name; }

constexpr qsizetype LargeTextBytes = 32 * 1024 * 1024;

class SafeSaveLargeFrame : public ::testing::TestWithParam<LargeText> {};

// Writes the fixture at path with an ID3v2.4 tag of the frame of the given content before it;
// answers the frame.
QByteArray writeWithUserText(const QString& path, const QByteArray& fields)
{
    const QByteArray frame = "TXXX" + mp3layout::syncSafe(quint32(fields.size())) + QByteArray(2, '\0') + fields;
    const QByteArray padding(1024, '\0');
    EXPECT_TRUE(writeBytes(path,
                           QByteArray("ID3\4\0\0", 6) + mp3layout::syncSafe(quint32(frame.size() + padding.size()))
                               + frame + padding + readBytes(testsupport::fixturePath(u"mp3-id3v1.mp3"_s))));
    return frame;
}

TEST_P(SafeSaveLargeFrame, ALargeFrameASaveLeavesIsKeptWholeWithoutCopiesOfIt)
{
    const QTemporaryDir folder;
    const QString path = folder.path() + u"/large.mp3"_s;
    const QByteArray frame = writeWithUserText(path, GetParam().fields);

    const MeasuredSave measured = measureSave(path, 120000);
    const QList<QByteArray>& figures = measured.figures;
    ASSERT_EQ(figures.size(), 3) << measured.output.toStdString();
    EXPECT_EQ(figures[0], "1") << measured.errors.toStdString();
    // Parsed as TagLib parses, and rendered again as UTF-8, the frame would take some 12 times.
    EXPECT_LT(figures[2].toLongLong() * 1024, 11 * LargeTextBytes) << "bytes at the peak";
    const QByteArray saved = readBytes(path);
    EXPECT_TRUE(saved.contains(frame)) << "the frame was written again";
    EXPECT_TRUE(saved.contains("Measured"));
}

// A read of the file, and a title save of it, each take at most three times the frame's size
// beyond what the same takes of the file without it: neither TagLib's parsed text (four bytes
// a character) nor a UTF-16 copy of a value held as UTF-8 is made of it.
TEST_P(SafeSaveLargeFrame, AReadOrASaveTakesAtMostThreeTimesItsSize)
{
    const QTemporaryDir folder;
    const QString plain = folder.path() + u"/plain.mp3"_s;
    const QString large = folder.path() + u"/large.mp3"_s;
    writeWithUserText(plain, "\0SMALL\0x");
    writeWithUserText(large, GetParam().fields);
    for (const QString& mode : {u"read"_s, u"measure"_s}) {
        qint64 peaks[2] = {};
        for (const bool withFrame : {false, true}) {
            const MeasuredSave measured = runHelper({mode, withFrame ? large : plain}, 120000);
            ASSERT_EQ(measured.figures.size(), 3) << measured.output.toStdString();
            ASSERT_EQ(measured.figures[0], "1") << mode.toStdString() << ": " << measured.errors.toStdString();
            peaks[withFrame] = measured.figures[2].toLongLong() * 1024;
        }
        EXPECT_LT(peaks[1] - peaks[0], 3 * LargeTextBytes) << mode.toStdString() << ": bytes more at the peak";
    }
    EXPECT_TRUE(readBytes(large).contains(GetParam().fields)) << "the frame was written again";
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, SafeSaveLargeFrame,
    ::testing::Values(
        LargeText{"Latin1", QByteArray("\0BIG\0", 5) + QByteArray(LargeTextBytes, 'x') + QByteArray(1, '\0')},
        LargeText{"UTF8", QByteArray("\3BIG\0", 5) + QByteArray(LargeTextBytes, 'x') + QByteArray(1, '\0')},
        LargeText{"UTF16",
                  QByteArray("\1\xff\xfe\x42\0I\0G\0\0\0", 11) + QByteArray("\xff\xfe", 2)
                      + QByteArray(LargeTextBytes, 'x') + QByteArray(2, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SafeSaveJournal, KeepsOnlyTheBlocksAWriteChanges)
{
    // TagLib writes every metadata block of a FLAC file again, a large picture included.
    const QTemporaryDir state;
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    const QString slotsFolder = ZORSaveJournal::slotsFolder();
    Target target("flac.flac");
    {
        TagLib::FLAC::File file(QFile::encodeName(target.path()).constData());
        auto* picture = new TagLib::FLAC::Picture;
        picture->setMimeType("image/png");
        picture->setData(TagLib::ByteVector(300000, 'p'));
        file.addPicture(picture);
        ASSERT_TRUE(file.save());
    }
    const ino_t inode = statusOf(target.path()).st_ino;

    DQError error;
    ASSERT_TRUE(
        ZORSafeSave::save(target.path(), signatureOf(target.path()), tagWriter(u"Small change"_s), &error, LargeTags))
        << error.description.toStdString();
    qputenv("XDG_STATE_HOME", saved);
    EXPECT_EQ(statusOf(target.path()).st_ino, inode);
    EXPECT_EQ(titleOf(target.path()), u"Small change"_s);
    const QFileInfoList journals = QDir(slotsFolder).entryInfoList(QDir::Files);
    ASSERT_EQ(journals.size(), 1);
    EXPECT_LT(journals.first().size(), 64 * 1024);
}

TEST(SafeSaveJournal, OneSlotServesOneSaveAtATime)
{
    ZORSaveJournal first, second;
    ASSERT_TRUE(first.takeSlot());
    ASSERT_TRUE(second.takeSlot());
    EXPECT_NE(first.path(), second.path());
}

TEST(SafeSaveRecovery, AStaleWorkingCopyIsRemovedAndAUsersLookAlikeIsNot)
{
    Target target("mp3-id3v24.mp3");
    {
        const StopAt kill(ZORSafeSave::Stage::WorkingCopySynced);
        DQError error;
        EXPECT_FALSE(
            ZORSafeSave::save(target.path(), target.expected, tagWriter(u"Killed"_s, 30000), &error, LargeTags));
    }
    const QStringList stale = leftovers(target.folder(), {target.name()});
    ASSERT_EQ(stale.size(), 1);
    EXPECT_TRUE(stale.first().startsWith(u".mp3-id3v24.orrelby-save-"_s)) << stale.first().toStdString();
    // Named like ours, but not: another inode, and a journal that is no journal.
    // The look-alike journal even starts with a journal's mark.
    const QStringList users{u".mp3-id3v24.orrelby-save-1a2b3c.mp3"_s, u"."_s + target.name() + u".orrelby-journal"_s};
    const QByteArray own = QByteArray("ORRELBYJOURNAL03") + QByteArray(200, '\0') + "the user's own";
    for (const QString& name : users)
        ASSERT_TRUE(writeBytes(target.folder() + u"/"_s + name, own));

    EXPECT_EQ(ZORSafeSave::recoverFolder(target.folder()), QStringList());
    QStringList kept = users;
    kept.append(target.name());
    EXPECT_EQ(leftovers(target.folder(), kept), QStringList());
    for (const QString& name : users)
        EXPECT_EQ(readBytes(target.folder() + u"/"_s + name), own);
    EXPECT_EQ(readBytes(target.path()), target.before);
}

// ---------------------------------------------------------------------------------------

// A fixture whose tags TagLib already saved once, with the padding it gives them. The M4A
// file is first laid out with its movie atom in front of the audio.
QString paddedCopy(const QString& folder, const char* fixture)
{
    const QString path = folder + u"/"_s + QString::fromUtf8(fixture);
    if (QString::fromUtf8(fixture).endsWith(u".m4a"_s)) {
        QProcess ffmpeg;
        ffmpeg.start(u"ffmpeg"_s,
                     {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-i"_s, testsupport::fixturePath(QString::fromUtf8(fixture)),
                      u"-c"_s, u"copy"_s, u"-movflags"_s, u"+faststart"_s, path});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            return {};
    } else if (!QFile::copy(testsupport::fixturePath(QString::fromUtf8(fixture)), path)) {
        return {};
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TagLib::FileRef file(QFile::encodeName(path).constData());
    file.tag()->setComment("padded by a first save");
    return file.save() ? path : QString();
}

struct PathChoice {
    const char* fixture;
    int titleLength;
    bool inPlace;
};

void PrintTo(const PathChoice& choice, std::ostream* os)
{
    *os << choice.fixture << " with a title of " << choice.titleLength;
}

class SafeSavePath : public ::testing::TestWithParam<PathChoice> {};

TEST_P(SafeSavePath, WritesInPlaceWhatFitsTheTagsRoom)
{
    const QTemporaryDir folder;
    const QString path = paddedCopy(folder.path(), GetParam().fixture);
    ASSERT_FALSE(path.isEmpty());
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(path);
    const ino_t inodeBefore = statusOf(path).st_ino;
    const QString title(GetParam().titleLength, QChar(u't'));

    DQError error;
    ASSERT_TRUE(ZORSafeSave::save(path, signatureOf(path), tagWriter(title), &error, LargeTags))
        << error.description.toStdString();
    EXPECT_EQ(statusOf(path).st_ino == inodeBefore, GetParam().inPlace);
    EXPECT_EQ(titleOf(path), title);
    EXPECT_EQ(AudioIntegrity::of(path), audio);
    EXPECT_EQ(leftovers(folder.path(), {QFileInfo(path).fileName()}), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Containers, SafeSavePath,
                         ::testing::Values(PathChoice{"mp3-id3v24.mp3", 12, true}, PathChoice{"flac.flac", 12, true},
                                           PathChoice{"m4a-aac.m4a", 12, true}, PathChoice{"mp3-id3v24.mp3", 20000, false},
                                           PathChoice{"flac.flac", 20000, false}, PathChoice{"m4a-aac.m4a", 20000, false}));

TEST(SafeSaveAcrossProcesses, EveryReportedSaveIsInTheFileOrWasSupersededAndNoJournalStays)
{
    const ScopedStateHome state; // the helpers inherit it
    const QTemporaryDir folder;
    const QString path = paddedCopy(folder.path(), "flac.flac");
    ASSERT_FALSE(path.isEmpty());
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(path);

    QList<std::shared_ptr<QProcess>> helpers;
    for (const char* name : {"A", "B"}) {
        helpers.append(std::make_shared<QProcess>());
        helpers.last()->start(QString::fromUtf8(ORRELBY_SAVE_HELPER),
                              {u"race"_s, path, QString::fromUtf8(name), u"8"_s});
    }
    QList<QStringList> reported;
    for (const auto& helper : std::as_const(helpers)) {
        ASSERT_TRUE(helper->waitForFinished(120000));
        EXPECT_EQ(helper->exitCode(), 0) << helper->readAllStandardError().toStdString();
        reported.append(QString::fromUtf8(helper->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts));
        ASSERT_FALSE(reported.last().isEmpty());
    }
    // Each save supersedes the ones before it: the file holds the last save of one of the two.
    const QString title = titleOf(path).remove(u'x');
    EXPECT_TRUE(title == reported[0].last() || title == reported[1].last())
        << title.toStdString() << " after " << reported[0].join(u' ').toStdString() << " / "
        << reported[1].join(u' ').toStdString();
    EXPECT_EQ(AudioIntegrity::of(path), audio);
    EXPECT_EQ(leftovers(folder.path(), {QFileInfo(path).fileName()}), QStringList());
    EXPECT_EQ(liveJournals(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(ZORSaveJournal::keptFolder()));
}

// ---------------------------------------------------------------------------------------

struct Bound {
    const char* name;
    ZORSafeSave::WriteStep write;
    qint64 code;
    std::chrono::milliseconds timeLimit;
};

void PrintTo(const Bound& bound, std::ostream* os)
{
    *os << bound.name;
}

const Bound Bounds[] = {
    {"OneLargeWrite",
     [](TagLib::IOStream* stream, DQError*) {
         stream->seek(0, TagLib::IOStream::End);
         stream->writeBlock(TagLib::ByteVector(200 * 1024, 'x'));
         return true;
     },
     ZORSafeSave::WriteTooLarge, std::chrono::seconds(20)},
    // A damaged table's count sends TagLib round a loop of small writes.
    {"EndlessSmallWrites",
     [](TagLib::IOStream* stream, DQError*) -> bool {
         stream->seek(0, TagLib::IOStream::End);
         for (;;)
             stream->writeBlock(TagLib::ByteVector::fromUInt(7));
     },
     ZORSafeSave::WriteTooLarge, std::chrono::seconds(20)},
    {"PastTheDeadline",
     [](TagLib::IOStream* stream, DQError*) {
         ::usleep(60 * 1000);
         stream->seek(0, TagLib::IOStream::End);
         stream->writeBlock("late");
         return true;
     },
     ZORSafeSave::WriteTooSlow, std::chrono::milliseconds(30)},
};

class SafeSaveBounds : public ::testing::TestWithParam<Bound> {};

TEST_P(SafeSaveBounds, RefusesBeforeTheDiskIsTouched)
{
    const Target target("wav-id3.wav");
    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(target.path(), target.expected, GetParam().write, &error,
                                   {ZORSafeSave::readSignature, {}, 1000, GetParam().timeLimit, std::nullopt}));
    EXPECT_EQ(error.code, GetParam().code) << error.description.toStdString();
    target.expectUntouched();
}

INSTANTIATE_TEST_SUITE_P(Writes, SafeSaveBounds, ::testing::ValuesIn(Bounds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Saves run together (ZORSaveGroup): their journals share a file and its syncs.

// Copies of fixtures saved together, each with a title of its own.
class SavedTogether {
public:
    explicit SavedTogether(std::initializer_list<const char*> fixtures)
        : SavedTogether(std::vector<const char*>(fixtures))
    {
    }
    explicit SavedTogether(const std::vector<const char*>& fixtures)
    {
        for (const char* fixture : fixtures)
            m_targets.push_back(std::make_unique<Target>(fixture));
    }

    // Saves every file on width threads; whether each save answered true.
    std::vector<char> save(int width, const QString& prefix = u"Together"_s) const
    {
        std::vector<char> saved(m_targets.size(), 0);
        ZORSaveGroup().run(qsizetype(m_targets.size()), width, [&](qsizetype i) {
            DQError error;
            saved[size_t(i)] = ZORSafeSave::save(path(i), m_targets[size_t(i)]->expected, tagWriter(title(i, prefix), 30000),
                                                 &error, LargeTags);
            return true;
        });
        return saved;
    }

    qsizetype size() const { return qsizetype(m_targets.size()); }
    const Target& at(qsizetype i) const { return *m_targets[size_t(i)]; }
    QString path(qsizetype i) const { return at(i).path(); }
    static QString title(qsizetype i, const QString& prefix = u"Together"_s)
    {
        return prefix + u"-"_s + QString::number(i);
    }

    // Whether the file holds what it held before, or all of what its save wrote.
    ::testing::AssertionResult isOldOrNew(qsizetype i, const QString& prefix = u"Together"_s) const
    {
        if (readBytes(path(i)) == at(i).before)
            return ::testing::AssertionSuccess();
        if (titleOf(path(i)) != title(i, prefix))
            return ::testing::AssertionFailure() << path(i).toStdString() << " is neither old nor new";
        if (AudioIntegrity::of(path(i)) != AudioIntegrity::of(testsupport::fixturePath(QFileInfo(path(i)).fileName())))
            return ::testing::AssertionFailure() << path(i).toStdString() << " lost its audio";
        return ::testing::AssertionSuccess();
    }

private:
    std::vector<std::unique_ptr<Target>> m_targets;
};

// Stops the save of one file at a stage, as a kill would stop it; the others go on.
class StopTheSaveOf {
public:
    StopTheSaveOf(const QString& path, ZORSafeSave::Stage stage) : m_inode(statusOf(path).st_ino)
    {
        ZORSafeSave::setStageHook([this, stage](ZORSafeSave::Stage reached, int fd) {
            struct stat status {};
            if (reached != stage || ::fstat(fd, &status) != 0 || status.st_ino != m_inode)
                return true;
            m_stopped.store(true);
            return false;
        });
    }
    ~StopTheSaveOf() { ZORSafeSave::setStageHook({}); }
    StopTheSaveOf(const StopTheSaveOf&) = delete;
    StopTheSaveOf& operator=(const StopTheSaveOf&) = delete;
    bool stopped() const { return m_stopped.load(); }

private:
    ino_t m_inode;
    std::atomic<bool> m_stopped{false};
};

TEST(SafeSaveGroup, SavesEveryFileAndFreesItsJournals)
{
    const ScopedStateHome state;
    const SavedTogether files{"wav-id3.wav", "mp3-id3v24.mp3", "flac.flac", "wav-id3.wav", "mp3-id3v24.mp3", "flac.flac",
                              "wav-id3.wav", "wav-id3.wav"};
    const std::vector<char> saved = files.save(4);
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(saved[size_t(i)]) << files.path(i).toStdString();
        EXPECT_EQ(titleOf(files.path(i)), SavedTogether::title(i));
        EXPECT_TRUE(files.isOldOrNew(i));
        files.at(i).expectAlone();
    }
    EXPECT_TRUE(QFile::exists(ZORSaveJournal::slotsFolder() + u"/group-0.orrelby-journal"_s)) << "journalled together";
    EXPECT_EQ(liveJournals(), QStringList());
}

// Saves of one file in one group wait for each other, however the group syncs.
TEST(SafeSaveGroup, TwoSavesOfOneFileBothLand)
{
    const ScopedStateHome state;
    const Target target("wav-id3.wav");
    std::vector<char> saved(2, 0);
    const ZORSafeSave::Checks quick{ZORSafeSave::readSignature, {}, 400000, std::chrono::seconds(5), std::nullopt};
    ZORSaveGroup().run(2, 2, [&](qsizetype i) {
        DQError error;
        saved[size_t(i)] = ZORSafeSave::save(target.path(), std::nullopt, tagWriter(SavedTogether::title(i), 30000), &error, quick);
        return true;
    });
    EXPECT_TRUE(saved[0] && saved[1]);
    EXPECT_TRUE(QStringList({SavedTogether::title(0), SavedTogether::title(1)}).contains(titleOf(target.path())));
    EXPECT_EQ(AudioIntegrity::of(target.path()), AudioIntegrity::of(testsupport::fixturePath(u"wav-id3.wav"_s)));
    EXPECT_EQ(liveJournals(), QStringList());
    target.expectAlone();
}

TEST(SafeSaveGroup, WithoutAFileOfJournalsEachSaveJournalsOnItsOwn)
{
    const ScopedStateHome state;
    ASSERT_TRUE(writeBytes(state.path() + u"/Orrelby"_s, "a file"));
    const SavedTogether files{"wav-id3.wav", "wav-id3.wav", "wav-id3.wav"};
    const std::vector<char> saved = files.save(3);
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(saved[size_t(i)]);
        EXPECT_EQ(titleOf(files.path(i)), SavedTogether::title(i));
        files.at(i).expectAlone();
    }
}

// Where a save of a group is killed.
struct GroupStage {
    ZORSafeSave::Stage stage;
    const char* name;
};

void PrintTo(const GroupStage& stage, std::ostream* os)
{
    *os << stage.name;
}

const GroupStage GroupStages[] = {{ZORSafeSave::Stage::GroupJournalWritten, "BeforeTheGroupSync"},
                                  {ZORSafeSave::Stage::JournalSynced, "AfterTheGroupSync"},
                                  {ZORSafeSave::Stage::PartWritten, "AfterAPart"},
                                  {ZORSafeSave::Stage::FileSynced, "AfterTheFileSync"}};

// One save of a group is killed at a stage while the others run on and finish: the file of
// journals stays, as the killed process would leave it.
class SafeSaveGroupKill : public ::testing::TestWithParam<GroupStage> {
protected:
    static constexpr qsizetype Killed = 2;

    void killOne()
    {
        const StopTheSaveOf kill(files.path(Killed), GetParam().stage);
        const std::vector<char> saved = files.save(3);
        ASSERT_TRUE(kill.stopped());
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_EQ(bool(saved[size_t(i)]), i != Killed) << files.path(i).toStdString();
        ASSERT_EQ(liveJournals().size(), 1);
    }

    const ScopedStateHome state;
    const SavedTogether files{"wav-id3.wav", "wav-id3.wav", "wav-id3.wav", "wav-id3.wav", "wav-id3.wav"};
};

TEST_P(SafeSaveGroupKill, LeavesEveryFileOldOrNewAfterTheRecovery)
{
    killOne();
    EXPECT_EQ(ZORSafeSave::recoverLeftovers(), QStringList());
    EXPECT_EQ(readBytes(files.path(Killed)), files.at(Killed).before);
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(files.isOldOrNew(i));
        files.at(i).expectAlone();
    }
    EXPECT_EQ(liveJournals(), QStringList());
}

TEST_P(SafeSaveGroupKill, LeavesAnotherProgramsLaterEditAndSaysSo)
{
    killOne();
    // Another program edits a file whose save in the group was done.
    const QString edited = files.path(0);
    const qsizetype tag = readBytes(edited).indexOf("ID3");
    ASSERT_GT(tag, 0);
    {
        QFile file(edited);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(tag + 20));
        ASSERT_EQ(file.write("another program's edit"), 22);
    }
    const QByteArray edit = readBytes(edited);

    const QStringList told = ZORSafeSave::recoverLeftovers();
    EXPECT_EQ(readBytes(edited), edit);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(u"“"_s + edited + u"” was left as it is"_s)) << told.first().toStdString();
    const QStringList kept = QDir(ZORSaveJournal::keptFolder()).entryList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(told.first().contains(kept.first())) << told.first().toStdString();
    EXPECT_EQ(readBytes(files.path(Killed)), files.at(Killed).before);
    for (qsizetype i = 1; i < files.size(); ++i)
        EXPECT_TRUE(files.isOldOrNew(i));
    EXPECT_EQ(liveJournals(), QStringList());
    EXPECT_EQ(ZORSafeSave::recoverLeftovers(), QStringList()) << "told once";
}

// The file of journals of a finished group is used again: none of its old journals comes back.
TEST_P(SafeSaveGroupKill, GivesBackNoJournalOfAnEarlierGroup)
{
    const SavedTogether earlier{"wav-id3.wav", "wav-id3.wav", "wav-id3.wav", "wav-id3.wav", "wav-id3.wav", "wav-id3.wav",
                                "wav-id3.wav", "wav-id3.wav"};
    const std::vector<char> saved = earlier.save(4, u"Earlier"_s);
    ASSERT_TRUE(std::all_of(saved.begin(), saved.end(), [](char one) { return one; }));
    killOne();
    EXPECT_EQ(ZORSafeSave::recoverLeftovers(), QStringList());
    for (qsizetype i = 0; i < earlier.size(); ++i)
        EXPECT_EQ(titleOf(earlier.path(i)), SavedTogether::title(i, u"Earlier"_s));
    EXPECT_EQ(readBytes(files.path(Killed)), files.at(Killed).before);
    EXPECT_EQ(liveJournals(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Kills, SafeSaveGroupKill, ::testing::ValuesIn(GroupStages),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// A group's saves go in rounds: every running save's journal written, one sync of them all,
// then each file written and synced.

using SyncFor = ZORFileIO::SyncFor;

// The syncs asked of the disk since it was made, by what they were for.
class SyncsSince {
public:
    SyncsSince()
        : m_start(now())
    {
    }
    quint64 of(SyncFor what) const { return now()[size_t(what)] - m_start[size_t(what)]; }

private:
    static std::array<quint64, 4> now()
    {
        return {ZORFileIO::syncCount(SyncFor::Journal), ZORFileIO::syncCount(SyncFor::Data),
                ZORFileIO::syncCount(SyncFor::Release), ZORFileIO::syncCount(SyncFor::Folder)};
    }
    std::array<quint64, 4> m_start;
};

// Long enough that a group which waited it out stands out in the time it took.
constexpr std::chrono::seconds LongGathering(20);

// What the save in the middle of a group does.
enum class Middle { Saves, Fails, Rewrites, Cancels };

struct GroupCase {
    Middle middle;
    const char* name;
};

void PrintTo(const GroupCase& groupCase, std::ostream* os) { *os << groupCase.name; }

const GroupCase GroupCases[] = {{Middle::Saves, "AllSave"},
                                {Middle::Fails, "OneFails"},
                                {Middle::Rewrites, "OneIsRewritten"},
                                {Middle::Cancels, "OneCancels"}};

class SafeSaveGroupRounds : public ::testing::TestWithParam<GroupCase> {
protected:
    static constexpr qsizetype Count = 24;
    static constexpr qsizetype InTheMiddle = 9;
    static constexpr int Width = 4;

    static std::vector<const char*> fixtures()
    {
        std::vector<const char*> names(size_t(Count), "wav-id3.wav");
        // Its tags grow past the audio's start, so its save rewrites it.
        if (GetParam().middle == Middle::Rewrites)
            names[size_t(InTheMiddle)] = "mp3-id3v24.mp3";
        return names;
    }

    // Saves every file in one group that would wait long for its journals; whether each save
    // answered true, and the time it took.
    std::vector<char> save()
    {
        std::vector<char> saved(size_t(Count), 0);
        std::mutex mutex;
        QElapsedTimer timer;
        timer.start();
        ZORSaveGroup(LongGathering).run(Count, Width, [&](qsizetype i) {
            {
                const std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
            const bool middle = i == InTheMiddle;
            const ZORSafeSave::WriteStep fail = [](TagLib::IOStream*, DQError* error) {
                DQSetError(error, u"test"_s, 1, u"refused"_s);
                return false;
            };
            DQError error;
            saved[size_t(i)]
                = ZORSafeSave::save(files.path(i), std::nullopt,
                                    middle && GetParam().middle == Middle::Fails
                                        ? fail
                                        : tagWriter(SavedTogether::title(i),
                                                    middle && GetParam().middle == Middle::Rewrites ? 300000 : 30000),
                                    &error, LargeTags);
            return !(middle && GetParam().middle == Middle::Cancels);
        });
        tookMs = timer.elapsed();
        return saved;
    }

    const ScopedStateHome state;
    const SavedTogether files{fixtures()};
    std::set<std::thread::id> threads;
    qint64 tookMs = 0;
};

TEST_P(SafeSaveGroupRounds, SyncsTheJournalsOncePerRoundAndEachFileOnce)
{
    const ino_t middleInode = statusOf(files.path(InTheMiddle)).st_ino;
    const SyncsSince syncs;
    const std::vector<char> saved = save();
    const qsizetype savedCount = std::count(saved.begin(), saved.end(), 1);

    // No save waited for one that was not coming.
    EXPECT_LT(tookMs, std::chrono::milliseconds(LongGathering).count() / 2);
    ASSERT_FALSE(threads.empty());
    const quint64 rounds = quint64((Count + qsizetype(threads.size()) - 1) / qsizetype(threads.size()));
    EXPECT_LE(syncs.of(SyncFor::Journal), rounds + 2) << threads.size() << " threads";
    EXPECT_GE(syncs.of(SyncFor::Journal), 1u);
    EXPECT_EQ(syncs.of(SyncFor::Data), quint64(savedCount)) << "one sync of each saved file";
    EXPECT_LE(syncs.of(SyncFor::Release), 2u);

    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_TRUE(files.isOldOrNew(i));
        EXPECT_EQ(bool(saved[size_t(i)]), titleOf(files.path(i)) == SavedTogether::title(i))
            << files.path(i).toStdString();
        files.at(i).expectAlone();
    }
    switch (GetParam().middle) {
    case Middle::Saves:
        EXPECT_EQ(savedCount, Count);
        break;
    case Middle::Fails:
        EXPECT_EQ(savedCount, Count - 1);
        EXPECT_FALSE(saved[size_t(InTheMiddle)]);
        EXPECT_EQ(readBytes(files.path(InTheMiddle)), files.at(InTheMiddle).before);
        break;
    case Middle::Rewrites:
        EXPECT_EQ(savedCount, Count);
        EXPECT_NE(statusOf(files.path(InTheMiddle)).st_ino, middleInode) << "rewritten";
        break;
    case Middle::Cancels:
        // Those begun went on; no more began after it.
        EXPECT_TRUE(saved[size_t(InTheMiddle)]);
        EXPECT_LT(savedCount, Count);
        break;
    }
    EXPECT_EQ(liveJournals(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Middles, SafeSaveGroupRounds, ::testing::ValuesIn(GroupCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A save of one file syncs its journal and the file when it writes in place, and the file and
// its folder when a working copy takes the file's name; what it leaves to a worker counts too.
struct SingleSave {
    const char* fixture;
    int commentSize;
    bool inPlace;
    const char* name;
};

void PrintTo(const SingleSave& single, std::ostream* os) { *os << single.name; }

const SingleSave SingleSaves[] = {{"wav-id3.wav", 100, true, "WavInPlace"},
                                  {"m4a-aac.m4a", 100, true, "M4aInPlace"},
                                  {"mp3-id3v24.mp3", 300000, false, "Mp3Rewritten"}};

class SafeSaveSingleSyncs : public ::testing::TestWithParam<SingleSave> {};

TEST_P(SafeSaveSingleSyncs, SyncsAtMostTheJournalAndTheFileOrTheFileAndItsFolder)
{
    constexpr int Saves = 3;
    const ScopedStateHome state;
    const Target target(GetParam().fixture);
    ASSERT_TRUE(platform::Workers::waitForIdle(10000));
    for (int i = 0; i < Saves; ++i) {
        // Each save of the grown tags starts from the file as it was, with no room for them.
        if (!GetParam().inPlace) {
            ASSERT_TRUE(writeBytes(target.path(), target.before));
        }
        const ino_t inode = statusOf(target.path()).st_ino;
        const QString title = u"Synced %1"_s.arg(i);
        const SyncsSince syncs;
        DQError error;
        ASSERT_TRUE(
            ZORSafeSave::save(target.path(), std::nullopt, tagWriter(title, GetParam().commentSize), &error, LargeTags))
            << error.description.toStdString();
        ASSERT_TRUE(platform::Workers::waitForIdle(10000));
        ASSERT_EQ(statusOf(target.path()).st_ino == inode, GetParam().inPlace) << "save " << i;
        EXPECT_EQ(titleOf(target.path()), title);
        EXPECT_EQ(syncs.of(SyncFor::Data), 1u) << "save " << i;
        EXPECT_EQ(syncs.of(SyncFor::Release), 0u) << "save " << i;
        if (GetParam().inPlace) {
            EXPECT_EQ(syncs.of(SyncFor::Journal), 1u) << "save " << i;
            EXPECT_EQ(syncs.of(SyncFor::Folder), 0u) << "save " << i;
        } else {
            EXPECT_EQ(syncs.of(SyncFor::Journal), 0u) << "save " << i;
            // The rename, and the first time the folder is noted for the recovery.
            EXPECT_EQ(syncs.of(SyncFor::Folder), i == 0 ? 2u : 1u) << "save " << i;
        }
        EXPECT_EQ(liveJournals(), QStringList());
    }
    EXPECT_EQ(AudioIntegrity::of(target.path()),
              AudioIntegrity::of(testsupport::fixturePath(QString::fromUtf8(GetParam().fixture))));
    target.expectAlone();
}

INSTANTIATE_TEST_SUITE_P(Saves, SafeSaveSingleSyncs, ::testing::ValuesIn(SingleSaves),
                         [](const auto& info) { return std::string(info.param.name); });

// A kill once the group's journals are synced and before any file is written: every file
// comes back as it was.
TEST(SafeSaveGroup, AKillAfterTheSharedSyncLeavesEveryFileOld)
{
    const ScopedStateHome state;
    const SavedTogether files{"wav-id3.wav", "wav-id3.wav", "wav-id3.wav", "wav-id3.wav", "wav-id3.wav", "wav-id3.wav"};
    std::atomic<int> syncsStopped{0};
    std::vector<char> saved(size_t(files.size()), 1);
    {
        const StopAt kill(ZORSafeSave::Stage::GroupSynced, [&](int) { ++syncsStopped; });
        ZORSaveGroup(LongGathering).run(files.size(), int(files.size()), [&](qsizetype i) {
            DQError error;
            saved[size_t(i)] = ZORSafeSave::save(files.path(i), files.at(i).expected,
                                                 tagWriter(SavedTogether::title(i), 30000), &error, LargeTags);
            return true;
        });
    }
    EXPECT_TRUE(std::none_of(saved.begin(), saved.end(), [](char one) { return one; }));
    ASSERT_GE(syncsStopped.load(), 1);
    EXPECT_LT(syncsStopped.load(), files.size()) << "the journals were synced together";
    for (qsizetype i = 0; i < files.size(); ++i)
        EXPECT_EQ(readBytes(files.path(i)), files.at(i).before) << "nothing written after the kill";
    ASSERT_EQ(liveJournals().size(), 1);

    EXPECT_EQ(ZORSafeSave::recoverLeftovers(), QStringList());
    for (qsizetype i = 0; i < files.size(); ++i) {
        EXPECT_EQ(readBytes(files.path(i)), files.at(i).before);
        files.at(i).expectAlone();
    }
    EXPECT_EQ(liveJournals(), QStringList());
}

} // namespace
