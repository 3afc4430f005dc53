/*
 * Keeps one preview panel per process and passes its control between controllers. Showing ends the
 * old controller's control, offers it to the new one, presents the window and then reloads, so a
 * data source set as control begins already supplies the first item. A subclass provides the
 * window through present, dismiss and display.
 */
#include "platform/PreviewPanel/PreviewPanel.h"

#include "platform/PreviewPanel/PreviewWindow.h"
#include "platform/core/Dispatch.h"

#include <QCoreApplication>

namespace platform {

namespace {

std::unique_ptr<PreviewPanel>& sharedPanel()
{
    static std::unique_ptr<PreviewPanel> panel;
    return panel;
}

} // namespace

PreviewPanel* PreviewPanel::sharedPreviewPanel()
{
    if (!sharedPanel()) {
        sharedPanel() = std::make_unique<PreviewWindow>();
        // Its window goes while the application still stands, not among the statics after it.
        QCoreApplication* application = QCoreApplication::instance();
        QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] { sharedPanel().reset(); });
    }
    return sharedPanel().get();
}

bool PreviewPanel::sharedPreviewPanelExists()
{
    return sharedPanel() != nullptr;
}

void PreviewPanel::setSharedPreviewPanel(std::unique_ptr<PreviewPanel> panel)
{
    sharedPanel() = std::move(panel);
}

void PreviewPanel::show(PreviewPanelController* controller)
{
    Q_ASSERT(Dispatch::isMainThread());
    if (controller != m_controller) {
        // The old controller lets go before the new one is asked, so its clean-up cannot wipe what
        // the new one sets. A refusal or null leaves the panel uncontrolled, yet still shown.
        endControl();
        if (controller && controller->acceptsPreviewPanelControl(this)) {
            m_controller = controller;
            controller->beginPreviewPanelControl(this);
        }
    }
    present();
    reload();
}

void PreviewPanel::close()
{
    Q_ASSERT(Dispatch::isMainThread());
    dismiss();
    endControl();
}

void PreviewPanel::reload()
{
    Q_ASSERT(Dispatch::isMainThread());
    m_currentItem.reset();
    // Only index 0 is asked for, whatever the count.
    if (m_dataSource && m_dataSource->numberOfPreviewItemsInPreviewPanel(this) > 0)
        m_currentItem = m_dataSource->previewPanelPreviewItemAtIndex(this, 0);
    display(m_currentItem);
}

void PreviewPanel::playClicked()
{
    if (m_delegate)
        m_delegate->previewPanelPlayClicked(this);
}

void PreviewPanel::endControl()
{
    // The pointer is cleared before the call, so a controller that closes the panel from this
    // callback is not told twice.
    if (PreviewPanelController* controller = std::exchange(m_controller, nullptr))
        controller->endPreviewPanelControl(this);
}

} // namespace platform
