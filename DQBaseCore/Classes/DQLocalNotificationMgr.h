#pragma once

#include "platform/UserNotification/UserNotificationCenterDelegate.h"

#include <QString>

#include <optional>

// Shows one user notification with sound; a new one replaces those shown before.
class DQLocalNotificationMgr : public platform::UserNotificationCenterDelegate {
public:
    static DQLocalNotificationMgr& sharedMgr();

    // The first text is the message; the second is not shown.
    void postWithTitle(const std::optional<QString>& title, const std::optional<QString>& subTitle);

    bool userNotificationCenterShouldPresentNotification(platform::UserNotificationCenter& center,
                                                         const platform::UserNotification& notification) override;

private:
    DQLocalNotificationMgr() = default;
};
