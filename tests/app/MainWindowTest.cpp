/*
 * Drives the whole main window through its controller and checks the result in widgets, settings,
 * prompts and the saved files. Most tests load fixture copies, select rows, trigger a command,
 * spin the event loop until the background work ends and then look at the outcome. The scripted
 * prompter supplies the answers a user would give and records what was asked. User defaults, the
 * notification centre, the audio player and the connection pacing are shared by the process, so
 * several tests put back what they changed.
 */
#include "app/DQAppInterfaceBridgeImp.h"
#include "app/DQMainWndStateCommands.h"
#include "app/DQTagPanelRegistry.h"
#include "app/MainWndController.h"
#include "app/controls/DQPathControl.h"
#include "app/controls/DQStatusTipsLabel.h"
#include "app/core/DQAppNotifications.h"
#include "app/core/DQApplyAllKeys.h"
#include "app/core/DQFRResultItem.h"
#include "app/core/DQTextEncodings.h"
#include "app/core/ZORExtension.h"

#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "DQUIKit/DQLoadingWndCtl.h"
#include "DQUIKit/DQSegmentedControl.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "Editor/DQAdvancedTagsViewCtl.h"
#include "Editor/DQArtworkViewController.h"
#include "Editor/DQCustomTagsViewCtl.h"
#include "Editor/DQEditorViewController.h"
#include "Editor/DQLyricsViewController.h"
#include "engine/ZORValueChanges.h"
#include "library/DQConfirmExportWndCtl.h"
#include "library/DQFindAndReplaceViewCtl.h"
#include "library/DQImportPanel.h"
#include "library/DQLibraryTableModel.h"
#include "library/DQLibraryUtils.h"
#include "library/DQLibraryViewController.h"
#include "library/DQSummaryWndCtl.h"
#include "online/DQMusicAutoTagManager.h"
#include "online/DQMusicBrainzSearchWndCtl.h"
#include "platform/Analytics/Analytics.h"
#include "platform/MusicBrainz/MBConnection.h"
#include "platform/PreviewPanel/PreviewPanel.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "player/DQMiniPlayerViewController.h"
#include "player/RVAudioPlayer.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/common/FakePreviewPanel.h"
#include "tests/common/FakeWebServer.h"
#include "tests/common/NativeTags.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFontMetricsF>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QMimeData>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QToolButton>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {


using testsupport::FixtureCopy;

class MainWindowTest : public MainWindowFixture {};

TEST_F(MainWindowTest, LoadsAsTheSingletonWithItsChildren)
{
    EXPECT_EQ(MainWndController::sharedMainWndController(), main.get());
    EXPECT_EQ(main->window()->windowTitle(), QStringLiteral("Orrelby"));
    EXPECT_NE(main->libViewCtl(), nullptr);
    EXPECT_NE(main->loadWndCtl(), nullptr);
    EXPECT_EQ(main->widgets().leftTabView->currentIndex(), 0);
    EXPECT_EQ(main->widgets().tabView->count(), 5);
    EXPECT_EQ(main->widgets().tabView->widget(4)->objectName(), QStringLiteral("iTunesSpecific"));
    EXPECT_TRUE(main->widgets().tabView->isTabEnabled(3));
    // The cast brings both sides to the base controller type, so the comparison is between
    // pointers of one type.
    EXPECT_EQ(main->tabItemViewCtlWithId(QStringLiteral("custom")), (DQBaseTabItemViewCtl*)main->customTagsCtl());
    // The artwork and custom-tag views are checked by ancestry, since they sit somewhere inside
    // their tab page and need not be the page itself.
    EXPECT_TRUE(main->widgets().tabView->widget(0)->isAncestorOf(main->artworkViewCtl()->view()));
    EXPECT_TRUE(main->widgets().tabView->widget(3)->isAncestorOf(main->customTagsCtl()->view()));
    EXPECT_EQ(main->tabItemViewCtlWithId(QStringLiteral("moreadditional")), (DQBaseTabItemViewCtl*)main->advanceTagsCtl());
    // The fifth tab exists, yet the id "tv" leads to no controller.
    EXPECT_EQ(main->tabItemViewCtlWithId(QStringLiteral("tv")), nullptr);
    EXPECT_EQ(main->widgets().btnEncoding->text(), QStringLiteral("Unicode (UTF-8)"));
    EXPECT_TRUE(main->widgets().toolbarDownLrcMenuItem->isVisible()) << "experimental under configuration type 2";
    EXPECT_FALSE(main->widgets().pathControl->isVisibleTo(main->window()));
    EXPECT_EQ(main->widgets().topStatusLabel->text(), QStringLiteral("No file selected"));
    // The "tinted" property tells which of the two left-hand pages is current, and only one button
    // carries it at a time.
    EXPECT_TRUE(main->widgets().btnTabLibrary->property("tinted").toBool());
    EXPECT_FALSE(main->widgets().btnTabSearch->property("tinted").toBool());
}

TEST_F(MainWindowTest, TheEmptyLibraryAsksForFilesInWords)
{
    main->window()->show();
    const JKDropInTipsView* tip = main->libViewCtl()->tableView()->dropTipView();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->strPromot(), QStringLiteral("Drop audio files or folders here"));
    // A prompt as high as a single line of its font has not been wrapped.
    EXPECT_EQ(tip->promptSize().height(), QFontMetricsF(tip->promptFont()).height()) << "one line in the library pane";
}

// A file's picture bytes are kept while it is selected and let go once it is not, after
// a few selected files and after many.
TEST_F(MainWindowTest, PictureBytesGoWithTheSelection)
{
    // Eighteen rows of the same fixture allow a selection much larger than the one or two rows
    // used first.
    load(QStringList(18, u"foreign-id3.mp3"_s));
    // Asks whether the bytes are in memory without loading them, so the check does not disturb
    // what it measures.
    const auto held = [this](int row) { return file(row)->albumImgs().first()->isImageDataInMemory(); };
    // Reading imageData is what brings the bytes into memory. An ASSERT in this lambda ends the
    // lambda only, not the test.
    const auto readPictures = [this](const QList<int>& rows) {
        for (int row : rows)
            ASSERT_FALSE(file(row)->albumImgs().first()->imageData().isEmpty());
    };
    selectRows({0});
    readPictures({0});
    // Row 0 stays in the selection while row 1 joins it, so bytes read earlier must survive a
    // selection change that keeps their file.
    selectRows({0, 1});
    readPictures({1});
    EXPECT_TRUE(held(0)) << "still selected";
    selectRows({1});
    EXPECT_FALSE(held(0));
    EXPECT_TRUE(held(1));

    QList<int> all;
    for (int row = 0; row < 18; ++row)
        all << row;
    selectRows(all);
    readPictures(all);
    // Narrowing from 18 rows to one must release 17 pictures and keep the one of row 5.
    selectRows({5});
    for (int row = 0; row < 18; ++row)
        EXPECT_EQ(held(row), row == 5) << "row " << row;
}

TEST_F(MainWindowTest, ReportsTheStoredDirection)
{
    const QList<platform::Analytics::Event> events = platform::Analytics::sharedInstance().recordedEvents();
    // The test has done nothing yet, so the single event comes from bringing the window up.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first().name, QStringLiteral("AppUIDirection"));
    EXPECT_EQ(events.first().properties->value(QStringLiteral("direction")).toLongLong(), 0);
}

