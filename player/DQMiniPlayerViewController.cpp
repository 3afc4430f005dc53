/*
 * Drives the player strip: clicks and slider drags go to the shared RVAudioPlayer, and the
 * player's notifications, time ticks and state changes come back to update the widgets. playFile()
 * loads or toggles a file and then rereads its lyric, playProgress() moves the slider and picks
 * the lyric line, and playEnded() asks fileAfterEnd() what to play next. The widgets are built on
 * first use, so handlers that may run earlier call view() before touching them. m_lastShowingLine
 * remembers the line last sent to the status label, and resetting it makes the next tick send the
 * line again.
 */
#include "player/DQMiniPlayerViewController.h"

#include "DQBaseCore/Classes/GlobalFun.h"
#include "DQUIKit/BaseSliderView.h"
#include "DQUIKit/DQTemplateImage.h"
#include "DQUIKit/ProgressSliderView.h"
#include "app/controls/DQStatusTipsLabel.h"
#include "app/core/ZORExtension.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/DQLog.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UserDefaults.h"
#include "player/DQMiniPlayerMainCtl.h"
#include "player/RVAudioPlayer.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

const QString DQMiniPlayerViewController::PlayerShowLyricKey = QStringLiteral("PlayerShowLyricKey");
const QString DQMiniPlayerViewController::PlayerPlayModeKey = QStringLiteral("PlayerPlayModeKey");

