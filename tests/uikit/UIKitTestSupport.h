#pragma once

#include "DQUIKit/DQPrompter.h"

#include <QImage>
#include <QStringList>

#include <deque>
#include <optional>

namespace uikittest {

// Plays the user: answers alerts and folder panels from scripted queues, records them.
class ScriptedPrompter : public DQPrompter {
public:
    ScriptedPrompter() { DQPrompter::setCurrent(this); }
    ~ScriptedPrompter() override { DQPrompter::setCurrent(nullptr); }

    int runWarning(const QString& message, const QString& informative, const QStringList& buttons) override;
    void chooseFolders(QWidget* parent, std::function<void(const QStringList&)> done) override;
    std::optional<QString> chooseFolder(const QString& prompt, const QString& startFolder) override;

    struct Warning {
        QString message;
        QString informative;
        QStringList buttons;
    };
    QList<Warning> warnings;
    QStringList folderPanelStarts;
    int warningAnswer = 0;
    QStringList foldersToChoose;
    std::deque<std::optional<QString>> folderAnswers;
};

// A picture of a solid colour.
QImage solidImage(const QSize& size, const QColor& colour);

} // namespace uikittest