TEST_F(MainWindowTest, RegistersTheDefaultsWithoutWritingThem)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("bStripID3V1INMP3")), 1);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("bStripID3V1InFlacFileKey")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("ID3V2SaveTagMajorVersionKey")), 4);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("TrackDiscNumFormatTypeKey")), QStringLiteral("0x"));
    EXPECT_EQ(defaults.stringArrayForKey(QStringLiteral("CustomColumnsDefKey1")),
              (QStringList{u"fileName"_s, u"duration"_s, u"artist"_s, u"track"_s, u"date"_s}));
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("DefaultRenameOutputPathKey")).endsWith(QStringLiteral("/Music/Orrelby")));
    // The value 4 read above is therefore a registered default and not something written to the
    // settings.
    EXPECT_FALSE(defaults.hasStoredValue(QStringLiteral("ID3V2SaveTagMajorVersionKey")));
    // Stores a value that differs from the default 4, then registers again: the stored 3 has to
    // win, or a restart would lose the user's choice.
    defaults.setInteger(QStringLiteral("ID3V2SaveTagMajorVersionKey"), 3);
    main->registUserDefaults();
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("ID3V2SaveTagMajorVersionKey")), 3);
    // Removes the stored value so it does not reach a later use of the shared defaults.
    defaults.removeObject(QStringLiteral("ID3V2SaveTagMajorVersionKey"));
}

TEST_F(MainWindowTest, BothDirectionsKeepTheirDividers)
{
    // The divider numbers below hold for a content width of 1200, so the test stops here if the
    // window came up with another.
    ASSERT_EQ(main->window()->centralWidget()->width(), 1200);
    EXPECT_EQ(main->layoutDirection(), 0);
    EXPECT_EQ(main->widgets().splitView->orientation(), Qt::Horizontal);
    EXPECT_EQ(divider(), 490) << "(1200 - 800) * 0.5 + 290 on a first launch";
    EXPECT_EQ(main->splitViewConstrainMinCoordinate(main->widgets().splitView), 300);
    EXPECT_EQ(main->splitViewConstrainMaxCoordinate(main->widgets().splitView), 750);
    EXPECT_EQ(main->splitViewConstrainMinCoordinate(main->widgets().bottomSplitView), 350);

    // As a drag leaves it: the two sides fill the splitter beside its handle.
    main->widgets().splitView->setSizes(
        {420, main->widgets().splitView->width() - 420 - main->widgets().splitView->handleWidth()});
    // Switching the direction first stores the current divider, 420, under the key of the
    // direction being left, and then places the divider for the new one.
    main->layoutBtnClicked(1);
    EXPECT_EQ(main->widgets().splitView->orientation(), Qt::Vertical);
    EXPECT_EQ(divider(), 360);
    EXPECT_EQ(main->splitViewConstrainMinCoordinate(main->widgets().splitView), 200);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(MAIN_WINDOW_LAYOUT_DIRECTION_KEY), 1);
    EXPECT_EQ(platform::UserDefaults::standard().doubleForKey(DQ_LAST_DIVIDER_VER_POSITION_KEY), 420);
    // The editor view is moved between containers by the switch. Its grandparent is compared
    // because a wrapper widget stands between the view and the splitter.
    EXPECT_EQ(main->editViewCtl()->view()->parentWidget()->parentWidget(), main->widgets().bottomSplitView);

    main->layoutBtnClicked(0);
    EXPECT_EQ(main->widgets().splitView->orientation(), Qt::Horizontal);
    // The 420 stored on the way out is restored, and the 360 of the other direction does not leak
    // into it.
    EXPECT_EQ(divider(), 420);
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(MAIN_WINDOW_LAYOUT_DIRECTION_KEY), 0);
    EXPECT_EQ(main->editViewCtl()->view()->parentWidget()->parentWidget(), main->widgets().generalBgView);
}

// Window widths, each reached from the default 1200, and the library's width there.
TEST_F(MainWindowTest, TheLibraryTakesItsShareOfAWiderWindowAndKeepsADraggedDivider)
{
    // The window is shown so that resizing it really lays out the splitter.
    main->window()->show();
    ASSERT_EQ(divider(), 490);
    // Resizes, lets the pending layout events run, and gives the library width that results. The
    // window keeps its new size, so successive calls build on each other.
    const auto widthAt = [this](int windowWidth) {
        main->window()->resize(windowWidth, 800);
        QApplication::processEvents();
        return divider();
    };
    // The share is taken of the room beside the handle, because the handle's own width belongs to
    // neither side.
    const double share = 490.0 / (1200 - main->widgets().splitView->handleWidth());
    // Where the share would leave the editor less than its fields and captions need, the
    // editor keeps what it needs.
    const int editorNeeds = main->widgets().splitView->widget(1)->minimumSizeHint().width();
    // The expected width is the share of the new room, capped so that the editor keeps its
    // minimum. Leaving the handle out, a width of 1920 gives 490 / 1200 * 1920 = 784. The
    // tolerance of 2 pixels absorbs rounding over the successive resizes.
    for (const int width : {1920, 1366, 1000}) {
        const int content = main->window()->centralWidget()->width();
        const int library = widthAt(width);
        const int room = main->window()->centralWidget()->width() - main->widgets().splitView->handleWidth();
        EXPECT_NEAR(library, std::min(share * room, double(room - editorNeeds)), 2)
            << width << " (from a content width of " << content << ")";
    }
    widthAt(1920);
    main->widgets().splitView->setSizes(
        {700, main->widgets().splitView->width() - 700 - main->widgets().splitView->handleWidth()});
    // QSplitter does not emit splitterMoved for setSizes, so the signal is sent by hand to make
    // the change count as a drag.
    emit main->widgets().splitView->splitterMoved(700, 1);
    // After the drag to 700 at width 1920, the narrower window must shrink the library, but the
    // dragged place is kept and returns with the old width.
    EXPECT_LT(widthAt(1366), 700) << "a narrower window narrows the library too";
    EXPECT_NEAR(widthAt(1920), 700, 2) << "the dragged place comes back";
}

// A remembered divider is a width: the sizes the window takes on its way to the screen (the
// window manager's, its restored size) do not scale it, and each run comes up where the last
// one left it.
TEST_F(MainWindowTest, ARememberedDividerComesBackWhereItWasLeftAtAnyWindowWidth)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Imitates a restart: the old controller is destroyed before the new one is built, so two
    // never exist together. Widget pointers taken before this call are dangling afterwards.
    const auto comeUp = [&] {
        main.reset();
        main = std::make_unique<MainWndController>();
        main->showWindow();
        QApplication::processEvents();
    };
    const auto widthAt = [this](int windowWidth) {
        main->window()->resize(windowWidth, 800);
        testsupport::spinFor(20);
        return divider();
    };
    // The position has to be stored before the controller is built, since the new window picks it
    // up while coming up.
    defaults.setDouble(DQ_LAST_DIVIDER_VER_POSITION_KEY, 785);
    comeUp();
    // A remembered position is compared exactly and at several widths, in contrast to the
    // first-launch divider, which scales with the window.
    for (const int width : {1920, 1700, 1800, 1920})
        EXPECT_EQ(widthAt(width), 785) << width;
    main->window()->close();
    // Closing at a width other than the default must not rewrite the stored position with a scaled
    // one.
    EXPECT_EQ(defaults.doubleForKey(DQ_LAST_DIVIDER_VER_POSITION_KEY), 785);
    comeUp();
    EXPECT_EQ(widthAt(1920), 785) << "the next run";

    // A drag is remembered at once, whatever way the run ends.
    QSplitter* split = main->widgets().splitView;
    split->setSizes({700, split->width() - 700 - split->handleWidth()});
    emit split->splitterMoved(700, 1);
    // The value is checked before the window closes, so it cannot come from a write made on
    // closing.
    EXPECT_EQ(defaults.doubleForKey(DQ_LAST_DIVIDER_VER_POSITION_KEY), 700);
    comeUp();
    EXPECT_EQ(widthAt(1800), 700);
    // Clears the remembered position, which would otherwise replace the first-launch divider in a
    // window built later on the same defaults.
    defaults.removeObject(DQ_LAST_DIVIDER_VER_POSITION_KEY);
}