namespace {

constexpr int kStripHeight = 60;
constexpr int kImageSize = 18;
constexpr double kProgressInterval = 0.2;

// Image name and untranslated tooltip of one play mode. The table below is indexed by the PlayMode
// value, so its order must follow the enum.
struct PlayModeLook {
    const char* image;
    const char* tooltip;
};

// By play mode.
constexpr PlayModeLook kPlayModes[] = {
    {"player_circle_list", "List loop play mode"},
    {"player_circle_one", "Single tune circulation"},
    {"player_circle_random", "Random play mode"},
};

// Draws the glyph centred on a transparent square, with a font 15 pixels high in the 18 pixel
// image so that a margin is left.
QIcon glyphImage(const QString& glyph)
{
    QPixmap pixmap(kImageSize, kImageSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(kImageSize - 3);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// The strip's named images.
QIcon image(const QString& name)
{
    // Play and pause come from the application's style, the others are drawn from glyphs. A name
    // in neither group gives a blank icon.
    QStyle* style = QApplication::style();
    if (name == QLatin1String("play"))
        return style->standardIcon(QStyle::SP_MediaPlay);
    if (name == QLatin1String("pause"))
        return style->standardIcon(QStyle::SP_MediaPause);
    static const QMap<QString, QString> glyphs{
        {QStringLiteral("player_circle_list"), QStringLiteral("\u21BB")},
        {QStringLiteral("player_circle_one"), QStringLiteral("\u2460")},
        {QStringLiteral("player_circle_random"), QStringLiteral("\u21C4")},
        {QStringLiteral("player_geci"), QStringLiteral("\u266A")},
    };
    return glyphImage(glyphs.value(name));
}

void showImage(QToolButton* button, const QString& name, bool tinted)
{
    const QIcon plain = image(name);
    button->setIcon(tinted ? DQTemplateImage::tinted(plain, BaseSliderView::highlightColor(), QSize(kImageSize, kImageSize))
                           : plain);
    // The name and tint are kept as properties because a QIcon cannot tell which image it was made
    // from.
    button->setProperty("imageName", name);
    button->setProperty("tinted", tinted);
}

QString timeText(double position, double length)
{
    return GlobalFun::getMTimeStringBySecond(position) + u'/' + GlobalFun::getMTimeStringBySecond(length);
}

} // namespace

DQMiniPlayerViewController::DQMiniPlayerViewController(QObject* parent)
    : QObject(parent), m_random([] { return QRandomGenerator::global()->generate(); })
{
    RVAudioPlayer& player = audioPlayer();
    m_startObserver = platform::ScopedObserver(RVAudioPlayerPlayStartNotify, &player,
                                               [this](const platform::Notification&) { playStarted(); });
    m_endObserver = platform::ScopedObserver(DQAVPlayerItemDidPlayToEndTimeNotification, player.player(),
                                             [this](const platform::Notification&) { playEnded(); });
    m_failureObserver = platform::ScopedObserver(
        DQAVPlayerItemFailedToPlayNotification, player.player(), [this](const platform::Notification& note) {
            playFailed(note.userInfo.value(DQAVPlayerFailureReasonKey).toString());
        });
    // The player outlives this controller, so the callback holds a QPointer and does nothing once
    // the controller is gone.
    QPointer<DQMiniPlayerViewController> weak(this);
    m_timeObserver = player.player()->addPeriodicTimeObserverForInterval(kProgressInterval, [weak](double seconds) {
        if (weak)
            weak->playProgress(seconds);
    });
    // The key is looked up first so that a missing one can be told from a stored false or 0. With
    // no value in either domain the lyric is shown and the mode is 0, list loop.
    const platform::UserDefaults& defaults = platform::UserDefaults::standard();
    m_showLyric = defaults.objectForKey(PlayerShowLyricKey).isValid() ? defaults.boolForKey(PlayerShowLyricKey) : true;
    m_playMode = defaults.objectForKey(PlayerPlayModeKey).isValid() ? defaults.integerForKey(PlayerPlayModeKey) : 0;
    m_stateConnection = connect(player.player(), &DQAVPlayer::playbackStateChanged, this, [this] {
        refreshPlayPauseBtn();
        updateLyricSwitch();
    });
}

DQMiniPlayerViewController::~DQMiniPlayerViewController()
{
    // The shared player is never destroyed, so the callback would stay registered with it if it
    // were not removed here.
    audioPlayer().player()->removePeriodicTimeObserver(m_timeObserver);
    // m_view is a QPointer, so if a parent widget has already deleted the strip this deletes null,
    // which does nothing.
    delete m_view;
}

RVAudioPlayer& DQMiniPlayerViewController::audioPlayer() const
{
    return RVAudioPlayer::shareAudioPlayer();
}

DQStatusTipsLabel* DQMiniPlayerViewController::statusLabel() const
{
    return m_mainCtl ? m_mainCtl->bottomTipsLbl() : nullptr;
}

QWidget* DQMiniPlayerViewController::view()
{
    if (!m_view)
        viewDidLoad();
    return m_view;
}

void DQMiniPlayerViewController::viewDidLoad()
{
    // Set before anything else is made, because the button helper and the labels below take m_view
    // as their parent.
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("DQMiniPlayerViewController"));
    m_view->setFixedHeight(kStripHeight);
    auto* strip = new QHBoxLayout(m_view);
    strip->setContentsMargins(8, 4, 8, 4);
    const auto button = [this](void (DQMiniPlayerViewController::*action)()) {
        auto* b = new QToolButton(m_view);
        b->setAutoRaise(true);
        b->setIconSize(QSize(kImageSize, kImageSize));
        connect(b, &QToolButton::clicked, this, action);
        return b;
    };
    m_btnPlayPause = button(&DQMiniPlayerViewController::playPauseClicked);
    showImage(m_btnPlayPause, QStringLiteral("play"), false);
    strip->addWidget(m_btnPlayPause);

    auto* middle = new QVBoxLayout;
    m_lblTitle = new QLabel(m_view);
    m_lblTitle->setTextFormat(Qt::PlainText);
    auto* progressRow = new QHBoxLayout;
    m_playSliderVIew = new ProgressSliderView(m_view);
    m_playSliderVIew->setMinimumHeight(16);
    m_lblProgress = new QLabel(QStringLiteral("00:00/00:00"), m_view);
    progressRow->addWidget(m_playSliderVIew, 1);
    progressRow->addWidget(m_lblProgress);
    middle->addWidget(m_lblTitle);
    middle->addLayout(progressRow);
    strip->addLayout(middle, 1);

    m_btnPlayMode = button(&DQMiniPlayerViewController::playModeClicked);
    m_lyricSwitch = button(&DQMiniPlayerViewController::lyricSwitchClicked);
    showImage(m_lyricSwitch, QStringLiteral("player_geci"), false);
    strip->addWidget(m_btnPlayMode);
    strip->addWidget(m_lyricSwitch);

    // Needs m_btnPlayMode, since it returns without doing anything while that is null. It shows
    // the mode read in the constructor.
    refreshPlayModeButton();
    // Set last, so that a callback from the slider finds m_lblProgress already made.
    m_playSliderVIew->setDelegate(this);
}

// Changes the mode for this run only; playModeClicked() is what stores it.
void DQMiniPlayerViewController::setPlayMode(qint64 playMode)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    m_playMode = playMode;
    refreshPlayModeButton();
}

