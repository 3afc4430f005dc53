#pragma once

#include "DQUIKit/DQPrompter.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace testsupport {

// Plays the user while it lives: answers alerts and folder panels from scripts and records them.
class ScriptedPrompter : public DQPrompter {
public:
    ScriptedPrompter() { DQPrompter::setCurrent(this); }
    ~ScriptedPrompter() override { DQPrompter::setCurrent(nullptr); }

    DQPromptAnswer runAlert(const DQPromptRequest& request, QWidget* parent) override;
    void chooseFolders(QWidget* parent, std::function<void(const QStringList&)> done) override;
    std::optional<QString> chooseFolder(const QString& prompt, const QString& startFolder) override;
    void chooseFiles(QWidget* parent, const QString& message, const QStringList& extensions,
                     std::function<void(const QStringList&)> done) override;
    std::optional<QString> runSavePanel(const DQSavePanelRequest& request, QWidget* parent) override;

    QList<DQPromptRequest> asked;
    QList<DQPromptAnswer> answers; // taken from the front; answer when none is left
    DQPromptAnswer answer;
    std::function<void(const DQPromptRequest&)> onAlert;

    QStringList foldersToChoose;
    QStringList folderPanelStarts;
    std::deque<std::optional<QString>> folderAnswers; // nothing chosen when none is left
    QStringList folderPanelPrompts;

    QStringList filesToChoose;
    QStringList filePanelExtensions; // of the last open panel
    QStringList filePanelMessages;

    QList<DQSavePanelRequest> savePanelRequests;
    std::function<void(const DQSavePanelRequest&)> onSavePanelOpen; // while the panel is open
    std::deque<std::optional<QString>> savePanelAnswers; // nothing chosen when none is left
};

} // namespace testsupport
