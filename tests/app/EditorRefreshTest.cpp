#include "tests/app/MainWindowFixture.h"

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQEditorViewController.h"
#include "app/controls/DQTokenField.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQFileNameToTagWndCtlV1.h"
#include "library/DQMainWndRenameCommands.h"
#include "tests/common/NativeTags.h"

#include <QAction>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace {

// The general panel after the commands that change the selected files' values behind it.
class EditorRefreshTest : public MainWindowFixture {
protected:
    // The general panel's field of key: its text, or its placeholder where it shows none.
    QString shown(const QString& key) const
    {
        const auto* field = main->editViewCtl()->view()->findChild<QLineEdit*>(key);
        if (!field)
            return u"(no field)"_s;
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    }
};

// Another program added an album and a composer after the load: once the title is saved, the
// panel shows the file as it is on disk.
TEST_F(EditorRefreshTest, AfterASaveThePanelShowsWhatAnotherProgramWrote)
{
    load({u"mp3-id3v24.mp3"_s});
    selectRows({0});
    ASSERT_TRUE(testsupport::setEasyTags(copies.at(0)->path(),
                                         {{u"album"_s, u"Their Album"_s}, {u"composer"_s, u"Their Composer"_s}}));
    main->editViewCtl()->transformer()->setter(u"title"_s, u"My Title"_s);
    main->menuItem(u"saveCurrentFile:"_s)->trigger();
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving() && !file(0)->isDirty(); }, 20000));
    testsupport::spinFor(50);
    EXPECT_EQ(shown(u"title"_s), u"My Title"_s);
    EXPECT_EQ(shown(u"album"_s), u"Their Album"_s);
    EXPECT_EQ(shown(u"composer"_s), u"Their Composer"_s);
    EXPECT_FALSE(file(0)->isDirty()) << "the file as read from disk is clean";
}

// File Name to Tag on the file last added to a selection of three gives it a title of its own.
TEST_F(EditorRefreshTest, AfterFileNameToTagThePanelShowsMultipleValues)
{
    for (const char* name : {"1_Ann.mp3", "2_Bob.mp3", "3_Cy.mp3"})
        copies.push_back(std::make_unique<testsupport::FixtureCopy>("mp3-id3v24.mp3", name));
    QStringList paths;
    for (const auto& copy : copies)
        paths << copy->path();
    main->loadMediasWithPaths(paths, -1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return main->libViewCtl()->aryItems().size() == 3; }));
    selectRows({0, 1, 2});
    QAbstractItemView* table = main->libViewCtl()->tableView();
    table->selectionModel()->setCurrentIndex(table->model()->index(2, 0), QItemSelectionModel::NoUpdate);
    ASSERT_EQ(main->libViewCtl()->selectedItem(), file(2));
    ASSERT_NE(shown(u"title"_s), u"<Multiple Values>"_s) << "the fixture copies share their title";

    main->updateMenuStates();
    main->menuItem(u"filenameToTagDown:"_s)->trigger();
    DQFileNameToTagWndCtlV1* sheet = main->renameCommands()->filenameToTagWndCtl();
    ASSERT_TRUE(sheet);
    sheet->tokenNameFmt()->setText(u"Track Number,_,Title"_s);
    sheet->saveClicked();
    ASSERT_EQ(file(2)->title(), u"Cy"_s);
    testsupport::spinFor(50);
    EXPECT_EQ(shown(u"title"_s), u"<Multiple Values>"_s);
}

} // namespace
