// A save in place killed at each of its writes in turn, as a kill may land on any of them:
// the next start must put every file back whole, as it was or as the save left it.

#include "engine/save/ZORSafeSave.h"
#include "engine/save/ZORSaveJournal.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/save/KillAtWrite.h"
#include "tests/engine/save/SafeSaveTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

using testsupport::readBytes;
using testsupport::writeBytes;
using namespace safesavetest;

namespace {

// A title that makes the tags grow, and one as long as the fixtures' own, for the containers
// whose tags have no room to grow into (an AIFF file's NAME chunk holds the title too).
const char* const Longer = "A title long enough to make the tags grow";
const char* const AsLong = "Another Title";

// The bytes of a fixture as TagLib saves it once, with the padding it gives its tags, so that
// a longer title fits in place. The M4A fixture takes one as it stands.
QByteArray paddedBytes(const QString& folder, const QString& fixture)
{
    const QString path = folder + u"/padded-"_s + fixture;
    if (!QFile::copy(testsupport::fixturePath(fixture), path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (!fixture.endsWith(u".m4a"_s)) {
        TagLib::FileRef file(QFile::encodeName(path).constData());
        file.tag()->setComment("padded by a first save");
        if (!file.save())
            return {};
    }
    const QByteArray bytes = readBytes(path);
    QFile::remove(path);
    return bytes;
}

// Copies of fixtures saved together by the save helper, with what each held before the save
// and after a save that was not stopped.
class KilledSave {
public:
    KilledSave(const std::vector<const char*>& fixtures, const char* title)
        : m_title(QString::fromUtf8(title))
    {
        for (const char* fixture : fixtures) {
            const QString name = QString::fromUtf8(fixture);
            m_paths.append(m_folder.path() + u"/"_s + QString::number(m_paths.size()) + u"-"_s + name);
            m_before.append(paddedBytes(m_helperTemporary.path(), name));
            EXPECT_FALSE(m_before.last().isEmpty()) << fixture;
        }
    }

    const QStringList& paths() const { return m_paths; }
    const QByteArray& before(qsizetype i) const { return m_before[i]; }
    const QByteArray& saved(qsizetype i) const { return m_saved[i]; }
    QString folder() const { return m_folder.path(); }

    // Puts the files back as they were before the save.
    void reset() const
    {
        for (qsizetype i = 0; i < m_paths.size(); ++i)
            ASSERT_TRUE(writeBytes(m_paths[i], m_before[i]));
    }
    // Runs the save, killed as it enters its killAt-th write (0: never).
    killatwrite::Run save(int killAt) const
    {
        // What the killed helper leaves in its temporary folder goes with this one.
        const QByteArray temporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_helperTemporary.path()));
        const killatwrite::Run run = killatwrite::run(QString::fromUtf8(ORRELBY_SAVE_HELPER),
                                                      QStringList{u"title"_s, m_title} + m_paths, killAt);
        if (temporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", temporary);
        return run;
    }
    // Saves without a stop, keeps what that leaves, and answers how many writes it took.
    int saveWhole()
    {
        reset();
        std::vector<ino_t> inodes;
        for (const QString& path : std::as_const(m_paths))
            inodes.push_back(statusOf(path).st_ino);
        const killatwrite::Run run = save(0);
        EXPECT_EQ(run.exitCode, 0) << "saved";
        for (qsizetype i = 0; i < m_paths.size(); ++i) {
            m_saved.append(readBytes(m_paths[i]));
            EXPECT_NE(m_saved[i], m_before[i]) << m_paths[i].toStdString();
            EXPECT_EQ(statusOf(m_paths[i]).st_ino, inodes[size_t(i)])
                << m_paths[i].toStdString() << " written in place";
        }
        return run.writes;
    }

private:
    QString m_title;
    QTemporaryDir m_folder;
    QTemporaryDir m_helperTemporary;
    QStringList m_paths;
    QList<QByteArray> m_before;
    QList<QByteArray> m_saved;
};

// Rolls back what killed saves left, as a start does, and answers what the user is told.
QStringList recover(const QString& folder)
{
    QStringList told = ZORSafeSave::recoverLeftovers();
    told.append(ZORSafeSave::recoverFolder(folder));
    return told;
}

struct Sweep {
    const char* name;
    std::vector<const char*> fixtures;
    const char* title = Longer;
};

void PrintTo(const Sweep& sweep, std::ostream* os) { *os << sweep.name; }

// The kills need the save helper traced.
class TracedSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const std::optional<QString> refused = killatwrite::tracingRefused())
            GTEST_SKIP() << refused->toStdString();
    }
};

