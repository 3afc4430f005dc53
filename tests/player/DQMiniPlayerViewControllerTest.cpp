/*
 * Runs the mini player strip against the shared audio player and a fake window, and checks which
 * file follows one that ended, what the controls show and which lyric line reaches the status
 * line. The fixture clears the stored settings, builds the strip, links it with the fake in both
 * directions and listens for start and end notifications. Tests of the follow-up play a fixture to
 * its end and then look at what was started since. Lyric tests mostly feed positions by hand
 * instead of waiting for playback. The audio player is shared by the tests, so TearDown stops it.
 */
#include "player/DQMiniPlayerViewController.h"
#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/ProgressSliderView.h"
#include "app/controls/DQStatusTipsLabel.h"
#include "engine/ZORAudioFileMgr.h"
#include "platform/core/UserDefaults.h"
#include "player/DQMiniPlayerMainCtl.h"
#include "player/RVAudioPlayer.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/LogCapture.h"
#include "tests/common/TestSupport.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using testsupport::fixturePath;
using testsupport::spinUntil;

// The window around the strip: a shown list with a selection, the lyric editor's state and
// the status line.
class FakeMainCtl : public DQMiniPlayerMainCtl {
public:
    bool isEdittingLyric() const override { return editing; }
    // Counts the request even when nothing is selected, so a test can tell that the strip asked
    // from whether anything started.
    void playCurrentFile() override
    {
        ++playCurrentCalls;
        if (selected && player)
            player->playFile(selected);
    }
    // The interface wants a mutable pointer from a const method, hence the cast. The label stays a
    // member of the fake.
    DQStatusTipsLabel* bottomTipsLbl() const override { return const_cast<DQStatusTipsLabel*>(&label); }
    QList<ZORAudioFilePtr> filteredItems() const override { return list; }
    // Answers null without a selection, for a file outside the list (indexOf gives -1) and for the
    // last row. With {a, b, c} and a selection, a gives b and c gives null; the strip has to deal
    // with the null itself.
    ZORAudioFilePtr nextItem(const ZORAudioFilePtr& file) override
    {
        const qsizetype row = list.indexOf(file);
        if (!selected || row < 0 || row + 1 >= list.size())
            return nullptr;
        return list.at(row + 1);
    }

    QList<ZORAudioFilePtr> list;
    // Null means no selection, which stops both playCurrentFile() and nextItem() from giving a
    // file.
    ZORAudioFilePtr selected;
    bool editing = false;
    int playCurrentCalls = 0;
    DQMiniPlayerViewController* player = nullptr;
    DQStatusTipsLabel label;
};

// The check only reports a null file and goes on, because the ASSERT macros of GoogleTest cannot
// be used in a function that returns a value.
ZORAudioFilePtr fixture(const QString& name)
{
    ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(fixturePath(name), true);
    EXPECT_NE(file, nullptr) << name.toStdString();
    return file;
}

class DQMiniPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& defaults = platform::UserDefaults::standard();
        // Both keys must go before the strip is constructed, since a new strip takes its mode and
        // lyric switch from them.
        defaults.removeObject(DQMiniPlayerViewController::PlayerPlayModeKey);
        defaults.removeObject(DQMiniPlayerViewController::PlayerShowLyricKey);
        m_mini = std::make_unique<DQMiniPlayerViewController>();
        m_mini->setMainCtl(&m_main);
        m_main.player = m_mini.get();
        m_mini->view();
        m_starts = platform::ScopedObserver(RVAudioPlayerPlayStartNotify, nullptr,
                                            [this](const platform::Notification& note) {
                                                m_started.append(note.userInfo.value(kMusicInfo).value<ZORAudioFilePtr>());
                                            });
        // Registered after the strip has been built. playToTheEnd() relies on the strip having
        // dealt with an end by the time this count moves.
        m_ends = platform::ScopedObserver(DQAVPlayerItemDidPlayToEndTimeNotification, nullptr,
                                          [this](const platform::Notification&) { ++m_endCount; });
        a = fixture(QStringLiteral("mp3-id3v23.mp3"));
        b = fixture(QStringLiteral("mp3-id3v24.mp3"));
        c = fixture(QStringLiteral("mp3-id3v1.mp3"));
    }
    // Runs while the strip and the fake window still exist, so whatever the stop triggers in them
    // finds live objects, and the next test does not inherit a playing file.
    void TearDown() override { player().stop(); }

    static RVAudioPlayer& player() { return RVAudioPlayer::shareAudioPlayer(); }

    // Plays the file through the strip and waits for its end, which the strip answers first.
    void playToTheEnd(const ZORAudioFilePtr& file)
    {
        m_mini->playFile(file);
        ASSERT_TRUE(player().isPlaying());
        // Drops the start of the file itself, so that m_started afterwards holds only what the
        // strip started in answer to the end.
        m_started.clear();
        // Waiting for more than the present count asks for a new end, not one seen earlier in the
        // same test. A failed ASSERT in this helper leaves the helper only; the test body goes on.
        const int ends = m_endCount;
        ASSERT_TRUE(spinUntil([&] { return m_endCount > ends; }, 10000));
    }

    // Declared before the strip and therefore destroyed after it, because the strip was handed its
    // address.
    FakeMainCtl m_main;
    std::unique_ptr<DQMiniPlayerViewController> m_mini;
    platform::ScopedObserver m_starts;
    platform::ScopedObserver m_ends;
    QList<ZORAudioFilePtr> m_started;
    int m_endCount = 0;
    ZORAudioFilePtr a, b, c;
};

TEST_F(DQMiniPlayerTest, ThePlayModeCyclesAndIsStored)
{
    EXPECT_EQ(m_mini->playMode(), 0) << "absent, the mode is list loop";
    EXPECT_TRUE(m_mini->showLyric()) << "absent, the lyric is shown";
    // Listed in the order the clicks reach them from mode 0: single, random, list loop. Modes 1
    // and 2 sit at index mode - 1, and mode 0 comes last at index 2.
    const QStringList tips{u"Single tune circulation"_s, u"Random play mode"_s, u"List loop play mode"_s};
    for (qint64 expected : {1, 2, 0}) {
        m_mini->playModeClicked();
        EXPECT_EQ(m_mini->playMode(), expected);
        EXPECT_EQ(platform::UserDefaults::standard().objectForKey(DQMiniPlayerViewController::PlayerPlayModeKey),
                  QVariant(expected));
        EXPECT_EQ(m_mini->btnPlayMode()->toolTip(), tips.at(expected == 0 ? 2 : expected - 1));
    }
}

TEST_F(DQMiniPlayerTest, ANewStripStartsWithTheStoredModeAndSwitch)
{
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger(DQMiniPlayerViewController::PlayerPlayModeKey, 2);
    defaults.setBool(DQMiniPlayerViewController::PlayerShowLyricKey, false);
    // The fixture's strip was built before these settings were written, so a second one is needed
    // to read them. It has no main controller; the mode, the switch and the button's image are
    // there without one.
    DQMiniPlayerViewController next;
    EXPECT_EQ(next.playMode(), 2);
    EXPECT_FALSE(next.showLyric());
    EXPECT_EQ(next.btnPlayMode()->property("imageName").toString(), QStringLiteral("player_circle_random"));
}

TEST_F(DQMiniPlayerTest, TheLyricSwitchFlipsTheStatusLineAndIsStored)
{
    // The first click turns the lyric off, because the fixture removed the stored key and absent
    // means shown. The status line follows although no file is loaded.
    m_mini->lyricSwitchClicked();
    EXPECT_FALSE(m_mini->showLyric());
    EXPECT_FALSE(m_main.label.lyricMode());
    EXPECT_EQ(platform::UserDefaults::standard().objectForKey(DQMiniPlayerViewController::PlayerShowLyricKey), QVariant(false));
    m_mini->lyricSwitchClicked();
    EXPECT_TRUE(m_main.label.lyricMode());
}

