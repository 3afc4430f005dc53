#pragma once

#include <QString>

// Follows a tool run by TaskWrapper; every message is optional.
class TaskWrapperController {
public:
    virtual ~TaskWrapperController() = default;
    virtual void processStarted() {}
    virtual void processFinished() {}
    virtual void appendOutput(const QString&) {}
    virtual void launcherDidTerminatedWithCode(qint32) {}
};
