/*
 * Shows a modal warning box and turns the clicked button into its position in the request, unless
 * a replaceable handler, kept in one function-local static, answers instead.
 */
#include "app/DQAlert.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

DQAlert::Handler& handler()
{
    static DQAlert::Handler current;
    return current;
}

} // namespace

int DQAlert::runModal(const DQAlertRequest& request, QWidget* parent)
{
    if (handler())
        return handler()(request);
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(request.title);
    box.setText(request.title);
    box.setInformativeText(request.message);
    QList<QAbstractButton*> buttons;
    for (const QString& title : request.buttons)
        buttons.append(box.addButton(title, buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    box.exec();
    // With no titles Qt adds its own OK button, which this list does not hold, so the result is
    // -1.
    return int(buttons.indexOf(box.clickedButton()));
}

void DQAlert::setHandler(Handler handler)
{
    ::handler() = std::move(handler);
}