void DQMiniPlayerViewController::refreshPlayPauseBtn()
{
    if (m_btnPlayPause)
        showImage(m_btnPlayPause, audioPlayer().isPlaying() ? QStringLiteral("pause") : QStringLiteral("play"), false);
}

void DQMiniPlayerViewController::refreshPlayModeButton()
{
    // A mode read from the settings may lie outside the table. The button then keeps its look, and
    // the index below stays in range.
    if (!m_btnPlayMode || m_playMode < 0 || m_playMode >= qint64(std::size(kPlayModes)))
        return;
    const PlayModeLook& look = kPlayModes[m_playMode];
    m_btnPlayMode->setToolTip(DQLocalizedString(QString::fromLatin1(look.tooltip)));
    showImage(m_btnPlayMode, QString::fromLatin1(look.image), audioPlayer().isPlaying());
}

void DQMiniPlayerViewController::playModeClicked()
{
    // Steps 0, 1, 2 and back to 0. A stored value above the last mode, such as 7, also goes to 0
    // on the next click.
    setPlayMode(m_playMode < RandomMode ? m_playMode + 1 : qint64(ListLoopMode));
    platform::UserDefaults::standard().setInteger(PlayerPlayModeKey, m_playMode);
}

void DQMiniPlayerViewController::lyricSwitchClicked()
{
    m_showLyric = !m_showLyric;
    // Forgotten so that the next tick sends the current line to the label again, even if it is the
    // one shown before the switch was turned off.
    m_lastShowingLine.reset();
    updateLyricSwitch();
    if (DQStatusTipsLabel* label = statusLabel())
        label->setLyricMode(m_showLyric);
    platform::UserDefaults::standard().setBool(PlayerShowLyricKey, m_showLyric);
}

bool DQMiniPlayerViewController::hasLyricLines() const
{
    return m_song && !m_song->aryLines().isEmpty();
}

void DQMiniPlayerViewController::updateLyricSwitch()
{
    // A player state change can arrive before the strip was asked for, and m_lyricSwitch is used
    // without a null test below.
    view();
    const bool playing = audioPlayer().isPlaying();
    const bool shown = hasLyricLines() && playing;
    m_lyricSwitch->setEnabled(shown);
    showImage(m_lyricSwitch, QStringLiteral("player_geci"), shown && m_showLyric);
    // The lyric line stands in the status line only while playing, so that a pause brings back
    // the file counts.
    DQStatusTipsLabel* label = statusLabel();
    if (label && label->lyricMode() != (shown && m_showLyric))
        label->setLyricMode(shown && m_showLyric);
}

// The artist goes through convertStringToGEncoding() before display. Both values are passed to a
// single arg() call, so a file name that itself contains %2 is not filled in with the artist.
void DQMiniPlayerViewController::flushTitle(const ZORAudioFile& file)
{
    QString artist = ZORExtension::convertStringToGEncoding(file.artist());
    if (artist.isEmpty())
        artist = QStringLiteral("unkown aritst");
    m_lblTitle->setText(QStringLiteral("%1 (%2)").arg(file.fileName(), artist));
}

// A selection changes what can be clicked, not what is heard: the title stays that of the loaded
// file, and play/pause is enabled so that a click can start the selected one. Losing the selection
// stops playback, unloads the file and returns the strip to its empty look.
void DQMiniPlayerViewController::flushPanelWithItem(const ZORAudioFilePtr& file)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    view();
    RVAudioPlayer& player = audioPlayer();
    if (file) {
        m_btnPlayPause->setEnabled(true);
        m_lblTitle->setEnabled(true);
        m_playSliderVIew->setEnabled(player.playingMusic() != nullptr);
        if (player.playingMusic())
            flushTitle(*player.playingMusic());
    } else {
        if (player.playingMusic())
            player.stop();
        m_btnPlayPause->setEnabled(false);
        m_playSliderVIew->setEnabled(false);
        m_lblTitle->setText(DQLocalizedString(QStringLiteral("Double click audio to play")));
        m_lblTitle->setEnabled(false);
        m_lblProgress->setText(QStringLiteral("00:00/00:00"));
        m_playSliderVIew->setDCurValue(0);
        // Enabled again in updateSongWithAudioChanged(), once a file is played.
        m_btnPlayMode->setEnabled(false);
        updateLyricSwitch();
    }
    refreshPlayModeButton();
}

