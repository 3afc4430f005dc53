/*
 * Checks an editable file table together with its header and the prompt laid over it while it is
 * empty. Delegates and models defined here record what they are asked, and the tests send key,
 * drag and context menu events to see which object ends up handling them. Reloading the table
 * refreshes the prompt first and then tells the delegate. The later tests take the prompt view
 * alone and check its geometry, given with y growing upwards, the placing of its text and button,
 * and its painted pixels.
 */
#include "DQUIKit/DQYUpGeometry.h"
#include "DQUIKit/JKDropInTipsView.h"
#include "DQUIKit/MyTableHeaderView.h"
#include "DQUIKit/MyTableHeaderViewDelegate.h"
#include "DQUIKit/MyTableView.h"
#include "DQUIKit/MyTableViewDelegate.h"
#include "UIKitTestSupport.h"
#include "tests/common/LogCapture.h"
#include "DQBaseCore/Classes/DQWebSite.h"
#include "platform/core/UserDefaults.h"

#include <gtest/gtest.h>

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

namespace {

// Counts the calls it gets. Its menu is null, so a right click is recorded without a popup that
// would wait for the user.
class RecordingDelegate : public MyTableViewDelegate {
public:
    QMenu* menuForRightClick() override
    {
        ++menus;
        return nullptr;
    }
    void deleteFileDown(MyTableView*) override { ++deletes; }
    void spaceKeyDown(MyTableView*) override { ++spaces; }
    void tableViewReloaded(MyTableView* table) override
    {
        ++reloads;
        // Read inside the callback, so it captures whether the prompt was already up when the
        // delegate heard of the reload.
        promptShownAtReload = table->dropTipView() && table->dropTipView()->isVisible();
    }
    int menus = 0;
    int deletes = 0;
    int spaces = 0;
    int reloads = 0;
    bool promptShownAtReload = false;
};

// Implements only what a delegate must.
class MenuOnlyDelegate : public MyTableViewDelegate {
public:
    QMenu* menuForRightClick() override { return nullptr; }
};

// A table that takes every drop, as the library's does.
class DropTakingTable : public MyTableView {
public:
    using MyTableView::MyTableView;
    QList<QPoint> dropPositions;
    QString droppedText;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        // Kept as received, so a test can check that a drop handed on from the prompt was moved
        // into the table's coordinates.
        dropPositions << event->position().toPoint();
        droppedText = event->mimeData()->text();
        event->acceptProposedAction();
    }
};

class MyTableViewTest : public ::testing::Test {
protected:
    QWidget superview;
    DropTakingTable* table = new DropTakingTable(&superview);
    // Starts with two columns and no rows, the state in which the prompt shows.
    QStandardItemModel model{0, 2};
    RecordingDelegate delegate;

    void SetUp() override
    {
        superview.resize(400, 300);
        table->setGeometry(superview.rect());
        table->setModel(&model);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        table->setReloadDelegate(&delegate);
        table->setDragDropMode(QAbstractItemView::DropOnly);
        superview.show();
    }

    void addRows(int count)
    {
        for (int i = 0; i < count; ++i)
            model.appendRow({new QStandardItem(QStringLiteral("song%1.mp3").arg(i)), new QStandardItem(QStringLiteral("x"))});
        // Each call reloads once, which counts towards the delegate's reloads.
        table->reloadData();
    }

