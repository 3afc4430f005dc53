#include "app/DQMainWndOnlineCommands.h"

#include "online/DQMusicAutoTagManager.h"
#include "online/DQMusicBrainzSearchWndCtl.h"
#include "platform/core/DQLocalizedString.h"

#include <QDialog>

DQMainWndOnlineCommands::DQMainWndOnlineCommands(DQOnlineCommandsContext& window, QObject* owner)
    : m_window(window)
    , m_owner(owner)
{
}

DQMainWndOnlineCommands::~DQMainWndOnlineCommands()
{
    // The sheets ask this object for their file: they go first.
    delete m_musicBrainz;
    delete m_amazon;
}

DQCommandTable DQMainWndOnlineCommands::commands()
{
    using Rule = DQCommandRule;
    const auto search = [this] { searchFromMusicBrainz(); };
    return {
        {{DQPlace::Toolbar}, "cloudTbItem", "Online", "network-server", "Search the selected file on MusicBrainz", {}, search,
         Rule::WithFile},
        {{DQPlace::OnlineLookup}, "searchFromMusicBrainz:", "Search from MusicBrainz...", {}, {}, {}, search},
        {{DQPlace::OnlineLookup}, "amazonDown:", "Search from Amazon...", {}, {}, {}, [this] { searchFromAmazon(); }},
        {{DQPlace::OnlineLookup}, "identifyTagsForSelected:", "Identify Tags of Selected Files", {}, {}, {},
         [this] { identifyTags(false); }},
        {{DQPlace::OnlineLookup}, "identifyTagsForAllFiles:", "Identify Tags of All Files", {}, {}, {},
         [this] { identifyTags(true); }},
        {{DQPlace::RowsLookup}, "searchMusicBrainZ:", DQLocalizedString(QStringLiteral("Search from MusicBrainz...")), {}, {},
         {}, search},
    };
}

void DQMainWndOnlineCommands::searchFromMusicBrainz()
{
    if (!m_musicBrainz) {
        m_musicBrainz = new DQMusicBrainzSearchWndCtl(m_window.sheetParentWindow(), m_owner);
        m_musicBrainz->setDataSource(this);
        m_musicBrainz->setDelegate(this);
    }
    m_musicBrainz->flushPanelWithSelectinChanged();
    m_musicBrainz->window()->open();
    m_musicBrainz->startNewSearch();
}

void DQMainWndOnlineCommands::searchFromAmazon()
{
    if (!m_amazon) {
        m_amazon = new DQAmazonSearchWndCtl(m_window.sheetParentWindow(), m_owner);
        m_amazon->setMainCtl(this);
    }
    m_amazon->window()->open();
    m_amazon->searchWithAudio(m_window.selectedFile());
}

void DQMainWndOnlineCommands::stepSelection(int step)
{
    if (step < 0)
        m_window.previousDown();
    else
        m_window.nextDown();
}

void DQMainWndOnlineCommands::stepMusicBrainz(DQMusicBrainzSearchWndCtl* sheet, int step)
{
    stepSelection(step);
    sheet->flushPanelWithSelectinChanged();
    sheet->startNewSearch();
}

void DQMainWndOnlineCommands::stepAmazon(int step)
{
    stepSelection(step);
    if (m_amazon)
        m_amazon->searchWithAudio(m_window.selectedFile());
}

void DQMainWndOnlineCommands::identifyTags(bool all)
{
    DQMusicAutoTagManager& manager = DQMusicAutoTagManager::sharedInstance();
    manager.setMainWindow(m_window.sheetParentWindow());
    manager.addTaskWithAudios(all ? m_window.libraryFiles() : m_window.selectedFiles());
}
