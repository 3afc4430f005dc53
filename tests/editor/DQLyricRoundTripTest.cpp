/*
 * Drives lyric edits through the real editor and panel widgets into a temporary copy of an audio
 * file, saves it, and checks the result twice: with a Python script run as a separate process, and
 * by loading the file anew. The outside reader matters because a writing mistake mirrored in the
 * program's own reader would otherwise go unnoticed. A fingerprint of the audio, taken before the
 * program saves, is compared at the end to show that only tags changed. The shared player is
 * unloaded before and after each test, since it outlives a single test.
 */
#include "EditorTestSupport.h"
#include "LyricEditorTestSupport.h"

#include "Editor/DQLyricsViewController.h"
#include "Editor/Quenlit/DQLRCTextView.h"
#include "Editor/Quenlit/DQQuenlitViewCtl.h"
#include "app/controls/DQMyTextView.h"
#include "engine/ZORAudioFileMgr.h"
#include "platform/core/DQError.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTextCursor>

using namespace editortest;
using namespace Qt::Literals::StringLiterals;

namespace {

// The lyric as mutagen reads it from the file.
QString lyricReadByMutagen(const QString& path)
{
    QProcess process;
    const QString script = QStringLiteral(ORRELBY_EDITOR_TESTS_DIR "/read-lyric.py");
    process.start(QStringLiteral("/usr/bin/python3"), {script, path});
    const bool finished = process.waitForFinished(30000);
    // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
    // value. After a failure the caller still gets whatever the script printed, so its own
    // comparison fails as well.
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << process.readAllStandardError().constData();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Sets the lyric of the file with mutagen.
void writeLyricWithMutagen(const QString& path, const QString& lyric)
{
    QProcess process;
    const QString script = QStringLiteral(ORRELBY_EDITOR_TESTS_DIR "/write-lyric.py");
    process.start(QStringLiteral("/usr/bin/python3"), {script, path});
    process.write(lyric.toUtf8());
    // Gives the script the end of its input. A script that reads standard input to its end would
    // otherwise wait until the 30 seconds below run out.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(30000);
    // An ASSERT in a helper leaves only the helper, not the test that called it; the caller
    // therefore reads the lyric back before relying on it.
    ASSERT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << process.readAllStandardError().constData();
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
    // The first line has blanks on both sides so that wrapping it in a tag must trim them. The
    // letter c is written as \x63 because a hex escape takes in every hex digit that follows: \xAF
    // directly before a plain c would be read as one longer escape.
    all.insertText(QString::fromUtf8("  Somebody  \n\xC3\x9Cn\xC3\xAF\x63ode \xF0\x9F\x98\x80 line\nlast line"));
    editor.textView()->moveCursor(QTextCursor::Start);
    // The caret must be on the first line here. Inserting the tag moves it on to the second line,
    // which is why the time tag below lands there without another caret move.
    editor.insertArtistTag();
    // 62.5 seconds is 01:02.50, the time the next tag takes; the shift by 1.0 then makes it
    // 01:03.50. The progress has to be set before the tag is inserted.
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
    // Compared after all reading is done, on the saved file: the tags have grown, yet the audio
    // must be the same as before the save.
    EXPECT_EQ(testsupport::AudioIntegrity::of(copy.path()), audio);
}

INSTANTIATE_TEST_SUITE_P(Containers, LyricRoundTrip, ::testing::Values("mp3-id3v24.mp3", "m4a-aac.m4a", "flac.flac"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Names each case by the file's extension, such as flac. The whole
                             // name will not do, as GoogleTest allows no dots or hyphens in a test
                             // name.
                             return QString::fromUtf8(info.param).section(u'.', -1).toStdString();
                         });

} // namespace

namespace {

const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// A lyric of about 1,800 characters in a Latin script, with an emoji (two UTF-16 units) in
// each line.
QString longLyric()
{
    QString lyric;
    // The length is tested before a line is added, so the result is at least 1800 UTF-16 units and
    // runs over by less than one line. It ends with a newline, which the round trip has to keep
    // too.
    for (int line = 0; lyric.size() < 1800; ++line)
        lyric
            += QString::fromUtf8("Line %1, \xC3\xBC\x62\x65r the singer\xE2\x80\x99s words ").arg(line) + Emoji + u'\n';
    return lyric;
}

struct LongLyricCase {
    const char* name;
    QString lyric;
};

// Prints the name alone, so that a failure message does not carry the whole lyric.
void PrintTo(const LongLyricCase& c, std::ostream* os) { *os << c.name; }

// Lyrics the value maps hold compactly, and lyrics about the length from which they do.
const LongLyricCase LongLyrics[] = {
    {"Long", longLyric()},
    {"OneShortOfCompact", QString(ZORTagText::CompactFrom - 1, u'x')},
    {"JustCompact", QString(ZORTagText::CompactFrom, u'x')},
    {"EmojiAcrossTheThreshold", QString(ZORTagText::CompactFrom - 1, u'x') + Emoji},
};

class LongLyricRoundTrip : public ::testing::TestWithParam<std::tuple<const char*, LongLyricCase>> {
protected:
    void SetUp() override
    {
        silenceSaveAllTip();
        unloadSharedPlayer();
    }
    void TearDown() override { unloadSharedPlayer(); }
};

// A lyric another program wrote comes through the load, the lyrics panel, an edit and its undo
// and a save of another field exactly; an edit of it is saved exactly.
TEST_P(LongLyricRoundTrip, ComesThroughLoadEditUndoAndSaveUnchanged)
{
    const auto& [fixture, c] = GetParam();
    testsupport::FixtureCopy copy(QString::fromUtf8(fixture));
    writeLyricWithMutagen(copy.path(), c.lyric);
    // Makes sure the starting point is exact. Without it, a character lost by the writing script
    // would look like a fault of the load.
    ASSERT_EQ(lyricReadByMutagen(copy.path()), c.lyric);
    const testsupport::AudioIntegrity::Fingerprint audio = testsupport::AudioIntegrity::of(copy.path());
    ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->lyric(), c.lyric);
    // The size counts UTF-16 units and the threshold itself is already compact. An emoji after
    // CompactFrom - 1 letters gives CompactFrom + 1 units, with the threshold falling between the
    // two halves of the emoji.
    EXPECT_EQ(file->dicReadInfo().value(u"lyric"_s).isCompact(), c.lyric.size() >= ZORTagText::CompactFrom);

