/*
 * Runs one keyboard test against two search windows, MusicBrainz and Amazon. Each parameter row
 * carries a function that builds its sheet, connects it to the shared Owner and hands back the
 * dialog, so the test body never needs the concrete sheet type. The test then moves the focus
 * between widgets, presses Return in a text field and reads the outcome from the dialog's
 * visibility and the owner's step count.
 */
#include "online/DQAmazonSearchWndCtl.h"
#include "online/DQMusicBrainzSearchWndCtl.h"
#include "online/DQMusicBrainzSearchWndCtlDataSource.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Counts the steps to another file either sheet asks for.
struct Owner : DQMusicBrainzSearchWndCtlDelegate, DQAmazonSearchWndCtlMainCtl {
    void mbSearchWndCtlDidClickNext(DQMusicBrainzSearchWndCtl*) override { ++steps; }
    void mbSearchWndCtlDidClickPrev(DQMusicBrainzSearchWndCtl*) override { ++steps; }
    void amazonPrevDown() override { ++steps; }
    void amazonNextDown() override { ++steps; }
    void flushEditPanelWithItem(const ZORAudioFilePtr&) override {}
    int steps = 0;
};

// Makes one sheet for the owner, keeps it in the holder and answers its window.
struct SheetRow {
    const char* name;
    std::function<QDialog*(Owner&, std::unique_ptr<QObject>&)> open;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SheetRow.
void PrintTo(const SheetRow& row, std::ostream* os)
{
    *os << row.name;
}

QPushButton* buttonTitled(QDialog* window, const char* title)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QLatin1String(title))
            return button;
    return nullptr;
}

class SearchSheetWindowTest : public ::testing::TestWithParam<SheetRow> {};

TEST_P(SearchSheetWindowTest, ReturnInAFieldIsForDoneAfterAnotherButtonHadTheFocus)
{
    // Declared before the sheet so that it is destroyed after it, since the sheet is given its
    // address.
    Owner owner;
    std::unique_ptr<QObject> sheet;
    QDialog* window = GetParam().open(owner, sheet);
    QPushButton* done = buttonTitled(window, "Done");
    QPushButton* next = buttonTitled(window, "Next");
    QLineEdit* field = window->findChild<QLineEdit*>();
    ASSERT_TRUE(done && next && field);
    EXPECT_TRUE(done->isDefault());
    window->show();
    window->activateWindow();
    // Focus events reach widgets only in the active window, and the default button changes on
    // those events.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    next->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(next->isDefault()) << "the focused button takes Return while it has the focus";
    field->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(done->isDefault());
    EXPECT_FALSE(next->isDefault());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    // Had Return gone to Next, the count would be 1.
    EXPECT_EQ(owner.steps, 0);
}

void attach(DQMusicBrainzSearchWndCtl& sheet, Owner& owner)
{
    sheet.setDelegate(&owner);
}

void attach(DQAmazonSearchWndCtl& sheet, Owner& owner)
{
    sheet.setMainCtl(&owner);
}

template <class Sheet>
QDialog* openSheet(Owner& owner, std::unique_ptr<QObject>& holder)
{
    // The window pointer taken below stays good after the move, because only ownership passes to
    // the holder and the sheet itself stays where it is.
    auto sheet = std::make_unique<Sheet>(nullptr);
    attach(*sheet, owner);
    QDialog* window = sheet->window();
    holder = std::move(sheet);
    return window;
}

INSTANTIATE_TEST_SUITE_P(Sheets, SearchSheetWindowTest,
                         ::testing::Values(SheetRow{"MusicBrainz", openSheet<DQMusicBrainzSearchWndCtl>},
                                           SheetRow{"Amazon", openSheet<DQAmazonSearchWndCtl>}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
