#pragma once

#include <QList>
#include <QString>

// Where the window offers a command. A menu place is a section of one of the window's menus, as
// the plan below lays them out, so a place the plan does not know does not compile. Of the bars,
// Toolbar and Button fill the item or button named by the row's identifier, Segment the bottom
// bar's segment of the row's index.
enum class DQPlace {
    FileOpen,
    FileSave,
    FileRestore,
    FileExport,
    EditText,
    EditSelect,
    EditTools,
    EditLyrics,
    EditClear,
    EditLibrary,
    EditApplyAll,
    EditCase,
    EditPreferences,
    ViewTabs,
    ViewFiles,
    ViewPanels,
    OnlineLookup,
    OnlineDownload,
    LibraryLibrary,
    // The library rows' context menu.
    RowsFile,
    RowsLibrary,
    RowsLookup,
    Toolbar,
    Button,
    Segment,
};

// One section of a menu: a separator stands between two sections that hold items, unless the
// second is joined to the one before it.
struct DQMenuSection {
    DQPlace place;
    bool joined = false;
    // Its items go into a submenu of that title, at the section's place.
    QString submenu = {};
};

// The window's menus in menu-bar order, then the library rows' context menu, which stands in no
// menu bar. Every menu place is a section of exactly one of them.
struct DQMenuPlan {
    QString title;
    QList<DQMenuSection> sections;
    bool rowMenu = false;

    static const QList<DQMenuPlan>& menus();
    static bool isMenuPlace(DQPlace place) { return place < DQPlace::Toolbar; }
};
