#pragma once

#include "engine/ZORAudioFile.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class DQBaseTabItemViewCtl;

// Where a panel's view goes in the window.
enum class DQTagPanelPlace {
    OwnTab,       // the whole page of its right-hand tab
    GeneralLeft,  // tab 0, the left container (the general panel)
    GeneralRight, // tab 0, the right container, side by side in registration order
};

// Where a panel's apply-to-all records go at a Save All.
enum class DQApplyAllTarget {
    Tags,       // the working values of every shown file
    CustomTags, // the user-defined tags of every shown file
    Mp4Tags,    // the working values of the MP4-family files among the shown ones
};

// One tag panel of the main window, as it is registered.
struct DQTagPanelEntry {
    QString identifier;
    DQBaseTabItemViewCtl* panel = nullptr;
    int tab = 0;
    DQTagPanelPlace place = DQTagPanelPlace::OwnTab;
    // Refreshed when the text encoding changes.
    bool followsEncoding = false;
    // Shows files only when every selected file is of the MP4 family; otherwise it is given no
    // files, its tab refuses to open and its apply-to-all boxes count for nothing.
    bool mp4Only = false;
    DQApplyAllTarget applyAllTarget = DQApplyAllTarget::Tags;
    // Records of web-URL custom tags, for a panel that has them beside its own records.
    std::function<QList<QVariantMap>()> urlRecords = {};
    // Stretch among the panels of the general tab's right container.
    int stretch = 0;
};

// The tag panels of the main window, in registration order (general, artwork, lyrics,
// additional, advanced, custom, TV): one registration adds a panel to every refresh, to the
// apply-to-all questions and commands, to the find-and-replace tab choice and to its tab.
// Main thread only.
class DQTagPanelRegistry {
public:
    using Files = QList<ZORAudioFilePtr>;
    using Records = QList<QVariantMap>;

    void registerPanel(const DQTagPanelEntry& entry);
    const QList<DQTagPanelEntry>& entries() const { return m_entries; }
    DQBaseTabItemViewCtl* panelWithId(const QString& identifier) const;
    // The panels whose dirty state a right-hand tab shows.
    QList<DQBaseTabItemViewCtl*> panelsOnTab(int tab) const;

    // Whether an entry takes these selected files (the MP4-only rule).
    static bool acceptsFiles(const DQTagPanelEntry& entry, const Files& selected);
    static bool allFilesIsM4a(const Files& files);
    // Whether a right-hand tab may open for the selected files.
    bool tabAcceptsFiles(int tab, const Files& selected) const;

    // Gives every panel the selected files, or none where its rule refuses them.
    void flushWithAudioItems(const Files& selected) const;
    // Refreshes the panels that follow the text encoding.
    void flushWithEncodeChange(const Files& selected) const;
    bool isAnyApplyallSelected(const Files& selected) const;
    // The records of every panel with that target whose rule takes the selected files.
    Records applyAllRecords(DQApplyAllTarget target, const Files& selected) const;
    Records urlApplyAllRecords(const Files& selected) const;
    void switchAllApplyToAllCheckboxState(qint64 state) const;
    // The tab of the first panel that lists the key; else the custom tab.
    int tabForTagKey(const QString& key) const;

    static constexpr int CustomTab = 3;

private:
    QList<DQTagPanelEntry> m_entries;
};
