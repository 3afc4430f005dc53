#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// One modal alert: a title, a message and its buttons, the first being the default.
struct DQAlertRequest {
    QString title;
    QString message;
    QStringList buttons;
};

// Runs the application's modal alerts; tests answer them through a handler instead.
class DQAlert {
public:
    using Handler = std::function<int(const DQAlertRequest&)>;

    // The index of the button chosen.
    static int runModal(const DQAlertRequest& request, QWidget* parent);
    // Replaces the dialog (tests); an empty handler restores it.
    static void setHandler(Handler handler);
};
