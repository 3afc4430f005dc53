#include "library/DQFileNameToTagWndCtlV1.h"

#include "app/controls/DQTokenField.h"
#include "app/core/DQAppNotifications.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/NotificationCenter.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/library/SaveTestSupport.h"
#include "tests/library/ToolSheetTestSupport.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FileNameToTagSheetTest : public ::testing::Test {
protected:
    void load(const QStringList& names)
    {
        QStringList paths;
        for (const QString& name : names)
            paths << m_files.add(QStringLiteral("mp3-id3v24.mp3"), name);
        // ASSERT_TRUE leaves just this helper, so a failed load does not by itself stop the
        // calling test.
        ASSERT_TRUE(m_main.load(paths));
    }

    // Members are destroyed in reverse order, so the folder outlives the controller that loaded
    // files from it.
    savetest::FixtureFolder m_files;
    tooltest::FakeToolMainCtl m_main;
    testsupport::ScriptedPrompter m_prompter;
};

TEST_F(FileNameToTagSheetTest, PreviewsThePairsOfTheShownFile)
{
    load({QStringLiteral("01_Song_Name.mp3")});
    DQFileNameToTagWndCtlV1 sheet(&m_main);
    EXPECT_EQ(sheet.lastFileNameFmt(), QStringLiteral("Track Number,_,Title"));
    sheet.flushWithAudioItem(m_main.file(0));
    EXPECT_EQ(sheet.lblFileName()->text(), QStringLiteral("01_Song_Name.mp3"));
    QTableWidget* table = sheet.tableView();
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Track Number"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("01"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("Title"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Song_Name"));
    // The preview parses the name without writing tags.
    EXPECT_FALSE(m_main.file(0)->isDirty());
}

TEST_F(FileNameToTagSheetTest, ApplyToAllParsesEachFilesOwnName)
{
    load({QStringLiteral("Ann - One.mp3"), QStringLiteral("Bob - Two.mp3"), QStringLiteral("Plain.mp3")});
    // The third name has no " - ", so its Artist gets no value. The artist it carries is read
    // beforehand to show that the save keeps it, while Title, as the last tag, still takes the
    // whole name.
    const QString keptArtist = m_main.file(2)->artist().value_or(QString());
    DQFileNameToTagWndCtlV1 sheet(&m_main);
    sheet.flushWithAudioItem(m_main.file(0));
    sheet.tokenNameFmt()->setText(QStringLiteral("Artist, - ,Title"));
    sheet.btnCheckAll()->setChecked(true);
    int refreshes = 0;
    platform::ScopedObserver observer(DQTagsEditorViewCtlRefreshViewNotification, nullptr,
                                      [&](const platform::Notification&) { ++refreshes; });
    sheet.saveClicked();

    EXPECT_EQ(m_main.file(0)->artist(), QStringLiteral("Ann"));
    EXPECT_EQ(m_main.file(0)->title(), QStringLiteral("One"));
    EXPECT_EQ(m_main.file(1)->artist(), QStringLiteral("Bob"));
    EXPECT_EQ(m_main.file(1)->title(), QStringLiteral("Two"));
    EXPECT_EQ(m_main.file(2)->artist().value_or(QString()), keptArtist);
    EXPECT_EQ(m_main.file(2)->title(), QStringLiteral("Plain"));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(m_main.file(i)->isDirty()) << i;
    // One refresh covers the whole save, not one per file.
    EXPECT_EQ(refreshes, 1);
}

TEST_F(FileNameToTagSheetTest, WithoutApplyToAllOnlyTheShownFileChanges)
{
    load({QStringLiteral("Ann - One.mp3"), QStringLiteral("Bob - Two.mp3")});
    DQFileNameToTagWndCtlV1 sheet(&m_main);
    sheet.flushWithAudioItem(m_main.file(1));
    sheet.tokenNameFmt()->setText(QStringLiteral("Artist, - ,Title"));
    sheet.saveClicked();
    EXPECT_EQ(m_main.file(1)->artist(), QStringLiteral("Bob"));
    EXPECT_FALSE(m_main.file(0)->isDirty());
}