void DQMiniPlayerViewController::playFile(const ZORAudioFilePtr& file)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    if (!file)
        return;
    view();
    RVAudioPlayer& player = audioPlayer();
    // Compared by pointer, so another object for the same path counts as a new file and is loaded
    // afresh.
    if (player.playingMusic() != file) {
        player.setPlayingMusic(file);
        m_playSliderVIew->setDCurValue(0);
        player.play();
    } else {
        // A finished track is put back to its start before the toggle. This path is also taken
        // when the end of a track leads to the same file again, as in a list loop over a single
        // file.
        if (player.player()->isPlayFinished())
            player.player()->seekto(0.0);
        player.togglePlayPause();
    }
    // Comes after the player calls because it reads the lyric of the player's loaded file and
    // whether that file is playing.
    updateSongWithAudioChanged(file);
}

void DQMiniPlayerViewController::updateSongWithAudioChanged(const ZORAudioFilePtr& file)
{
    if (!file) {
        updateLyricSwitch();
        return;
    }
    updateWithSongLyricChange();
    if (DQStatusTipsLabel* label = statusLabel())
        label->setLyricMode(hasLyricLines() && m_showLyric);
    // Has the last word on the status label's mode: the line above leaves out whether the player
    // is playing, and this call adds it.
    updateLyricSwitch();
    m_btnPlayMode->setEnabled(true);
    refreshPlayModeButton();
}

void DQMiniPlayerViewController::updateWithSongLyricChange()
{
    // The old line and its text are dropped first, so that nothing of the previous lyric stays
    // while the new one has not reached its first line.
    m_lastShowingLine.reset();
    if (DQStatusTipsLabel* label = statusLabel())
        label->setLyricStringValue(QString());
    const ZORAudioFilePtr& loaded = audioPlayer().playingMusic();
    const QString lyric = loaded ? loaded->lyric().value_or(QString()) : QString();
    if (lyric.isEmpty()) {
        m_song.reset();
    } else {
        if (!m_song)
            m_song = std::make_shared<HNPreviewSong>();
        // The existing song object is refilled, so a copy of the pointer taken from song() sees
        // the new lines. A file without a lyric releases the object instead.
        m_song->buildWithLrcText(lyric);
    }
    updateLyricSwitch();
}

void DQMiniPlayerViewController::showProgress(double seconds)
{
    const ZORAudioFilePtr& loaded = audioPlayer().playingMusic();
    m_lblProgress->setText(timeText(seconds, loaded ? loaded->duration() : 0.0));
}

// Runs on the player's start notification, so the strip also follows a start that did not come
// through playFile(). The slider's range becomes 0 to the file's duration, which play() has filled
// in by then if it was missing.
void DQMiniPlayerViewController::playStarted()
{
    view();
    const ZORAudioFilePtr& loaded = audioPlayer().playingMusic();
    if (!loaded)
        return;
    flushTitle(*loaded);
    showProgress(0);
    m_playSliderVIew->setDMinValue(0);
    m_playSliderVIew->setDLength(loaded->duration());
    m_playSliderVIew->setEnabled(true);
}

void DQMiniPlayerViewController::playProgress(double seconds)
{
    view();
    showProgress(seconds);
    m_playSliderVIew->setDCurValue(seconds);
    if (!m_showLyric || !m_song)
        return;
    const QList<HNSongLinePtr> lines = m_song->aryLines();
    // Searches from the end for the last line that has begun, which relies on the lines being in
    // time order. With lines at 0, 5 and 9 seconds and a position of 6.2, the line at 9 is passed
    // over and the one at 5 is taken. Before the first line nothing is sent.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if ((*line)->playTime() > seconds)
            continue;
        // Lines are compared by pointer, so the label is set once per line rather than on each
        // tick, and a repeated text on a later line still counts as a change.
        if (*line != m_lastShowingLine) {
            qCDebug(DQLog).noquote() << "line text :" << (*line)->lineText();
            if (DQStatusTipsLabel* label = statusLabel())
                label->setLyricStringValue((*line)->lineText());
            m_lastShowingLine = *line;
        }
        return;
    }
}

