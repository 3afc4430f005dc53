#include "LyricEditorTestSupport.h"

#include "Editor/Quenlit/DQLRCTextView.h"
#include "Editor/Quenlit/DQQuenlitViewCtl.h"
#include "engine/ZORAudioFileMgr.h"
#include "platform/core/DQError.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTextCursor>

using namespace editortest;

namespace {

// The lyric as mutagen reads it from the file.
QString lyricReadByMutagen(const QString& path)
{
    QProcess process;
    const QString script = QStringLiteral(ORRELBY_EDITOR_TESTS_DIR "/read-lyric.py");
    process.start(QStringLiteral("/usr/bin/python3"), {script, path});
    const bool finished = process.waitForFinished(30000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << process.readAllStandardError().constData();
    return QString::fromUtf8(process.readAllStandardOutput());
}

class LyricRoundTrip : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { unloadSharedPlayer(); }
    void TearDown() override { unloadSharedPlayer(); }
};

TEST_P(LyricRoundTrip, AnEditedLyricIsReadBackExactly)
{
    testsupport::FixtureCopy copy(QString::fromUtf8(GetParam()));
    const testsupport::AudioIntegrity::Fingerprint audio = testsupport::AudioIntegrity::of(copy.path());
    ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file);

    FakeQuenlitMainCtl main;
    DQQuenlitViewCtl editor;
    editor.setMainCtl(&main);
    editor.flushWithAudioItem(file);
    QTextCursor all(editor.textView()->document());
    all.select(QTextCursor::Document);
    all.insertText(QString::fromUtf8("  Somebody  \n\xC3\x9Cn\xC3\xAF\x63ode \xF0\x9F\x98\x80 line\nlast line"));
    editor.textView()->moveCursor(QTextCursor::Start);
    editor.insertArtistTag();
    editor.updatePlayerProgress(62.5);
    editor.insertTimeTag();
    editor.adjustTimeTag(1.0);
    editor.downClicked();
    const QString expected =
        QString::fromUtf8("[ar:Somebody]\n[01:03.50]\xC3\x9Cn\xC3\xAF\x63ode \xF0\x9F\x98\x80 line\nlast line");
    ASSERT_EQ(file->lyric(), expected);
    ASSERT_TRUE(file->isDirty());

    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    EXPECT_EQ(lyricReadByMutagen(copy.path()), expected);
    ZORAudioFilePtr reread = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->lyric(), expected);
    EXPECT_EQ(testsupport::AudioIntegrity::of(copy.path()), audio);
}

INSTANTIATE_TEST_SUITE_P(Containers, LyricRoundTrip, ::testing::Values("mp3-id3v24.mp3", "m4a-aac.m4a", "flac.flac"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return QString::fromUtf8(info.param).section(u'.', -1).toStdString();
                         });

} // namespace
