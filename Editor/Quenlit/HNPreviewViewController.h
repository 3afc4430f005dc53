#pragma once

#include "Editor/Quenlit/HNPreviewViewCtlDelegate.h"
#include "engine/ZORAudioFile.h"
#include "engine/lyrics/HNPreviewSong.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class DQSegmentedControl;
class HNMenuDisabledTextView;
class HNPreviewBgView;
class QCheckBox;
class QLabel;
class QWidget;

// The scrolling preview of a timed lyric: one line per time, sorted, with or without its tags,
// the line whose time has come highlighted. Main thread only.
class HNPreviewViewController : public QObject {
    Q_OBJECT
public:
    explicit HNPreviewViewController(QObject* parent = nullptr);
    ~HNPreviewViewController() override;

    // The preview's view, built on first request.
    QWidget* view();

    HNPreviewViewCtlDelegate* delegate() const { return m_delegate; }
    void setDelegate(HNPreviewViewCtlDelegate* delegate) { m_delegate = delegate; }

    void flushWithAudio(const ZORAudioFilePtr& file, const QString& lrcText);
    // Highlights the last line whose time is at or before the position.
    void notifyPlayProgress(double seconds);
    void notifyLrcTextUpdated(const QString& lrcText);
    // Gives the preview's text the keyboard focus a moment later.
    void resetFirstResponder();

    void closeClicked();
    void offsetClick();
    void switchClick() { updateSongTextWithSwitchChanged(); }
    void aligenClick(int segment);
    void updateSongTextWithSwitchChanged();

    const QString& lrcText() const { return m_lrcText; }
    const HNPreviewSong& song() const { return m_song; }
    HNMenuDisabledTextView* textView() const { return m_textView; }
    QCheckBox* tagSwitch() const { return m_tagSwitch; }
    QLabel* lblTitle() const { return m_lblTitle; }
    QLabel* lblArtist() const { return m_lblArtist; }
    QLabel* lblAlbum() const { return m_lblAlbum; }
    // The highlighted range of the text.
    HNTextRange selectedRange() const;

private:
    void viewDidLoad();
    // Alignment, spacing and the highlight over the whole text.
    void applyTextStyle();

    HNPreviewViewCtlDelegate* m_delegate = nullptr;
    QPointer<HNPreviewBgView> m_view;
    HNMenuDisabledTextView* m_textView = nullptr;
    QLabel* m_imageview = nullptr;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblArtist = nullptr;
    QLabel* m_lblAlbum = nullptr;
    QCheckBox* m_tagSwitch = nullptr;
    DQSegmentedControl* m_segAligen = nullptr;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    QString m_lrcText;
    HNPreviewSong m_song;
};
