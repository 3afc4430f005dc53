/*
 * Checks what the user sees of the main window: pictures on the bars, untruncated panel captions,
 * one font for the menus, the wording of the status line and font coverage for East Asian tags.
 * The tests take live widgets from the fixture's controller, by object name or by walking the
 * widget tree, and compare their measured state with what Qt asks for, such as a size hint or the
 * menu font. Tests that need content load fixture files and select rows before they read a widget.
 */
#include "tests/app/MainWindowFixture.h"

#include "app/controls/DQStatusTipsLabel.h"

#include "DQUIKit/DQSegmentedControl.h"
#include "Editor/DQEditorViewController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

class MainWindowLookTest : public MainWindowFixture {};

TEST_F(MainWindowLookTest, EveryBarItemHasAPicture)
{
    for (QAction* action : main->window()->findChild<QToolBar*>()->actions()) {
        // Separators carry no picture, and a widget action shows its embedded widget, so neither
        // is held to the icon rule.
        if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
            continue;
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    }
    auto* bar = main->window()->findChild<DQSegmentedControl*>(QStringLiteral("segAddRemove"));
    ASSERT_NE(bar, nullptr);
    for (int segment = 0; segment < bar->segmentCount(); ++segment)
        EXPECT_FALSE(bar->imageForSegment(segment).isNull()) << segment;
    // The object names end in a colon, and a lookup without it finds nothing.
    for (const char* name : {"previousDown:", "nextDown:", "restoreDown:", "clearTagsDown:", "saveCurrentFile:"}) {
        auto* button = main->window()->findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_FALSE(button->toolTip().isEmpty()) << name;
    }
}

TEST_F(MainWindowLookTest, PanelLabelsShowTheirWholeTextAndFieldsFillThePanel)
{
    load({QStringLiteral("mp3-all-tags.mp3")});
    selectRows({0});
    // Lets the event loop run so the panel is laid out for the selected file before widths are
    // read.
    testsupport::spinFor(100);
    QWidget* panel = main->editViewCtl()->view();
    // The general panel shares its tab with the lyrics panel.
    ASSERT_GT(panel->width(), 300);
    int captions = 0;
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        // Captions are recognised by their closing colon; labels hidden within the panel may have
        // no useful width, so they are left out.
        if (!label->isVisibleTo(panel) || !label->text().endsWith(u':'))
            continue;
        ++captions;
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    // Guards against a loop that matched nothing and so passed without checking a caption.
    EXPECT_GT(captions, 10);
    int widest = 0;
    for (QCheckBox* box : panel->findChildren<QCheckBox*>()) {
        if (!box->isVisibleTo(panel))
            continue;
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
    }
    for (QLineEdit* field : panel->findChildren<QLineEdit*>())
        widest = std::max(widest, field->width());
    EXPECT_GT(widest, panel->width() * 3 / 4) << "the title field spans the panel";
}

TEST_F(MainWindowLookTest, EveryMenuUsesTheDesktopsMenuFont)
{
    // Asks for the font registered for the QMenu class, which can differ from the general
    // application font.
    const QFont menuFont = QApplication::font("QMenu");
    EXPECT_EQ(main->prepareEncodingMenu()->font(), menuFont);
    EXPECT_EQ(main->libViewCtl()->columnMenu()->font(), menuFont);
    for (QMenu* menu : main->window()->findChildren<QMenu*>())
        EXPECT_EQ(menu->font(), menuFont) << menu->title().toStdString();
}

TEST_F(MainWindowLookTest, TheStatusLineCountsInWords)
{
    load({QStringLiteral("mp3-id3v24.mp3")});
    selectRows({0});
    EXPECT_TRUE(main->bottomTipsLbl()->lblTips()->text().startsWith(QStringLiteral("1 file, 0 modified")))
        << main->bottomTipsLbl()->lblTips()->text().toStdString();
}

TEST_F(MainWindowLookTest, JapaneseAndChineseTagTextHaveAFont)
{
    const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems();
    for (QFontDatabase::WritingSystem system :
         {QFontDatabase::Japanese, QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese})
        EXPECT_TRUE(systems.contains(system) && !QFontDatabase::families(system).isEmpty())
            << QFontDatabase::writingSystemName(system).toStdString() << ": install the packages of scripts/debian-packages.txt";
}

} // namespace
