#pragma once

#include "platform/UserNotification/UserNotificationBackend.h"

#include <QtGlobal>

#include <mutex>

namespace platform {

// Shows a notification through org.freedesktop.Notifications, replacing the one shown
// before; without that service it writes a console line.
class DesktopNotificationBackend : public UserNotificationBackend {
public:
    void deliver(const UserNotification& notification) override;
    void removeAllDelivered() override;

private:
    std::mutex m_mutex;
    quint32 m_lastId = 0;
};

} // namespace platform
