/*
 * Holds the fixed table that lays out the menus and their sections, built on the first call and
 * handed out by reference afterwards.
 */
#include "DQUIKit/DQMenuPlan.h"

const QList<DQMenuPlan>& DQMenuPlan::menus()
{
    using P = DQPlace;
    // Inside a section, true joins it to the one before and a text names its submenu: EditCase
    // follows EditApplyAll without a separator, and its items go into Convert Case. The true after
    // the last section list is rowMenu instead.
    static const QList<DQMenuPlan> plan{
        {QStringLiteral("File"), {{P::FileOpen}, {P::FileSave}, {P::FileRestore}, {P::FileExport}}},
        {QStringLiteral("Edit"),
         {{P::EditText},
          {P::EditSelect},
          {P::EditTools, true},
          {P::EditLyrics, true},
          {P::EditClear},
          {P::EditLibrary, true},
          {P::EditApplyAll},
          {P::EditCase, true, QStringLiteral("Convert Case")},
          {P::EditPreferences}}},
        {QStringLiteral("View"), {{P::ViewTabs}, {P::ViewFiles, true}, {P::ViewPanels, true}}},
        {QStringLiteral("Online"), {{P::OnlineLookup}, {P::OnlineDownload}}},
        {QStringLiteral("Library"), {{P::LibraryLibrary}}},
        // The library's own items follow these in the rows' context menu.
        {QStringLiteral("rows"), {{P::RowsFile}, {P::RowsLibrary}, {P::RowsLookup, true}}, true},
    };
    return plan;
}