TEST_F(DQMiniPlayerTest, ListLoopAfterTheLastShownFileGoesToTheFirst)
{
    m_main.list = {a, b, c};
    // The file c is in the last row, so nextItem() gives null and the strip has to wrap round to
    // the front of filteredItems().
    m_main.selected = c;
    playToTheEnd(c);
    EXPECT_EQ(player().playingMusic(), a);
    EXPECT_EQ(m_started, (QList<ZORAudioFilePtr>{a}));
    EXPECT_TRUE(player().isPlaying());
}

TEST_F(DQMiniPlayerTest, ListLoopGoesOnToTheNextShownFile)
{
    m_main.list = {a, b, c};
    // Row 0 of three has a successor, so nextItem() gives b and no wrap is needed.
    m_main.selected = a;
    playToTheEnd(a);
    EXPECT_EQ(player().playingMusic(), b);
    EXPECT_EQ(m_started, (QList<ZORAudioFilePtr>{b}));
}

TEST_F(DQMiniPlayerTest, ListLoopOverOneFileReplaysItFromItsStartWithoutReloading)
{
    m_main.list = {a};
    m_main.selected = a;
    playToTheEnd(a);
    EXPECT_EQ(player().playingMusic(), a);
    // With a single file the wrap leads back to the one that just ended. No start is announced in
    // this case, unlike repeat one, which loads the file again.
    EXPECT_TRUE(m_started.isEmpty()) << "the finished item is sought to 0 and resumed";
    EXPECT_TRUE(player().isPlaying());
    EXPECT_FALSE(player().player()->isPlayFinished());
    EXPECT_LT(player().player()->currentTime(), 0.3);
}

TEST_F(DQMiniPlayerTest, RepeatOneReloadsTheSameFileAndAnnouncesItAgain)
{
    m_mini->setPlayMode(DQMiniPlayerViewController::RepeatOneMode);
    // The second file makes the modes tell apart: list loop would go from a to b here, while
    // repeat one stays on a.
    m_main.list = {a, b};
    m_main.selected = a;
    playToTheEnd(a);
    EXPECT_EQ(player().playingMusic(), a);
    EXPECT_EQ(m_started, (QList<ZORAudioFilePtr>{a}));
    EXPECT_TRUE(player().isPlaying());
}

TEST_F(DQMiniPlayerTest, RandomPicksTheDrawModuloTheShownCount)
{
    m_mini->setPlayMode(DQMiniPlayerViewController::RandomMode);
    // A fixed draw makes the choice predictable: 7 % 3 is 1, the row of b. No file is selected, so
    // nextItem() would give null and cannot be where b comes from.
    m_mini->setRandomDraw([] { return quint32(7); });
    m_main.list = {a, b, c};
    playToTheEnd(a);
    EXPECT_EQ(player().playingMusic(), b) << "7 modulo 3";
    EXPECT_EQ(m_started, (QList<ZORAudioFilePtr>{b}));
}

TEST_F(DQMiniPlayerTest, RandomOverOneFileAlwaysPicksIt)
{
    m_mini->setPlayMode(DQMiniPlayerViewController::RandomMode);
    // With one file any draw lands on row 0, here 5 % 1 = 0.
    m_mini->setRandomDraw([] { return quint32(5); });
    m_main.list = {b};
    playToTheEnd(b);
    EXPECT_EQ(player().playingMusic(), b);
    EXPECT_TRUE(player().isPlaying());
}

// Takes the play mode as its parameter and leaves the fake's list empty, so there is nothing to
// follow the file that ended.
class DQMiniPlayerEmptyList : public DQMiniPlayerTest, public ::testing::WithParamInterface<qint64> {};