    QList<int> selectedRows() const
    {
        QList<int> rows;
        for (const QModelIndex& index : table->selectionModel()->selectedRows())
            rows << index.row();
        // The selection model gives no promise about the order of rows, so they are sorted before
        // lists are compared.
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    void rightClickAt(const QPoint& viewportPos)
    {
        // Sent to the viewport in its own coordinates, since that is the widget a real right click
        // on a row hits.
        QContextMenuEvent event(QContextMenuEvent::Mouse, viewportPos, table->viewport()->mapToGlobal(viewportPos));
        QCoreApplication::sendEvent(table->viewport(), &event);
    }

    QPoint rowPoint(int row) const { return table->visualRect(model.index(row, 0)).center(); }
};

TEST_F(MyTableViewTest, ThePromptShowsOnlyWhileTheTableIsEmpty)
{
    addRows(1);
    table->setDropInPrompt(QStringLiteral("Drop files here"));
    ASSERT_NE(table->dropTipView(), nullptr);
    EXPECT_FALSE(table->dropTipView()->isVisible());
    // isVisibleTo() ignores that the prompt itself is hidden, so this shows that the button was
    // hidden in its own right.
    EXPECT_FALSE(table->dropTipView()->btnFunction()->isVisibleTo(table->dropTipView()));

    model.removeRow(0);
    table->reloadData();
    JKDropInTipsView* tip = table->dropTipView();
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(tip->btnFunction()->isVisible());
    EXPECT_EQ(tip->strPromot(), QStringLiteral("Drop files here"));
    EXPECT_EQ(tip->geometry(), superview.rect());
    EXPECT_EQ(tip->btnFunction()->text(), QStringLiteral("Get online help"));
    EXPECT_TRUE(delegate.promptShownAtReload) << "the prompt is refreshed before the delegate hears of the reload";
    // One reload from addRows() and one from the call above.
    EXPECT_EQ(delegate.reloads, 2);

    // The table is in no layout and keeps its 400 by 300, so a prompt of 500 by 420 shows that it
    // follows the superview and not the table.
    superview.resize(500, 420);
    EXPECT_EQ(tip->geometry(), superview.rect());
}

TEST_F(MyTableViewTest, RefreshSetsTheHighlightAndALeavingDragClearsIt)
{
    table->refreshState(true);
    JKDropInTipsView* tip = table->dropTipView();
    EXPECT_TRUE(tip->bHighlighted());
    // Qt hands a leave only from a real drag; the table's filter is what receives it.
    QDragLeaveEvent leave;
    // The cast reaches eventFilter() through QObject, where it is public; the call is virtual and
    // still runs the table's own version.
    static_cast<QObject*>(table)->eventFilter(tip, &leave);
    EXPECT_FALSE(tip->bHighlighted());
}

TEST_F(MyTableViewTest, DropsOnThePromptReachTheTable)
{
    table->refreshState(true);
    JKDropInTipsView* tip = table->dropTipView();
    ASSERT_TRUE(tip->isVisible());
    QMimeData data;
    data.setText(QStringLiteral("file:///music/a.mp3"));
    const QPoint at(120, 80);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tip, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tip, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(table->droppedText, QStringLiteral("file:///music/a.mp3"));
    ASSERT_EQ(table->dropPositions.size(), 1);
    // The prompt covers the superview, so its points are the superview's too. The table has to see
    // the same spot measured from its viewport, which starts after the headers.
    EXPECT_EQ(table->dropPositions.first(), table->viewport()->mapFrom(&superview, at));
}

// One key with the number of delete and space calls it has to cause; the name becomes part of the
// test's name.
struct KeyCase {
    const char* name;
    Qt::Key key;
    int deletes;
    int spaces;
};

class MyTableViewKeyTest : public MyTableViewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MyTableViewKeyTest, DeleteAndSpaceGoToTheDelegateOnly)
{
    addRows(3);
    table->setCurrentIndex(model.index(0, 0));
    QTest::keyClick(table, GetParam().key);
    EXPECT_EQ(delegate.deletes, GetParam().deletes);
    EXPECT_EQ(delegate.spaces, GetParam().spaces);
    EXPECT_EQ(table->currentIndex().row(), 0) << "the key is not passed on to the table";
}

