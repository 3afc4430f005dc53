/*
 * Runs one command-line tool through QProcess and passes its merged output to the controller as
 * decoded text. A run goes from startProcess through getData to the finished handler, which sends
 * processFinished and then the exit code. m_finishedSent keeps processFinished to one per run,
 * whether the tool ends by itself or is stopped first. The controller is released after the exit
 * code, so a later start would run without a listener.
 */
#include "DQBaseCore/Classes/TaskWrapper.h"
#include "platform/core/DQLog.h"

#include <QDebug>

#include <csignal>

#include <sys/types.h>

namespace {
constexpr int kStopGraceMs = 2000;
}

TaskWrapper::TaskWrapper(std::shared_ptr<TaskWrapperController> controller, QStringList arguments)
    : m_controller(std::move(controller))
    , m_arguments(std::move(arguments))
{
}

TaskWrapper::~TaskWrapper()
{
    qCDebug(DQLog).noquote() << "Task dealloc";
    // The polite request goes first. The disconnect then keeps the finished handler from running
    // on a half-destroyed object while the wait below handles the killed tool's end.
    stopProcess();
    if (m_task && m_task->state() != QProcess::NotRunning) {
        m_task->disconnect(this);
        m_task->kill();
        m_task->waitForFinished(kStopGraceMs);
    }
}

bool TaskWrapper::startProcess()
{
    // Sent before the arguments are checked, so even a failed start gives the controller a
    // matching pair of started and finished.
    if (m_controller)
        m_controller->processStarted();
    m_finishedSent = false;
    // Replacing a QProcess that still runs kills it, and its finished signal must not be taken for
    // the end of the new run.
    if (m_task)
        m_task->disconnect(this);
    m_task = std::make_unique<QProcess>();
    m_decoder = QStringDecoder(QStringDecoder::Utf8);
    if (m_arguments.isEmpty() || m_arguments.first().isEmpty()) {
        FFMpegDidTerminate(-1);
        return false;
    }
    m_task->setProcessChannelMode(QProcess::MergedChannels);
    m_task->setProgram(m_arguments.first());
    m_task->setArguments(m_arguments.mid(1));
    connect(m_task.get(), &QProcess::readyRead, this, &TaskWrapper::getData);
    connect(m_task.get(), &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus) {
        // Output left in the pipe is delivered before processFinished. After stopProcess the flag
        // is already set, so the rest is dropped.
        if (!m_finishedSent)
            getData();
        finishRun();
        FFMpegDidTerminate(exitCode);
    });
    m_task->start(QIODevice::ReadOnly);
    if (!m_task->waitForStarted()) {
        qCDebug(DQLog).noquote() << "cannot start" << m_arguments.first() << ":" << m_task->errorString();
        m_task->disconnect(this);
        FFMpegDidTerminate(-1);
        return false;
    }
    return true;
}

void TaskWrapper::getData()
{
    if (!m_task)
        return;
    const QByteArray data = m_task->readAll();
    // One decoder for the whole run keeps a character that is split across two reads.
    const QString text = m_decoder.decode(data);
    if (!text.isEmpty() && m_controller)
        m_controller->appendOutput(text);
}

void TaskWrapper::finishRun()
{
    if (m_finishedSent)
        return;
    m_finishedSent = true;
    if (m_controller)
        m_controller->processFinished();
}

// Tells the controller at once that the run is finished, though terminate only asks the tool to
// quit. The finished connection stays, so the exit code still follows when the tool really ends.
void TaskWrapper::stopProcess()
{
    if (m_finishedSent)
        return;
    qCDebug(DQLog).noquote() << "stop process";
    if (m_task) {
        disconnect(m_task.get(), &QProcess::readyRead, this, &TaskWrapper::getData);
        if (m_task->state() != QProcess::NotRunning)
            m_task->terminate();
    }
    finishRun();
}

void TaskWrapper::FFMpegDidTerminate(qint32 status)
{
    qCDebug(DQLog).noquote() << QStringLiteral("ffmpeg did finished:terminate status:%1").arg(status);
    finishRun();
    // Moved to a local first, so the controller lives through its last callback while the member
    // is already empty.
    const std::shared_ptr<TaskWrapperController> controller = std::move(m_controller);
    m_controller.reset();
    if (controller)
        controller->launcherDidTerminatedWithCode(status);
}

void TaskWrapper::waitUntilTaskExit()
{
    if (m_task && m_task->state() != QProcess::NotRunning)
        m_task->waitForFinished(-1);
}

bool TaskWrapper::sendSignal(int sig)
{
    // processId is 0 when nothing runs, and kill with 0 would signal the caller's whole process
    // group.
    if (!m_task || m_task->state() != QProcess::Running)
        return false;
    return ::kill(static_cast<pid_t>(m_task->processId()), sig) == 0;
}

bool TaskWrapper::suspend()
{
    return sendSignal(SIGSTOP);
}

bool TaskWrapper::resume()
{
    return sendSignal(SIGCONT);
}