TEST_P(DQMiniPlayerEmptyList, StopsAndShowsTheLengthOfTheFileThatEnded)
{
    m_mini->setPlayMode(GetParam());
    playToTheEnd(a);
    // Repeat one reloads the file that ended without looking at the list, so the checks for a
    // stopped strip below do not apply to it.
    if (GetParam() == DQMiniPlayerViewController::RepeatOneMode) {
        EXPECT_EQ(player().playingMusic(), a) << "repeat one needs no list";
        return;
    }
    EXPECT_EQ(player().playingMusic(), nullptr);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(m_mini->playSliderVIew()->dCurValue(), 0.0);
    // The position is back at zero, but the length is still that of a, even though the player no
    // longer holds a file.
    EXPECT_EQ(m_mini->lblProgress()->text(), QStringLiteral("00:00/") + GlobalFun::getMTimeStringBySecond(a->duration()));
}

// The values are the three modes in stored form: 0 list loop, 1 repeat one, 2 random.
INSTANTIATE_TEST_SUITE_P(Modes, DQMiniPlayerEmptyList, ::testing::Values(0, 1, 2));

TEST_F(DQMiniPlayerTest, ATrackEndingWhileTheLyricEditorIsOpenIsNotFollowed)
{
    m_main.list = {a, b};
    m_main.selected = a;
    // The list and selection would lead to b, so only the open editor keeps the strip from moving
    // on.
    m_main.editing = true;
    playToTheEnd(a);
    // The condition is never met, so the event loop runs for the full time and a follow-up that
    // came late would still be caught below.
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(player().playingMusic(), a);
    EXPECT_TRUE(m_started.isEmpty());
    EXPECT_TRUE(player().player()->isPlayFinished());
}

TEST_F(DQMiniPlayerTest, PlayPauseWithNothingLoadedPlaysTheSelectedFile)
{
    // With no file loaded the strip passes the click to the window. The fake counts it but has
    // nothing selected to play.
    m_mini->playPauseClicked();
    EXPECT_EQ(m_main.playCurrentCalls, 1);
    EXPECT_EQ(player().playingMusic(), nullptr) << "nothing selected, nothing plays";
    m_main.selected = b;
    // Still nothing loaded, so the window is asked a second time and now plays b. The third click
    // finds b loaded and pauses it, which leaves the count at 2.
    m_mini->playPauseClicked();
    EXPECT_EQ(player().playingMusic(), b);
    EXPECT_TRUE(player().isPlaying());
    m_mini->playPauseClicked();
    EXPECT_EQ(m_main.playCurrentCalls, 2) << "a loaded file is toggled";
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(m_mini->btnPlayPause()->property("imageName").toString(), QStringLiteral("play"));
}

TEST_F(DQMiniPlayerTest, TheTitleNamesTheLoadedFileAndItsArtist)
{
    // The title shows the file name, so the fixture is copied under a known one.
    const testsupport::FixtureCopy song(QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("Song.mp3"));
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(song.path(), true);
    // An empty artist makes the strip use its placeholder text in the brackets.
    asRead(*file).setArtist(QString());
    m_mini->playFile(file);
    EXPECT_EQ(m_mini->lblTitle()->text(), QStringLiteral("Song.mp3 (unkown aritst)"));
    asRead(*file).setArtist(QStringLiteral("Someone"));
    // The strip is given b while another file is loaded. It keeps the loaded file in the title and
    // reads its artist afresh, which is how the changed name appears.
    m_mini->flushPanelWithItem(b);
    EXPECT_EQ(m_mini->lblTitle()->text(), QStringLiteral("Song.mp3 (Someone)")) << "the loaded file, not the selected one";
    EXPECT_TRUE(m_mini->playSliderVIew()->isEnabled());
}

