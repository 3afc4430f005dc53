/*
 * Gives each test its own main window, with the interface bridge installed before the window is
 * made and removed after it is gone. Tests load copies of fixture files, select rows and read
 * files back by row. The library fills while the event loop runs, so the helpers spin it before
 * they return. The copies live as long as the fixture, and so longer than the window that shows
 * them.
 */
#pragma once

#include "app/DQAppInterfaceBridgeImp.h"
#include "app/MainWndController.h"
#include "app/core/ZORExtension.h"

#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "library/DQLibraryViewController.h"
#include "platform/Analytics/Analytics.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QSplitter>

#include <memory>
#include <vector>

// A loaded main window with a scripted user, and copies of fixtures to load into it.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DQInterfaceConfig::setBridge(std::make_shared<DQAppInterfaceBridgeImp>());
        platform::Analytics::sharedInstance().clearRecordedEvents();
        // Questions are answered with button 1 unless a test sets another.
        prompter.answer.button = 1;
        main = std::make_unique<MainWndController>();
        main->showWindow();
    }

    void TearDown() override
    {
        // The exit handler, the encoding and the bridge are global and would carry over into the
        // next test.
        MainWndController::setExitHandler(nullptr);
        setGEncoding(QStringLiteral("UTF-8"));
        main.reset();
        DQInterfaceConfig::setBridge(nullptr);
    }

    // Appends copies of the fixtures and waits for the library to hold them.
    void load(const QStringList& fixtures)
    {
        QStringList paths;
        for (const QString& name : fixtures) {
            copies.push_back(std::make_unique<testsupport::FixtureCopy>(name));
            paths << copies.back()->path();
        }
        main->loadMediasWithPaths(paths, -1);
        // Counts the copies of earlier calls too, because loading appends. A test that adds to
        // copies itself must also load them, or this wait fails.
        const qsizetype total = qsizetype(copies.size());
        ASSERT_TRUE(testsupport::spinUntil([&] { return main->libViewCtl()->aryItems().size() == total; }));
        testsupport::spinFor(50);
    }

    void selectRows(const QList<int>& rows)
    {
        QItemSelectionModel* selection = main->libViewCtl()->tableView()->selectionModel();
        // Clears first and then adds row by row, so the last row given is the last one added.
        selection->clearSelection();
        for (int row : rows)
            selection->select(main->libViewCtl()->tableView()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        testsupport::spinFor(20);
    }

    // The row must be within the library's list.
    ZORAudioFilePtr file(int row) const { return main->libViewCtl()->aryItems().at(row); }
    int divider() const { return main->widgets().splitView->sizes().value(0); }

    testsupport::ScriptedPrompter prompter;
    std::unique_ptr<MainWndController> main;
    std::vector<std::unique_ptr<testsupport::FixtureCopy>> copies;
};

