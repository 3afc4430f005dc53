#include "app/controls/DQSaveAllTip.h"

#include "platform/core/UserDefaults.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QString>

namespace {

const QString bShowSaveAllTip = QStringLiteral("bShowSaveAllTip");

} // namespace

void DQSaveAllTip::promptForSaveAllCheckboxClick()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    if (defaults.hasStoredValue(bShowSaveAllTip) && !defaults.boolForKey(bShowSaveAllTip))
        return;
    QMessageBox alert;
    alert.setText(QStringLiteral("Important!"));
    alert.setInformativeText(QStringLiteral(
        "If you want to apply tag(s) to all files in the library.\n you should use the \"Save\" button on top bar "
        "to perform save all operation After you check the \"Apply to all\" check box."));
    alert.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    auto* dontShow = new QCheckBox(QStringLiteral("Do not show next time"));
    dontShow->setFixedSize(200, 30);
    alert.setCheckBox(dontShow);
    alert.exec();
    defaults.setBool(bShowSaveAllTip, !dontShow->isChecked());
    defaults.synchronize();
}
