#include "tests/app/MainWindowFixture.h"

#include "app/controls/DQStatusTipsLabel.h"
#include "app/core/DQTextEncodings.h"

#include "Editor/DQBaseTagsTransformer.h"
#include "Editor/DQCommonValueCache.h"
#include "Editor/DQEditorViewController.h"
#include "app/controls/DQMyTextField.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQLibraryTableModel.h"
#include "library/DQSummaryViewController.h"
#include "library/DQSummaryWndCtl.h"
#include "platform/core/DQLocalizedString.h"
#include "tests/common/NativeTags.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class MainWindowStateTest : public MainWindowFixture {
protected:
    QString statusLine() const { return main->bottomTipsLbl()->lblTips()->text(); }

    QString shownValue(int row, const QString& column) const
    {
        const int at = int(main->libViewCtl()->tableColumnIdentifiers().indexOf(column));
        EXPECT_GE(at, 0) << column.toStdString();
        QAbstractItemModel* model = main->libViewCtl()->tableView()->model();
        return model->data(model->index(row, at)).toString();
    }

    void saveAll()
    {
        main->updateMenuStates();
        main->menuItem(QStringLiteral("saveToFileDown:"))->trigger();
        ASSERT_TRUE(testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving(); }, 20000));
    }
};

TEST_F(MainWindowStateTest, AnEncodingChoiceChangesNoFileSoNothingCountsAsModified)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("m4a-aac.m4a")});
    selectRows({0});
    const QString other = gEncodingTable().lastKey();
    ASSERT_NE(other, gDefaultEncodingName());
    main->ecodingMenuItemDown(other);
    main->ResetEncodingDown();

    EXPECT_TRUE(file(0)->encodingChanged());
    EXPECT_EQ(main->getLibraryDirtyCount(), 0);
    EXPECT_TRUE(statusLine().contains(QStringLiteral("0 modified"))) << statusLine().toStdString();
    EXPECT_FALSE(main->widgets().restoreAllTbItem->isEnabled());
    EXPECT_FALSE(main->widgets().btnRestoreCurrent->isEnabled());
    main->restoreAllDown();
    EXPECT_TRUE(prompter.asked.isEmpty()) << "nothing to restore, nothing to ask";
    EXPECT_FALSE(main->appShouldTerminate()) << "the pending writes still hold the quit";
}

TEST_F(MainWindowStateTest, SaveAllLeavesTheStatusLineAndRestoreButtonsCurrent)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("m4a-aac.m4a")});
    selectRows({0});
    main->editViewCtl()->transformer()->setter(QStringLiteral("title"), QStringLiteral("Changed"));
    main->flushMainButtonState(file(0));
    ASSERT_TRUE(main->widgets().restoreAllTbItem->isEnabled());
    saveAll();
    EXPECT_FALSE(main->widgets().restoreAllTbItem->isEnabled());
    EXPECT_FALSE(main->widgets().btnRestoreCurrent->isEnabled());

    // Saved with no row selected: the status line still counts the file as saved.
    selectRows({});
    ASSERT_TRUE(file(1)->setter(QStringLiteral("title"), QStringLiteral("Changed too")));
    main->updateBottomTipsLbl();
    ASSERT_TRUE(statusLine().contains(QStringLiteral("1 modified"))) << statusLine().toStdString();
    saveAll();
    EXPECT_FALSE(file(1)->isDirty());
    testsupport::spinFor(50);
    EXPECT_TRUE(statusLine().contains(QStringLiteral("0 modified"))) << statusLine().toStdString();
}