void DQMiniPlayerViewController::sliderViewBeginDragAt(BaseSliderView*, double)
{
    // Paused for the drag, so that ticks do not pull the slider away from the pointer. While
    // dragging only the time label follows; the seek waits for the release.
    audioPlayer().pause();
}

void DQMiniPlayerViewController::sliderViewDidChangeValue(BaseSliderView*, double value)
{
    showProgress(value);
}

void DQMiniPlayerViewController::sliderViewEndDragAt(BaseSliderView*, double value)
{
    m_lastShowingLine.reset();
    audioPlayer().seek(value);
    // Called after the seek, so that sound resumes at the new position. lightPlay() toggles only
    // when the player is not playing.
    audioPlayer().lightPlay();
}

void DQMiniPlayerViewController::playPauseClicked()
{
    m_lastShowingLine.reset();
    // With nothing loaded, as after stop(), the window is asked to play the selected file instead.
    if (audioPlayer().playingMusic())
        audioPlayer().togglePlayPause();
    else if (m_mainCtl)
        m_mainCtl->playCurrentFile();
}

ZORAudioFilePtr DQMiniPlayerViewController::fileAfterEnd(const ZORAudioFilePtr& current)
{
    const QList<ZORAudioFilePtr> list = m_mainCtl ? m_mainCtl->filteredItems() : QList<ZORAudioFilePtr>{};
    switch (m_playMode) {
    case ListLoopMode: {
        // nextItem() gives none for the last file or without a selection, and the list then starts
        // over from its first file. An empty list gives null, which ends playback.
        ZORAudioFilePtr next = m_mainCtl ? m_mainCtl->nextItem(current) : nullptr;
        if (!next && !list.isEmpty())
            next = list.first();
        return next;
    }
    case RepeatOneMode:
        // Unloads the file so that playFile() sees a different one and loads it from the start
        // instead of toggling it. The caller must hold its own pointer to current, since this
        // resets the player's.
        audioPlayer().setPlayingMusic(nullptr);
        return current;
    case RandomMode: {
        const auto count = quint32(list.size());
        // A draw of 7 over 3 files gives index 1. A single file gives index 0 without a draw, and
        // an empty list fails the test below and gives null. The current file may be drawn again.
        const quint32 index = count >= 2 ? m_random() % count : 0;
        return index < count ? list.at(index) : nullptr;
    }
    // A mode outside the enum, as a stored value may be, plays nothing further.
    default:
        return nullptr;
    }
}

void DQMiniPlayerViewController::playFailed(const QString& reason)
{
    const ZORAudioFilePtr& current = audioPlayer().playingMusic();
    if (DQStatusTipsLabel* label = statusLabel(); label && current)
        label->pushNotification(
            DQLocalizedString(QStringLiteral("\"%1\" cannot be played. (%2)")).arg(current->fileName(), reason));
    refreshPlayPauseBtn();
    updateLyricSwitch();
}

void DQMiniPlayerViewController::playEnded()
{
    // While the lyric editor is open the strip does not move on, so the file being edited stays
    // loaded.
    if (m_mainCtl && m_mainCtl->isEdittingLyric())
        return;
    qCDebug(DQLog) << "MiniPlayer play ENDED";
    // A copy, not a reference: both fileAfterEnd() in repeat mode and stop() reset the player's
    // own pointer, and current is still used after them.
    const ZORAudioFilePtr current = audioPlayer().playingMusic();
    if (const ZORAudioFilePtr next = fileAfterEnd(current)) {
        playFile(next);
        return;
    }
    if (current) {
        // stop() unloads the file, so the next play click goes to the window's selected file. The
        // label keeps the length of the ended track, with the position back at zero.
        audioPlayer().stop();
        view();
        m_playSliderVIew->setDCurValue(0);
        m_lblProgress->setText(QStringLiteral("00:00/") + GlobalFun::getMTimeStringBySecond(current->duration()));
    }
}
