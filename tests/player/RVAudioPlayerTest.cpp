/*
 * Tests the shared audio player: loading a file makes its asset, play() puts that asset into the
 * underlying player and announces the start, and pause, resume and stop move between the playback
 * states. The fixture collects start notifications and stops the player after each test. Because
 * the instance lives as long as the process, tests compare the current item with the one found
 * before instead of expecting none. The death tests at the end check that calls from another
 * thread are refused.
 */
#include "player/RVAudioPlayer.h"
#include "platform/core/NotificationCenter.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <type_traits>

namespace {

using testsupport::fixturePath;
using testsupport::spinUntil;

// Checked at compile time: outside code can neither make a second player nor copy the shared one,
// so shareAudioPlayer() stays the way to reach it.
static_assert(!std::is_default_constructible_v<RVAudioPlayer>);
static_assert(!std::is_copy_constructible_v<RVAudioPlayer>);

// Builds a file object from a path and a length chosen by the test, without reading the media. The
// length need not be the real one, and the bitrate, sample rate and channels are left unset.
ZORAudioFilePtr fileAt(const QString& fixture, double duration)
{
    auto file = std::make_shared<ZORAudioFile>();
    file->setFilePath(fixturePath(fixture));
    file->setDuration(duration);
    return file;
}

class RVAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_observer = platform::ScopedObserver(RVAudioPlayerPlayStartNotify, nullptr,
                                              [this](const platform::Notification& note) { m_starts.append(note); });
    }
    void TearDown() override { player().stop(); }

    static RVAudioPlayer& player() { return RVAudioPlayer::shareAudioPlayer(); }

    QList<platform::Notification> m_starts;
    platform::ScopedObserver m_observer;
};

TEST_F(RVAudioPlayerTest, IsOneInstanceWithOnePlayer)
{
    EXPECT_EQ(&RVAudioPlayer::shareAudioPlayer(), &player());
    ASSERT_NE(player().player(), nullptr);
    EXPECT_EQ(RVAudioPlayer::shareAudioPlayer().player(), player().player());
}

TEST_F(RVAudioPlayerTest, PlayWithNothingLoadedPlaysNothing)
{
    player().setPlayingMusic(fileAt(QStringLiteral("mp3-id3v23.mp3"), 3));
    // Loading and then stopping gives a known empty state, whatever ran before in this process.
    player().stop();
    // An earlier test may have left an item in the player, so the check is that it does not
    // change, not that it is null.
    const auto itemBefore = player().player()->currentItem();
    player().play();
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(player().player()->currentItem(), itemBefore);
    EXPECT_TRUE(m_starts.isEmpty());
}

TEST_F(RVAudioPlayerTest, LoadingAFileMakesItsAssetAndLeavesThePlayerAlone)
{
    const auto file = fileAt(QStringLiteral("mp3-id3v23.mp3"), 3);
    const auto itemBefore = player().player()->currentItem();
    player().setPlayingMusic(file);
    EXPECT_EQ(player().playingMusic(), file);
    ASSERT_NE(player().asset(), nullptr);
    EXPECT_EQ(player().asset()->url().toLocalFile(), file->filePath());
    // Loading makes the asset only. The player keeps its old item until play() is called.
    EXPECT_EQ(player().player()->currentItem(), itemBefore);
    EXPECT_FALSE(player().isPlaying());
    EXPECT_TRUE(m_starts.isEmpty());
}

TEST_F(RVAudioPlayerTest, PlayStartsTheFileAndAnnouncesItOnce)
{
    const auto file = fileAt(QStringLiteral("mp3-id3v23.mp3"), 3);
    player().setPlayingMusic(file);
    player().play();
    EXPECT_TRUE(player().isPlaying());
    ASSERT_EQ(m_starts.size(), 1);
    EXPECT_EQ(m_starts.first().object, &player());
    EXPECT_EQ(m_starts.first().userInfo.value(kMusicInfo).value<ZORAudioFilePtr>(), file);
    EXPECT_EQ(m_starts.first().userInfo.value(kProgressInfo).toDouble(), 0.0);
    ASSERT_NE(player().player()->currentItem(), nullptr);
    // The item wraps the very asset made on loading; the pointers are compared, not the addresses
    // of the files.
    EXPECT_EQ(player().player()->currentItem()->asset(), player().asset());
}

TEST_F(RVAudioPlayerTest, AFileWithoutALengthTakesItsPropertiesFromTheAsset)
{
    // A length of 0.5 is treated as not yet known, while the 1.0 of the next test is kept. The
    // bitrate, sample rate and channels start out unset, so their values show that the asset was
    // read.
    const auto file = fileAt(QStringLiteral("mp3-id3v23.mp3"), 0.5);
    asRead(*file).setTitle(QStringLiteral("kept"));
    player().setPlayingMusic(file);
    player().play();
    EXPECT_NEAR(file->duration(), 0.5, 0.15);
    EXPECT_GT(file->bitrate(), 20);
    EXPECT_LT(file->bitrate(), 50);
    EXPECT_EQ(file->sampleRate(), 22050);
    EXPECT_EQ(file->channels(), 1);
    EXPECT_EQ(file->title(), QStringLiteral("kept"));
    // Properties filled in from the asset do not count as an edit, so the file is not marked as
    // changed.
    EXPECT_FALSE(file->isDirty());
}

