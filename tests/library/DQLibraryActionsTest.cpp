/*
 * Drives a DQLibraryViewController through its table model, keys, slots and bottom control, then
 * checks the resulting order, selection, player state and calls to the outside. The base fixture
 * makes files in a temporary folder, loads them through the controller and waits for the
 * content-changed callback, because loading finishes in the event loop. FakeMainCtl stands on the
 * other side as both main controller and delegate, counting requests and passing playback on to
 * the mini player. The audio player, preview panel, URL handler, user defaults, interface bridge
 * and environment are shared by the whole process, so the fixtures put them back in TearDown.
 * Derived fixtures call the base SetUp first and the base TearDown last, since the controller
 * exists between those two calls.
 */
#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "DQUIKit/DQSegmentedControl.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableView.h"
#include "app/controls/DQStatusTipsLabel.h"
#include "engine/ZORAudioFileMgr.h"
#include "library/DQImportPanel.h"
#include "library/DQLibraryMainCtl.h"
#include "library/DQLibraryTableModel.h"
#include "library/DQLibraryUtils.h"
#include "library/DQLibraryViewController.h"
#include "library/DQLibraryViewCtlDelegate.h"
#include "platform/PreviewPanel/PreviewWindow.h"
#include "platform/Workspace/Workspace.h"
#include "platform/core/UserDefaults.h"
#include "player/DQMiniPlayerViewController.h"
#include "player/RVAudioPlayer.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/FakePreviewPanel.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"
#include "tests/library/LibraryTestFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using testsupport::spinUntil;

// Acts as the bridge and as the report it hands out, so one object passed to setBridge() is enough
// to capture events. Identifiers are kept in the order they were sent; their parameters are
// dropped.
class RecordingReport : public DQInterfaceReport, public DQInterfaceBridge {
public:
    void reportWithIdentifier(const QString& identifier, const std::optional<QVariantMap>&) override { events << identifier; }
    DQInterfaceReport* reportInterface() override { return this; }
    DQInterfaceAppInfo* appInfoInterface() override { return nullptr; }
    QStringList events;
};

// The main window as the library sees it.
class FakeMainCtl : public DQLibraryMainCtl, public DQLibraryViewCtlDelegate {
public:
    bool isEdittingLyric() const override { return false; }
    void playCurrentFile() override
    {
        // Counted before the selection is looked up, so a play request with nothing selected still
        // shows in the count.
        ++playCurrentCalls;
        if (const ZORAudioFilePtr file = library->selectedItem())
            library->miniPlayerViewCtl()->playFile(file);
    }
    // The interface wants a mutable pointer from a const method, while the member is const in
    // here, hence the cast.
    DQStatusTipsLabel* bottomTipsLbl() const override { return const_cast<DQStatusTipsLabel*>(&label); }
    QList<ZORAudioFilePtr> filteredItems() const override { return library->filteredItems(); }
    ZORAudioFilePtr nextItem(const ZORAudioFilePtr& file) override { return library->nextItem(file); }
    void showFileInfo() override { ++fileInfoCalls; }
    QWidget* sheetParentWindow() const override { return nullptr; }
    void libraryContentDidChanged(DQLibraryViewController*) override { ++contentChanges; }
    void libraryDidSelectObj(DQLibraryViewController*, const ZORAudioFilePtr& file) override { selections << file; }

    // Not owned. SetUp points it at the controller before installing this object as delegate,
    // because the forwarding methods use it without a null check.
    DQLibraryViewController* library = nullptr;
    DQStatusTipsLabel label;
    int playCurrentCalls = 0;
    int fileInfoCalls = 0;
    // Goes up on each content-changed callback; waitForLoad() watches it to tell that a load has
    // finished.
    int contentChanges = 0;
    QList<ZORAudioFilePtr> selections;
};

class DQLibraryActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_ctl = std::make_unique<DQLibraryViewController>();
        // The size test matters because touch() leaves files empty unless audio is asked for:
        // a.mp3 from a plain load() becomes a plain object in spite of its extension.
        m_ctl->setAudioFileFactory([](const QString& path) -> ZORAudioFilePtr {
            // Real audio for the player, a plain object for anything else.
            if (path.endsWith(QLatin1String(".mp3")) && QFileInfo(path).size() > 0)
                return ZORAudioFileMgr::createAudioFileWithPath(path, true);
            return librarytest::makeFile(path);
        });
        m_main.library = m_ctl.get();
        m_ctl->setDelegate(&m_main);
        m_ctl->setMainCtl(&m_main);
        m_ctl->view()->resize(400, 500);
    }
    void TearDown() override
    {
        // The player is one instance for the whole process, so playback left running would carry
        // over into the next test.
        RVAudioPlayer::shareAudioPlayer().stop();
        platform::Workspace::setUrlHandler({});
        m_ctl.reset();
        platform::PreviewPanel::setSharedPreviewPanel(nullptr);
    }

    // Creates a file below the temporary folder, with its parent folders, and returns the full
    // path. With audio set it copies an MP3 fixture, and as QFile::copy does not overwrite, asking
    // twice for the same name fails the expectation.
    QString touch(const QString& relative, bool audio = false)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        if (audio) {
            EXPECT_TRUE(QFile::copy(testsupport::fixturePath(QStringLiteral("mp3-id3v23.mp3")), path));
        }
        QFile file(path);
        // Append mode creates a missing file but leaves the content of an existing one alone.
        EXPECT_TRUE(file.open(QIODevice::Append));
        return path;
    }

    void waitForLoad(const std::function<void()>& start)
    {
        // The count is read before start() runs, so a load that reports back at once is noticed as
        // well as one that finishes later. A timeout marks the test failed but lets it go on.
        const int before = m_main.contentChanges;
        start();
        EXPECT_TRUE(spinUntil([&] { return m_main.contentChanges > before; }, 10000));
    }

    // Index -1 puts the new files after those already listed: loading B and C into a list holding
    // A gives A, B, C.
    void load(const QStringList& names, qint32 index = -1, bool audio = false)
    {
        QStringList paths;
        for (const QString& name : names)
            paths << touch(name, audio);
        waitForLoad([&] { m_ctl->loadMediasWithPaths(paths, index); });
    }

    QStringList names(const QList<ZORAudioFilePtr>& files) const
    {
        QStringList out;
        for (const auto& file : files)
            out << file->fileName();
        return out;
    }
    // Reads the filtered list, which can differ in content and order from the library's own
    // aryItems().
    QStringList shownNames() const { return names(m_ctl->filteredItems()); }

    void select(const QList<int>& rows) { librarytest::selectRows(*m_ctl->tableView(), rows); }
    QList<int> selectedRows() const { return librarytest::selectedRows(*m_ctl->tableView()); }

    // What a drag of these rows puts on the pasteboard.
    std::unique_ptr<QMimeData> dragRows(const QList<int>& rows)
    {
        QModelIndexList indexes;
        // Gives two cells for each row, as a row selection spans columns. The model has to fold
        // them into one entry per row: rows 1 and 3 arrive as four indexes and are remembered as
        // {1, 3}.
        for (int row : rows)
            indexes << m_ctl->model()->index(row, 0) << m_ctl->model()->index(row, 1);
        // The caller owns what mimeData() returns. The call also makes the controller remember the
        // dragged rows, which a later row drop depends on.
        return std::unique_ptr<QMimeData>(m_ctl->model()->mimeData(indexes));
    }

    static std::unique_ptr<QMimeData> filesFromOutside(const QStringList& paths)
    {
        auto mime = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime->setUrls(urls);
        return mime;
    }

    // Follows Qt's drop convention: a row with no parent index means above that row, row -1 with
    // no parent means below the last one, and a valid parent means onto that item, where row and
    // column are both -1.
    bool drop(const QMimeData* mime, int row, const QModelIndex& onto = {})
    {
        DQLibraryTableModel* model = m_ctl->model();
        // Validation runs first with the same arguments, as a view would do while the drag hovers,
        // so that the two answers can be compared.
        const bool valid = model->canDropMimeData(mime, Qt::CopyAction, row, onto.isValid() ? -1 : 0, onto);
        const bool accepted = model->dropMimeData(mime, Qt::CopyAction, row, onto.isValid() ? -1 : 0, onto);
        EXPECT_EQ(valid, accepted) << "what validates is what is accepted";
        return accepted;
    }

    QTemporaryDir m_dir;
    FakeMainCtl m_main;
    std::unique_ptr<DQLibraryViewController> m_ctl;
};

TEST_F(DQLibraryActionsTest, DraggedRowsLandAboveTheDropRowAndStaySelected)
{
    load({u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s});
    select({1, 3});
    const auto mime = dragRows({1, 3});
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->formats(), QStringList{DQLibraryTableSortDragType});
    EXPECT_EQ(m_ctl->draggingIndexset(), (QList<qsizetype>{1, 3}));
    EXPECT_TRUE(drop(mime.get(), 5));
    // Two dragged rows lay above drop row 5, so the block goes in at 5 - 2 = 3 once they are taken
    // out: a c e f becomes a c e b d f, and rows 3 and 4 are selected.
    EXPECT_EQ(shownNames(), (QStringList{u"a"_s, u"c"_s, u"e"_s, u"b"_s, u"d"_s, u"f"_s}));
    EXPECT_EQ(names(m_ctl->aryItems()), shownNames()) << "with no filter the library itself is reordered";
    EXPECT_EQ(selectedRows(), (QList<int>{3, 4}));
}

