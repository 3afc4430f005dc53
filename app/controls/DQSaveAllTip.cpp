/*
 * Shows an alert about applying tags to all files, unless a stored setting turns it off, and saves
 * the choice made in its checkbox.
 */
#include "app/controls/DQSaveAllTip.h"

#include "DQUIKit/DQPrompter.h"
#include "platform/core/UserDefaults.h"

#include <QString>

namespace {

const QString bShowSaveAllTip = QStringLiteral("bShowSaveAllTip");

} // namespace

void DQSaveAllTip::promptForSaveAllCheckboxClick()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // A setting never stored counts as "show", so only an explicit false suppresses the tip.
    if (defaults.hasStoredValue(bShowSaveAllTip) && !defaults.boolForKey(bShowSaveAllTip))
        return;
    DQPromptRequest request;
    // "Important!" is the alert's text, the explanation its detail below.
    request.message = QStringLiteral("Important!");
    request.informative = QStringLiteral(
        "If you want to apply tag(s) to all files in the library.\n you should use the \"Save\" button on top bar "
        "to perform save all operation After you check the \"Apply to all\" check box.");
    request.buttons = {QStringLiteral("OK")};
    request.checkboxTitle = QStringLiteral("Do not show next time");
    const DQPromptAnswer answer = DQPrompter::current().runAlert(request, nullptr);
    // The setting means "show" while the checkbox means "do not show", hence the negation. Leaving
    // the box unticked stores true, and the tip appears again next time.
    defaults.setBool(bShowSaveAllTip, !answer.checkboxChecked);
    defaults.synchronize();
}
