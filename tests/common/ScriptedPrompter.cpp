#include "tests/common/ScriptedPrompter.h"

namespace testsupport {

DQPromptAnswer ScriptedPrompter::runAlert(const DQPromptRequest& request, QWidget*)
{
    asked << request;
    if (onAlert)
        onAlert(request);
    return answers.isEmpty() ? answer : answers.takeFirst();
}

void ScriptedPrompter::chooseFolders(QWidget*, std::function<void(const QStringList&)> done)
{
    done(foldersToChoose);
}

std::optional<QString> ScriptedPrompter::runSavePanel(const DQSavePanelRequest& request, QWidget*)
{
    savePanelRequests << request;
    if (onSavePanelOpen)
        onSavePanelOpen(request);
    if (savePanelAnswers.empty())
        return std::nullopt;
    auto chosen = savePanelAnswers.front();
    savePanelAnswers.pop_front();
    return chosen;
}

std::optional<QString> ScriptedPrompter::chooseFolder(const QString& prompt, const QString& startFolder)
{
    folderPanelPrompts << prompt;
    folderPanelStarts << startFolder;
    if (folderAnswers.empty())
        return std::nullopt;
    auto chosen = folderAnswers.front();
    folderAnswers.pop_front();
    return chosen;
}

void ScriptedPrompter::chooseFiles(QWidget*, const QString& message, const QStringList& extensions,
                                   std::function<void(const QStringList&)> done)
{
    filePanelMessages << message;
    filePanelExtensions = extensions;
    done(filesToChoose);
}

} // namespace testsupport
