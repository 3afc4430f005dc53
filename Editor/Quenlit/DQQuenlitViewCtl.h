#pragma once

#include "DQUIKit/SliderViewDelegate.h"
#include "Editor/Quenlit/HNPreviewViewCtlDelegate.h"
#include "engine/ZORAudioFile.h"
#include "platform/DQCorePlayer/DQAVPlayer.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class DQLRCTextView;
class DQQuenlitMainCtl;
class HNNoResponseTextFiled;
class HNPreviewViewController;
class ProgressSliderView;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The lyric editor of one file while it plays: its LRC text, a time label that always holds
// the time tag of the play position, the caret's line and column, the tag operations, the
// preview and the way to the previous and next file. Every change of the text is written into
// the file at once. Main thread only.
class DQQuenlitViewCtl : public QObject, public SliderViewDelegate, public HNPreviewViewCtlDelegate {
    Q_OBJECT
public:
    explicit DQQuenlitViewCtl(QObject* parent = nullptr);
    ~DQQuenlitViewCtl() override;

    // The editor's view, built on first request.
    QWidget* view();

    void setMainCtl(DQQuenlitMainCtl* mainCtl) { m_mainCtl = mainCtl; }

    // Loads a file (none: empty labels and text). The same file with the text already shown
    // keeps the caret, the scroll position and the undo history.
    void flushWithAudioItem(const ZORAudioFilePtr& file);
    // Writes a changed text into the file, recomputes its dirty state and tells the window.
    void serializeToAudioItem();

    // Done, next, previous, play/pause and the preview.
    void downClicked();
    void nextClicked();
    void prevClicked();
    void PlayPauseClicked();
    void previewClicked();

    // The tag operations on the caret's line or the whole text.
    void insertTimeTag();
    void insertArtistTag() { insertPropertyTag(QStringLiteral("ar")); }
    void insertTitleTag() { insertPropertyTag(QStringLiteral("ti")); }
    void insertEditedByTag() { insertPropertyTag(QStringLiteral("by")); }
    void insertPropertyTag(const QString& key);
    void deleteLineTag();
    void deleteAllTags();
    // Asks for an offset and shifts every time tag by it.
    void moveForward();
    // Shifts every time tag; the file gets the text at the next write-back.
    void adjustTimeTag(double offset);

    void textDidChange();
    void textViewDidChangeSelection();
    void sliderViewBeginDragAt(BaseSliderView* slider, double value) override;
    void sliderViewDidChangeValue(BaseSliderView* slider, double value) override;
    void sliderViewEndDragAt(BaseSliderView* slider, double value) override;
    void previewCtlDismissed() override;
    void previewOffsetClicked() override { moveForward(); }

    void trytoUpdatePlayerStatus();
    void updatePlayerProgress(double seconds);
    static QString getTimeStr(double seconds);
    void trytoMakeQuenlitFirstResponder();
    void makeTextViewFirstResponder();
    void resetFristResponderForTextView(bool scrollToTop);

    const ZORAudioFilePtr& audioFile() const { return m_audioFile; }
    HNPreviewViewController* previewingCtl() const { return m_previewingCtl.get(); }
    std::optional<DQAVPlayer::ObserverToken> playObserver() const { return m_playObserver; }
    static DQAVPlayer* audioPlayer();
    bool isPlayingCurrent() const;
    bool isPlaying() const;

    DQLRCTextView* textView() const { return m_textView; }
    HNNoResponseTextFiled* lblTabTime() const { return m_lblTabTime; }
    QToolButton* btnPlay() const { return m_btnPlay; }
    ProgressSliderView* prgSlider() const { return m_prgSlider; }
    QLabel* lblPlayerTime() const { return m_lblPlayerTime; }
    QLabel* lblStatus() const { return m_lblStatus; }
    QWidget* editorScrollView() const { return m_editorScrollView; }
    QLineEdit* lblOffsetTime() const { return m_lblOffsetTime; }
    // The offset dialog once it was first asked for.
    QDialog* offsetDialog() const { return m_offsetDialog; }
    // The button of an action, by its name ("insertTimeTag:", "downClicked:", ...).
    QPushButton* button(const QString& action) const;

private:
    void viewDidLoad();
    QWidget* buildPlayerBar();
    QWidget* buildButtons();
    void buildOffsetDialog();
    void placeCaret(qsizetype position);
    void placeCaret(const std::optional<qsizetype>& position);
    qsizetype caretLocation() const;
    void removePlayObserver();
    void layoutPreview();
    bool eventFilter(QObject* watched, QEvent* event) override;

    DQQuenlitMainCtl* m_mainCtl = nullptr;
    QPointer<QWidget> m_view;
    ZORAudioFilePtr m_audioFile;
    std::unique_ptr<HNPreviewViewController> m_previewingCtl;
    std::optional<DQAVPlayer::ObserverToken> m_playObserver;
    // Set while the offset rewrites the text, which bypasses the change handling.
    bool m_adjustingTimeTags = false;

    DQLRCTextView* m_textView = nullptr;
    HNNoResponseTextFiled* m_lblTabTime = nullptr;
    QLabel* m_lblAudioTitle = nullptr;
    QLabel* m_albumImgView = nullptr;
    QToolButton* m_btnPlay = nullptr;
    ProgressSliderView* m_prgSlider = nullptr;
    QLabel* m_lblPlayerTime = nullptr;
    QLabel* m_lblStatus = nullptr;
    QWidget* m_editorScrollView = nullptr;
    QLineEdit* m_lblOffsetTime = nullptr;
    QDialog* m_offsetDialog = nullptr;
    QMap<QString, QPushButton*> m_buttons;
};