// A save that kept the 8-bit text of an ID3v1 tag, in an encoding not chosen yet, says so in
// the status line with its own message, naming the toolbar's encoding menu by the name it
// shows; the kept tag takes the new title.
TEST_F(MainWindowStateTest, ASaveThatKeptUndecodedID3v1TextPointsAtTheEncodingMenu)
{
    load({QStringLiteral("legacy-cyrillic-id3v1.mp3"), QStringLiteral("mp3-id3v24.mp3")});
    const QByteArray tagBefore = testsupport::readBytes(copies.at(0)->path()).right(128);
    const QString menuName = main->widgets().btnEncoding->text();
    ASSERT_EQ(menuName, gDefaultEncodingName());
    const QString kept = QStringLiteral("1 file kept the 8-bit text of its ID3v1 tag: choose its encoding in the "
                                        "toolbar's “%1” menu to convert it.")
                             .arg(menuName);
    const auto notes = [this] {
        return QStringList(main->bottomTipsLbl()->lblNotification()->text()) + main->bottomTipsLbl()->aryTips();
    };
    for (const bool all : {true, false}) {
        selectRows({0});
        auto* title = main->editViewCtl()->view()->findChild<DQMyTextField*>(QStringLiteral("title"));
        ASSERT_TRUE(title);
        QTest::mouseClick(title, Qt::LeftButton);
        title->selectAll();
        QTest::keyClicks(title, all ? QStringLiteral("Saved Title") : QStringLiteral("Another Title"));
        QTest::keyClick(title, Qt::Key_Return);
        testsupport::spinFor(50);
        ASSERT_TRUE(file(0)->isDirty());
        if (all) {
            main->widgets().saveAllTbItem->trigger();
            ASSERT_TRUE(testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving(); }, 20000));
        } else {
            main->menuItem(QStringLiteral("saveCurrentFile:"))->trigger();
            ASSERT_TRUE(testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving(); }, 20000));
        }
        const QString shown = (all ? QStringLiteral("1 file saved.")
                                   : DQLocalizedString(QStringLiteral("SingleFileSaved")).arg(file(0)->fileName()))
            + u' ' + kept;
        // The message of the first save is shown for a while before the second's.
        ASSERT_TRUE(
            testsupport::spinUntil([&] { return main->bottomTipsLbl()->lblNotification()->text() == shown; }, 10000))
            << notes().join(u'|').toStdString();
        EXPECT_FALSE(file(0)->isDirty());
        const QByteArray tag = testsupport::readBytes(copies.at(0)->path()).right(128);
        EXPECT_EQ(tag.mid(3, 30), QByteArray(all ? "Saved Title" : "Another Title").leftJustified(30, '\0'));
        EXPECT_EQ(tag.mid(33).toHex().toStdString(), tagBefore.mid(33).toHex().toStdString());
    }
}

// A refresh of the window's state looks at what is shown and selected, so one per changed file
// would cost the square of the file count: the refreshes of a bulk edit and its Save All are
// bounded by the save's batches, not by the files, and the panels walk the files for none of
// the fields after the save.
TEST_F(MainWindowStateTest, ABulkEditAndItsSaveAllRefreshTheWindowABoundedNumberOfTimes)
{
    constexpr int kFiles = 2000;
    const QTemporaryDir dir;
    QStringList paths;
    // Each kind of file finishes its save its own way (an MP4 save renames its custom fields).
    const QStringList fixtures{QStringLiteral("flac.flac"), QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("m4a-aac.m4a")};
    for (int i = 0; i < kFiles; ++i) {
        const QString& fixture = fixtures[i % fixtures.size()];
        paths << QStringLiteral("%1/%2-%3").arg(dir.path()).arg(i).arg(fixture);
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(fixture), paths.last()));
    }
    ASSERT_TRUE(paths.last().endsWith(QStringLiteral(".mp3")));
    main->loadMediasWithPaths(paths, -1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return main->libViewCtl()->aryItems().size() == kFiles; }, 120000));
    testsupport::spinFor(50);
    main->libViewCtl()->tableView()->selectAll();
    QSignalSpy refreshes(main->findChild<QTimer*>(QStringLiteral("statusRefreshTimer")), &QTimer::timeout);

    main->editViewCtl()->transformer()->setter(QStringLiteral("album"), QStringLiteral("Bulk"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return main->getLibraryDirtyCount() == kFiles; }));
    EXPECT_TRUE(testsupport::spinUntil([&] { return statusLine().contains(QStringLiteral("2000 modified")); }))
        << statusLine().toStdString();
    EXPECT_LE(refreshes.count(), 2);
    const qint64 walksBeforeSave = DQCommonValueCache::shared().walks();
    main->saveToFileDown(main->widgets().saveAllTbItem);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving(); }, 600000));
    testsupport::spinFor(50);
    // The saved files' values are the ones the panels showed: each field's shared value over
    // every file is not read again, let alone once per panel refresh.
    EXPECT_LE(DQCommonValueCache::shared().walks() - walksBeforeSave, 4);

    EXPECT_EQ(main->getLibraryDirtyCount(), 0);
    EXPECT_TRUE(statusLine().contains(QStringLiteral("0 modified"))) << statusLine().toStdString();
    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(paths.last());
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->value(QStringLiteral("TALB")).toArray().at(0).toObject().value(QStringLiteral("text")).toArray().at(0).toString(),
              QStringLiteral("Bulk"));
    EXPECT_LE(refreshes.count(), 60);
}