TEST_F(RVAudioPlayerTest, AFileWithALengthKeepsItsProperties)
{
    const auto file = fileAt(QStringLiteral("mp3-id3v23.mp3"), 1.0);
    // The values 7, 8 and 9 do not fit the real file, so any overwriting from the asset would
    // show.
    file->setBitrate(7);
    file->setSampleRate(8);
    file->setChannels(9);
    player().setPlayingMusic(file);
    player().play();
    EXPECT_EQ(file->duration(), 1.0);
    EXPECT_EQ(file->bitrate(), 7);
    EXPECT_EQ(file->sampleRate(), 8);
    EXPECT_EQ(file->channels(), 9);
}

TEST_F(RVAudioPlayerTest, PlayingAgainRestartsWithTheNewFile)
{
    player().setPlayingMusic(fileAt(QStringLiteral("mp3-id3v23.mp3"), 3));
    player().play();
    const auto second = fileAt(QStringLiteral("flac.flac"), 3);
    player().setPlayingMusic(second);
    player().play();
    ASSERT_EQ(m_starts.size(), 2);
    EXPECT_EQ(player().player()->currentItem()->asset()->url().toLocalFile(), second->filePath());
    EXPECT_LT(player().player()->currentTime(), 0.3);
    EXPECT_TRUE(player().isPlaying());
}

TEST_F(RVAudioPlayerTest, PauseLightPlayAndToggleMoveBetweenPlayingAndPaused)
{
    player().setPlayingMusic(fileAt(QStringLiteral("mp3-id3v23.mp3"), 3));
    player().play();
    // Resuming while already playing changes nothing, and the second pause below is just as
    // harmless.
    player().lightPlay();
    EXPECT_TRUE(player().isPlaying());
    player().pause();
    // State 2 is what the player reports after a pause; after stop() it reports 0.
    EXPECT_EQ(player().player()->playbackState(), 2);
    player().pause();
    EXPECT_EQ(player().player()->playbackState(), 2);
    player().lightPlay();
    EXPECT_TRUE(player().isPlaying());
    player().togglePlayPause();
    EXPECT_EQ(player().player()->playbackState(), 2);
    player().seek(0.2);
    // The seek is made while paused and takes effect later, so the position is awaited, with 0.05
    // of tolerance.
    ASSERT_TRUE(spinUntil([] { return std::abs(player().player()->currentTime() - 0.2) < 0.05; }));
    player().togglePlayPause();
    EXPECT_TRUE(player().isPlaying());
    // Only play() announced a start. Resuming through lightPlay() or the toggle continues the same
    // item and posts nothing.
    EXPECT_EQ(m_starts.size(), 1);
}

TEST_F(RVAudioPlayerTest, StopUnloadsTheFileAndKeepsTheAsset)
{
    player().setPlayingMusic(fileAt(QStringLiteral("mp3-id3v23.mp3"), 3));
    player().play();
    // Taken before the stop, so that the same asset can be recognised after it although the file
    // is gone.
    const auto asset = player().asset();
    player().stop();
    EXPECT_EQ(player().playingMusic(), nullptr);
    EXPECT_EQ(player().asset(), asset);
    EXPECT_EQ(player().player()->playbackState(), 0);
}

struct OffThreadCase {
    // Also used as the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void()> call;
    friend void PrintTo(const OffThreadCase& c, std::ostream* out) { *out << c.name; }
};

class RVAudioPlayerDeathTest : public ::testing::TestWithParam<OffThreadCase> {};

// The players belong to the main thread; the builds that keep assertions stop a call from
// another one at once instead of letting it race the media stack.
TEST_P(RVAudioPlayerDeathTest, RefusesACallFromAnotherThread)
{
#ifdef QT_NO_DEBUG
    GTEST_SKIP() << "a build without assertions";
#endif
    // In this style the child process starts the test program afresh instead of going on from a
    // fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::function<void()> call = GetParam().call;
    // The join keeps the child alive until the call has run on the other thread. The pattern is
    // looked for in the child's error output, where the failed assertion prints its condition.
    EXPECT_DEATH(std::thread(call).join(), "isMainThread");
}

// Two entries go through the shared player and the third calls the underlying player directly, so
// both layers are checked.
INSTANTIATE_TEST_SUITE_P(Entries, RVAudioPlayerDeathTest, ::testing::Values(
    OffThreadCase{"pause", [] { RVAudioPlayer::shareAudioPlayer().pause(); }},
    OffThreadCase{"setPlayingMusic", [] { RVAudioPlayer::shareAudioPlayer().setPlayingMusic(nullptr); }},
    OffThreadCase{"seekOfTheMediaPlayer", [] { RVAudioPlayer::shareAudioPlayer().player()->seekto(1.0); }}),
    [](const ::testing::TestParamInfo<OffThreadCase>& info) { return std::string(info.param.name); });

} // namespace
