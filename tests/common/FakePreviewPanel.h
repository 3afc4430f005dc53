#pragma once

#include "platform/PreviewPanel/PreviewPanel.h"
#include "platform/Workspace/Workspace.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace testsupport {

// The preview panel without a window: it records what it was asked to show.
class FakePreviewPanel : public platform::PreviewPanel {
public:
    bool isVisible() const override { return visible; }
    void pressPlay() { playClicked(); }

    bool visible = false;
    int presented = 0;
    int dismissed = 0;
    QList<std::optional<platform::PreviewItem>> shown;

protected:
    void present() override
    {
        visible = true;
        ++presented;
    }
    void dismiss() override
    {
        visible = false;
        ++dismissed;
    }
    void display(const std::optional<platform::PreviewItem>& item) override { shown.append(item); }
};

// While it lives, the desktop is played: a fake preview panel is the shared one, and the
// addresses handed to the desktop are recorded instead of opened.
class DesktopFakes {
public:
    DesktopFakes()
    {
        auto panel = std::make_unique<FakePreviewPanel>();
        preview = panel.get();
        platform::PreviewPanel::setSharedPreviewPanel(std::move(panel));
        platform::Workspace::setUrlHandler([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    ~DesktopFakes()
    {
        platform::Workspace::setUrlHandler({});
        platform::PreviewPanel::setSharedPreviewPanel(nullptr);
    }
    DesktopFakes(const DesktopFakes&) = delete;
    DesktopFakes& operator=(const DesktopFakes&) = delete;

    FakePreviewPanel* preview = nullptr;
    QList<QUrl> opened;
};

} // namespace testsupport
