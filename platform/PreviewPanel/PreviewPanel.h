#pragma once

#include <QImage>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace platform {

class PreviewPanel;

// One file as the preview panel shows it.
struct PreviewItem {
    QUrl url;
    QString title;
    QString artist;
    QString album;
    QString duration;
    QImage cover;
};

// Gives the panel its items while it controls the panel.
class PreviewPanelDataSource {
public:
    virtual ~PreviewPanelDataSource() = default;
    virtual qint64 numberOfPreviewItemsInPreviewPanel(PreviewPanel* panel) = 0;
    // None when there is nothing to show at the index.
    virtual std::optional<PreviewItem> previewPanelPreviewItemAtIndex(PreviewPanel* panel, qint64 index) = 0;
};

// Told when the panel's play button is pressed.
class PreviewPanelDelegate {
public:
    virtual ~PreviewPanelDelegate() = default;
    virtual void previewPanelPlayClicked(PreviewPanel* panel) = 0;
};

// What the panel is shown for; it sets the data source and the delegate while in control.
class PreviewPanelController {
public:
    virtual ~PreviewPanelController() = default;
    virtual bool acceptsPreviewPanelControl(PreviewPanel* panel) = 0;
    virtual void beginPreviewPanelControl(PreviewPanel* panel) = 0;
    virtual void endPreviewPanelControl(PreviewPanel* panel) = 0;
};

// The process's one preview panel: a small window of the current item that closes with Escape
// or space. Main thread only.
class PreviewPanel {
public:
    virtual ~PreviewPanel() = default;

    // Made on first use.
    static PreviewPanel* sharedPreviewPanel();
    static bool sharedPreviewPanelExists();
    // Replaces the shared panel (tests); null lets the next use make a real window again.
    static void setSharedPreviewPanel(std::unique_ptr<PreviewPanel> panel);

    // Hands control to the controller when it accepts it, then shows the current item.
    void show(PreviewPanelController* controller);
    // Hides the panel; its controller's control ends.
    void close();
    // Asks the data source again and shows what it gives.
    void reload();
    virtual bool isVisible() const = 0;

    PreviewPanelDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(PreviewPanelDataSource* dataSource) { m_dataSource = dataSource; }
    PreviewPanelDelegate* delegate() const { return m_delegate; }
    void setDelegate(PreviewPanelDelegate* delegate) { m_delegate = delegate; }
    PreviewPanelController* controller() const { return m_controller; }
    // The item shown; none without a data source or an item.
    const std::optional<PreviewItem>& currentItem() const { return m_currentItem; }

protected:
    // The play button was pressed.
    void playClicked();
    virtual void present() = 0;
    virtual void dismiss() = 0;
    virtual void display(const std::optional<PreviewItem>& item) = 0;

private:
    void endControl();

    PreviewPanelDataSource* m_dataSource = nullptr;
    PreviewPanelDelegate* m_delegate = nullptr;
    PreviewPanelController* m_controller = nullptr;
    std::optional<PreviewItem> m_currentItem;
};

} // namespace platform