TEST_F(MainWindowTest, DividerIsHeldWithinItsLimits)
{
    // A position of 100 lies below the minimum of 300, and the handler of the emitted signal moves
    // the divider back.
    main->widgets().splitView->setSizes({100, 1100});
    emit main->widgets().splitView->splitterMoved(100, 1);
    EXPECT_EQ(divider(), 300);
    main->widgets().splitView->setSizes({1000, 200});
    emit main->widgets().splitView->splitterMoved(1000, 1);
    // The editor keeps the width its fields and captions need, where that is more.
    const QSplitter* split = main->widgets().splitView;
    // The upper limit is 750 or whatever the editor's minimum leaves, whichever is smaller. With a
    // room of 1200, an editor needing 500 would hold the divider at 700.
    EXPECT_EQ(divider(),
              std::min(750, split->width() - split->handleWidth() - split->widget(1)->minimumSizeHint().width()));
    EXPECT_GE(split->widget(1)->width(), main->editViewCtl()->view()->minimumWidth());
}

TEST_F(MainWindowTest, TVTabRefusesFilesOutsideTheMP4Family)
{
    main->setSelectedTabItemIndex(4);
    EXPECT_EQ(main->selectedTabItemIndex(), 4) << "with no file selected the tab opens";
    // Starts from tab 1, so that a refusal can be told from a jump to the first tab.
    main->setSelectedTabItemIndex(1);

    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("m4a-aac.m4a")});
    selectRows({0});
    main->setSelectedTabItemIndex(4);
    // A refused request leaves the current tab as it was, and the prompt is asked once, not again
    // when the tab is put back.
    EXPECT_EQ(main->selectedTabItemIndex(), 1);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message,
              QStringLiteral("The \"iTunes Specific\" Tags is only available for certain file types : "
                             "\n\".m4a\", \".mp4\", \".m4p\", \".m4b\""));
    EXPECT_EQ(prompter.asked.first().buttons, QStringList{u"OK"_s});
    EXPECT_EQ(prompter.asked.first().style, DQPromptRequest::Informational);

    selectRows({1});
    main->setSelectedTabItemIndex(4);
    EXPECT_EQ(main->selectedTabItemIndex(), 4);
    // Selecting an MP3 file while the TV tab is shown goes back to the first tab.
    selectRows({0});
    // Here the file changes under an open tab, so there is no earlier tab to stay on and the
    // window falls back to tab 0.
    EXPECT_EQ(main->selectedTabItemIndex(), 0);
    EXPECT_TRUE(DQTagPanelRegistry::allFilesIsM4a({file(1)}));
    EXPECT_FALSE(DQTagPanelRegistry::allFilesIsM4a({file(1), file(0)}));
    // An empty list does not count as being of the MP4 family, although the tab opens with nothing
    // selected. The empty selection is therefore a case of its own and does not follow from this
    // helper.
    EXPECT_FALSE(DQTagPanelRegistry::allFilesIsM4a({}));
}

TEST_F(MainWindowTest, TheLyricSearchSitesAreRegisteredDefaults)
{
    auto& defaults = platform::UserDefaults::standard();
    // Drops a stored list first, so the value read next can only be the registered default.
    defaults.removeObject(DQLyricSearchSitesKey);
    EXPECT_EQ(defaults.objectForKey(DQLyricSearchSitesKey).toList(), DQDefaultLyricSearchSites());
    EXPECT_EQ(main->lyricViewCtl()->pBtnSites()->count(), 7);
}

TEST_F(MainWindowTest, TheCustomTagsBehindAnotherTabAreThoseOfTheLastSelectionOnceAskedForOrShown)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac")});
    // Gives each file a custom tag the other lacks, so the names found in the panel tell whose
    // tags it holds.
    file(0)->setValues(
        ZORValueChanges().set(QStringLiteral("MOODX"), QStringLiteral("calm"), ZORValueChanges::Map::CustomTags));
    file(1)->setValues(
        ZORValueChanges().set(QStringLiteral("MOODY"), QStringLiteral("loud"), ZORValueChanges::Map::CustomTags));
    ASSERT_EQ(main->selectedTabItemIndex(), 0);
    DQCustomTagsViewCtl* custom = main->customTagsCtl();
    // The panel has to be hidden here, or the test would not reach the case where its refresh is
    // put off.
    ASSERT_FALSE(custom->view()->isVisible());
    // Two selections follow each other while the tab is hidden. Only the second may count when the
    // panel is asked later.
    selectRows({0});
    selectRows({1});

    // Asked for before it was shown, the panel answers for the second file only.
    custom->switchAllApplyToAllCheckboxState(1);
    QStringList ticked;
    // getApplyAllItems may give no list; value_or turns that into an empty one, and the checks
    // below then fail in the ordinary way.
    for (const QVariantMap& record : custom->getApplyAllItems().value_or(QList<QVariantMap>()))
        ticked << record.value(DQApplyAllMapKey).toString();
    EXPECT_TRUE(ticked.contains(QStringLiteral("MOODY"))) << ticked.join(u',').toStdString();
    EXPECT_FALSE(ticked.contains(QStringLiteral("MOODX"))) << ticked.join(u',').toStdString();
    EXPECT_TRUE(custom->btnRemoveTag()->isEnabled()) << "the ticked rows can be removed";

    // A selection made behind the tab, then the tab shown: its table holds the first file's rows.
    selectRows({0});
    // The ticks belong to the previous selection. If they were kept, the remove button would stay
    // enabled for rows the new file does not have.
    EXPECT_FALSE(custom->btnRemoveTag()->isEnabled()) << "no row of the new selection is ticked";
    // Showing the tab makes the table catch up with the selection made while it was hidden.
    main->setSelectedTabItemIndex(DQTagPanelRegistry::CustomTab);
    ASSERT_TRUE(custom->view()->isVisible());
    QAbstractItemModel* rows = custom->tableView()->model();
    QHash<QString, QString> shown;
    // Column 1 holds the tag's name and column 2 its value, gathered by name so that the row order
    // does not matter.
    for (int row = 0; row < rows->rowCount(); ++row)
        shown.insert(rows->index(row, 1).data().toString(), rows->index(row, 2).data().toString());
    EXPECT_EQ(shown.value(QStringLiteral("MOODX")), QStringLiteral("calm"));
    EXPECT_FALSE(shown.contains(QStringLiteral("MOODY")));
}

// A way the user moves from the custom-tags tab to the next one, the TV tab.
struct TabMoveRow {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Performs the move on the tab bar the test passes in.
    std::function<void(QTabBar*)> move;
};

// Runs the same refusal check for different kinds of input, because a tab bar can change its
// current tab without going through setSelectedTabItemIndex.
class TVTabMoveTest : public MainWindowFixture, public ::testing::WithParamInterface<TabMoveRow> {};

TEST_P(TVTabMoveTest, RefusesAnMP3FileWithTheAlert)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    selectRows({0});
    // Tab 3 is the direct neighbour of the TV tab, so one key press or one wheel step is enough to
    // reach it.
    main->setSelectedTabItemIndex(3);
    ASSERT_EQ(main->selectedTabItemIndex(), 3);
    // Shows the window so the tab bar has real geometry and can take the focus and the input
    // events.
    main->window()->show();
    QTabBar* bar = main->widgets().tabView->tabBar();
    GetParam().move(bar);
    EXPECT_EQ(main->selectedTabItemIndex(), 3);
    EXPECT_FALSE(main->widgets().tabView->widget(4)->isVisible()) << "the empty TV tab never opens";
    // One alert per attempt: returning to the old tab must not raise a second one.
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked.first().message.startsWith(QStringLiteral("The \"iTunes Specific\" Tags")));
}

