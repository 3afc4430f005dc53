/*
 * Checks the media asset and the player against real files: small fixtures, files of junk, and a
 * silent WAV written on the spot. Each player test gives the player an item, starts it, and then
 * spins the event loop until a state, a position or a notification shows the result, since loading
 * and playback go on after the calls return. The states appear as plain numbers: 0 for idle or
 * stopped, 1 for playing, 2 for paused. Locals captured by an observer have to outlive its
 * registration.
 */
#include "platform/DQCorePlayer/DQAVPlayer.h"
#include "platform/core/NotificationCenter.h"
#include "tests/common/TestSupport.h"

#include <QDataStream>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testsupport::fixturePath;
using testsupport::spinUntil;

// A PCM WAV of silence, long enough to watch the position move.
QString writeSilentWav(const QString& dir, int seconds)
{
    // An empty path tells the caller that the file could not be opened; SetUp asserts on it.
    const QString path = dir + QStringLiteral("/silence.wav");
    const quint32 rate = 8000;
    // Two bytes a sample, one channel: 4 seconds give 8000 * 2 * 4 = 64000 bytes.
    const quint32 dataSize = rate * 2 * seconds;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QDataStream out(&file);
    // RIFF numbers are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, so 64036
    // for 4 seconds.
    out << quint32(36 + dataSize);
    out.writeRawData("WAVEfmt ", 8);
    // The quint casts set the width of each field: chunk size 16, format 1 (PCM), one channel,
    // sample rate, bytes a second, bytes a frame, bits a sample. A plain int here would write four
    // bytes and shift the rest.
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataSize;
    // Zero is silence in signed 16-bit samples. The stream does not buffer, so writing to the file
    // directly lands right after the header.
    file.write(QByteArray(dataSize, '\0'));
    return path;
}

DQAVPlayerItemPtr itemFor(const QString& path)
{
    return DQAVPlayerItem::playerItemWithAsset(DQAVURLAsset::assetWithUrl(QUrl::fromLocalFile(path)));
}

// The bitrate bounds are in thousands of bits a second. An answer in bits, say 32000, would fail
// the mp3 row's upper bound of 48.
struct AssetCase {
    const char* fixture;
    double minBitrate;
    double maxBitrate;
};

class DQAVURLAssetFacts : public ::testing::TestWithParam<AssetCase> {};

TEST_P(DQAVURLAssetFacts, ReportsTheStreamInTheFileObjectsUnits)
{
    const auto asset
        = DQAVURLAsset::assetWithUrl(QUrl::fromLocalFile(fixturePath(QString::fromUtf8(GetParam().fixture))));
    // The wide tolerance takes 0.35 to 0.65 seconds, as lossy encoders pad the audio.
    EXPECT_NEAR(asset->audioDuration(), 0.5, 0.15);
    EXPECT_DOUBLE_EQ(asset->audioSamplerate(), 22050.0);
    EXPECT_EQ(asset->audioChannels(), 1);
    EXPECT_GE(asset->audioBitrate(), GetParam().minBitrate);
    EXPECT_LE(asset->audioBitrate(), GetParam().maxBitrate);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DQAVURLAssetFacts,
                         ::testing::Values(AssetCase{"mp3-id3v23.mp3", 24, 48}, AssetCase{"flac.flac", 50, 400},
                                           AssetCase{"m4a-aac.m4a", 20, 80}));

TEST(DQAVURLAsset, AMissingFileHasNoFacts)
{
    const auto asset = DQAVURLAsset::assetWithUrl(QUrl::fromLocalFile(QStringLiteral("/nonexistent/x.mp3")));
    EXPECT_EQ(asset->audioDuration(), 0.0);
    EXPECT_EQ(asset->audioBitrate(), 0.0);
    EXPECT_EQ(asset->audioSamplerate(), 0.0);
    EXPECT_EQ(asset->audioChannels(), 0);
}

TEST(DQAVPlayer, StartsIdleWithoutAnItem)
{
    DQAVPlayer player;
    EXPECT_EQ(player.currentItem(), nullptr);
    EXPECT_EQ(player.playbackState(), 0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isPlayFinished());
    EXPECT_EQ(player.duration(), 0.0);
}

TEST(DQAVPlayer, PlaysAFixtureToItsEndAndAnnouncesTheEnd)
{
    DQAVPlayer player;
    // The spy is connected before play(), so its first entry is the change to playing and not a
    // later one.
    QSignalSpy states(&player, &DQAVPlayer::playbackStateChanged);
    int ends = 0;
    // The filter on &player keeps out notices posted for other senders. Being declared after the
    // player and the counter, the observer goes before both.
    platform::ScopedObserver observer(DQAVPlayerItemDidPlayToEndTimeNotification, &player,
                                      [&](const platform::Notification& note) {
                                          EXPECT_EQ(note.object, &player);
                                          ++ends;
                                      });
    const auto item = itemFor(fixturePath(QStringLiteral("mp3-id3v23.mp3")));
    player.replaceCurrentItemWithPlayerItem(item);
    EXPECT_EQ(player.currentItem(), item);
    EXPECT_NEAR(player.duration(), 0.5, 0.15);
    player.play();
    // No event loop has run since play(), so the state has to change within the call itself.
    EXPECT_TRUE(player.isPlaying());
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.first().first().toLongLong(), 1);
    ASSERT_TRUE(spinUntil([&] { return player.isPlayFinished(); }, 10000));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPlaying());
}