TEST_F(DQMiniPlayerTest, SelectingNothingStopsAndResetsTheStrip)
{
    m_mini->playFile(a);
    m_mini->playProgress(0.2);
    // Null stands for no selection. It also stops the playing file, and the controls stay disabled
    // until there is something to play.
    m_mini->flushPanelWithItem(nullptr);
    EXPECT_EQ(player().playingMusic(), nullptr);
    EXPECT_EQ(m_mini->lblTitle()->text(), QStringLiteral("Double click audio to play"));
    EXPECT_FALSE(m_mini->lblTitle()->isEnabled());
    EXPECT_EQ(m_mini->lblProgress()->text(), QStringLiteral("00:00/00:00"));
    EXPECT_EQ(m_mini->playSliderVIew()->dCurValue(), 0.0);
    EXPECT_FALSE(m_mini->btnPlayMode()->isEnabled());
    EXPECT_FALSE(m_mini->btnPlayPause()->isEnabled());
    EXPECT_FALSE(m_mini->playSliderVIew()->isEnabled());
}

TEST_F(DQMiniPlayerTest, DraggingTheSliderPausesShowsAndResumesThere)
{
    m_mini->playFile(a);
    ASSERT_TRUE(player().isPlaying());
    // A drag has three steps: the begin pauses, each change updates the label, and the end moves
    // the player and resumes it.
    m_mini->sliderViewBeginDragAt(m_mini->playSliderVIew(), 0.1);
    EXPECT_FALSE(player().isPlaying());
    m_mini->sliderViewDidChangeValue(m_mini->playSliderVIew(), 0.3);
    // The label has no fractions, so a position of 0.3 still reads 00:00.
    EXPECT_EQ(m_mini->lblProgress()->text(), QStringLiteral("00:00/") + GlobalFun::getMTimeStringBySecond(a->duration()));
    m_mini->sliderViewEndDragAt(m_mini->playSliderVIew(), 0.3);
    EXPECT_TRUE(player().isPlaying());
    // The limit lies 0.05 below the drop position, which leaves room for a seek that lands
    // slightly early.
    EXPECT_TRUE(spinUntil([] { return player().player()->currentTime() >= 0.25; }, 3000));
}

// One lyric text with the positions to walk through. The steps run in order on one strip, so the
// line shown at one step is the starting point of the next.
struct LyricCase {
    const char* lyric;
    QList<std::pair<double, const char*>> steps; // a position and the line shown then ("" for none yet)
    int lines;                                   // how many times a line is put up

    // GoogleTest finds this by argument lookup and names a failing case by its lyric text instead
    // of by raw bytes.
    friend void PrintTo(const LyricCase& c, std::ostream* out) { *out << c.lyric; }
};

class DQMiniPlayerLyric : public DQMiniPlayerTest, public ::testing::WithParamInterface<LyricCase> {};

TEST_P(DQMiniPlayerLyric, ShowsEachLineOnceFromItsTime)
{
    asRead(*a).setLyric(QString::fromUtf8(GetParam().lyric));
    // Loads the file without starting it, so the position comes from the playProgress() calls
    // alone and not from running playback.
    player().setPlayingMusic(a);
    m_mini->notifyLyricChanged();
    m_main.label.setLyricMode(true);
    // Capturing starts after the set-up, so only lines put up by the steps are counted.
    LogCapture log;
    for (const auto& [seconds, shown] : GetParam().steps) {
        m_mini->playProgress(seconds);
        EXPECT_EQ(m_main.label.lblTips()->text(), QString::fromUtf8(shown)) << "at " << seconds;
    }
    // The log tells a line put up again from one left standing, which the label's text cannot. In
    // the first case 7.0 and 7.2 both show A but log it once; with B that makes 2 over five steps.
    EXPECT_EQ(log.lines().filter(QStringLiteral("line text :")).size(), GetParam().lines);
}

// A line holds from its own time up to the next one. In the first case 4.0 lies before 5.00 and
// shows nothing, and 10.0 already shows B. Text without any time tag gives no lines at all.
INSTANTIATE_TEST_SUITE_P(Lyrics, DQMiniPlayerLyric, ::testing::Values(
    LyricCase{"[00:05.00]A\n[00:10.00]B", {{4.0, ""}, {7.0, "A"}, {7.2, "A"}, {10.0, "B"}, {12.0, "B"}}, 2},
    // Header lines count with the time 0: the last of them stands before the first timed line.
    LyricCase{"[ti:Title]\n[00:05.00]A\n[ar:Someone]", {{0.0, "Someone"}, {4.0, "Someone"}, {5.0, "A"}}, 2},
    LyricCase{"no tags at all", {{3.0, ""}}, 0}));

