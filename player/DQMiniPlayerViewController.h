#pragma once

#include "app/controls/DQViewPart.h"

#include "DQUIKit/SliderViewDelegate.h"
#include "engine/ZORAudioFile.h"
#include "engine/lyrics/HNPreviewSong.h"
#include "platform/DQCorePlayer/DQAVPlayer.h"
#include "platform/core/NotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class DQMiniPlayerMainCtl;
class DQStatusTipsLabel;
class ProgressSliderView;
class QLabel;
class QToolButton;
class QWidget;
class RVAudioPlayer;

// The player strip under the library: the loaded file's name and artist, a progress slider
// with its time label, play/pause, the play mode that picks what follows the end of a track,
// and a switch that shows the current lyric line in the main window's status line. It plays
// through the shared player. Main thread only.
class DQMiniPlayerViewController : public QObject, public SliderViewDelegate {
    Q_OBJECT
public:
    enum PlayMode { ListLoopMode = 0, RepeatOneMode = 1, RandomMode = 2 };

    static const QString PlayerShowLyricKey;
    static const QString PlayerPlayModeKey;

    explicit DQMiniPlayerViewController(QObject* parent = nullptr);
    ~DQMiniPlayerViewController() override;

    // The strip, built on first use.
    QWidget* view();
    QLabel* lblTitle() { return loadedPart(*this, m_lblTitle); }
    QLabel* lblProgress() { return loadedPart(*this, m_lblProgress); }
    QToolButton* btnPlayPause() { return loadedPart(*this, m_btnPlayPause); }
    QToolButton* lyricSwitch() { return loadedPart(*this, m_lyricSwitch); }
    QToolButton* btnPlayMode() { return loadedPart(*this, m_btnPlayMode); }
    ProgressSliderView* playSliderVIew() { return loadedPart(*this, m_playSliderVIew); }

    void setMainCtl(DQMiniPlayerMainCtl* mainCtl) { m_mainCtl = mainCtl; }
    // The 32-bit draw whose remainder by the shown count picks the file a random play goes on
    // with; uniform unless replaced (tests).
    void setRandomDraw(std::function<quint32()> random) { m_random = std::move(random); }

    qint64 playMode() const { return m_playMode; }
    void setPlayMode(qint64 playMode);
    bool showLyric() const { return m_showLyric; }
    const std::shared_ptr<HNPreviewSong>& song() const { return m_song; }
    RVAudioPlayer& audioPlayer() const;
    DQStatusTipsLabel* statusLabel() const;

    // The library's selection changed (null: none).
    void flushPanelWithItem(const ZORAudioFilePtr& file);
    // Plays the file, or toggles it when it is the one loaded (from its start once finished).
    void playFile(const ZORAudioFilePtr& file);
    // The loaded file's lyric was written: its lines are read again.
    void notifyLyricChanged() { updateWithSongLyricChange(); }

    void playPauseClicked();
    void playModeClicked();
    void lyricSwitchClicked();

    void sliderViewBeginDragAt(BaseSliderView* slider, double value) override;
    void sliderViewDidChangeValue(BaseSliderView* slider, double value) override;
    void sliderViewEndDragAt(BaseSliderView* slider, double value) override;

    void playStarted();
    void playEnded();
    // The player could not play the loaded file: the status line says so.
    void playFailed(const QString& reason);
    void playProgress(double seconds);

private:
    void viewDidLoad();
    void refreshPlayPauseBtn();
    void refreshPlayModeButton();
    void updateLyricSwitch();
    void updateSongWithAudioChanged(const ZORAudioFilePtr& file);
    void updateWithSongLyricChange();
    void flushTitle(const ZORAudioFile& file);
    void showProgress(double seconds);
    bool hasLyricLines() const;
    ZORAudioFilePtr fileAfterEnd(const ZORAudioFilePtr& current);

    DQMiniPlayerMainCtl* m_mainCtl = nullptr;
    std::function<quint32()> m_random;
    qint64 m_playMode = ListLoopMode;
    bool m_showLyric = true;
    std::shared_ptr<HNPreviewSong> m_song;
    HNSongLinePtr m_lastShowingLine;
    platform::ScopedObserver m_startObserver;
    platform::ScopedObserver m_endObserver;
    platform::ScopedObserver m_failureObserver;
    DQAVPlayer::ObserverToken m_timeObserver = 0;
    QMetaObject::Connection m_stateConnection;

    QPointer<QWidget> m_view;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblProgress = nullptr;
    QToolButton* m_btnPlayPause = nullptr;
    QToolButton* m_lyricSwitch = nullptr;
    QToolButton* m_btnPlayMode = nullptr;
    ProgressSliderView* m_playSliderVIew = nullptr;
};
