#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// One alert: a style, texts, buttons and an optional check box beside them.
struct DQPromptRequest {
    enum Style { Informational, Warning, Critical };
    Style style = Warning;
    // For the title bar, where a long text is cut: see windowTitle().
    QString title;
    QString message;
    QString informative;
    QStringList buttons;
    // The index of the button Enter presses.
    int defaultButton = 0;
    // No check box when empty.
    QString checkboxTitle;
    bool checkboxChecked = false;
};

struct DQPromptAnswer {
    // The index of the button chosen; buttons.size() when the alert was closed otherwise.
    int button = 0;
    bool checkboxChecked = false;
};

// A panel choosing where to save one file, with an optional widget of choices below it.
struct DQSavePanelRequest {
    QString title;
    QString prompt;
    QString proposedName;
    // Stays owned by the caller; null for none.
    QWidget* accessory = nullptr;
};

// The alerts and folder panels put in front of the user, on the main thread. Everything that
// waits for a person goes through the current prompter, so that a test can answer in its place.
class DQPrompter {
public:
    virtual ~DQPrompter() = default;

    static DQPrompter& current();
    // Null restores the prompter that shows real dialogs.
    static void setCurrent(DQPrompter* prompter);

    // A modal alert over parent (the whole application when null).
    virtual DQPromptAnswer runAlert(const DQPromptRequest& request, QWidget* parent);
    // The request's title when it is short and not the body's text, else the application's name.
    static QString windowTitle(const DQPromptRequest& request);
    // What the alert's body shows: the message, else the informative text, else the title, so
    // that no alert has its text only in its title bar. The informative text goes below it as
    // detail unless it is the body itself.
    static QString bodyText(const DQPromptRequest& request);
    static QString detailText(const DQPromptRequest& request);

    // A modal warning with the application's name as its title; answers the index of the button chosen, buttons.size() when closed.
    int runWarning(const QString& message, const QString& informative, const QStringList& buttons);

    // A sheet on parent choosing several folders; done gets them, or nothing on Cancel.
    virtual void chooseFolders(QWidget* parent, std::function<void(const QStringList&)> done);

    // A modal panel choosing one folder, starting in startFolder; nothing on Cancel.
    virtual std::optional<QString> chooseFolder(const QString& prompt, const QString& startFolder);

    // A sheet on parent choosing existing files whose names end in one of the extensions
    // (lower case, without the dot); done gets them, or nothing on Cancel.
    virtual void chooseFiles(QWidget* parent, const QString& message, const QStringList& extensions,
                             std::function<void(const QStringList&)> done);

    // A modal panel on parent choosing a file to save; nothing on Cancel.
    virtual std::optional<QString> runSavePanel(const DQSavePanelRequest& request, QWidget* parent);
};
