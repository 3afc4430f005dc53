#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// One message for the user, shown outside the application's windows.
struct UserNotification {
    QString title;
    QString informativeText;
    QDateTime deliveryDate;
    bool playsSound = false;
};

} // namespace platform