INSTANTIATE_TEST_SUITE_P(MainWindow, TVTabMoveTest,
                         ::testing::Values(TabMoveRow{"RightKey",
                                                      [](QTabBar* bar) {
                                                          // The arrow key moves the tab only while the bar has
                                                          // the focus.
                                                          bar->setFocus();
                                                          QTest::keyClick(bar, Qt::Key_Right);
                                                      }},
                                           TabMoveRow{"Wheel",
                                                      [](QTabBar* bar) {
                                                          const QPointF at = bar->tabRect(3).center();
                                                          // An angle delta of -120 is one notch of a standard
                                                          // wheel turned towards the user, which steps to the
                                                          // next tab.
                                                          QWheelEvent wheel(at, bar->mapToGlobal(at), {}, {0, -120},
                                                                            Qt::NoButton, {}, Qt::NoScrollPhase, false);
                                                          QApplication::sendEvent(bar, &wheel);
                                                      }},
                                           TabMoveRow{"Click",
                                                      [](QTabBar* bar) {
                                                          // The click lands in the middle of tab 4, the
                                                          // refused tab itself, where the other two moves
                                                          // start from tab 3.
                                                          QTest::mouseClick(bar, Qt::LeftButton, {},
                                                                            bar->tabRect(4).center());
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ArtworkAndCustomTagsReachEveryShownFileThroughApplyToAll)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac")});
    selectRows({0});
    // Queues the file the open panel will return, so adding a picture needs no dialog.
    prompter.filesToChoose = {testsupport::fixturePath(QStringLiteral("cover.png"))};
    main->artworkViewCtl()->addAlbumImgDown();
    // The last argument picks the kind of tag: 0 ends up in dicCustomTags and 1 in
    // dicURLCustomTags, as the checks at the end show.
    main->customTagsCtl()->inputCtlDidFinish(QStringLiteral("MOODX"), QStringLiteral("calm"), 0);
    main->customTagsCtl()->inputCtlDidFinish(QStringLiteral("SHOP"), QStringLiteral("http://shop.invalid/"), 1);
    EXPECT_TRUE(main->customTagsCtl()->btnAddTag()->isEnabled());

    // Two files whose artwork differs: check-all leaves the artwork box alone.
    selectRows({0, 1});
    // Applying to all files needs one shared picture, and a selection with two different ones has
    // none to offer.
    main->checkallApplytoAll();
    EXPECT_FALSE(main->artworkViewCtl()->chkApplyAll()->isChecked());

    // With a single file selected its artwork is unambiguous, so the same command now ticks the
    // box.
    selectRows({0});
    main->checkallApplytoAll();
    EXPECT_TRUE(main->isAnyApplyallSelected());
    // Applies the ticked values to the shown files, not just to the selection: row 1 is not
    // selected and still receives them.
    main->flushApplyAllAttrib();
    const ZORAudioFilePtr other = file(1);
    ASSERT_EQ(other->albumImgs().size(), 1);
    // The picture objects differ while their bytes agree, so the second file got a copy of its own
    // and a later change to one does not alter the other.
    EXPECT_NE(other->albumImgs().first(), file(0)->albumImgs().first());
    EXPECT_EQ(other->albumImgs().first()->imageData(), file(0)->albumImgs().first()->imageData());
    EXPECT_EQ(other->dirtyReason(), 1);
    EXPECT_EQ(other->dicCustomTags().value(QStringLiteral("MOODX")), QStringLiteral("calm"));
    EXPECT_EQ(other->dicURLCustomTags().value(QStringLiteral("SHOP")), QStringLiteral("http://shop.invalid/"));
}

TEST_F(MainWindowTest, MenuItemsNeedAFileExceptTheListedOnes)
{
    // Enabled states are only worked out when the menus are validated, so this runs before they
    // are read, and again after loading.
    main->updateMenuStates();
    QStringList enabled;
    for (QAction* item : main->validatedItems()) {
        if (item->isEnabled())
            enabled << item->objectName();
    }
    // The comparison is of the complete list in order, so an item wrongly enabled fails the test
    // as surely as one missing.
    EXPECT_EQ(enabled,
              (QStringList{u"importFilesDown:"_s, u"libAddFilesDown:"_s, u"preferencesClicked:"_s,
                           u"selectPreviousTab:"_s, u"selectNextTab:"_s}));
    load({QStringLiteral("mp3-id3v24.mp3")});
    main->updateMenuStates();
    EXPECT_TRUE(main->menuItem(QStringLiteral("nextDown:"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("saveToFileDown:"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("saveAsClicked:"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("exportCSV:"))->isEnabled());
    EXPECT_TRUE(main->menuItem(QStringLiteral("findAndReplaceClicked:"))->isEnabled());
}

TEST_F(MainWindowTest, SelectionDrivesThePathAndTheTopText)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac"), QStringLiteral("m4a-aac.m4a")});
    selectRows({1});
    // A single selected file shows its path in place of the text label, and the two are never
    // visible together.
    EXPECT_TRUE(main->widgets().pathControl->isVisibleTo(main->window()));
    EXPECT_FALSE(main->widgets().topStatusLabel->isVisibleTo(main->window()));
    EXPECT_EQ(main->widgets().pathControl->URL().toLocalFile(), file(1)->filePath());
    EXPECT_TRUE(main->widgets().removeFiles->isEnabled());
    EXPECT_TRUE(main->widgets().btnSaveCurrent->isEnabled());

    selectRows({0, 1, 2});
    // Several files have no common path to show, so the label returns with the count.
    EXPECT_FALSE(main->widgets().pathControl->isVisibleTo(main->window()));
    EXPECT_EQ(main->widgets().topStatusLabel->text(), QStringLiteral("3 files selected <Multiple Editing Mode>"));

    const QString status = main->bottomTipsLbl()->lblTips()->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("3 files, 0 modified"))) << status.toStdString();
    selectRows({});
    EXPECT_EQ(main->widgets().topStatusLabel->text(), QStringLiteral("No file selected"));
    EXPECT_FALSE(main->widgets().removeFiles->isEnabled());
    // Selecting nothing changes the text at the top but not the status line, which counts the
    // library and not the selection.
    EXPECT_EQ(main->bottomTipsLbl()->lblTips()->text(), status) << "the status line keeps its text";
}

TEST_F(MainWindowTest, ButtonRulesFollowSelectionAndDirtyCount)
{
    // The rules are tested as a plain function of its arguments, with no file loaded. Restoring
    // needs the first argument true and a dirty count above zero, so (false, 0, 3) fails despite
    // its 3 and (true, 1, 0) fails for its 0.
    EXPECT_FALSE(DQMainWndStateCommands::buttonStateFor(false, 0, 3).restoreEnabled);
    EXPECT_TRUE(DQMainWndStateCommands::buttonStateFor(true, 1, 1).restoreEnabled);
    EXPECT_FALSE(DQMainWndStateCommands::buttonStateFor(true, 1, 0).restoreEnabled);
    EXPECT_TRUE(DQMainWndStateCommands::buttonStateFor(true, 1, 0).showPathControl);
    // Showing the path depends on the middle argument: 1 shows it and 2 does not.
    EXPECT_FALSE(DQMainWndStateCommands::buttonStateFor(true, 2, 0).showPathControl);
}

TEST_F(MainWindowTest, EncodingChoiceMarksShownFilesAndRedecodes)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac")});
    // A search that matches nothing hides both files, which allows the encoding to be chosen with
    // no file shown.
    main->libViewCtl()->searchField()->setText(QStringLiteral("zzz-no-match"));
    testsupport::spinFor(20);
    ASSERT_TRUE(main->libViewCtl()->filteredItems().isEmpty());
    main->ecodingMenuItemDown(QStringLiteral("Cyrillic (Windows)"));
    // The global encoding changes even though no file was there to be marked.
    EXPECT_EQ(gEncoding(), QStringLiteral("windows-1251"));
    EXPECT_FALSE(file(0)->encodingChanged()) << "a file hidden by the filter is not marked";
    main->libViewCtl()->searchField()->clear();
    testsupport::spinFor(20);

    // Choosing the encoding that is already current must still mark the files now shown; a
    // shortcut for an unchanged encoding would leave them unmarked.
    main->ecodingMenuItemDown(QStringLiteral("Cyrillic (Windows)"));
    EXPECT_TRUE(file(0)->encodingChanged());
    EXPECT_TRUE(file(1)->encodingChanged());
    // An encoding mark alone is enough to hold the quit, although no tag value was edited.
    EXPECT_FALSE(main->appShouldTerminate());

    QMenu* menu = main->prepareEncodingMenu();
    // These action pointers are read again after the second prepareEncodingMenu call, so that call
    // has to update the existing items and not rebuild the menu.
    QList<QAction*> top = menu->actions();
    ASSERT_EQ(top.size(), 9);
    EXPECT_EQ(top.at(0)->text(), QStringLiteral("Reset"));
    EXPECT_TRUE(top.at(0)->isEnabled());
    EXPECT_EQ(top.at(2)->text(), QStringLiteral("Unicode (UTF-8)"));
    EXPECT_FALSE(top.at(2)->isChecked());
    // Counts ticks inside the submenus only. Exactly one must be set, and the direct UTF-8 entry
    // was checked above to be clear.
    int checked = 0;
    for (QAction* group : top) {
        if (group->menu()) {
            for (QAction* item : group->menu()->actions())
                checked += item->isChecked() ? 1 : 0;
        }
    }
    EXPECT_EQ(checked, 1);

    main->ResetEncodingDown();
    EXPECT_EQ(gEncoding(), QStringLiteral("utf-8"));
    // The ticks and the Reset entry follow the encoding only when the menu is prepared, so it is
    // prepared again before they are read.
    main->prepareEncodingMenu();
    // With the default encoding back in force there is nothing left to reset.
    EXPECT_FALSE(top.at(0)->isEnabled());
    EXPECT_TRUE(top.at(2)->isChecked());
}

// A legacy encoding re-decodes text the file stores as 8-bit characters, and nothing else.
TEST_F(MainWindowTest, EncodingChoiceAndSaveAllReDecodeOnlyEightBitText)
{
    // One file holds 8-bit text whose meaning depends on the chosen encoding, the other holds
    // Unicode text that must come through untouched.
    load({QStringLiteral("legacy-cyrillic-id3v1.mp3"), QStringLiteral("unicode-accents.mp3")});
    const QString legacyPath = copies.at(0)->path();
    const QString unicodePath = copies.at(1)->path();
    // Keeps the file's complete bytes from before the save, so that even a rewrite with the same
    // tag values would be noticed.
    const QByteArray unicodeBytes = testsupport::readBytes(unicodePath);
    ZORAudioFilePtr legacy;
    ZORAudioFilePtr unicode;
    // Pairs the items with their copies by path and not by row. With two files loaded, the one
    // that is not the legacy file is the Unicode one.
    for (const ZORAudioFilePtr& item : main->libViewCtl()->aryItems())
        (item->filePath() == legacyPath ? legacy : unicode) = item;
    ASSERT_TRUE(legacy && unicode);

    main->ecodingMenuItemDown(QStringLiteral("Cyrillic (Windows)"));
    // The new decoding shows at once in the value the library gives, before a save.
    EXPECT_EQ(DQLibraryUtils::getObjectValue(*legacy, QStringLiteral("title"), 0), QString::fromUtf8("Привет мир"));
    EXPECT_EQ(DQLibraryUtils::getObjectValue(*unicode, QStringLiteral("title"), 1), QString::fromUtf8("Zoë Björk"));
    EXPECT_TRUE(unicode->encodingChanged()) << "every shown file is marked";

    selectRows({0});
    ASSERT_TRUE(main->widgets().saveAllTbItem->isEnabled());
    // Only row 0 is selected, but Save All covers the library and so also has to deal with the
    // marked Unicode file.
    main->widgets().saveAllTbItem->trigger();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving(); }, 20000));
    EXPECT_TRUE(prompter.asked.isEmpty()) << "no file failed";

    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(legacyPath);
    ASSERT_TRUE(fields);
    // Follows the frame's first entry to its first text. A missing frame gives an empty string,
    // which fails the comparison and does not crash.
    const auto text = [&](const char* frame) {
        return fields->value(QLatin1String(frame)).toArray().at(0).toObject().value(QStringLiteral("text")).toArray().at(0).toString();
    };
    EXPECT_EQ(text("TIT2"), QString::fromUtf8("Привет мир"));
    EXPECT_EQ(text("TPE1"), QString::fromUtf8("Кино"));
    EXPECT_EQ(text("TALB"), QString::fromUtf8("Альбом"));
    EXPECT_EQ(testsupport::readBytes(unicodePath), unicodeBytes) << "Unicode text is never re-decoded";
    // The mark is cleared after the save even for the file whose bytes did not change; otherwise
    // it would go on holding the quit.
    EXPECT_FALSE(unicode->encodingChanged());
    EXPECT_FALSE(legacy->encodingChanged());
    EXPECT_EQ(unicode->title(), QString::fromUtf8("Zoë Björk"));
}

