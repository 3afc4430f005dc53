#pragma once

#include "platform/UserNotification/UserNotification.h"

namespace platform {

// Where user notifications are shown.
class UserNotificationBackend {
public:
    virtual ~UserNotificationBackend() = default;
    virtual void deliver(const UserNotification& notification) = 0;
    virtual void removeAllDelivered() = 0;
};

} // namespace platform
