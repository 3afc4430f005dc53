#pragma once

#include "platform/PreviewPanel/PreviewPanel.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace platform {

// The preview panel as a window of its own: the cover, title, artist, album and length of
// the item, and a play button.
class PreviewWindow : public PreviewPanel {
public:
    PreviewWindow();
    ~PreviewWindow() override;

    bool isVisible() const override;

    QWidget* window() const;
    QLabel* coverLabel() const { return m_cover; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* artistLabel() const { return m_artist; }
    QLabel* albumLabel() const { return m_album; }
    QLabel* durationLabel() const { return m_duration; }
    QPushButton* playButton() const { return m_play; }

protected:
    void present() override;
    void dismiss() override;
    void display(const std::optional<PreviewItem>& item) override;

private:
    class Window;

    QPointer<Window> m_window;
    QLabel* m_cover = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_artist = nullptr;
    QLabel* m_album = nullptr;
    QLabel* m_duration = nullptr;
    QPushButton* m_play = nullptr;
};

} // namespace platform
