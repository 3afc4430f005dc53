#pragma once

#include "DQBaseCore/Classes/TaskWrapperController.h"

#include <QObject>
#include <QProcess>
#include <QStringDecoder>
#include <QStringList>

#include <memory>

// Runs a command-line tool with its output and errors on one pipe and streams the text to
// a controller. The notices arrive on the thread that started the tool, whose event loop
// must run.
class TaskWrapper : public QObject {
    Q_OBJECT
public:
    // arguments[0] is the tool, the rest are its arguments. The controller is kept until the
    // tool has ended.
    TaskWrapper(std::shared_ptr<TaskWrapperController> controller, QStringList arguments);
    ~TaskWrapper() override;

    // False when there is no tool to run or it cannot be started; the controller then gets
    // processFinished and launcherDidTerminatedWithCode(-1).
    bool startProcess();
    void waitUntilTaskExit();
    bool suspend();
    bool resume();
    // Safe to call more than once; the controller hears processFinished once per run.
    void stopProcess();

    QProcess* task() const { return m_task.get(); }
    const QStringList& arguments() const { return m_arguments; }

private:
    void getData();
    void FFMpegDidTerminate(qint32 status);
    void finishRun();
    bool sendSignal(int sig);

    std::unique_ptr<QProcess> m_task;
    std::shared_ptr<TaskWrapperController> m_controller;
    QStringList m_arguments;
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    bool m_finishedSent = true;
};
