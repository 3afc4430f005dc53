/*
 * Shows a prompt request as a modal message box and turns the click into a button index and a
 * checkbox state. Callers reach the prompter through one process-wide pointer, which can be
 * swapped for another and falls back to a built-in instance when null.
 */
#include "library/DQAlertPrompter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>

namespace {

DQAlertPrompter*& installed()
{
    static DQAlertPrompter* prompter = nullptr;
    return prompter;
}

QMessageBox::Icon iconOf(DQPromptRequest::Style style)
{
    switch (style) {
    case DQPromptRequest::Informational:
        return QMessageBox::Information;
    case DQPromptRequest::Critical:
        return QMessageBox::Critical;
    // Leaves the switch for the shared return, so a value outside the enum also gets the warning
    // icon.
    case DQPromptRequest::Warning:
        break;
    }
    return QMessageBox::Warning;
}

} // namespace

DQAlertPrompter& DQAlertPrompter::current()
{
    static DQAlertPrompter alerts;
    return installed() ? *installed() : alerts;
}

void DQAlertPrompter::setCurrent(DQAlertPrompter* prompter)
{
    // Ownership stays with the caller, who must keep the object alive until it is replaced; null
    // brings back the built-in one.
    installed() = prompter;
}

DQPromptAnswer DQAlertPrompter::runAlert(const DQPromptRequest& request, QWidget* parent)
{
    QMessageBox box(iconOf(request.style), request.title, request.message, QMessageBox::NoButton, parent);
    box.setInformativeText(request.informative);
    QList<QAbstractButton*> added;
    for (const QString& title : request.buttons)
        added << box.addButton(title, added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    if (!added.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
    QCheckBox* check = nullptr;
    if (!request.checkboxTitle.isEmpty()) {
        check = new QCheckBox(request.checkboxTitle);
        check->setFixedSize(200, 30);
        check->setChecked(request.checkboxChecked);
        // The box takes ownership of the checkbox, which therefore stays readable until this
        // function returns.
        box.setCheckBox(check);
    }
    box.exec();
    DQPromptAnswer answer;
    const auto index = added.indexOf(box.clickedButton());
    // A button not in the list answers one past the last index: without titles, Qt's own OK button
    // gives 0.
    answer.button = index < 0 ? int(request.buttons.size()) : int(index);
    answer.checkboxChecked = check && check->isChecked();
    return answer;
}