TEST_F(FileNameToTagSheetTest, RemembersThePatternAndHintsAtAnEmptyOne)
{
    load({QStringLiteral("A_B.mp3")});
    DQFileNameToTagWndCtlV1 sheet(&m_main);
    sheet.flushWithAudioItem(m_main.file(0));
    sheet.tokenNameFmt()->setText(QString());
    // With these three tokens the name A_B gives two pairs, Artist A and Album B. A second sheet
    // then reads the pattern back although saveClicked has not run, so an edit alone is enough to
    // store it.
    sheet.tokenNameFmt()->insertTokens({QStringLiteral("Artist"), QStringLiteral("_"), QStringLiteral("Album")});
    EXPECT_EQ(sheet.aryItems().size(), 2);
    EXPECT_EQ(DQFileNameToTagWndCtlV1(&m_main).lastFileNameFmt(), QStringLiteral("Artist,_,Album"));

    ASSERT_TRUE(sheet.btnSave()->isEnabled());
    // Later tokens move down after each removal, so index 0 empties the pattern in three steps.
    for (int i = 0; i < 3; ++i)
        sheet.tokenNameFmt()->removeTokenAt(0);
    EXPECT_TRUE(m_prompter.asked.isEmpty()) << "an empty pattern asks nothing";
    EXPECT_EQ(sheet.tokenNameFmt()->text(), QString());
    EXPECT_EQ(sheet.tokenNameFmt()->editor()->placeholderText(),
              DQLocalizedString(QStringLiteral("alert_rename_format_empty")));
    EXPECT_TRUE(sheet.aryItems().isEmpty());
    EXPECT_FALSE(sheet.btnSave()->isEnabled());
    // The window has to be visible before saveClicked, or the check that it stays open would prove
    // nothing.
    sheet.window()->show();
    sheet.saveClicked();
    EXPECT_TRUE(sheet.window()->isVisible()) << "an empty pattern saves nothing and keeps the sheet";
    EXPECT_FALSE(m_main.file(0)->isDirty());

    sheet.tokenNameFmt()->insertTokens({QStringLiteral("Title")});
    EXPECT_TRUE(sheet.btnSave()->isEnabled());
    ASSERT_EQ(sheet.aryItems().size(), 1);
    EXPECT_EQ(sheet.aryItems().first().tagValue, QStringLiteral("A_B"));
    sheet.window()->close();
}

TEST_F(FileNameToTagSheetTest, HelpOpensTheTips)
{
    DQFileNameToTagWndCtlV1 sheet(&m_main);
    sheet.window()->show();
    // A stack widget with a parent must go before that parent, which would otherwise delete it
    // too. Declared after the sheet, the button is destroyed first and leaves the window's child
    // list.
    QPushButton anchor(sheet.window());
    sheet.helpClicked(&anchor);
    EXPECT_TRUE(sheet.popover()->isVisible());
    sheet.popover()->close();
}

TEST_F(FileNameToTagSheetTest, PaletteClicksAddTokens)
{
    load({QStringLiteral("A.mp3")});
    DQFileNameToTagWndCtlV1 sheet(&m_main);
    sheet.flushWithAudioItem(m_main.file(0));
    sheet.tokenNameFmt()->setText(QStringLiteral("Title,-"));
    ASSERT_EQ(sheet.tokenElements()->tokenButtons().size(), 18);
    EXPECT_FALSE(sheet.tokenElements()->isEditable());
    sheet.tokenElements()->tokenButtons().at(3)->click();
    EXPECT_EQ(sheet.tokenNameFmt()->text(), QStringLiteral("Title,-,Artist"));
    QTest::keyClick(sheet.tokenNameFmt()->editor(), Qt::Key_Home);
    // Home has put the caret before the first token, so this click inserts at index 0 and the
    // caret moves behind the new token, to 1.
    sheet.tokenElements()->tokenButtons().at(1)->click();
    EXPECT_EQ(sheet.tokenNameFmt()->text(), QStringLiteral("Track Number,Title,-,Artist")) << "in at the caret";
    EXPECT_EQ(sheet.tokenNameFmt()->caretIndex(), 1);
}

} // namespace