INSTANTIATE_TEST_SUITE_P(Keys, MyTableViewKeyTest,
                         ::testing::Values(KeyCase{"Backspace", Qt::Key_Backspace, 1, 0},
                                           KeyCase{"Delete", Qt::Key_Delete, 1, 0}, KeyCase{"Space", Qt::Key_Space, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MyTableViewTest, OtherKeysKeepTheirTableBehaviourAndAreLogged)
{
    addRows(3);
    table->setFocus();
    table->setCurrentIndex(model.index(0, 0));
    // Started just before the key press, so the count below covers this one key.
    LogCapture log;
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 1);
    EXPECT_EQ(log.lines().count(QStringLiteral("key down...:%1").arg(int(Qt::Key_Down))), 1);
}

TEST_F(MyTableViewTest, DeleteWithADelegateThatIgnoresItDoesNothing)
{
    addRows(2);
    MenuOnlyDelegate minimal;
    // This delegate overrides nothing but the menu, so the base class's deleteFileDown() runs and
    // has to leave both rows and the selection as they are.
    table->setReloadDelegate(&minimal);
    table->selectRow(1);
    QTest::keyClick(table, Qt::Key_Backspace);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(selectedRows(), QList<int>{1});
}

TEST_F(MyTableViewTest, RightClickSelectsAnUnselectedRowAlone)
{
    addRows(5);
    // Select adds to the selection where ClearAndSelect would replace it, so rows 1 and 2 end up
    // selected together.
    table->selectionModel()->select(model.index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Row 2 is already part of the selection, so the click keeps both rows and the menu can act on
    // them.
    rightClickAt(rowPoint(2));
    EXPECT_EQ(selectedRows(), (QList<int>{1, 2}));
    EXPECT_EQ(delegate.menus, 1);

    rightClickAt(rowPoint(3));
    EXPECT_EQ(selectedRows(), QList<int>{3});
    EXPECT_EQ(delegate.menus, 2);

    // Two pixels above the viewport's lower edge lies no row, so the selection stays and the
    // delegate is not asked.
    rightClickAt(QPoint(10, table->viewport()->height() - 2));
    EXPECT_EQ(selectedRows(), QList<int>{3});
    EXPECT_EQ(delegate.menus, 2) << "below the rows the table's own menu serves";
}

// Notes the column it is asked about; the null menu keeps a popup from opening.
class RecordingHeaderDelegate : public MyTableHeaderViewDelegate {
public:
    QMenu* menuForTableHeaderViewColumnIndex(MyTableHeaderView*, int columnIndex) override
    {
        columns << columnIndex;
        return nullptr;
    }
    QList<int> columns;
};

TEST_F(MyTableViewTest, TheHeaderAsksItsDelegateForTheColumnsMenu)
{
    auto* header = new MyTableHeaderView;
    table->setHorizontalHeader(header);
    addRows(1);
    RecordingHeaderDelegate headerDelegate;

    // Five pixels into the second section, so the column reported later has to be 1.
    const QPoint onSecond(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QContextMenuEvent withoutDelegate(QContextMenuEvent::Mouse, onSecond, header->viewport()->mapToGlobal(onSecond));
    QCoreApplication::sendEvent(header->viewport(), &withoutDelegate);
    EXPECT_FALSE(withoutDelegate.isAccepted()) << "without a delegate the header's own handling serves";

    header->setActionDelegate(&headerDelegate);
    QContextMenuEvent onColumn(QContextMenuEvent::Mouse, onSecond, header->viewport()->mapToGlobal(onSecond));
    QCoreApplication::sendEvent(header->viewport(), &onColumn);
    // Twenty pixels beyond the last section there is no column; the delegate is still asked, with
    // -1.
    const QPoint pastColumns(header->length() + 20, header->height() / 2);
    QContextMenuEvent pastEnd(QContextMenuEvent::Mouse, pastColumns, header->viewport()->mapToGlobal(pastColumns));
    QCoreApplication::sendEvent(header->viewport(), &pastEnd);
    EXPECT_EQ(headerDelegate.columns, (QList<int>{1, -1}));
    EXPECT_TRUE(onColumn.isAccepted()) << "a null menu from the delegate shows no menu";
}

// A large table that counts how often its cells are asked for their flags.
class FlagCountingModel : public QAbstractTableModel {
public:
    // A valid parent has no children, as Qt expects of a flat table.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 20000; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 8; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        ++flagCalls;
        return QAbstractTableModel::flags(index);
    }
    // Mutable because flags() is const and still has to count.
    mutable qint64 flagCalls = 0;
};

TEST(MyTableHeaderViewTest, PaintingTheHeaderDoesNotVisitTheSelectedRows)
{
    MyTableView table;
    FlagCountingModel counting;
    auto* header = new MyTableHeaderView;
    table.setHorizontalHeader(header);
    table.setModel(&counting);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.resize(600, 300);
    table.show();
    table.selectAll();
    ASSERT_EQ(table.selectionModel()->selectedRows().size(), 20000);

    // Cleared after showing, selecting and the check above, so that just the header's painting is
    // counted.
    counting.flagCalls = 0;
    header->grab();
    // The limit lies far below the 20000 selected rows, so even one walk over them would exceed
    // it, while ordinary painting has room.
    EXPECT_LT(counting.flagCalls, 1000) << "each painted section walked the selected rows";

    // Setting the same model again would change nothing, so it is taken away first. The view then
    // makes a new selection model, which the header must not take up.
    table.setModel(nullptr);
    table.setModel(&counting);
    table.selectAll();
    counting.flagCalls = 0;
    header->grab();
    EXPECT_LT(counting.flagCalls, 1000) << "a new model's selection reached the header";
    EXPECT_TRUE(table.selectionModel()->hasSelection()) << "the table still selects through its own";
}

// QDesktopServices calls its handler by slot name, so this has to be a QObject with a real slot,
// and the moc output is included at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST_F(MyTableViewTest, OnlineHelpOpensTheUserGuideOfTheConfiguredSite)
{
    UrlRecorder recorder;
    // Sends https links to the recorder, so no browser starts during the test.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    // The table is empty, so this brings up the prompt whose button is clicked below.
    table->refreshState(false);

    platform::UserDefaults::standard().removeObject(DQWebSiteURLKey);
    QTest::mouseClick(table->dropTipView()->btnFunction(), Qt::LeftButton);
    EXPECT_TRUE(recorder.urls.isEmpty()) << "no site is set, so nothing opens";

    platform::UserDefaults::standard().setString(DQWebSiteURLKey, QStringLiteral("https://help.example.org"));
    QTest::mouseClick(table->dropTipView()->btnFunction(), Qt::LeftButton);
    // The setting and the handler are removed before the assertions, since a failing ASSERT leaves
    // the test at once and would let both leak into later ones. The recorder is a local object and
    // must not stay registered.
    platform::UserDefaults::standard().removeObject(DQWebSiteURLKey);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls.first(), QUrl(QStringLiteral("https://help.example.org/index.php/user-guide/orrelby-guide/")));
}

TEST(JKDropInTipsViewTest, TheSquareAndArrowAreCentred)
{
    JKDropInTipsView tip;
    tip.resize(300, 300);
    // A square of 100 centred in 300: (300 - 100) / 2 = 100 on both axes.
    EXPECT_EQ(tip.squareRect(), QRectF(100, 100, 100, 100));
    // The outline is symmetrical about x = 150, with a head 50 wide and a shaft 18 wide, from 141
    // to 159. As y grows upwards, the tip at 125 is the lowest point and the arrow points down.
    const QPolygonF expected({{125, 150}, {150, 125}, {175, 150}, {159, 150}, {159, 175}, {141, 175}, {141, 150}});
    EXPECT_EQ(tip.arrowOutline(), expected);
    // The text starts at x = (300 - 60) / 2 = 120. Its y is the square's bottom at 100 less a gap
    // of 20 and the text's height of 20, which gives 60. The width returned is the view's 300, not
    // the text's 60.
    EXPECT_EQ(tip.promptRect(QSizeF(60, 20)), QRectF(120, 60, 300, 20));
}

// Sizes of the prompt, from the narrowest library pane to a maximised window.
class JKDropInTipsSizeTest : public ::testing::TestWithParam<QSize> {};

TEST_P(JKDropInTipsSizeTest, TheTextLiesClearOfTheButtonAndWithinTheView)
{
    JKDropInTipsView tip;
    tip.setStrPromot(QStringLiteral("Drop audio files or folders here"));
    tip.resize(GetParam());
    tip.show();
    const QSizeF text = tip.promptSize();
    ASSERT_FALSE(text.isEmpty());
    // promptRect() returns the view's width, so just its corner is taken and joined with the
    // text's own size. The result is turned into Qt's coordinates to compare it with the button.
    const QRectF shown = DQYUpGeometry::toQt(QRectF(tip.promptRect(text).topLeft(), text), tip.height());
    const QRect button = tip.btnFunction()->geometry();
    EXPECT_LT(shown.bottom(), button.top()) << "the text reaches the button";
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.right(), tip.width());
    // Wrapped, never cut: the lines hold every character of the text.
    const QFontMetricsF metrics(tip.promptFont());
    const int lines = qRound(text.height() / metrics.height());
    // The lines together have to be about as long as the text set in one line; the tenth of slack
    // allows for spaces lost at the breaks.
    EXPECT_GE(lines * text.width(), metrics.horizontalAdvance(tip.strPromot()) * 0.9);
    EXPECT_NEAR(button.x() + button.width() / 2.0, tip.width() / 2.0, 1);
    // Lowered only as far as the text needs.
    EXPECT_NEAR(button.top(), std::max(tip.height() / 2.0 + 128 - 38, shown.bottom() + 12), 1);
    EXPECT_EQ(tip.accessibleName(), QStringLiteral("Drop audio files or folders here"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, JKDropInTipsSizeTest,
                         ::testing::Values(QSize(200, 300), QSize(300, 600), QSize(490, 700), QSize(1900, 1000)),
                         [](const auto& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

TEST(JKDropInTipsViewTest, TheButtonStaysCentredWithItsBottom128BelowTheMiddle)
{
    JKDropInTipsView tip;
    tip.resize(400, 300);
    tip.layoutCenterBtn();
    // x is (400 - 180) / 2 = 110. The bottom lies at 150 + 128 = 278, so with a height of 38 the
    // top is at 240.
    EXPECT_EQ(tip.btnFunction()->geometry(), QRect(110, 240, 180, 38));
    tip.resize(500, 400);
    // Showing has to place the button without a call to layoutCenterBtn(): x = (500 - 180) / 2 =
    // 160 and y = 200 + 128 - 38 = 290.
    tip.show();
    EXPECT_EQ(tip.btnFunction()->geometry(), QRect(160, 290, 180, 38));
}

// Pixels of the arrow colour in a band of rows (Qt coordinates).
int arrowPixelsInRows(const QImage& image, int top, int bottom, const QColor& arrow)
{
    int count = 0;
    // The top row is included and the bottom one is not, so 220 to 300 covers the last 80 rows of
    // a 300 high image.
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == arrow;
    return count;
}

TEST(JKDropInTipsViewTest, PaintsTheSquareAndArrowUprightAndTheTextBelowThem)
{
    const QColor background(Qt::white);
    const QColor arrow(Qt::black);
    JKDropInTipsView tip;
    tip.resize(300, 300);
    tip.setClrNorBg(background);
    tip.setClrNorArrowFill(arrow);
    QImage empty(tip.size(), QImage::Format_ARGB32);
    tip.render(&empty);
    // Inside the arrow's shaft (y-up 160) and inside its head (y-up 135), in Qt rows.
    EXPECT_EQ(empty.pixelColor(150, 300 - 160), arrow);
    EXPECT_EQ(empty.pixelColor(150, 300 - 135), arrow);
    EXPECT_EQ(empty.pixelColor(130, 300 - 165), background) << "beside the shaft, above the head";
    // The square ends at Qt row 200 and the text would start 20 below it. With no prompt set,
    // nothing there may have the arrow's colour.
    EXPECT_EQ(arrowPixelsInRows(empty, 220, 300, arrow), 0);

    tip.setStrPromot(QStringLiteral("Drop audio files here"));
    QImage withText(tip.size(), QImage::Format_ARGB32);
    tip.render(&withText);
    // The text is painted in the arrow's colour. Smoothed glyph edges do not match it exactly, so
    // the test asks for some pixels and not for a number.
    EXPECT_GT(arrowPixelsInRows(withText, 220, 300, arrow), 0) << "the text lies 20 points below the square";
}

TEST(JKDropInTipsViewTest, UnsetColoursFollowThePalette)
{
    JKDropInTipsView tip;
    QPalette palette = tip.palette();
    palette.setColor(QPalette::Base, QColor(10, 20, 30));
    tip.setPalette(palette);
    // Until a colour is set, the getter answers with the palette's Base; once one is set, that one
    // takes precedence.
    EXPECT_EQ(tip.clrNorBg(), QColor(10, 20, 30));
    tip.setClrNorBg(Qt::red);
    EXPECT_EQ(tip.clrNorBg(), QColor(Qt::red));
}

} // namespace

#include "MyTableViewTest.moc"
