#include "EditorTestSupport.h"

#include "Editor/DQCollectionTextViewEditItem.h"
#include "Editor/DQCollectionViewTextFiledEditItem.h"
#include "Editor/DQTVMediaTypeEditItem.h"
#include "Editor/DQTVRatingEditItem.h"
#include "Editor/DQTVShowSpecificTagsViewCtl.h"
#include "Editor/DQiTunesAccountTypeEditViewItem.h"
#include "Editor/DQiTunesContentRatingEditViewItem.h"
#include "Editor/DQiTunesCountryEditViewItem.h"
#include "app/controls/DQMyTextField.h"
#include "app/controls/DQMyTextView.h"
#include "platform/core/DQLocalizedString.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace editortest;

namespace {

ZORAudioFilePtr mp4(const QMap<QString, QString>& values)
{
    return makeFile(values, QString(), ZORFileTypeMP4);
}

using TVPanelTest = PanelTest<DQTVShowSpecificTagsViewCtl>;

TEST_F(TVPanelTest, KeepsOnlyMP4FilesAndShowsTheirFields)
{
    const ZORAudioFilePtr movie = mp4({{"tvShow", "Show"}});
    show({movie, makeFile({{"tvShow", "Other"}})});
    ASSERT_EQ(panel.audioFiles().size(), 1);
    EXPECT_EQ(panel.audioFiles().first(), movie);
    auto* show = cellAt<DQCollectionViewTextFiledEditItem>(panel, 10);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->lblEditor()->text(), "Show");
    EXPECT_EQ(show->lblTitle()->text(), "TV Show:");
    EXPECT_EQ(panel.myCollectionView()->visibleItems().size(), 32);
}

TEST_F(TVPanelTest, BoxesAreClearedOnlyWhenMP4FilesRemain)
{
    show({mp4({{"tvShow", "Show"}})});
    panel.switchAllApplyToAllCheckboxState(1);
    EXPECT_TRUE(panel.editorItems().at(10)->applyAllChecked());
    panel.flushWithAudioItems({makeFile({})});
    EXPECT_TRUE(panel.audioFiles().isEmpty());
    EXPECT_TRUE(panel.editorItems().at(10)->applyAllChecked());
    panel.flushWithAudioItems({mp4({})});
    EXPECT_FALSE(panel.editorItems().at(10)->applyAllChecked());
}

TEST_F(TVPanelTest, MediaKindPopUpTranslatesCodes)
{
    show({mp4({{"tvMediaType", "10"}})});
    auto* kind = cellAt<DQTVMediaTypeEditItem>(panel, 0);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->popBtn()->currentText(), "TV Show");
    EXPECT_TRUE(kind->chkApplyAll()->isEnabled());
    emit kind->popBtn()->activated(9);
    EXPECT_EQ(files.first()->getter("tvMediaType"), "21");
    EXPECT_FALSE(kind->btnRestore()->isHidden());
    EXPECT_EQ(kind->getIndexWithMediaType(27), 11);
    EXPECT_EQ(kind->getIndexWithMediaType(3), -1);

    show({mp4({{"tvMediaType", "3"}})});
    EXPECT_EQ(kind->popBtn()->currentIndex(), -1);
    EXPECT_FALSE(kind->chkApplyAll()->isEnabled());
}

TEST_F(TVPanelTest, ContentRatingAndAccountType)
{
    show({mp4({{"tvContentRating", "4"}, {"iTuensAccountType", "1"}})});
    auto* content = cellAt<DQiTunesContentRatingEditViewItem>(panel, 2);
    auto* account = cellAt<DQiTunesAccountTypeEditViewItem>(panel, 16);
    ASSERT_NE(content, nullptr);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(content->popBtn()->currentText(), "Explicit (Old)");
    EXPECT_EQ(account->popBtn()->currentText(), "AOL");
    emit content->popBtn()->activated(2);
    EXPECT_EQ(files.first()->getter("tvContentRating"), "2");
    show({mp4({{"iTuensAccountType", "7"}})});
    EXPECT_EQ(account->popBtn()->currentIndex(), -1);
}