TEST_F(MainWindowTest, QuitCheckAsksOnlyForShownChanges)
{
    EXPECT_TRUE(main->appShouldTerminate()) << "an empty library";
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac")});
    EXPECT_TRUE(main->appShouldTerminate());

    file(0)->setter(QStringLiteral("title"), QStringLiteral("Needle"));
    // Marks the new title as saved, so file 0 is clean and yet matches the search for "Needle".
    file(0)->saveComplete();
    file(1)->setter(QStringLiteral("artist"), QStringLiteral("Changed"));
    main->libViewCtl()->searchField()->setText(QStringLiteral("Needle"));
    testsupport::spinFor(20);
    ASSERT_EQ(main->libViewCtl()->filteredItems().size(), 1);
    // The one dirty file is hidden by the filter at this point, so only hiddenDirtyCount knows of
    // it.
    EXPECT_TRUE(main->appShouldTerminate()) << "a hidden dirty file does not ask";
    EXPECT_EQ(main->hiddenDirtyCount(), 1);

    // Changes the comment and not the title, so the file still matches the search and becomes a
    // dirty file that is shown.
    file(0)->setter(QStringLiteral("comment"), QStringLiteral("Changed"));
    EXPECT_FALSE(main->appShouldTerminate());
    // Answers are button positions: with Exit and Cancel offered, 1 is Cancel, and confirmExit
    // then returns false.
    prompter.answer.button = 1;
    EXPECT_FALSE(main->confirmExit());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().title, QStringLiteral("Warning"));
    EXPECT_EQ(prompter.asked.first().buttons, (QStringList{u"Exit"_s, u"Cancel"_s}));
    EXPECT_EQ(prompter.asked.first().defaultButton, 1) << "Enter keeps the changes";
    // The question arises from the shown file, and its text adds the one dirty file that the
    // filter hides.
    EXPECT_TRUE(prompter.asked.first().informative.contains(QStringLiteral("1 more file hidden by the search filter also has unsaved changes.")));
    EXPECT_TRUE(file(0)->isDirty());
}