TEST_F(MainWindowStateTest, TheLibraryRowFollowsEveryEditNotOnlyTheFirst)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    selectRows({0});
    QSignalSpy redraws(main->libViewCtl()->tableView()->model(), &QAbstractItemModel::modelReset);
    main->editViewCtl()->transformer()->setter(QStringLiteral("artist"), QStringLiteral("First Edit"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !redraws.isEmpty(); }));
    testsupport::spinFor(300);
    redraws.clear();

    // The file was dirty already: only the value changes, and the row must show it.
    main->editViewCtl()->transformer()->setter(QStringLiteral("artist"), QStringLiteral("Second Edit"));
    EXPECT_TRUE(testsupport::spinUntil([&] { return !redraws.isEmpty(); }, 2000));
    EXPECT_EQ(shownValue(0, QStringLiteral("artist")), QStringLiteral("Second Edit"));
}

TEST_F(MainWindowStateTest, AnOpenFileInfoWindowFollowsTheSelection)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("m4a-aac.m4a")});
    selectRows({0});
    main->showFileInfo();
    ASSERT_TRUE(main->summaryWndCtl()->window()->isVisible());
    ASSERT_EQ(main->summaryWndCtl()->summaryViewCtl()->audioFile(), file(0));

    selectRows({1});
    EXPECT_EQ(main->summaryWndCtl()->summaryViewCtl()->audioFile(), file(1));
    EXPECT_TRUE(main->summaryWndCtl()->summaryViewCtl()->lblFilePath()->text().contains(QStringLiteral("m4a")));

    // An encoding change refills it too.
    main->summaryWndCtl()->summaryViewCtl()->lblFilePath()->setText(QStringLiteral("stale"));
    main->ecodingMenuItemDown(gDefaultEncodingName());
    EXPECT_NE(main->summaryWndCtl()->summaryViewCtl()->lblFilePath()->text(), QStringLiteral("stale"));

    main->summaryWndCtl()->window()->hide();
    selectRows({0});
    EXPECT_EQ(main->summaryWndCtl()->summaryViewCtl()->audioFile(), file(1)) << "a closed window is left alone";
}

TEST_F(MainWindowStateTest, NextAndPreviousTabStepOverAClosedTab)
{
    main->widgets().tabView->setTabEnabled(3, false);
    main->setSelectedTabItemIndex(2);
    main->selectNextTab();
    EXPECT_EQ(main->selectedTabItemIndex(), 4);
    main->selectNextTab();
    EXPECT_EQ(main->selectedTabItemIndex(), 4) << "the last tab stays";
    main->selectPreviousTab();
    EXPECT_EQ(main->selectedTabItemIndex(), 2);
}

} // namespace
