#pragma once

#include "platform/UserNotification/UserNotification.h"

namespace platform {

class UserNotificationCenter;

// Decides whether a notification is shown while the application is in use.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    virtual bool userNotificationCenterShouldPresentNotification(UserNotificationCenter& center,
                                                                 const UserNotification& notification) = 0;
};

} // namespace platform
