#include "DQUIKit/DQPrompter.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

DQPrompter*& installed()
{
    static DQPrompter* prompter = nullptr;
    return prompter;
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

int DQPrompter::runWarning(const QString& message, const QString& informative, const QStringList& buttons)
{
    QMessageBox box(QMessageBox::Warning, message, message);
    box.setInformativeText(informative);
    QList<QAbstractButton*> added;
    for (const QString& title : buttons)
        added << box.addButton(title, added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    box.exec();
    const auto index = added.indexOf(box.clickedButton());
    return index < 0 ? int(buttons.size()) : int(index);
}

void DQPrompter::chooseFolders(QWidget* parent, std::function<void(const QStringList&)> done)
{
    // The native and static dialogs pick one folder only; this one takes several.
    auto* dialog = new QFileDialog(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [done](const QStringList& folders) { done(folders); });
    QObject::connect(dialog, &QFileDialog::rejected, dialog, [done] { done({}); });
    dialog->open();
}

std::optional<QString> DQPrompter::chooseFolder(const QString& prompt, const QString& startFolder)
{
    QFileDialog dialog(nullptr, prompt, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
