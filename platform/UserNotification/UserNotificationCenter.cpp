/*
 * Passes notifications to a replaceable backend, after asking the delegate if one is set. One
 * mutex guards both pointers and is not held while a notification is judged or delivered, so the
 * delegate and backend may call back into the center then without deadlock.
 */
#include "platform/UserNotification/UserNotificationCenter.h"

#include "platform/UserNotification/DesktopNotificationBackend.h"

namespace platform {

UserNotificationCenter& UserNotificationCenter::defaultCenter()
{
    static UserNotificationCenter center;
    return center;
}

UserNotificationCenter::UserNotificationCenter()
    : m_backend(std::make_shared<DesktopNotificationBackend>())
{
}

std::shared_ptr<UserNotificationBackend> UserNotificationCenter::backend() const
{
    // The returned copy keeps the backend alive through a call even if setBackend replaces it
    // meanwhile.
    std::lock_guard lock(m_mutex);
    return m_backend;
}

void UserNotificationCenter::deliverNotification(const UserNotification& notification)
{
    if (UserNotificationCenterDelegate* d = delegate(); d && !d->userNotificationCenterShouldPresentNotification(*this, notification))
        return;
    backend()->deliver(notification);
}

void UserNotificationCenter::removeAllDeliveredNotifications()
{
    backend()->removeAllDelivered();
}

void UserNotificationCenter::setDelegate(UserNotificationCenterDelegate* d)
{
    std::lock_guard lock(m_mutex);
    m_delegate = d;
}

UserNotificationCenterDelegate* UserNotificationCenter::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate;
}

void UserNotificationCenter::setBackend(std::shared_ptr<UserNotificationBackend> b)
{
    std::lock_guard lock(m_mutex);
    // The backend is never left null, so callers use it unchecked.
    m_backend = b ? std::move(b) : std::make_shared<DesktopNotificationBackend>();
}

} // namespace platform
