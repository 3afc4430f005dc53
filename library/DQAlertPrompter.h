#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// One alert of the batch tools and the main window: a style, texts, buttons (the first is the
// default) and an optional check box beside them.
struct DQPromptRequest {
    enum Style { Informational, Warning, Critical };
    Style style = Warning;
    QString title;
    QString message;
    QString informative;
    QStringList buttons;
    // No check box when empty.
    QString checkboxTitle;
    bool checkboxChecked = false;
};

struct DQPromptAnswer {
    // The index of the button chosen; buttons.size() when the alert was closed otherwise.
    int button = 0;
    bool checkboxChecked = false;
};

// Runs alerts that wait for the user, on the main thread. Tests install a prompter of their own
// to answer in the user's place.
class DQAlertPrompter {
public:
    virtual ~DQAlertPrompter() = default;

    static DQAlertPrompter& current();
    // Null restores the prompter that shows real alerts.
    static void setCurrent(DQAlertPrompter* prompter);

    virtual DQPromptAnswer runAlert(const DQPromptRequest& request, QWidget* parent);
};
