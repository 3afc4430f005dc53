/*
 * Runs four save rules over each fixture in the list: nothing is written without an edit, an edit
 * leaves the audio alone, a save to another path spares the source, and a failed save changes
 * nothing. Each test works on its own copy, opens it through the manager, and compares bytes or an
 * audio fingerprint taken beforehand with the state after saveNew(). Since saveNew() answers false
 * both for nothing to write and for a failure, the tests also look at the dirty flag or the bytes.
 */
#include "engine/ZORAudioFileMgr.h"

#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

// The save rules every container shares, over one fixture per container.

namespace {

using testsupport::AudioIntegrity;
using testsupport::FixtureCopy;
using testsupport::readBytes;

// A file no one may replace, root included: read-only and, for root, immutable.
class LockedFile {
public:
    explicit LockedFile(const QString& path) : m_path(path)
    {
        ::chmod(QFile::encodeName(m_path).constData(), 0444);
        // Permission bits do not stop root from writing, so root needs the stronger lock.
        if (::geteuid() == 0)
            testsupport::setImmutable(m_path, true);
    }
    ~LockedFile()
    {
        // The immutable flag has to go first: while it is set, the chmod below would fail and the
        // file would stay read-only.
        if (::geteuid() == 0)
            testsupport::setImmutable(m_path, false);
        ::chmod(QFile::encodeName(m_path).constData(), 0644);
    }
    // A copy's destructor would unlock the file while the first object still counts on the lock.
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Asks the system, since the constructor does not check whether its calls worked.
    bool holds() const { return ::access(QFile::encodeName(m_path).constData(), W_OK) != 0; }

private:
    QString m_path;
};

class ZORContainerSave : public ::testing::TestWithParam<const char*> {
protected:
    static ZORAudioFilePtr open(const QString& path) { return ZORAudioFileMgr::createAudioFileWithPath(path, true); }
};

TEST_P(ZORContainerSave, UnchangedValuesWriteNothing)
{
    const FixtureCopy copy(GetParam());
    const QByteArray before = readBytes(copy.path());
    const ZORAudioFilePtr file = open(copy.path());
    file->refreshIsDirty();
    DQError error;
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_EQ(readBytes(copy.path()), before);
}

TEST_P(ZORContainerSave, AnEditKeepsTheAudio)
{
    const FixtureCopy copy(GetParam());
    // Taken before the edit, as the save below overwrites the only copy.
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(copy.path());
    const ZORAudioFilePtr file = open(copy.path());
    file->setter(QStringLiteral("title"), QStringLiteral("A rather longer title than the fixture had, to move the audio"));
    file->setValues(ZORValueChanges().setArtwork(ZORAudioFile::AlbumImgList{
        ZORAudioAlbumImgItem::itemWithImgFile(testsupport::fixturePath(QStringLiteral("cover.jpg")))}));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    EXPECT_FALSE(file->isDirty());
    EXPECT_EQ(AudioIntegrity::of(copy.path()), audio);
    const ZORAudioFilePtr reread = open(copy.path());
    EXPECT_EQ(reread->title(), file->title());
    // Setting the artwork replaces the whole list, so one picture is right however many the
    // fixture had.
    EXPECT_EQ(reread->albumImgs().size(), 1);
}

TEST_P(ZORContainerSave, SavingIntoACopyLeavesTheSource)
{
    const FixtureCopy source(GetParam());
    const QByteArray before = readBytes(source.path());
    // The prefix keeps the extension: "flac.flac" becomes "copy-flac.flac".
    const QString target = source.dir() + QStringLiteral("/copy-") + QString::fromUtf8(GetParam());
    ASSERT_TRUE(QFile::copy(source.path(), target));
    const ZORAudioFilePtr file = open(source.path());
    file->setter(QStringLiteral("title"), QStringLiteral("Only in the copy"));
    DQError error;
    ASSERT_TRUE(file->saveNew(target, &error)) << error.description.toStdString();
    EXPECT_EQ(readBytes(source.path()), before);
    EXPECT_EQ(open(target)->title(), u"Only in the copy"_s);
}

TEST_P(ZORContainerSave, AnUnwritableTargetAnswersNoAndStaysDirty)
{
    const FixtureCopy copy(GetParam());
    const QByteArray before = readBytes(copy.path());
    const ZORAudioFilePtr file = open(copy.path());
    file->setter(QStringLiteral("title"), QStringLiteral("Never written"));
    // Locked only once the file is open and edited. Declared after the copy, it is destroyed
    // before it, so the file is unlocked again when the copy goes, also when the test is skipped.
    const LockedFile locked(copy.path());
    if (!locked.holds())
        GTEST_SKIP() << "the file system cannot lock a file";
    DQError error;
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    // The edit is still pending, so the same object can be saved again later.
    EXPECT_TRUE(file->isDirty());
    EXPECT_EQ(readBytes(copy.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Containers, ZORContainerSave,
                         ::testing::Values("wma.wma", "m4a-aac.m4a", "mp4-video.m4v", "mp4-untagged.m4a", "flac.flac",
                                           "ogg-flac.oga", "ogg-vorbis.ogg", "ogg-speex.ogg", "wav-plain.wav",
                                           "wav-info.wav", "wav-id3.wav", "aiff.aiff", "tta.tta", "ape.ape",
                                           "musepack.mpc"),
                         [](const auto& info) {
                             return QString::fromUtf8(info.param).replace(u'.', u'_').replace(u'-', u'_').toStdString();
                         });

} // namespace
