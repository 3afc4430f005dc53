/*
 * Brings both shapes of the status notification into one list, the payload tried before the
 * object, with an empty list when it has neither.
 */
#include "engine/ZOREngineNotifications.h"

#include "engine/ZORAudioFile.h"

const QString DQAudioItemStatusChangeNotification = QStringLiteral("DQAudioItemStatusChangeNotification");

QList<ZORAudioFilePtr> statusChangedFiles(const platform::Notification& note)
{
    // Given a pointer, any_cast answers null for a payload of another type instead of throwing.
    if (const auto* files = std::any_cast<QList<ZORAudioFilePtr>>(&note.payload))
        return *files;
    if (ZORAudioFilePtr file = note.objectAs<ZORAudioFile>())
        return {std::move(file)};
    return {};
}
