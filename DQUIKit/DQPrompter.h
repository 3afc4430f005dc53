#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The alerts and folder panels the kit puts in front of the user. Everything that waits
// for a person goes through the current prompter, so that a test can answer in its place.
class DQPrompter {
public:
    virtual ~DQPrompter() = default;

    static DQPrompter& current();
    // Null restores the prompter that shows real dialogs.
    static void setCurrent(DQPrompter* prompter);

    // A modal warning; answers the index of the button chosen, buttons.size() when closed.
    virtual int runWarning(const QString& message, const QString& informative, const QStringList& buttons);

    // A sheet on parent choosing several folders; done gets them, or nothing on Cancel.
    virtual void chooseFolders(QWidget* parent, std::function<void(const QStringList&)> done);

    // A modal panel choosing one folder, starting in startFolder; nothing on Cancel.
    virtual std::optional<QString> chooseFolder(const QString& prompt, const QString& startFolder);
};