class SafeSaveKillSweep : public TracedSave, public ::testing::WithParamInterface<Sweep> {};

TEST_P(SafeSaveKillSweep, EveryKillIsRolledBackOrLeavesTheSavedFile)
{
    const ScopedStateHome state;
    KilledSave save(GetParam().fixtures, GetParam().title);
    const int writes = save.saveWhole();
    ASSERT_GT(writes, 0);
    for (qsizetype i = 0; i < save.paths().size(); ++i) {
        const std::optional<QJsonObject> fields = testsupport::nativeTagFields(save.paths()[i]);
        ASSERT_TRUE(fields) << save.paths()[i].toStdString() << " read by mutagen";
        EXPECT_TRUE(QJsonDocument(*fields).toJson().contains(GetParam().title)) << save.paths()[i].toStdString();
    }
    for (int killAt = 1; killAt <= writes; ++killAt) {
        save.reset();
        // The writes of a group's threads may come in another order, and their number vary.
        if (!save.save(killAt).killed)
            continue;
        EXPECT_EQ(recover(save.folder()), QStringList()) << "killed at write " << killAt;
        for (qsizetype i = 0; i < save.paths().size(); ++i) {
            const QByteArray now = readBytes(save.paths()[i]);
            EXPECT_TRUE(now == save.before(i) || now == save.saved(i))
                << save.paths()[i].toStdString() << " killed at write " << killAt << " of " << writes;
        }
        EXPECT_EQ(liveJournals(), QStringList()) << "killed at write " << killAt;
        EXPECT_EQ(QDir(ZORSaveJournal::keptFolder()).entryList(QDir::Files), QStringList())
            << "killed at write " << killAt;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Containers, SafeSaveKillSweep,
    ::testing::Values(Sweep{"MP3", {"mp3-id3v24.mp3"}}, Sweep{"M4A", {"m4a-aac.m4a"}}, Sweep{"FLAC", {"flac.flac"}},
                      Sweep{"Ogg", {"ogg-vorbis.ogg"}, AsLong}, Sweep{"WAV", {"wav-id3.wav"}},
                      Sweep{"AIFF", {"aiff.aiff"}, AsLong}, Sweep{"APE", {"ape.ape"}}, Sweep{"MPC", {"musepack.mpc"}},
                      Sweep{"WMA", {"wma.wma"}, AsLong}, Sweep{"TTA", {"tta.tta"}},
                      Sweep{"SaveAll", {"m4a-aac.m4a", "mp3-id3v24.mp3", "flac.flac", "m4a-aac.m4a", "wav-id3.wav"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A byte of a part the killed save wrote, or was about to write, that holds neither its old
// value nor the new one is another program's: recovery leaves the file as it is and says so.
using SafeSaveKillSweepEdit = TracedSave;

TEST_F(SafeSaveKillSweepEdit, AByteNeitherOldNorNewIsLeftAlone)
{
    const ScopedStateHome state;
    KilledSave save({"m4a-aac.m4a"}, Longer);
    const int writes = save.saveWhole();
    const QString& path = save.paths().first();
    const QByteArray& before = save.before(0);
    const QByteArray& saved = save.saved(0);
    for (int killAt = 1; killAt <= writes; ++killAt) {
        save.reset();
        ASSERT_TRUE(save.save(killAt).killed);
        QByteArray torn = readBytes(path);
        if (torn == before || torn == saved) {
            EXPECT_EQ(recover(save.folder()), QStringList());
            continue;
        }
        // Where the save changes a byte, another program gives it a third value.
        const qsizetype length = std::min({torn.size(), before.size(), saved.size()});
        qsizetype at = 0;
        while (at < length && before[at] == saved[at])
            ++at;
        ASSERT_LT(at, length);
        char third = 0;
        while (third == before[at] || third == saved[at])
            ++third;
        torn[at] = third;
        ASSERT_TRUE(writeBytes(path, torn));

        const QStringList told = recover(save.folder());
        ASSERT_EQ(told.size(), 1) << "killed at write " << killAt;
        EXPECT_TRUE(told.first().contains(u"was left as it is"_s)) << told.first().toStdString();
        EXPECT_EQ(readBytes(path), torn);
        EXPECT_EQ(QDir(ZORSaveJournal::keptFolder()).entryList(QDir::Files).size(), 1);
        EXPECT_EQ(liveJournals(), QStringList());
        return;
    }
    FAIL() << "no kill left the file between its old and its new bytes";
}

} // namespace