TEST_F(TVPanelTest, RatingPickKeepsTheFourthField)
{
    show({mp4({{"tvRating", "mpaa|PG|200|note"}})});
    auto* rating = cellAt<DQTVRatingEditItem>(panel, 1);
    ASSERT_NE(rating, nullptr);
    ASSERT_TRUE(rating->dataLoaded());
    EXPECT_EQ(rating->popBtn()->currentText(), "United States Movie:PG");
    const int tv14 = rating->popBtn()->findText("United States TV:TV-14");
    ASSERT_GE(tv14, 0);
    emit rating->popBtn()->activated(tv14);
    EXPECT_EQ(files.first()->getter("tvRating"), "us-tv|TV-14|500|note");
    EXPECT_EQ(rating->lblEditor()->text(), "us-tv|TV-14|500|note");

    show({mp4({{"tvRating", "mpaa|PG|200|"}})});
    emit rating->popBtn()->activated(tv14);
    EXPECT_EQ(files.first()->getter("tvRating"), "us-tv|TV-14|500|");
}

TEST_F(TVPanelTest, RatingMatchingNeedsThreeFields)
{
    show({mp4({{"tvRating", "mpaa|PG|200"}})});
    auto* rating = cellAt<DQTVRatingEditItem>(panel, 1);
    EXPECT_EQ(rating->popBtn()->currentText(), "United States Movie:PG");
    show({mp4({{"tvRating", "mpaa|PG"}})});
    EXPECT_EQ(rating->popBtn()->currentIndex(), -1);
    show({mp4({{"tvRating", "xx|YY|1|"}})});
    EXPECT_EQ(rating->popBtn()->currentIndex(), -1);
    EXPECT_EQ(rating->lblEditor()->text(), "xx|YY|1|");
}

TEST_F(TVPanelTest, CountryFieldWritesOnlyRealEdits)
{
    show({mp4({{"iTuensCountry", "143441"}}), mp4({{"iTuensCountry", "143444"}})});
    auto* country = cellAt<DQiTunesCountryEditViewItem>(panel, 17);
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(country->lblEditor()->placeholderText(), DQLocalizedString("<Multiple Values>"));
    EXPECT_EQ(country->popBtn()->currentIndex(), -1);
    EXPECT_FALSE(country->chkApplyAll()->isEnabled());
    emit country->lblEditor()->editingFinished();
    EXPECT_EQ(valuesOf(files, "iTuensCountry"), QStringList({"143441", "143444"}));

    const int canada = country->popBtn()->findText("Canada");
    ASSERT_GE(canada, 0);
    emit country->popBtn()->activated(canada);
    EXPECT_EQ(valuesOf(files, "iTuensCountry"), QStringList({"143455", "143455"}));
    panel.refreshViewCtl();
    EXPECT_EQ(country->popBtn()->currentText(), "Canada");

    country->lblEditor()->setText("143444");
    emit country->lblEditor()->editingFinished();
    EXPECT_EQ(valuesOf(files, "iTuensCountry"), QStringList({"143444", "143444"}));
    EXPECT_EQ(country->popBtn()->currentText(), "United Kingdom");
}

TEST_F(TVPanelTest, LongDescriptionWritesOnEditNotOnFill)
{
    show({mp4({{"tvLongDesc", "one"}}), mp4({{"tvLongDesc", "two"}})});
    auto* desc = cellAt<DQCollectionTextViewEditItem>(panel, 18);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->textView()->placeholderText(), DQLocalizedString("<Multiple Values>"));
    EXPECT_EQ(valuesOf(files, "tvLongDesc"), QStringList({"one", "two"}));
    desc->textView()->insertPlainText("x");
    EXPECT_EQ(valuesOf(files, "tvLongDesc"), QStringList({"x", "x"}));
}

TEST_F(TVPanelTest, AnEpisodeNameThatIsNoNumberIsRefusedWithAMessage)
{
    show({mp4({{"tvEpisodeName", "4"}})});
    auto* name = cellAt<DQCollectionViewTextFiledEditItem>(panel, 12);
    ASSERT_NE(name, nullptr);
    name->lblEditor()->setFocus();
    QTest::keyClicks(name->lblEditor(), "x");
    EXPECT_EQ(files.first()->getter("tvEpisodeName"), "4");
    EXPECT_FALSE(name->lblEditor()->toolTip().isEmpty());
    QTest::keyClick(name->lblEditor(), Qt::Key_Backspace);
    QTest::keyClicks(name->lblEditor(), "2");
    EXPECT_EQ(files.first()->getter("tvEpisodeName"), "42");
    EXPECT_TRUE(name->lblEditor()->toolTip().isEmpty());
}

} // namespace
