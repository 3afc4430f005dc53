/*
 * Drives the encoding commands against a fake window made of a button, a menu and a list of shown
 * files. The fixture loads one MP3 copy and picks a table name other than the default, and the
 * tests choose names through the menu rows or by a direct call. They then check the button's text,
 * the global encoding and the number of refreshes the commands asked for. The global encoding
 * outlives a test, so TearDown sets it back to UTF-8.
 */
#include "app/DQMainWndEncodingCommands.h"

#include "app/core/DQTextEncodings.h"
#include "app/core/ZORExtension.h"
#include "engine/ZORAudioFileMgr.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QToolButton>

#include <memory>

namespace {

// The encoding commands' side of a window, without one: the button, a menu of Reset and every
// name, and the shown files.
class FakeEncodingWindow : public DQEncodingCommandsContext {
public:
    QToolButton* encodingButton() const override { return button.get(); }
    QMenu* encodingMenu() const override { return menu.get(); }
    // Reset is added first, so tests reach it as the first action. The row lambdas hold copies of
    // choose and name because they run long after this call has returned. A second call would
    // replace the menu and destroy the old one, which menusMade makes visible.
    QMenu* makeEncodingMenu(const std::function<void(const QString& name)>& choose,
                            const std::function<void()>& reset) override
    {
        ++menusMade;
        menu = std::make_unique<QMenu>();
        QObject::connect(menu->addAction(QStringLiteral("Reset")), &QAction::triggered, reset);
        for (const QString& name : gEncodingTable().keys()) {
            QAction* item = menu->addAction(name);
            item->setCheckable(true);
            QObject::connect(item, &QAction::triggered, [choose, name] { choose(name); });
        }
        return menu.get();
    }
    Files shownFiles() const override { return shown; }
    void encodingChanged() override { ++refreshes; }

    // Needs a menu made before, as menu is null until then. A text without a row gives null.
    QAction* item(const QString& name) const
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == name)
                return action;
        }
        return nullptr;
    }

    std::unique_ptr<QToolButton> button = std::make_unique<QToolButton>();
    std::unique_ptr<QMenu> menu;
    Files shown;
    int menusMade = 0;
    int refreshes = 0;
};

class EncodingContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.button->setText(gDefaultEncodingName());
        window.shown = {ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true)};
        ASSERT_TRUE(window.shown.first());
        // Takes the first name whose codec is not UTF-8, so that a fallback to UTF-8 can be told
        // from an encoding that did not change.
        for (const QString& name : gEncodingTable().keys()) {
            if (name != gDefaultEncodingName() && gEncodingTable().value(name).codecName != QStringLiteral("UTF-8")) {
                other = name;
                break;
            }
        }
        ASSERT_FALSE(other.isEmpty());
    }

    void TearDown() override { setGEncoding(QStringLiteral("UTF-8")); }

    testsupport::FixtureCopy copy{QStringLiteral("mp3-id3v24.mp3")};
    FakeEncodingWindow window;
    QString other;
};

TEST_F(EncodingContextTest, TheMenuIsMadeOnceAndMarksTheNameChosenSince)
{
    QMenu* menu = DQMainWndEncodingCommands::prepareMenu(window);
    ASSERT_NE(menu, nullptr);
    window.item(other)->trigger();
    EXPECT_EQ(DQMainWndEncodingCommands::prepareMenu(window), menu);
    EXPECT_EQ(window.menusMade, 1);
    EXPECT_TRUE(window.item(other)->isChecked());
    EXPECT_FALSE(window.item(gDefaultEncodingName())->isChecked());
    EXPECT_TRUE(menu->actions().constFirst()->isEnabled()) << "Reset is offered away from the default";
}

TEST_F(EncodingContextTest, AChosenNameReReadsTheShownFilesInItsCodec)
{
    DQMainWndEncodingCommands::choose(window, other);
    EXPECT_EQ(window.button->text(), other);
    EXPECT_EQ(gEncoding(), gEncodingTable().value(other).codecName);
    EXPECT_TRUE(window.shown.first()->encodingChanged()) << "the shown file is written in the new encoding";
    EXPECT_EQ(window.refreshes, 1);

    // Reset can be reached through the menu alone, and choose() above made none, so the menu is
    // prepared here.
    DQMainWndEncodingCommands::prepareMenu(window);
    window.menu->actions().constFirst()->trigger();
    EXPECT_EQ(window.button->text(), gDefaultEncodingName());
    EXPECT_EQ(gEncoding(), gEncodingTable().value(gDefaultEncodingName()).codecName);
    EXPECT_EQ(window.refreshes, 2);
}

TEST_F(EncodingContextTest, ANameTheTableDoesNotHoldReadsAsUtf8)
{
    // Starts away from UTF-8, so the value read below must come from the fallback.
    setGEncoding(gEncodingTable().value(other).codecName);
    DQMainWndEncodingCommands::choose(window, QStringLiteral("No Such Encoding"));
    EXPECT_EQ(gEncoding(), QStringLiteral("UTF-8"));
}

} // namespace