TEST_F(MainWindowTest, CloseBoxExitEndsWithStatusOneAfterWritingSettings)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    std::optional<int> status;
    // Takes the place of ending the process, so the test outlives the exit and can read its status
    // code.
    MainWndController::setExitHandler([&status](int code) { status = code; });
    EXPECT_TRUE(main->windowShouldClose()) << "nothing unsaved";
    // Makes the file count as unsaved without editing a tag, which is enough to bring up the
    // question.
    file(0)->setEncodingChanged(true);
    prompter.answer.button = 1;
    EXPECT_FALSE(main->windowShouldClose());
    // The empty optional shows that the exit handler did not run, which a plain number could not
    // tell from an exit with status 0.
    EXPECT_FALSE(status.has_value());
    // Button 0 is Exit. What counts from here is the code given to the handler, so the return
    // value of the close request is not looked at.
    prompter.answer.button = 0;
    main->windowShouldClose();
    EXPECT_EQ(status, 1);
}

// The title and artist of each file as mutagen reads them, one "title|artist" line per file.
QStringList titlesAndArtists(const QStringList& paths)
{
    // Reads the tags in a separate process with another library, so a mistake shared by the
    // program's own reader and writer cannot hide. It needs Python 3 with mutagen installed.
    QProcess python;
    QStringList args{QStringLiteral("-c"),
                     QStringLiteral("import sys, mutagen\n"
                                    "for path in sys.argv[1:]:\n"
                                    "    f = mutagen.File(path, easy=True)\n"
                                    "    print(f['title'][0] + '|' + f['artist'][0])\n")};
    // The paths go in as arguments and not as part of the script, so spaces and quotes in them
    // need no escaping.
    python.start(QStringLiteral("/usr/bin/python3"), args + paths);
    // On a timeout or a failed script the error output becomes the only line returned, so the
    // comparison in the calling test fails and prints the reason.
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return {QString::fromUtf8(python.readAllStandardError())};
    // The output ends with a newline; skipping empty parts keeps that from adding an empty last
    // entry.
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(MainWindowTest, FindAndReplaceIsTheLeftPageOfItsMenuItem)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    QAction* item = main->menuItem(QStringLiteral("findAndReplaceClicked:"));
    EXPECT_EQ(item->shortcut(), QKeySequence(QKeySequence::Find));
    // Validates the items, since finding and replacing needs a loaded file and the item's state is
    // only brought up to date here.
    main->updateMenuStates();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(main->widgets().leftTabView->currentWidget(), main->frViewCtl()->view());
    EXPECT_TRUE(main->widgets().btnTabSearch->isEnabled());
    EXPECT_TRUE(main->widgets().btnTabSearch->property("tinted").toBool());
    // Goes back and forth with the two tab buttons, so that the page is seen to follow them as
    // well as the menu item.
    main->widgets().btnTabLibrary->click();
    EXPECT_EQ(main->widgets().leftTabView->currentIndex(), 0);
    main->widgets().btnTabSearch->click();
    EXPECT_EQ(main->widgets().leftTabView->currentIndex(), 1);
}

TEST_F(MainWindowTest, AReplaceAcrossTwoFilesIsSavedAndReadBack)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac")});
    DQFindAndReplaceViewCtl* pane = main->frViewCtl();
    main->findAndReplaceClicked();
    pane->lblFindTxt()->setText(QStringLiteral("Title"));
    pane->lblReplaceTxt()->setText(QStringLiteral("Name"));
    // The search runs after the text is set, so the test waits for one hit in each file before it
    // replaces.
    ASSERT_TRUE(testsupport::spinUntil([&] { return pane->dataSource().size() == 2; }));
    pane->btnReplaceAll()->click();
    EXPECT_TRUE(file(0)->isDirty());
    EXPECT_TRUE(file(1)->isDirty());
    main->saveToFileDown(main->widgets().saveAllTbItem);
    // Waits for clean files as well as for the end of saving, so the tags are not read from disk
    // before both files are done.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving() && !file(0)->isDirty() && !file(1)->isDirty(); }, 20000));
    // "Title" becomes "Name" inside the longer text: "Fixture Title" is now "Fixture Name", and
    // the artist, which does not contain the word, stays.
    const QStringList expected{QStringLiteral("Fixture Name|Fixture Artist"), QStringLiteral("Fixture Name|Fixture Artist")};
    EXPECT_EQ(titlesAndArtists({copies.at(0)->path(), copies.at(1)->path()}), expected);
}

// A Save All pressed while a Replace All still waits for its search saves what the replace
// changes, and tells of the file it could not write.
TEST_F(MainWindowTest, ASaveAllPressedWhileAReplaceAllWaitsReportsTheFileItCouldNotWrite)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac")});
    DQFindAndReplaceViewCtl* pane = main->frViewCtl();
    main->findAndReplaceClicked();
    pane->lblReplaceTxt()->setText(QStringLiteral("Name"));
    pane->lblFindTxt()->setText(QStringLiteral("Titl"));
    // The hits now belong to "Titl". They are what a replace would wrongly use if it did not wait
    // for the next search.
    ASSERT_TRUE(testsupport::spinUntil([&] { return pane->dataSource().size() == 2; }));
    pane->lblFindTxt()->setText(QStringLiteral("Title"));
    // Clicked straight after the text changed, with no event loop run in between, so the replace
    // has to wait. Working from the old search would turn "Fixture Title" into "Fixture Namee".
    pane->btnReplaceAll()->click();
    ASSERT_TRUE(pane->hasPendingReplace());
    EXPECT_TRUE(main->hasPendingEdits()) << "a save would not wait for the replace";
    // Makes the second file impossible to write, so the save has one success and one failure to
    // report.
    testsupport::setImmutable(copies.at(1)->path(), true);
    main->saveToFileDown(main->widgets().saveAllTbItem);
    // The result is kept and checked two lines further down, so the file is made writable again
    // even when the wait times out and its copy can be removed.
    const bool ended = testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving(); }, 20000);
    testsupport::setImmutable(copies.at(1)->path(), false);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(main->hasPendingEdits());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked.first().message.contains(QStringLiteral("is not writable:\nflac.flac")))
        << prompter.asked.first().message.toStdString();
    // The written file is clean, while the failed one stays dirty and keeps its edit for another
    // try.
    EXPECT_FALSE(file(0)->isDirty());
    EXPECT_TRUE(file(1)->isDirty());
    EXPECT_EQ(titlesAndArtists({copies.at(0)->path()}), QStringList{QStringLiteral("Fixture Name|Fixture Artist")});
}

// Save All pressed with a library cell still being edited saves what the cell holds.
TEST_F(MainWindowTest, ASaveAllWhileALibraryCellIsEditedSavesTheCellsText)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    main->window()->activateWindow();
    MyTableView* table = main->libViewCtl()->tableView();
    auto* model = static_cast<DQLibraryTableModel*>(table->model());
    // The column is looked up by its identifier, because its position depends on the columns
    // shown.
    const QModelIndex cell = model->index(0, model->columnOf(QStringLiteral("artist")));
    table->setCurrentIndex(cell);
    table->edit(cell);
    // The open editor is the widget the table holds for that cell; without it the typed text below
    // would have nowhere to go.
    auto* editor = qobject_cast<QLineEdit*>(table->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    // The text sits only in the editor and is not committed with Enter, so the save has to take it
    // over into the file itself.
    editor->setText(QStringLiteral("Typed Artist"));
    main->saveToFileDown(main->widgets().saveAllTbItem);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !main->confirmWndCtl()->isSaving(); }, 20000));
    EXPECT_TRUE(prompter.asked.isEmpty());
    // The typed artist is on disk, and the title next to it is as it was.
    EXPECT_EQ(titlesAndArtists({copies.at(0)->path()}), QStringList{QStringLiteral("Fixture Title|Typed Artist")});
    EXPECT_FALSE(file(0)->isDirty());
}