// The same junk under three suffixes, so that the failure has to be reported whichever way a name
// leads the player.
class DQAVPlayerUnplayable : public ::testing::TestWithParam<const char*> {};

TEST_P(DQAVPlayerUnplayable, StopsAndSaysWhyInsteadOfPlayingSilence)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(GetParam()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closing flushes the junk to disk before the player opens the path.
    file.close();
    DQAVPlayer player;
    QStringList reasons;
    platform::ScopedObserver observer(DQAVPlayerItemFailedToPlayNotification, &player,
                                      [&](const platform::Notification& note) {
                                          reasons << note.userInfo.value(DQAVPlayerFailureReasonKey).toString();
                                      });
    player.replaceCurrentItemWithPlayerItem(itemFor(path));
    player.play();
    ASSERT_TRUE(spinUntil([&] { return !reasons.isEmpty(); }, 10000));
    EXPECT_FALSE(reasons.first().isEmpty());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.playbackState(), 0);

    // The same player has to recover after a failure. The reason count staying at 1 shows that the
    // good file added no failure of its own.
    player.replaceCurrentItemWithPlayerItem(itemFor(fixturePath(QStringLiteral("mp3-id3v23.mp3"))));
    player.play();
    EXPECT_TRUE(spinUntil([&] { return player.isPlayFinished(); }, 10000)) << "the next file plays to its end";
    EXPECT_EQ(reasons.size(), 1) << reasons.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Names, DQAVPlayerUnplayable, ::testing::Values("noise.wma", "noise.mp3", "noise.mpc"));

// Loads four seconds of silence, enough for the seeks to 2.0 and 3.0 below. Members are destroyed
// in reverse order, so the player goes before the directory that holds its file.
class DQAVPlayerTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = writeSilentWav(m_dir.path(), 4);
        ASSERT_FALSE(m_path.isEmpty());
        m_player.replaceCurrentItemWithPlayerItem(itemFor(m_path));
    }

    QTemporaryDir m_dir;
    QString m_path;
    DQAVPlayer m_player;
};

TEST_F(DQAVPlayerTransport, PauseAndToggleKeepThePosition)
{
    m_player.play();
    ASSERT_TRUE(spinUntil([&] { return m_player.currentTime() > 0.2; }));
    m_player.pause();
    EXPECT_EQ(m_player.playbackState(), 2);
    const double held = m_player.currentTime();
    testsupport::spinFor(300);
    // A clock still running would have moved by about 0.3 seconds during the wait, far beyond the
    // 0.05 allowed.
    EXPECT_NEAR(m_player.currentTime(), held, 0.05);
    m_player.togglePlayPause();
    EXPECT_TRUE(m_player.isPlaying());
    ASSERT_TRUE(spinUntil([&] { return m_player.currentTime() > held + 0.1; }));
    m_player.togglePlayPause();
    EXPECT_EQ(m_player.playbackState(), 2);
}

TEST_F(DQAVPlayerTransport, SeekBeforeLoadingIsAppliedOnceLoaded)
{
    // No event loop has run since SetUp set the item, so the position has to be kept until the
    // media can take it.
    m_player.seekto(2.0);
    m_player.play();
    ASSERT_TRUE(spinUntil([&] { return m_player.currentTime() >= 2.0 && m_player.isPlaying(); }));
    // Starting at 2.0, the position should be caught well before the file's end at 4 seconds.
    EXPECT_LT(m_player.currentTime(), 3.5);
}

TEST_F(DQAVPlayerTransport, SeekWhilePausedMovesThePosition)
{
    m_player.play();
    ASSERT_TRUE(spinUntil([&] { return m_player.currentTime() > 0.1; }));
    m_player.pause();
    m_player.seekto(3.0);
    // The new position may show up late, so it is polled; the state must still be paused
    // afterwards.
    ASSERT_TRUE(spinUntil([&] { return std::abs(m_player.currentTime() - 3.0) < 0.05; }));
    EXPECT_EQ(m_player.playbackState(), 2);
}

TEST_F(DQAVPlayerTransport, StopEndsPlaybackAndANewItemCanFollow)
{
    m_player.play();
    // Stopping straight after play() covers a start that has had no turn of the event loop.
    m_player.stop();
    EXPECT_EQ(m_player.playbackState(), 0);
    const auto next = itemFor(fixturePath(QStringLiteral("flac.flac")));
    m_player.replaceCurrentItemWithPlayerItem(next);
    m_player.play();
    EXPECT_TRUE(m_player.isPlaying());
    EXPECT_EQ(m_player.currentItem(), next);
}

TEST_F(DQAVPlayerTransport, TimeObserversRunWhilePlayingUntilRemoved)
{
    QList<double> times;
    const auto token = m_player.addPeriodicTimeObserverForInterval(0.1, [&](double t) { times.append(t); });
    // 250 ms spans two intervals of 0.1 seconds, so an observer that ticked on an idle player
    // would show here.
    testsupport::spinFor(250);
    EXPECT_TRUE(times.isEmpty());
    m_player.play();
    ASSERT_TRUE(spinUntil([&] { return times.size() >= 3; }));
    EXPECT_LE(times.first(), times.last());
    // The callback holds a reference to the local list while the player belongs to the fixture and
    // outlives it, so the observer is removed before the test returns.
    m_player.removePeriodicTimeObserver(token);
    const auto seen = times.size();
    // The player is still running for these three intervals, so an unchanged count is due to the
    // removal.
    testsupport::spinFor(300);
    EXPECT_EQ(times.size(), seen);
}

} // namespace
