#include "app/DQMainWndOnlineCommands.h"

#include "app/MainWndController.h"

#include "library/DQLibraryViewController.h"
#include "online/DQAmazonSearchWndCtl.h"
#include "online/DQMusicAutoTagManager.h"
#include "online/DQMusicBrainzSearchWndCtl.h"
#include "platform/core/DQLocalizedString.h"

#include <QDialog>

using namespace Qt::Literals::StringLiterals;

namespace {

void stepSelection(MainWndController& window, int step)
{
    if (step < 0)
        window.previousDown();
    else
        window.nextDown();
}

} // namespace

DQCommandTable DQMainWndOnlineCommands::commands(MainWndController& window)
{
    using Rule = DQCommandRule;
    MainWndController* w = &window;
    const auto search = [w] { w->searchFromMusicBrainz(); };
    // One command a row.
    // clang-format off
    return {
        {{u"toolbar"_s}, u"cloudTbItem"_s, u"Online"_s, u"network-server"_s, u"Search the selected file on MusicBrainz"_s, {}, search,
         Rule::WithFile},
        {{u"Online/lookup"_s}, u"searchFromMusicBrainz:"_s, u"Search from MusicBrainz..."_s, {}, {}, {}, search},
        {{u"Online/lookup"_s}, u"amazonDown:"_s, u"Search from Amazon..."_s, {}, {}, {}, [w] { w->amazonDown(); }},
        {{u"Online/lookup"_s}, u"identifyTagsForSelected:"_s, u"Identify Tags of Selected Files"_s, {}, {}, {},
         [w] { w->identifyTagsForSelected(); }},
        {{u"Online/lookup"_s}, u"identifyTagsForAllFiles:"_s, u"Identify Tags of All Files"_s, {}, {}, {},
         [w] { w->identifyTagsForAllFiles(); }},
        {{u"rows/lookup"_s}, u"searchMusicBrainZ:"_s, DQLocalizedString(QStringLiteral("Search from MusicBrainz...")), {}, {}, {},
         search},
    };
    // clang-format on
}

void DQMainWndOnlineCommands::searchFromMusicBrainz(MainWndController& window, DQMusicBrainzSearchWndCtl*& sheet)
{
    if (!sheet) {
        sheet = new DQMusicBrainzSearchWndCtl(window.window(), &window);
        sheet->setDataSource(&window);
        sheet->setDelegate(&window);
    }
    sheet->flushPanelWithSelectinChanged();
    sheet->window()->open();
    sheet->startNewSearch();
}

void DQMainWndOnlineCommands::searchFromAmazon(MainWndController& window, DQAmazonSearchWndCtl*& sheet)
{
    if (!sheet) {
        sheet = new DQAmazonSearchWndCtl(window.window(), &window);
        sheet->setMainCtl(&window);
    }
    sheet->window()->open();
    sheet->searchWithAudio(window.libViewCtl()->selectedItem());
}

void DQMainWndOnlineCommands::stepMusicBrainz(MainWndController& window, DQMusicBrainzSearchWndCtl* sheet, int step)
{
    stepSelection(window, step);
    sheet->flushPanelWithSelectinChanged();
    sheet->startNewSearch();
}

void DQMainWndOnlineCommands::stepAmazon(MainWndController& window, int step)
{
    stepSelection(window, step);
    if (DQAmazonSearchWndCtl* sheet = window.amazonWndCtl())
        sheet->searchWithAudio(window.libViewCtl()->selectedItem());
}

void DQMainWndOnlineCommands::identifyTags(MainWndController& window, bool all)
{
    DQMusicAutoTagManager& manager = DQMusicAutoTagManager::sharedInstance();
    manager.setMainWindow(window.window());
    manager.addTaskWithAudios(all ? window.libViewCtl()->aryItems() : window.libViewCtl()->selectedItems());
}
