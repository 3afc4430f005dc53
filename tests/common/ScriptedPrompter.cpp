/*
 * Answers prompts at once from what the test has filled in, without opening a window. Where a hook
 * is set, it runs after the request is recorded and before the answer is taken, so it can still
 * change the script.
 */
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
    // The callback runs before this returns, so the caller must be ready for its result by then.
    done(foldersToChoose);
}

namespace {

// The next scripted answer; nothing chosen when none is left.
std::optional<QString> takeFirst(std::deque<std::optional<QString>>& answers)
{
    if (answers.empty())
        return std::nullopt;
    // An entry may itself hold nothing: that plays a cancelled panel and still uses up its turn.
    const bool chosen = answers.front().has_value();
    QString path = chosen ? *answers.front() : QString();
    answers.pop_front();
    return chosen ? std::optional<QString>(path) : std::nullopt;
}

} // namespace

std::optional<QString> ScriptedPrompter::runSavePanel(const DQSavePanelRequest& request, QWidget*)
{
    savePanelRequests << request;
    if (onSavePanelOpen)
        onSavePanelOpen(request);
    return takeFirst(savePanelAnswers);
}

std::optional<QString> ScriptedPrompter::chooseFolder(const QString& prompt, const QString& startFolder)
{
    folderPanelPrompts << prompt;
    folderPanelStarts << startFolder;
    return takeFirst(folderAnswers);
}

void ScriptedPrompter::chooseFiles(QWidget*, const QString& message, const QStringList& extensions,
                                   std::function<void(const QStringList&)> done)
{
    filePanelMessages << message;
    filePanelExtensions = extensions;
    done(filesToChoose);
}

} // namespace testsupport