TEST_F(DQLibraryActionsTest, ARowDroppedAboveItselfOrItsNextRowStaysPut)
{
    load({u"a"_s, u"b"_s, u"c"_s});
    // Both drop rows mean the same place for b: row 1 is above itself, and row 2 becomes 2 - 1 = 1
    // when b is taken out.
    for (int row : {1, 2}) {
        const auto mime = dragRows({1});
        EXPECT_TRUE(drop(mime.get(), row));
        EXPECT_EQ(shownNames(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    }
}

TEST_F(DQLibraryActionsTest, ADropOntoARowIsRefusedForRowsAndFiles)
{
    load({u"a"_s, u"b"_s, u"c"_s});
    const QModelIndex onto = m_ctl->model()->index(1, 0);
    const auto rows = dragRows({0});
    EXPECT_FALSE(drop(rows.get(), -1, onto));
    const auto files = filesFromOutside({touch(u"new.mp3"_s)});
    EXPECT_FALSE(drop(files.get(), -1, onto));
    // The condition is never true, so this runs the event loop for the full 200 ms. A load wrongly
    // started by the refused drop gets time to show up before the list is checked.
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(shownNames(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

TEST_F(DQLibraryActionsTest, FilesAndFoldersDroppedAboveARowAreLoadedThere)
{
    load({u"A"_s, u"B"_s, u"C"_s});
    // Lies two levels down, so the drop has to search the folder recursively and list the file
    // itself rather than the folder.
    touch(u"drop/sub/y.mp3"_s);
    const auto mime = filesFromOutside({touch(u"x.flac"_s), m_dir.filePath(u"drop"_s)});
    waitForLoad([&] { EXPECT_TRUE(drop(mime.get(), 1)); });
    // The order of the dropped URLs is kept from row 1 on: x.flac first, then what the folder
    // held, with B and C pushed down.
    EXPECT_EQ(shownNames(), (QStringList{u"A"_s, u"x.flac"_s, u"y.mp3"_s, u"B"_s, u"C"_s}));
    const auto below = filesFromOutside({touch(u"z.mp3"_s)});
    waitForLoad([&] { EXPECT_TRUE(drop(below.get(), -1)); });
    EXPECT_EQ(shownNames().last(), QStringLiteral("z.mp3")) << "below the last row appends";
}

TEST_F(DQLibraryActionsTest, AFolderDroppedGivesEveryKindTheEngineReadsAndNothingElse)
{
    // Mixes upper and lower case extensions with three that must be left out: txt, dsf and ogv.
    for (const char* name : {"a.mpc", "b.AIF", "c.wma", "d.aifc", "e.m4r", "f.txt", "g.dsf", "h.ogv"})
        touch(QStringLiteral("kinds/") + QLatin1String(name));
    const auto folder = filesFromOutside({m_dir.filePath(u"kinds"_s)});
    waitForLoad([&] { EXPECT_TRUE(drop(folder.get(), -1)); });
    QStringList shown = shownNames();
    // Sorted so that the check does not depend on the order in which the folder is read.
    shown.sort();
    // A name the engine has no class for would be read as MPEG, so it stays out.
    EXPECT_EQ(shown, (QStringList{u"a.mpc"_s, u"b.AIF"_s, u"c.wma"_s, u"d.aifc"_s, u"e.m4r"_s}));
}

TEST_F(DQLibraryActionsTest, TheTableTakesAFileDroppedBetweenRowsAndRefusesOneOnARow)
{
    m_ctl->view()->show();
    // Drop positions are worked out from real row rectangles, so the table needs its laid-out size
    // before any of them is used.
    ASSERT_TRUE(spinUntil([&] { return m_ctl->tableView()->viewport()->height() > 100; }));
    const auto first = filesFromOutside({touch(u"A"_s)});
    // The table is still empty, so its centre is free space and the file becomes the first row.
    waitForLoad([&] { EXPECT_TRUE(testsupport::dropAt(m_ctl->tableView(), first.get(), m_ctl->tableView()->viewport()->rect().center())); });
    load({u"B"_s, u"C"_s});
    // Row 1 is B at this point. Its centre counts as a drop onto the row and is refused, while a
    // point one pixel below its top edge counts as the gap above it.
    const QRect second = m_ctl->tableView()->visualRect(m_ctl->model()->index(1, 2));
    const auto onto = filesFromOutside({touch(u"onto.mp3"_s)});
    EXPECT_FALSE(testsupport::dropAt(m_ctl->tableView(), onto.get(), second.center()));
    const auto between = filesFromOutside({touch(u"between.mp3"_s)});
    waitForLoad([&] { EXPECT_TRUE(testsupport::dropAt(m_ctl->tableView(), between.get(), second.topLeft() + QPoint(4, 1))); });
    // Also shows that the refused onto.mp3 was never loaded.
    EXPECT_EQ(shownNames(), (QStringList{u"A"_s, u"between.mp3"_s, u"B"_s, u"C"_s}));
    // The grid line under a row is the foot of that row, not the space past the last row.
    const QRect top = m_ctl->tableView()->visualRect(m_ctl->model()->index(0, 2));
    const auto onLine = filesFromOutside({touch(u"line.mp3"_s)});
    waitForLoad([&] {
        // QRect::bottom() is the last pixel inside the rectangle, so one more lands just past the
        // first row. The file must go in at row 1 and not be appended.
        EXPECT_TRUE(testsupport::dropAt(m_ctl->tableView(), onLine.get(), QPoint(top.center().x(), top.bottom() + 1)));
    });
    EXPECT_EQ(shownNames(), (QStringList{u"A"_s, u"line.mp3"_s, u"between.mp3"_s, u"B"_s, u"C"_s}));
}

// Three drags that must leave the list alone: a path given as plain text, a URL that is not a
// local file, and the table's own drag type without a preceding drag. The last one fails because
// the rows come from what mimeData() remembered, not from the payload.
TEST_F(DQLibraryActionsTest, OtherDragsAndARowDropWithoutADragAreRefused)
{
    load({u"a"_s, u"b"_s});
    QMimeData text;
    text.setText(QStringLiteral("/etc/passwd"));
    EXPECT_FALSE(m_ctl->model()->dropMimeData(&text, Qt::CopyAction, 0, 0, {}));
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.test/a.mp3"))});
    EXPECT_FALSE(m_ctl->model()->dropMimeData(&web, Qt::CopyAction, 0, 0, {}));
    QMimeData stray;
    stray.setData(DQLibraryTableSortDragType, QByteArray());
    EXPECT_FALSE(m_ctl->model()->dropMimeData(&stray, Qt::CopyAction, 0, 0, {})) << "no rows remembered";
    EXPECT_EQ(shownNames(), (QStringList{u"a"_s, u"b"_s}));
}

TEST_F(DQLibraryActionsTest, WithAFilterARowDragReordersOnlyTheShownList)
{
    load({u"x1"_s, u"y"_s, u"x2"_s, u"x3"_s});
    m_ctl->searchField()->setText(QStringLiteral("x"));
    // Checked without waiting, so the filter has to take effect as soon as the text changes.
    ASSERT_EQ(shownNames(), (QStringList{u"x1"_s, u"x2"_s, u"x3"_s}));
    // Row numbers count in the filtered list, so row 2 is x3 although it is row 3 of the library.
    // Clearing the filter brings back the library order, which shows that the drag never touched
    // it.
    const auto mime = dragRows({2});
    EXPECT_TRUE(drop(mime.get(), 0));
    EXPECT_EQ(shownNames(), (QStringList{u"x3"_s, u"x1"_s, u"x2"_s}));
    m_ctl->searchField()->clear();
    EXPECT_EQ(shownNames(), (QStringList{u"x1"_s, u"y"_s, u"x2"_s, u"x3"_s}));
}

// One move: the slot to call, the rows selected before it, and the order and selection expected
// after it. An empty selection stands for calling the slot with nothing selected.
struct MoveCase {
    const char* name;
    void (DQLibraryViewController::*action)();
    QList<int> selected;
    QStringList order;
    QList<int> selectedAfter;

    // gtest finds this by argument lookup and prints the name; without it a failure would show the
    // raw bytes of the struct.
    friend void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }
};

class DQLibraryMoveRow : public DQLibraryActionsTest, public ::testing::WithParamInterface<MoveCase> {};

// The selection has to travel with the row: moving c up from row 2 gives a c b with row 1
// selected. At either end, or with nothing selected, order and selection stay as they were.
TEST_P(DQLibraryMoveRow, MovesTheLastSelectedRowOneStep)
{
    load({u"a"_s, u"b"_s, u"c"_s});
    select(GetParam().selected);
    (m_ctl.get()->*GetParam().action)();
    EXPECT_EQ(shownNames(), GetParam().order);
    EXPECT_EQ(selectedRows(), GetParam().selectedAfter);
}

// The case name becomes part of the test name, so it has to be unique here and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ends, DQLibraryMoveRow,
    ::testing::Values(
        MoveCase{"UpFromTheFirst", &DQLibraryViewController::goUpDown, {0}, {u"a"_s, u"b"_s, u"c"_s}, {0}},
        MoveCase{"Up", &DQLibraryViewController::goUpDown, {2}, {u"a"_s, u"c"_s, u"b"_s}, {1}},
        MoveCase{"UpWithNothing", &DQLibraryViewController::goUpDown, {}, {u"a"_s, u"b"_s, u"c"_s}, {}},
        MoveCase{"DownFromTheLast", &DQLibraryViewController::goDownDown, {2}, {u"a"_s, u"b"_s, u"c"_s}, {2}},
        MoveCase{"Down", &DQLibraryViewController::goDownDown, {0}, {u"b"_s, u"a"_s, u"c"_s}, {1}},
        MoveCase{"DownWithNothing", &DQLibraryViewController::goDownDown, {}, {u"a"_s, u"b"_s, u"c"_s}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Characters with a meaning in a URL must be escaped inside the path: a bare & would end the
// argument, # would start a fragment, and + may be read as a space. Thus a&b+c turns into
// a%26b%2Bc, and é into its two UTF-8 bytes, %C3%A9.
TEST(DQLibraryConverter, EscapesTheWholePathAsOneQueryArgument)
{
    const QUrl url = DQLibraryViewController::converterURL(QStringLiteral("/home/u/My Music/a&b+c.mp3"));
    // Compared fully encoded, because the default string form decodes some escapes and could hide
    // a difference.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded),
              QStringLiteral("sorvanex://?path=%2Fhome%2Fu%2FMy%20Music%2Fa%26b%2Bc.mp3"));
    EXPECT_EQ(DQLibraryViewController::converterURL(QStringLiteral("/m/\u00e9=?#.mp3")).toString(QUrl::FullyEncoded),
              QStringLiteral("sorvanex://?path=%2Fm%2F%C3%A9%3D%3F%23.mp3"));
}

// Points XDG_DATA_HOME at an empty temporary folder, so that a handler registered in the user's
// own data folder does not decide the outcome. A test that wants a converter calls
// registerConverter() before the conversion.
class DQLibraryConverterHandOff : public DQLibraryActionsTest {
protected:
    void SetUp() override
    {
        DQLibraryActionsTest::SetUp();
        DQInterfaceConfig::setBridge(m_report);
        ASSERT_TRUE(m_data.isValid());
        m_previousData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_data.path().toLocal8Bit());
    }
    void TearDown() override
    {
        // If the variable was not set before, this leaves it empty, which the XDG base directory
        // rules treat the same as unset.
        qputenv("XDG_DATA_HOME", m_previousData);
        DQInterfaceConfig::setBridge(nullptr);
        // The defaults are shared between tests. An address left behind would give the alert its
        // second button in the test that expects a lone OK.
        platform::UserDefaults::standard().removeObject(DQLibraryViewController::ConverterStoreAddressKey);
        DQLibraryActionsTest::TearDown();
    }

    // Writes a desktop entry that claims the sorvanex scheme, the one converterURL() produces. The
    // scheme in the MimeType line and the one in that URL must stay the same, or the handler will
    // not be found.
    void registerConverter()
    {
        QDir().mkpath(m_data.filePath(QStringLiteral("applications")));
        QFile entry(m_data.filePath(QStringLiteral("applications/sorvane.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Sorvane\nExec=/bin/true %u\nMimeType=x-scheme-handler/sorvanex;\n");
    }

    std::shared_ptr<RecordingReport> m_report = std::make_shared<RecordingReport>();
    testsupport::ScriptedPrompter m_prompter;
    QTemporaryDir m_data;
    QByteArray m_previousData;
    testsupport::DesktopFakes m_desktop;
    // An alias into m_desktop, so it has to stay declared after it: members are initialised in
    // declaration order.
    const QList<QUrl>& m_opened = m_desktop.opened;
};

TEST_F(DQLibraryConverterHandOff, WithoutASelectionOnlyTheEventIsSent)
{
    m_ctl->convertUseKTR();
    // Waits the whole 300 ms so that a late hand-off or alert would be caught by the emptiness
    // checks below.
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(m_report->events, QStringList{u"convertUseKTR"_s});
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(m_prompter.asked.isEmpty());
}

TEST_F(DQLibraryConverterHandOff, ARegisteredConverterGetsTheSelectedFile)
{
    registerConverter();
    load({u"My Song.mp3"_s});
    select({0});
    m_ctl->convertUseKTR();
    // Waits for either outcome, so a converter that is not found fails at the next check instead
    // of using up the full ten seconds.
    ASSERT_TRUE(spinUntil([&] { return !m_opened.isEmpty() || !m_prompter.asked.isEmpty(); }, 10000));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first(), DQLibraryViewController::converterURL(m_dir.filePath(QStringLiteral("My Song.mp3"))));
    EXPECT_TRUE(m_prompter.asked.isEmpty());
}

TEST_F(DQLibraryConverterHandOff, WithoutAConverterTheAlertOffersTheStore)
{
    platform::UserDefaults::standard().setString(DQLibraryViewController::ConverterStoreAddressKey,
                                                 QStringLiteral("https://store.example/sorvane"));
    // Picks the first button, which is the one that opens the store. It is set before the
    // conversion so that it is in place when the alert asks.
    m_prompter.answer.button = 0;
    load({u"a.mp3"_s});
    select({0});
    m_ctl->convertUseKTR();
    ASSERT_TRUE(spinUntil([&] { return !m_prompter.asked.isEmpty(); }, 10000));
    EXPECT_EQ(m_prompter.asked.first().message, QStringLiteral("Sorvane is not installed"));
    EXPECT_EQ(m_prompter.asked.first().buttons.size(), 2);
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://store.example/sorvane"))}) << "only the store is opened";
}

TEST_F(DQLibraryConverterHandOff, WithoutAStoreAddressTheAlertOnlyTells)
{
    load({u"a.mp3"_s});
    select({0});
    m_ctl->convertUseKTR();
    ASSERT_TRUE(spinUntil([&] { return !m_prompter.asked.isEmpty(); }, 10000));
    EXPECT_EQ(m_prompter.asked.first().buttons, QStringList{u"OK"_s});
    EXPECT_TRUE(m_opened.isEmpty());
}

class DQLibrarySpaceKey : public DQLibraryActionsTest {
protected:
    void SetUp() override
    {
        DQLibraryActionsTest::SetUp();
        // Uses copies of the real MP3 fixture, since these tests check that the shared player is
        // actually playing.
        load({u"x.mp3"_s, u"y.mp3"_s}, -1, true);
    }
    void pressSpace() { QTest::keyClick(m_ctl->tableView(), Qt::Key_Space); }
    static RVAudioPlayer& player() { return RVAudioPlayer::shareAudioPlayer(); }
};

TEST_F(DQLibrarySpaceKey, TogglesTheLoadedFileEvenWhenAnotherIsSelected)
{
    const ZORAudioFilePtr x = m_ctl->filteredItems().at(0);
    select({0});
    // Playback goes from the controller to playCurrentFile() of the main controller, and from
    // there to the mini player, which accounts for the single play call counted at the end.
    m_ctl->tableViewDoubleClicked();
    ASSERT_EQ(player().playingMusic(), x);
    ASSERT_TRUE(player().isPlaying());
    select({1});
    // Space acts on the loaded x although y is selected, pausing it and then resuming it. Neither
    // press goes through playCurrentFile(), so the count stays at 1.
    pressSpace();
    EXPECT_EQ(player().playingMusic(), x);
    EXPECT_FALSE(player().isPlaying());
    pressSpace();
    EXPECT_TRUE(player().isPlaying());
    EXPECT_EQ(m_main.playCurrentCalls, 1) << "only the double click played";
}

// The shared player must hold no file when this starts; otherwise space would toggle that file
// instead of asking the main controller to play the selected one.
TEST_F(DQLibrarySpaceKey, WithNothingLoadedPlaysTheSelectedFile)
{
    select({1});
    pressSpace();
    EXPECT_EQ(m_main.playCurrentCalls, 1);
    EXPECT_EQ(player().playingMusic(), m_ctl->filteredItems().at(1));
    EXPECT_TRUE(player().isPlaying());
}

TEST_F(DQLibrarySpaceKey, WithoutASelectionDoesNothing)
{
    select({0});
    m_ctl->tableViewDoubleClicked();
    // The file keeps playing after its row is deselected, so this tells an ignored key apart from
    // a toggle.
    select({});
    pressSpace();
    EXPECT_EQ(m_main.playCurrentCalls, 1);
    EXPECT_TRUE(player().isPlaying()) << "the playing file is not paused";
}

class DQLibraryDeleteKey : public DQLibraryActionsTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(DQLibraryDeleteKey, RemovesTheSelectedFiles)
{
    load({u"a"_s, u"b"_s, u"c"_s});
    // The first press comes before any row is selected and must be harmless; the second, with row
    // 1 selected, takes out b alone.
    QTest::keyClick(m_ctl->tableView(), GetParam());
    EXPECT_EQ(shownNames().size(), 3) << "nothing selected, nothing removed";
    select({1});
    QTest::keyClick(m_ctl->tableView(), GetParam());
    EXPECT_EQ(shownNames(), (QStringList{u"a"_s, u"c"_s}));
}

INSTANTIATE_TEST_SUITE_P(Keys, DQLibraryDeleteKey, ::testing::Values(Qt::Key_Delete, Qt::Key_Backspace));

TEST_F(DQLibraryActionsTest, ADoubleClickOnARowPlaysItThroughTheWindow)
{
    load({u"a"_s});
    select({0});
    // Emits the view's signal directly, which tests the connection to the controller without
    // depending on mouse positions or a visible window.
    emit m_ctl->tableView()->doubleClicked(m_ctl->model()->index(0, 0));
    EXPECT_EQ(m_main.playCurrentCalls, 1);
}

// Each segment of the bottom control, with a file selected.
struct SegmentCase {
    int segment;
    // Chooses the branch of checks in ActsOnTheSelection and also serves as the test name, so a
    // new effect needs a branch there.
    const char* effect;

    friend void PrintTo(const SegmentCase& c, std::ostream* out) { *out << c.segment << " " << c.effect; }
};

class DQLibrarySegments : public DQLibraryActionsTest, public ::testing::WithParamInterface<SegmentCase> {
protected:
    void SetUp() override
    {
        DQLibraryActionsTest::SetUp();
        m_segments.setSegmentCount(7);
        m_ctl->setSegmentCtl(&m_segments);
        QObject::connect(&m_segments, &DQSegmentedControl::segmentSelected, m_ctl.get(),
                         &DQLibraryViewController::bottomSegmentDown);
    }
    void TearDown() override
    {
        // The import case leaves its panel open as a top-level window. It is closed before the
        // base TearDown destroys the controller that opened it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* panel = qobject_cast<DQImportPanel*>(widget))
                panel->reject();
        }
        DQLibraryActionsTest::TearDown();
    }

    // Destroyed ahead of the base fixture's members, but by then the base TearDown has already
    // dropped the controller that was given a pointer to it.
    DQSegmentedControl m_segments;
    testsupport::DesktopFakes m_desktop;
};

TEST_P(DQLibrarySegments, ActsOnTheSelection)
{
    load({u"a"_s, u"b"_s});
    // Selects b, the second row, so removing the selection must leave a, while clearing leaves
    // nothing.
    select({1});
    m_segments.segmentButton(GetParam().segment)->click();
    const QString effect = QString::fromLatin1(GetParam().effect);
    if (effect == u"import"_s) {
        bool shown = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            shown = shown || (qobject_cast<DQImportPanel*>(widget) && widget->isVisible());
        EXPECT_TRUE(shown);
    } else if (effect == u"remove"_s) {
        EXPECT_EQ(shownNames(), QStringList{u"a"_s});
    } else if (effect == u"clear"_s) {
        EXPECT_TRUE(shownNames().isEmpty());
    } else if (effect == u"reveal"_s) {
        // On a session bus a real file manager could handle the request, and then no folder URL
        // would reach the fake. The skip leaves the test body here, and TearDown still runs.
        if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "a file manager may answer on this desktop's bus";
        ASSERT_TRUE(spinUntil([&] { return !m_desktop.opened.isEmpty(); }, 5000));
        EXPECT_EQ(m_desktop.opened.first(), QUrl::fromLocalFile(m_dir.path())) << "without a file manager its folder opens";
    } else if (effect == u"preview"_s) {
        EXPECT_TRUE(m_desktop.preview->visible);
    } else if (effect == u"info"_s) {
        EXPECT_EQ(m_main.fileInfoCalls, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Library, DQLibrarySegments, ::testing::Values(
    SegmentCase{0, "import"}, SegmentCase{1, "remove"}, SegmentCase{2, "clear"}, SegmentCase{3, "reveal"},
    SegmentCase{4, "preview"}, SegmentCase{5, "info"}),
    [](const auto& info) { return std::string(info.param.effect); });

TEST_F(DQLibraryActionsTest, TheSegmentsOfTheSelectionFollowIt)
{
    DQSegmentedControl segments;
    segments.setSegmentCount(7);
    m_ctl->setSegmentCtl(&segments);
    load({u"a"_s, u"b"_s});
    EXPECT_TRUE(segments.segmentButton(DQLibraryViewController::ImportSegment)->isEnabled());
    EXPECT_TRUE(segments.segmentButton(DQLibraryViewController::ClearSegment)->isEnabled());
    // The segments that need a selected file. Import and clear are checked apart, as they are
    // enabled here with nothing selected.
    const QList<int> ofTheSelection{1, 3, 4, 5, 6};
    for (int segment : ofTheSelection)
        EXPECT_FALSE(segments.segmentButton(segment)->isEnabled()) << segment;
    select({0});
    for (int segment : ofTheSelection)
        EXPECT_TRUE(segments.segmentButton(segment)->isEnabled()) << segment;
    select({});
    for (int segment : ofTheSelection)
        EXPECT_FALSE(segments.segmentButton(segment)->isEnabled()) << segment;
}

TEST_F(DQLibraryActionsTest, TheImportPanelTakesFilesAndFoldersToTheTop)
{
    load({u"old.mp3"_s});
    touch(u"pick/inner/deep.flac"_s);
    touch(u"pick/readme.txt"_s);
    touch(u"single.ogg"_s);
    m_ctl->importDown();
    DQImportPanel* panel = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Hidden panels from earlier use may still be among the top-level widgets, so only a
        // visible one counts.
        if (auto* found = qobject_cast<DQImportPanel*>(widget); found && found->isVisible())
            panel = found;
    }
    ASSERT_NE(panel, nullptr);
    // The file name field is reached below as a child widget, which needs Qt's own dialog; a
    // native one has no such child.
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    for (const char* pattern : {"*.tta", "*.mpc", "*.MPC", "*.aif", "*.wma"})
        EXPECT_TRUE(panel->nameFilters().first().contains(QLatin1String(pattern))) << pattern;
    EXPECT_FALSE(panel->nameFilters().first().contains(QStringLiteral("*.dsf")));
    panel->setDirectory(m_dir.path());
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    // QFileDialog reads several quoted names separated by spaces, here relative to the folder set
    // above, so one folder and one file are picked together.
    name->setText(QStringLiteral("\"pick\" \"single.ogg\""));
    waitForLoad([&] { panel->accept(); });
    // The picked folder is searched recursively and readme.txt is dropped. The new files go in at
    // the top in the order picked, which pushes old.mp3 down.
    EXPECT_EQ(shownNames(), (QStringList{u"deep.flac"_s, u"single.ogg"_s, u"old.mp3"_s}));
}

TEST_F(DQLibraryActionsTest, TheImportPanelOpensNothingMissing)
{
    DQImportPanel panel;
    panel.setDirectory(m_dir.path());
    panel.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("missing.mp3"));
    panel.open();
    panel.accept();
    // Visibility is the telling check: result 0 is also QDialog::Rejected, so by itself it could
    // not tell a panel that stayed open from one that was cancelled.
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.result(), 0);
    panel.reject();
}

TEST_F(DQLibraryActionsTest, ThePreviewFollowsTheSelectionAndClosesTheSecondTime)
{
    auto owned = std::make_unique<testsupport::FakePreviewPanel>();
    // Ownership moves to the shared slot on the next line. This plain pointer stays usable until
    // TearDown replaces the shared panel.
    testsupport::FakePreviewPanel* panel = owned.get();
    platform::PreviewPanel::setSharedPreviewPanel(std::move(owned));
    m_ctl->quicklookDown();
    EXPECT_FALSE(panel->visible) << "nothing selected";
    load({u"a.mp3"_s, u"b.mp3"_s});
    select({0});
    m_ctl->quicklookDown();
    ASSERT_TRUE(panel->visible);
    EXPECT_EQ(panel->dataSource(), m_ctl.get());
    ASSERT_TRUE(panel->currentItem().has_value());
    EXPECT_EQ(panel->currentItem()->url, QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a.mp3"))));
    // No second quicklookDown() here: changing the selection alone has to refresh the item of the
    // open panel. Another call would close it, as the end of the test shows.
    select({1});
    EXPECT_EQ(panel->currentItem()->title, QStringLiteral("b.mp3")) << "a file without a title shows its name";
    panel->pressPlay();
    EXPECT_EQ(m_main.playCurrentCalls, 1);
    m_ctl->quicklookDown();
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(panel->dataSource(), nullptr) << "control ends with the panel";
    EXPECT_EQ(panel->delegate(), nullptr);
}

TEST_F(DQLibraryActionsTest, ThePreviewWindowShowsTheFileAndClosesWithEscapeOrSpace)
{
    platform::PreviewPanel::setSharedPreviewPanel(std::make_unique<platform::PreviewWindow>());
    // The cast holds because the line above has just installed a PreviewWindow as the shared
    // panel.
    auto* window = static_cast<platform::PreviewWindow*>(platform::PreviewPanel::sharedPreviewPanel());
    load({u"a.mp3"_s, u"b.mp3"_s});
    asRead(*m_ctl->filteredItems().at(0)).setTitle(QStringLiteral("First"));
    asRead(*m_ctl->filteredItems().at(1)).setArtist(QStringLiteral("Someone"));
    asRead(*m_ctl->filteredItems().at(1)).setAlbum(QStringLiteral("Album"));
    // 205 seconds are 3 * 60 + 25, shown as 03:25 below.
    m_ctl->filteredItems().at(1)->setDuration(205);
    select({0});
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Space}) {
        m_ctl->quicklookDown();
        ASSERT_TRUE(window->isVisible());
        EXPECT_EQ(window->titleLabel()->text(), QStringLiteral("First"));
        select({1});
        EXPECT_EQ(window->titleLabel()->text(), QStringLiteral("b.mp3"));
        EXPECT_EQ(window->artistLabel()->text(), QStringLiteral("Someone"));
        EXPECT_EQ(window->albumLabel()->text(), QStringLiteral("Album"));
        EXPECT_EQ(window->durationLabel()->text(), QStringLiteral("03:25"));
        EXPECT_EQ(window->window()->windowTitle(), QStringLiteral("b.mp3"));
        QTest::keyClick(window->window(), key);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(window->dataSource(), nullptr);
        // Goes back to the first row so that the second pass, closing with Space, starts from the
        // same state as the one with Escape.
        select({0});
    }
}

// The frames measure y upwards from the bottom edge, and the strip overlaps the table by 20. With
// a height of 500 and a strip of 100, the table starts at 100 - 20 = 80 and is 420 high. Folded,
// the strip moves to 20 - 100 = -80 and the table takes all 500.
TEST(DQLibraryBottomArea, FramesFollowTheFoldedState)
{
    const auto shown = DQLibraryViewController::bottomLayoutFrames(QSize(400, 500), 100, false);
    EXPECT_EQ(shown.first, QRect(0, 80, 400, 420));
    EXPECT_EQ(shown.second, QRect(0, 0, 400, 100));
    const auto hidden = DQLibraryViewController::bottomLayoutFrames(QSize(400, 500), 100, true);
    EXPECT_EQ(hidden.first, QRect(0, 0, 400, 500));
    EXPECT_EQ(hidden.second, QRect(0, -80, 400, 100));
}

TEST_F(DQLibraryActionsTest, TheBottomAreaHoldsTheMiniPlayerAndFoldsDown)
{
    m_ctl->view()->show();
    QWidget* bottom = m_ctl->bottomView();
    ASSERT_TRUE(spinUntil([&] { return bottom->parentWidget()->height() > 200; }));
    QWidget* strip = m_ctl->miniPlayerViewCtl()->view();
    EXPECT_EQ(strip->parentWidget(), bottom);
    EXPECT_EQ(strip->height(), DQLibraryViewController::kMiniPlayerHeight);
    QWidget* holder = bottom->parentWidget();
    const QRect area = holder->rect();
    EXPECT_EQ(bottom->geometry().bottom(), area.bottom());
    // The same overlap in widget coordinates, where y grows downwards: in a 500 high area with a
    // 100 high strip, the table's last pixel row is 499 - 100 + 20 = 419.
    EXPECT_EQ(m_ctl->tableView()->geometry().bottom(), area.bottom() - bottom->height() + 20);
    EXPECT_EQ(m_ctl->btnExpand()->property("imageName").toString(), QStringLiteral("icon_arrow_down2"));
    m_ctl->expandClicked();
    EXPECT_TRUE(m_ctl->bottomHidden());
    EXPECT_EQ(m_ctl->btnExpand()->property("imageName").toString(), QStringLiteral("icon_arrow_up2"));
    // The flag and the arrow image are checked right after the click, but the geometry is polled,
    // as it may reach its final value later in the event loop.
    EXPECT_TRUE(spinUntil([&] { return m_ctl->tableView()->geometry() == area; }, 3000)) << "the table fills the view";
    // QRect::bottom() is one less than top plus height, so 1 is added to get the real edge: a 500
    // high area puts the strip's top at 500 - 20 = 480.
    EXPECT_EQ(bottom->geometry().top(), area.bottom() + 1 - 20) << "only the top 20 points stay visible";
}

} // namespace
