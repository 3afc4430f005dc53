/*
 * Keeps the registered panels in a list and answers each question by walking it in registration
 * order. acceptsFiles() is the shared rule by which refreshes, tab choice and apply-to-all
 * collection leave out panels that cannot take the selection. The panels are held as plain
 * pointers and are not deleted here, so they must stay alive as long as the registry is used.
 */
#include "app/DQTagPanelRegistry.h"

#include "Editor/DQBaseTabItemViewCtl.h"
#include "engine/ZORM4AAudioFile.h"
#include "platform/core/Dispatch.h"

#include <algorithm>

// Duplicate identifiers are not refused; panelWithId() then finds the one registered first. The
// assertions are checked in debug builds only.
void DQTagPanelRegistry::registerPanel(const DQTagPanelEntry& entry)
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    Q_ASSERT(entry.panel);
    m_entries.append(entry);
}

DQBaseTabItemViewCtl* DQTagPanelRegistry::panelWithId(const QString& identifier) const
{
    for (const DQTagPanelEntry& entry : m_entries) {
        if (entry.identifier == identifier)
            return entry.panel;
    }
    return nullptr;
}

QList<DQBaseTabItemViewCtl*> DQTagPanelRegistry::panelsOnTab(int tab) const
{
    QList<DQBaseTabItemViewCtl*> panels;
    for (const DQTagPanelEntry& entry : m_entries) {
        if (entry.tab == tab)
            panels.append(entry.panel);
    }
    return panels;
}

bool DQTagPanelRegistry::allFilesIsM4a(const Files& files)
{
    // all_of() is true for an empty list, hence the separate test: with nothing selected, an
    // MP4-only panel refuses. The cast also accepts classes derived from ZORM4AAudioFile.
    return !files.isEmpty() && std::all_of(files.cbegin(), files.cend(), [](const ZORAudioFilePtr& file) {
        return std::dynamic_pointer_cast<ZORM4AAudioFile>(file) != nullptr;
    });
}

bool DQTagPanelRegistry::acceptsFiles(const DQTagPanelEntry& entry, const Files& selected)
{
    return !entry.mp4Only || allFilesIsM4a(selected);
}

bool DQTagPanelRegistry::tabAcceptsFiles(int tab, const Files& selected) const
{
    // One refusing panel closes the whole tab, while a tab without panels accepts any files.
    return std::all_of(m_entries.cbegin(), m_entries.cend(), [&](const DQTagPanelEntry& entry) {
        return entry.tab != tab || acceptsFiles(entry, selected);
    });
}

void DQTagPanelRegistry::flushWithAudioItems(const Files& selected) const
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    // A refusing panel is handed an empty list instead of being skipped, so that it does not go on
    // showing the previous selection.
    for (const DQTagPanelEntry& entry : m_entries)
        entry.panel->flushWithAudioItems(acceptsFiles(entry, selected) ? selected : Files{});
}

void DQTagPanelRegistry::flushWithEncodeChange(const Files& selected) const
{
    Q_ASSERT(platform::Dispatch::isMainThread());
    for (const DQTagPanelEntry& entry : m_entries) {
        if (entry.followsEncoding)
            entry.panel->flushWithAudioItems(selected);
    }
}

bool DQTagPanelRegistry::isAnyApplyallSelected(const Files& selected) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const DQTagPanelEntry& entry) {
        if (!acceptsFiles(entry, selected))
            return false;
        // No list counts as an empty one. The function is tested before the call because calling
        // an empty std::function throws.
        return !entry.panel->getApplyAllItems().value_or(Records()).isEmpty()
               || (entry.urlRecords && !entry.urlRecords().isEmpty());
    });
}

DQTagPanelRegistry::Records DQTagPanelRegistry::applyAllRecords(DQApplyAllTarget target, const Files& selected) const
{
    Records records;
    for (const DQTagPanelEntry& entry : m_entries) {
        // Records are joined in registration order, without removing duplicates.
        if (entry.applyAllTarget == target && acceptsFiles(entry, selected))
            records << entry.panel->getApplyAllItems().value_or(Records());
    }
    return records;
}

DQTagPanelRegistry::Records DQTagPanelRegistry::urlApplyAllRecords(const Files& selected) const
{
    Records records;
    for (const DQTagPanelEntry& entry : m_entries) {
        if (entry.urlRecords && acceptsFiles(entry, selected))
            records << entry.urlRecords();
    }
    return records;
}

void DQTagPanelRegistry::switchAllApplyToAllCheckboxState(qint64 state) const
{
    // No file rule applies here: panels that refuse the selection are switched too.
    for (const DQTagPanelEntry& entry : m_entries)
        entry.panel->switchAllApplyToAllCheckboxState(state);
}

int DQTagPanelRegistry::tabForTagKey(const QString& key) const
{
    for (const DQTagPanelEntry& entry : m_entries) {
        // Custom-tab panels are passed over because that tab is the fallback: a key listed there
        // and on another tab leads to the other tab.
        if (entry.tab != CustomTab && entry.panel->containTagKey(key))
            return entry.tab;
    }
    return CustomTab;
}