    DQLyricsViewController panel;
    panel.view();
    panel.flushWithAudioItems({file});
    EXPECT_EQ(panel.txtContent()->toPlainText(), c.lyric);
    QTextCursor end = panel.txtContent()->textCursor();
    // The caret is put at the end so that the typed text is appended, which the expected value
    // below relies on.
    end.movePosition(QTextCursor::End);
    panel.txtContent()->setTextCursor(end);
    panel.txtContent()->insertPlainText(u"one more line "_s + Emoji);
    EXPECT_EQ(file->lyric(), c.lyric + u"one more line "_s + Emoji);
    EXPECT_TRUE(file->isDirty());
    panel.txtContent()->undo();
    EXPECT_EQ(file->lyric(), c.lyric);
    EXPECT_FALSE(file->isDirty());
    // Undo has to bring back equality with the value read from the file, not just the visible
    // text: neither the file nor this field may still count as changed.
    EXPECT_FALSE(file->fieldChanged(u"lyric"_s));

    // Changes a different field, so that the save has something to write while the lyric must pass
    // through untouched.
    ASSERT_TRUE(file->setter(u"title"_s, u"Another title"_s));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    EXPECT_EQ(lyricReadByMutagen(copy.path()), c.lyric);

    // Replaces the first letter, one unit, by an emoji of two, so the lyric grows by one. The case
    // one short of the threshold thereby reaches it exactly: CompactFrom - 1 - 1 + 2 =
    // CompactFrom.
    const QString edited = Emoji + c.lyric.mid(1);
    panel.flushWithAudioItems({file});
    panel.txtContent()->selectAll();
    panel.txtContent()->insertPlainText(edited);
    EXPECT_EQ(file->lyric(), edited);
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    EXPECT_EQ(lyricReadByMutagen(copy.path()), edited);
    const ZORAudioFilePtr reread = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->lyric(), edited);
    EXPECT_EQ(testsupport::AudioIntegrity::of(copy.path()), audio);
}

INSTANTIATE_TEST_SUITE_P(Containers, LongLyricRoundTrip,
                         ::testing::Combine(::testing::Values("mp3-id3v24.mp3", "m4a-aac.m4a", "flac.flac"),
                                            ::testing::ValuesIn(LongLyrics)),
                         [](const auto& info) {
                             // Joins extension and case name, as in mp3Long, which keeps the names
                             // unique over all combinations.
                             return QString::fromUtf8(std::get<0>(info.param)).section(u'.', -1).toStdString()
                                 + std::get<1>(info.param).name;
                         });

} // namespace
