#pragma once

#include "platform/UserNotification/UserNotificationBackend.h"
#include "platform/UserNotification/UserNotificationCenterDelegate.h"

#include <memory>
#include <mutex>

namespace platform {

// Shows user notifications through a backend: the desktop's notification service
// (org.freedesktop.Notifications) where one runs, else a console line.
class UserNotificationCenter {
public:
    static UserNotificationCenter& defaultCenter();

    void deliverNotification(const UserNotification& notification);
    void removeAllDeliveredNotifications();

    void setDelegate(UserNotificationCenterDelegate* delegate); // not owned
    UserNotificationCenterDelegate* delegate() const;

    // Replaces the backend (tests); null restores the desktop one.
    void setBackend(std::shared_ptr<UserNotificationBackend> backend);

private:
    UserNotificationCenter();
    std::shared_ptr<UserNotificationBackend> backend() const;

    mutable std::mutex m_mutex;
    std::shared_ptr<UserNotificationBackend> m_backend;
    UserNotificationCenterDelegate* m_delegate = nullptr;
};

} // namespace platform
