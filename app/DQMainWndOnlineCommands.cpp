/*
 * Runs the online look-ups and hands out the command rows that start them. Both sheets are created
 * on demand and call back into this object, which moves the window's selection and starts the
 * search for the file it lands on. Identification of tags needs no sheet: it passes a list of
 * files to a shared manager.
 */
#include "app/DQMainWndOnlineCommands.h"

#include "online/DQMusicAutoTagManager.h"
#include "online/DQMusicBrainzSearchWndCtl.h"
#include "platform/core/DQLocalizedString.h"

#include <QDialog>

using namespace Qt::Literals::StringLiterals;

DQMainWndOnlineCommands::DQMainWndOnlineCommands(DQOnlineCommandsContext& window, QObject* owner)
    : m_window(window)
    , m_owner(owner)
{
}

// The QPointers turn null if the owner has already destroyed a sheet, and deleting null does
// nothing, so either order of destruction works.
DQMainWndOnlineCommands::~DQMainWndOnlineCommands()
{
    // The sheets ask this object for their file: they go first.
    delete m_musicBrainz;
    delete m_amazon;
}

// The handlers capture this object, so they must not run after it is gone.
DQCommandTable DQMainWndOnlineCommands::commands()
{
    using Rule = DQCommandRule;
    const auto search = [this] { searchFromMusicBrainz(); };
    // One command a row.
    // clang-format off
    return {
        {{DQPlace::Toolbar}, u"cloudTbItem"_s, u"Online"_s, u"network-server"_s, u"Search the selected file on MusicBrainz"_s, {}, search,
         Rule::WithFile},
        {{DQPlace::OnlineLookup}, u"searchFromMusicBrainz:"_s, u"Search from MusicBrainz..."_s, {}, {}, {}, search},
        {{DQPlace::OnlineLookup}, u"amazonDown:"_s, u"Search from Amazon..."_s, {}, {}, {}, [this] { searchFromAmazon(); }},
        {{DQPlace::OnlineLookup}, u"identifyTagsForSelected:"_s, u"Identify Tags of Selected Files"_s, {}, {}, {},
         [this] { identifyTags(false); }},
        {{DQPlace::OnlineLookup}, u"identifyTagsForAllFiles:"_s, u"Identify Tags of All Files"_s, {}, {}, {},
         [this] { identifyTags(true); }},
        {{DQPlace::RowsLookup}, u"searchMusicBrainZ:"_s, DQLocalizedString(QStringLiteral("Search from MusicBrainz...")), {}, {},
         {}, search},
    };
    // clang-format on
}

void DQMainWndOnlineCommands::searchFromMusicBrainz()
{
    // Also true again after the sheet was destroyed elsewhere. The data source and delegate are
    // set before the first flush, so the sheet can already ask for the selected file.
    if (!m_musicBrainz) {
        m_musicBrainz = new DQMusicBrainzSearchWndCtl(m_window.sheetParentWindow(), m_owner);
        m_musicBrainz->setDataSource(this);
        m_musicBrainz->setDelegate(this);
    }
    m_musicBrainz->flushPanelWithSelectinChanged();
    // open() returns at once, so the search starts while the sheet is showing.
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
    // Only the sign counts: -1 and -3 both move back one file, and 0 moves forward.
    if (step < 0)
        m_window.previousDown();
    else
        m_window.nextDown();
}

void DQMainWndOnlineCommands::stepMusicBrainz(DQMusicBrainzSearchWndCtl* sheet, int step)
{
    // The selection moves first, because the sheet reads the selected file through this object.
    stepSelection(step);
    sheet->flushPanelWithSelectinChanged();
    sheet->startNewSearch();
}

void DQMainWndOnlineCommands::stepAmazon(int step)
{
    stepSelection(step);
    // Amazon's callbacks pass no sheet, so the stored one is checked; the selection has moved
    // either way.
    if (m_amazon)
        m_amazon->searchWithAudio(m_window.selectedFile());
}

void DQMainWndOnlineCommands::identifyTags(bool all)
{
    DQMusicAutoTagManager& manager = DQMusicAutoTagManager::sharedInstance();
    manager.setMainWindow(m_window.sheetParentWindow());
    manager.addTaskWithAudios(all ? m_window.libraryFiles() : m_window.selectedFiles());
}