TEST_F(DQMiniPlayerTest, ASwitchedOffLyricShowsNoLine)
{
    asRead(*a).setLyric(QStringLiteral("[00:01.00]A"));
    player().setPlayingMusic(a);
    m_mini->notifyLyricChanged();
    m_mini->lyricSwitchClicked();
    // The click before this took the label out of lyric mode. Turning it on again by hand means
    // the empty text is due to the strip, which withholds a line that was due at 1.0.
    m_main.label.setLyricMode(true);
    m_mini->playProgress(2.0);
    EXPECT_EQ(m_main.label.lblTips()->text(), QString());
}

TEST_F(DQMiniPlayerTest, PlayingAFileWithLinesPutsTheStatusLineInLyricMode)
{
    asRead(*a).setLyric(QStringLiteral("[00:00.10]first"));
    m_mini->playFile(a);
    EXPECT_TRUE(m_main.label.lyricMode());
    EXPECT_TRUE(m_mini->lyricSwitch()->isEnabled());
    EXPECT_TRUE(spinUntil([&] { return m_main.label.lblTips()->text() == QStringLiteral("first"); }, 3000))
        << "the time observer walks the lines while playing";
    // The file b has no lyric, so the strip drops the song it held for a and disables the switch
    // along with lyric mode.
    m_mini->playFile(b);
    EXPECT_FALSE(m_main.label.lyricMode()) << "a file without a lyric leaves lyric mode";
    EXPECT_EQ(m_mini->song(), nullptr);
    EXPECT_FALSE(m_mini->lyricSwitch()->isEnabled());
}

TEST_F(DQMiniPlayerTest, APauseBringsBackTheStatusTextAndPlayingTheLyricLine)
{
    // Set before playing, so there is a status text for lyric mode to cover and for pause and stop
    // to bring back.
    m_main.label.setStringValue(QStringLiteral("3 files, 1 modified"));
    asRead(*a).setLyric(QStringLiteral("[00:00.10]first"));
    m_mini->playFile(a);
    ASSERT_TRUE(m_main.label.lyricMode());
    player().pause();
    EXPECT_FALSE(m_main.label.lyricMode());
    EXPECT_EQ(m_main.label.lblTips()->text(), QStringLiteral("3 files, 1 modified"));
    player().lightPlay();
    EXPECT_TRUE(m_main.label.lyricMode());
    player().stop();
    EXPECT_EQ(m_main.label.lblTips()->text(), QStringLiteral("3 files, 1 modified"));
}

TEST_F(DQMiniPlayerTest, AFileThePlayerCannotPlayIsNamedInTheStatusLine)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("noise.wma"));
    // The file exists and has a size, but its 4096 equal bytes hold no audio, so the failure comes
    // from the player and not from a missing file.
    ASSERT_TRUE(testsupport::writeBytes(path, QByteArray(4096, 'x')));
    const ZORAudioFilePtr noise = ZORAudioFileMgr::createAudioFileWithPath(path, false);
    m_mini->playFile(noise);
    // The error arrives through the event loop. The message may still be queued or already be on
    // show by the time it is looked at, so either state ends the wait.
    ASSERT_TRUE(spinUntil([&] { return !m_main.label.aryTips().isEmpty() || m_main.label.isPresentingAnimation(); }, 10000));
    EXPECT_TRUE(m_main.label.lblNotification()->text().startsWith(QStringLiteral("\"noise.wma\" cannot be played. (")))
        << m_main.label.lblNotification()->text().toStdString();
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(m_mini->btnPlayPause()->property("imageName").toString(), QStringLiteral("play"));
}

} // namespace
