/*
 * Posts a message through the notification center, with this single object as the center's
 * delegate.
 */
#include "DQBaseCore/Classes/DQLocalNotificationMgr.h"

#include "platform/UserNotification/UserNotificationCenter.h"

DQLocalNotificationMgr& DQLocalNotificationMgr::sharedMgr()
{
    static DQLocalNotificationMgr manager;
    return manager;
}

void DQLocalNotificationMgr::postWithTitle(const std::optional<QString>& title, const std::optional<QString>&)
{
    // A missing title gives an empty message.
    platform::UserNotification notification;
    notification.informativeText = title.value_or(QString());
    notification.deliveryDate = QDateTime::currentDateTime();
    notification.playsSound = true;
    platform::UserNotificationCenter& center = platform::UserNotificationCenter::defaultCenter();
    // Clearing comes before delivery, or the new notification would be cleared as well. The
    // delegate is also in place before the center gets the notification.
    center.removeAllDeliveredNotifications();
    center.setDelegate(this);
    center.deliverNotification(notification);
}

bool DQLocalNotificationMgr::userNotificationCenterShouldPresentNotification(platform::UserNotificationCenter&,
                                                                           const platform::UserNotification&)
{
    return true;
}
