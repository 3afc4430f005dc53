#pragma once

#include "platform/PreviewPanel/PreviewPanel.h"

#include <QList>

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

} // namespace testsupport
