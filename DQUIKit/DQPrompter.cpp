/*
 * Shows alerts and file panels and turns the user's choice into plain values. Callers reach it
 * through current(), which gives the installed prompter or else a built-in one with Qt dialogs.
 * runAlert(), chooseFolder() and runSavePanel() run a nested event loop and return the answer,
 * while chooseFolders() and chooseFiles() return at once and call done later. runWarning() goes
 * through the virtual runAlert(), so overriding that one covers both.
 */
#include "DQUIKit/DQPrompter.h"

#include "platform/core/Dispatch.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Returned by reference so that setCurrent() can write the pointer that current() reads. The
// prompter is not owned: whoever installs one must keep it alive until another, or null, takes its
// place.
DQPrompter*& installed()
{
    static DQPrompter* prompter = nullptr;
    return prompter;
}

QMessageBox::Icon iconOf(DQPromptRequest::Style style)
{
    switch (style) {
    case DQPromptRequest::Informational:
        return QMessageBox::Information;
    case DQPromptRequest::Critical:
        return QMessageBox::Critical;
    case DQPromptRequest::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// A dialog modal to its window (to the application without one) that deletes itself once closed
// and answers done with the chosen paths, or with none when cancelled.
QFileDialog* pathsDialog(QWidget* parent, const QString& title, std::function<void(const QStringList&)> done)
{
    auto* dialog = new QFileDialog(parent, title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // Accepting emits filesSelected and cancelling emits rejected, so one of the two calls done.
    // Each lambda holds its own copy, because the function that opened the dialog has returned by
    // then.
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [done](const QStringList& paths) { done(paths); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [done] { done({}); });
    return dialog;
}

} // namespace

DQPrompter& DQPrompter::current()
{
    static DQPrompter dialogs;
    return installed() ? *installed() : dialogs;
}

void DQPrompter::setCurrent(DQPrompter* prompter)
{
    installed() = prompter;
}

QString DQPrompter::windowTitle(const DQPromptRequest& request)
{
    constexpr qsizetype kLongestTitle = 40;
    const QString title = request.title.trimmed();
    // A title "Save failed" over the message "Disk full" is kept. With no message and no
    // informative text the title is itself the body, so the bar shows the application's name, as
    // it does for a title of 41 characters.
    if (title.isEmpty() || title == bodyText(request).trimmed() || title.size() > kLongestTitle
        || title.contains(u'\n'))
        return QGuiApplication::applicationDisplayName();
    return title;
}

QString DQPrompter::bodyText(const DQPromptRequest& request)
{
    if (!request.message.isEmpty())
        return request.message;
    return request.informative.isEmpty() ? request.title : request.informative;
}

QString DQPrompter::detailText(const DQPromptRequest& request)
{
    // Without a message the informative text is already the body, or is empty, and giving it here
    // as well would show it twice.
    return request.message.isEmpty() ? QString() : request.informative;
}

DQPromptAnswer DQPrompter::runAlert(const DQPromptRequest& request, QWidget* parent)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    const QString title = windowTitle(request);
    QMessageBox box(iconOf(request.style), title, bodyText(request), QMessageBox::NoButton, parent);
    box.setInformativeText(detailText(request));
    QList<QAbstractButton*> added;
    // The first button accepts and the others reject. With exactly two buttons the second is the
    // only rejecting one, so Qt takes it as the escape button, and Escape answers 1.
    for (const QString& text : request.buttons)
        added << box.addButton(text, added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    // An index out of range sets no default here and leaves the choice to Qt.
    if (request.defaultButton >= 0 && request.defaultButton < added.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(added.at(request.defaultButton)));
    // A message box is as narrow as its text; the title bar, its buttons included, must fit too.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        constexpr int kTitleBarButtons = 160;
        const int width = box.fontMetrics().horizontalAdvance(title) + kTitleBarButtons;
        // An item without height in a new last row, spanning all columns, forces the width: a
        // title of 200 pixels makes the box at least 360 wide inside its margins.
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    QCheckBox* check = nullptr;
    if (!request.checkboxTitle.isEmpty()) {
        check = new QCheckBox(request.checkboxTitle);
        check->setFixedSize(200, 30);
        check->setChecked(request.checkboxChecked);
        // The box takes ownership of the check box, so its state is read below while the box still
        // exists.
        box.setCheckBox(check);
    }
    box.exec();
    DQPromptAnswer answer;
    const auto index = added.indexOf(box.clickedButton());
    // Buttons are found by their place in the request, not on screen, where Qt may order them by
    // role. No match gives -1 and becomes the button count, 3 for three buttons. With no buttons
    // requested Qt adds its own OK, which is not in the list, and the answer is 0.
    answer.button = index < 0 ? int(request.buttons.size()) : int(index);
    answer.checkboxChecked = check && check->isChecked();
    return answer;
}

int DQPrompter::runWarning(const QString& message, const QString& informative, const QStringList& buttons)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    DQPromptRequest request;
    request.message = message;
    request.informative = informative;
    request.buttons = buttons;
    // The empty title makes windowTitle() fall back to the application's name, and without a
    // parent the alert blocks the whole application.
    return runAlert(request, nullptr).button;
}

void DQPrompter::chooseFolders(QWidget* parent, std::function<void(const QStringList&)> done)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // The native and static dialogs pick one folder only; this one takes several.
    QFileDialog* dialog = pathsDialog(parent, QString(), std::move(done));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The list and tree views belong to Qt's own dialog, so the native one is ruled out before
    // they are looked up.
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dialog->open();
}

std::optional<QString> DQPrompter::chooseFolder(const QString& prompt, const QString& startFolder)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    QFileDialog dialog(nullptr, prompt, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The prompt serves twice, as the panel's title and as the label of its accept button.
    dialog.setLabelText(QFileDialog::Accept, prompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void DQPrompter::chooseFiles(QWidget* parent, const QString& message, const QStringList& extensions,
                             std::function<void(const QStringList&)> done)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    QFileDialog* dialog = pathsDialog(parent, message, std::move(done));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    // All extensions form a single filter: "mp3" and "flac" become "*.mp3 *.flac".
    dialog->setNameFilter(patterns.join(u' '));
    dialog->open();
}

std::optional<QString> DQPrompter::runSavePanel(const DQSavePanelRequest& request, QWidget* parent)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    QFileDialog dialog(parent, request.title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.selectFile(request.proposedName);
    QGridLayout* grid = nullptr;
    if (request.accessory) {
        // Only the dialog drawn by Qt itself can hold a widget of ours.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Null if the dialog's layout is not a grid; the panel then runs without the accessory.
        grid = qobject_cast<QGridLayout*>(dialog.layout());
    }
    if (grid)
        grid->addWidget(request.accessory, grid->rowCount(), 0, 1, grid->columnCount());
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    // Adding the accessory to the grid made it a child of the dialog, whose destructor would
    // delete it. It is detached before either return, so the caller keeps it whether the panel was
    // accepted or not.
    if (grid)
        request.accessory->setParent(nullptr);
    if (!accepted)
        return std::nullopt;
    return dialog.selectedFiles().first();
}