TEST_F(MainWindowTest, TheMenuAndTheBottomBarExportTheLibraryAsCSV)
{
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("flac.flac")});
    QTemporaryDir dir;
    const QString fromMenu = dir.filePath(QStringLiteral("menu.csv"));
    const QString fromBar = dir.filePath(QStringLiteral("bar.csv"));
    // The two exports take these paths in order, the menu first and the bottom bar second.
    prompter.savePanelAnswers = {fromMenu, fromBar};
    QAction* item = main->menuItem(QStringLiteral("exportCSV:"));
    main->updateMenuStates();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_TRUE(testsupport::spinUntil([&] { return QFile::exists(fromMenu); }));
    // Selects one row before the second export. Its content must still equal the first, so the
    // export covers the library whatever is selected.
    selectRows({0});
    QAbstractButton* segment = main->widgets().segmentCtl->segmentButton(6);
    // Confirms by name that segment 6 is the export button, so a reordered bar fails here and not
    // with a puzzling result later.
    EXPECT_EQ(segment->objectName(), QStringLiteral("exportCSV:"));
    ASSERT_TRUE(segment->isEnabled());
    segment->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return QFile::exists(fromBar); }));
    QFile menuFile(fromMenu);
    QFile barFile(fromBar);
    ASSERT_TRUE(menuFile.open(QIODevice::ReadOnly) && barFile.open(QIODevice::ReadOnly));
    const QByteArray text = menuFile.readAll();
    EXPECT_EQ(text, barFile.readAll());
    const QList<QByteArray> lines = text.split('\n');
    // Two files give four pieces: the header, two rows, and the empty piece after the final
    // newline.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).startsWith("#,\"File Name\","));
    // Rows are numbered from 1 and follow the library's order, so the first row belongs to the
    // first copy.
    EXPECT_TRUE(lines.at(1).startsWith("1,\"" + QFileInfo(copies.at(0)->path()).fileName().toUtf8() + "\""));
    EXPECT_TRUE(lines.at(2).contains("\"Fixture Artist\""));
}

TEST_F(MainWindowTest, FindHitsChooseTheirTab)
{
    // Starts on a tab that does not hold the title field, so that a switch can be seen.
    main->setSelectedTabItemIndex(2);
    auto hit = std::make_shared<DQFRResultItem>();
    hit->setKey(QStringLiteral("title"));
    platform::NotificationCenter::defaultCenter().post(DQFindReplaceSelectionChangeNotification, hit);
    EXPECT_EQ(main->selectedTabItemIndex(), 0);
    // Posts an object of another type under the same notification. The receiver has to notice this
    // and leave the tab alone.
    platform::NotificationCenter::defaultCenter().post(DQFindReplaceSelectionChangeNotification, std::make_shared<ZORAudioFile>());
    EXPECT_EQ(main->selectedTabItemIndex(), 0);
    // Puts the search page on the left first, because the double click is expected to bring the
    // library back.
    main->tabSearchClicked();
    platform::NotificationCenter::defaultCenter().post(DQFindReplaceDoubleClickNotification, hit);
    EXPECT_EQ(main->widgets().leftTabView->currentIndex(), 0);
}

TEST_F(MainWindowTest, ProgressCancelSetsTheCancelFlags)
{
    // Sends the notification directly, with no progress window open. One cancel has to stop
    // loading and downloading alike, since it does not say which of the two was running.
    platform::NotificationCenter::defaultCenter().post(DQLoadingPrgWndCanceledNotification);
    EXPECT_TRUE(main->libViewCtl()->bLoadCanceled());
    EXPECT_TRUE(main->bDownloadCanceled());
}

TEST_F(MainWindowTest, MusicBrainzSheetFollowsTheSelectionAndWrapsAtTheEnd)
{
    FakeWebServer server;
    // Refuses each request with status 503. The test needs the requests to arrive, not a search
    // result.
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer(503); });
    platform::UserDefaults::standard().setString(MBServerAddressKey, QString::fromLatin1(server.baseUrl()));
    // The pacing holds for the process and not for this window, and it is set back at the end.
    MBConnection::setPacing({0, 2000});
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("mp3-id3v23.mp3")});
    // Selects the last row, so that the next step has to wrap round to the first.
    selectRows({1});
    main->menuItem(QStringLiteral("searchFromMusicBrainz:"))->trigger();
    DQMusicBrainzSearchWndCtl* sheet = main->onlineCommands().musicBrainzSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->lblTrackTitle()->text(), QStringLiteral("Fixture Title"));
    EXPECT_TRUE(sheet->lblCurFileName()->text().contains(QStringLiteral("mp3-id3v23.mp3")));
    // Waits for the first request before moving on, so that the second one can be counted apart
    // from it.
    ASSERT_TRUE(testsupport::spinUntil([&] { return server.requests().size() == 1; }));

    sheet->nextClicked();
    // The sheet moves the library's own selection, so the window and the sheet stay on the same
    // file.
    EXPECT_EQ(main->libViewCtl()->selectedItem(), main->libViewCtl()->aryItems().first());
    EXPECT_TRUE(sheet->lblCurFileName()->text().contains(QStringLiteral("mp3-id3v24.mp3")));
    EXPECT_TRUE(testsupport::spinUntil([&] { return server.requests().size() == 2; }));
    main->onlineCommands().searchFromMusicBrainz();
    EXPECT_EQ(main->onlineCommands().musicBrainzSheet(), sheet) << "the sheet is made once";
    MBConnection::setPacing({});
}

TEST_F(MainWindowTest, MusicBrainzWithoutASelectionOpensEmptyAndAsks)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    selectRows({});
    main->onlineCommands().searchFromMusicBrainz();
    ASSERT_TRUE(main->onlineCommands().musicBrainzSheet());
    // The sheet opens even without a file, but with an empty title, and the missing search terms
    // lead to a single prompt.
    EXPECT_TRUE(main->onlineCommands().musicBrainzSheet()->lblTrackTitle()->text().isEmpty());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked.first().message.contains(QStringLiteral("is required for searching")));
}

TEST_F(MainWindowTest, IdentifyAllQueuesTheFilesTheFilterHides)
{
    FakeWebServer server;
    server.setHandler([](const FakeWebServer::Request&) { return FakeWebServer::Answer(503); });
    auto& defaults = platform::UserDefaults::standard();
    defaults.setString(MBServerAddressKey, QString::fromLatin1(server.baseUrl()));
    // Turns off the cover and lyric lookups, so that the server's request count reflects the tag
    // searches only.
    defaults.setBool(DQIdentifyAlbumCoverKey, false);
    defaults.setBool(DQIdentifyLyricKey, false);
    MBConnection::setPacing({0, 2000});
    load({QStringLiteral("mp3-id3v24.mp3"), QStringLiteral("mp3-id3v23.mp3")});
    main->libViewCtl()->searchField()->setText(QStringLiteral("no such file"));
    // Runs the filter directly, so the list is already empty on the next line and no waiting is
    // needed.
    main->libViewCtl()->searchKeywordChanged();
    ASSERT_TRUE(main->libViewCtl()->filteredItems().isEmpty());

    main->menuItem(QStringLiteral("identifyTagsForAllFiles:"))->trigger();
    // An operation count of zero means the queue has drained; only then are the totals final.
    ASSERT_TRUE(testsupport::spinUntil([&] { return DQMusicAutoTagManager::sharedInstance().operationCount() == 0; }, 10000));
    // Both files were queued although the filter showed none, so the command works on the library
    // and not on the visible rows.
    EXPECT_EQ(DQMusicAutoTagManager::sharedInstance().totalCount(), 2);
    EXPECT_EQ(server.requests().size(), 2);
    MBConnection::setPacing({});
}

class MainWindowLibraryTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        // The player is shared by the process and would otherwise go on holding a file of the
        // finished test.
        RVAudioPlayer::shareAudioPlayer().stop();
        // Import panels are top-level windows, so they are looked for in the application and not
        // below the main window. They are closed before the base class tears the window down.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* panel = qobject_cast<DQImportPanel*>(widget))
                panel->reject();
        }
        MainWindowTest::TearDown();
    }

    DQSegmentedControl* segments() const { return main->widgets().segmentCtl; }
    // Clicks the real button, so a disabled segment does nothing, just as for the user.
    void clickSegment(int segment) { segments()->segmentButton(segment)->click(); }
    // Finds a row menu item by object name and gives null when there is none. It looks at the top
    // level only and does not enter submenus.
    QAction* rowMenuItem(const QString& action) const
    {
        for (QAction* item : main->libViewCtl()->menuForRightClick()->actions()) {
            if (item->objectName() == action)
                return item;
        }
        return nullptr;
    }

    // Records previews and opened locations, so that no real desktop program has to start.
    testsupport::DesktopFakes desktop;
};

TEST_F(MainWindowLibraryTest, TheBottomSegmentsActOnTheLibrary)
{
    load({QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("flac.flac")});
    ASSERT_NE(segments(), nullptr);
    // A loaded library is not enough for the remove segment; it waits for a selection.
    EXPECT_FALSE(segments()->segmentButton(1)->isEnabled()) << "nothing selected yet";
    selectRows({1});
    for (int segment = 0; segment < 7; ++segment)
        EXPECT_TRUE(segments()->segmentButton(segment)->isEnabled()) << segment;
    EXPECT_FALSE(segments()->segmentButton(0)->toolTip().isEmpty());

    // The segments are tried from the harmless ones to the destructive ones: 5 shows the file
    // information, 4 the preview, 3 the folder, 0 the import panel, 1 removes the selection and 2
    // empties the library.
    clickSegment(5);
    ASSERT_NE(main->summaryWndCtl(), nullptr);
    EXPECT_TRUE(main->summaryWndCtl()->window()->isVisible());
    clickSegment(4);
    EXPECT_TRUE(desktop.preview->visible);
    EXPECT_EQ(desktop.preview->currentItem()->url, QUrl::fromLocalFile(file(1)->filePath()));
    // The folder is expected among the opened locations only when no session bus is announced in
    // the environment, so the step is left out on a desktop that has one.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        clickSegment(3);
        ASSERT_TRUE(testsupport::spinUntil([&] { return !desktop.opened.isEmpty(); }));
        // What is opened is the folder that holds the file and not the file itself.
        EXPECT_EQ(desktop.opened.first(), QUrl::fromLocalFile(QFileInfo(file(1)->filePath()).absolutePath()));
    }
    clickSegment(0);
    bool importShown = false;
    // The panel is a separate top-level window and stays open while the test goes on; TearDown
    // closes it.
    for (QWidget* widget : QApplication::topLevelWidgets())
        importShown = importShown || (qobject_cast<DQImportPanel*>(widget) && widget->isVisible());
    EXPECT_TRUE(importShown);
    clickSegment(1);
    ASSERT_EQ(main->libViewCtl()->aryItems().size(), 1);
    // Row 1 was selected and removed, so the remaining row 0 is still the file loaded first.
    EXPECT_EQ(file(0)->fileName(), QStringLiteral("mp3-id3v23.mp3"));
    clickSegment(2);
    EXPECT_TRUE(main->libViewCtl()->aryItems().isEmpty());
    // An emptied library leaves nothing to export, so segment 6 is disabled again.
    EXPECT_FALSE(segments()->segmentButton(6)->isEnabled());
}

TEST_F(MainWindowLibraryTest, TheLibraryCommandsAreInTheMenusAndTheRowMenu)
{
    EXPECT_EQ(main->menuItem(QStringLiteral("importFilesDown:"))->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_TRUE(main->menuItem(QStringLiteral("importFilesDown:"))->isEnabled());
    for (const char* action : {"tableViewDoubleClicked:", "quicklookDown:", "revealFinderDown:", "showFileInfo:",
                               "goUpDown:", "goDownDown:", "convertUseKTR:", "removeDown:"}) {
        // The same object name is used in the main menu and in the row menu, so the lookup is made
        // in both places.
        EXPECT_NE(main->menuItem(QString::fromLatin1(action)), nullptr) << action;
        EXPECT_NE(rowMenuItem(QString::fromLatin1(action)), nullptr) << action;
    }
    EXPECT_EQ(main->menuItem(QStringLiteral("quicklookDown:"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    // The row menu has its own name for this search, which differs from the
    // "searchFromMusicBrainz:" of the main menu.
    EXPECT_NE(rowMenuItem(QStringLiteral("searchMusicBrainZ:")), nullptr);
    load({QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("flac.flac")});
    selectRows({1});
    main->updateMenuStates();
    EXPECT_TRUE(main->menuItem(QStringLiteral("goUpDown:"))->isEnabled());
    // Moves the selected second row up, so the order changes from MP3, FLAC to FLAC, MP3.
    main->menuItem(QStringLiteral("goUpDown:"))->trigger();
    EXPECT_EQ(file(0)->fileName(), QStringLiteral("flac.flac"));
    // The selection has moved along with the row: removing it takes out the FLAC file, now at row
    // 0, and leaves the MP3 file.
    rowMenuItem(QStringLiteral("removeDown:"))->trigger();
    ASSERT_EQ(main->libViewCtl()->aryItems().size(), 1);
    EXPECT_EQ(file(0)->fileName(), QStringLiteral("mp3-id3v23.mp3"));
}

TEST_F(MainWindowLibraryTest, TheMiniPlayerFollowsTheSelectionAndPlaysIt)
{
    DQMiniPlayerViewController* mini = main->miniPlayerViewCtl();
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(mini->view()->isVisibleTo(main->window()));
    EXPECT_EQ(mini->lblTitle()->text(), QStringLiteral("Double click audio to play"));
    load({QStringLiteral("mp3-id3v23.mp3"), QStringLiteral("flac.flac")});
    selectRows({0});
    // Selecting a file is enough to enable the play button, while playback starts only with the
    // double-click command.
    EXPECT_TRUE(mini->btnPlayPause()->isEnabled());
    main->menuItem(QStringLiteral("tableViewDoubleClicked:"))->trigger();
    EXPECT_EQ(RVAudioPlayer::shareAudioPlayer().playingMusic(), file(0));
    // The title is compared only up to the opening bracket, so the details that follow the file
    // name are left open.
    EXPECT_TRUE(mini->lblTitle()->text().startsWith(QStringLiteral("mp3-id3v23.mp3 (")));
    // Clearing the selection has to stop the shared player and also bring back the hint shown
    // before a file was chosen.
    selectRows({});
    EXPECT_EQ(RVAudioPlayer::shareAudioPlayer().playingMusic(), nullptr) << "no selection stops playback";
    EXPECT_EQ(mini->lblTitle()->text(), QStringLiteral("Double click audio to play"));
}

TEST_F(MainWindowLibraryTest, AFileDroppedOnTheTableIsLoaded)
{
    // This copy is not loaded through the fixture. It is kept in a local variable so that the file
    // exists until the test is over.
    FixtureCopy dropped(QStringLiteral("flac.flac"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dropped.path())});
    QAbstractItemView* table = main->libViewCtl()->tableView();
    // The drop is aimed at the middle of the viewport, which is empty here, so an empty table has
    // to accept it without a row under the pointer.
    ASSERT_TRUE(testsupport::dropAt(table, &mime, table->viewport()->rect().center()));
    // Loading goes on after the drop has been accepted, so the row is awaited and not expected at
    // once.
    ASSERT_TRUE(testsupport::spinUntil([&] { return main->libViewCtl()->aryItems().size() == 1; }));
    EXPECT_EQ(file(0)->filePath(), dropped.path());
}

} // namespace
