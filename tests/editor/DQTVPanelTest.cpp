/*
 * Tests the panel for MP4-specific tags through its real cells. A test shows files in the panel,
 * fetches a cell by its position in the grid, acts on its control and reads the tag back from the
 * files. The pop-ups translate between stored codes and visible names, and a value without a
 * matching row must leave them without a selection. Several tests show two files with different
 * values, where filling the cells must not write anything back.
 */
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

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

// The file type is passed explicitly because the panel filters on it; files made without it serve
// below as the ones to be dropped.
ZORAudioFilePtr mp4(const ZORAudioFile::TagDic& values) { return makeFile(values, QString(), ZORFileTypeMP4); }

using TVPanelTest = PanelTest<DQTVShowSpecificTagsViewCtl>;

TEST_F(TVPanelTest, KeepsOnlyMP4FilesAndShowsTheirFields)
{
    const ZORAudioFilePtr movie = mp4({{u"tvShow"_s, u"Show"_s}});
    // The second file has a tvShow value too, so it can be dropped for its type alone. Had it
    // stayed, the two values would differ and the field below could not show "Show".
    show({movie, makeFile({{u"tvShow"_s, u"Other"_s}})});
    ASSERT_EQ(panel.audioFiles().size(), 1);
    EXPECT_EQ(panel.audioFiles().first(), movie);
    auto* show = cellAt<DQCollectionViewTextFiledEditItem>(panel, 10);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->lblEditor()->text(), u"Show"_s);
    EXPECT_EQ(show->lblTitle()->text(), u"TV Show:"_s);
    EXPECT_EQ(panel.myCollectionView()->visibleItems().size(), 32);
}

// A selection without MP4 files empties the panel's list but leaves the ticks as they were. The
// next selection that has one clears them.
TEST_F(TVPanelTest, BoxesAreClearedOnlyWhenMP4FilesRemain)
{
    show({mp4({{u"tvShow"_s, u"Show"_s}})});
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
    show({mp4({{u"tvMediaType"_s, u"10"_s}})});
    auto* kind = cellAt<DQTVMediaTypeEditItem>(panel, 0);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->popBtn()->currentText(), u"TV Show"_s);
    EXPECT_TRUE(kind->chkApplyAll()->isEnabled());
    // Qt emits activated for a user's choice and not for setCurrentIndex, so the tests emit it
    // themselves to act as the user.
    emit kind->popBtn()->activated(9);
    EXPECT_EQ(files.first()->getter(u"tvMediaType"_s), u"21"_s);
    EXPECT_FALSE(kind->btnRestore()->isHidden());
    // Rows and codes are separate numberings: row 9 stores 21, and code 27 is found at row 11. An
    // unknown code such as 3 gives -1, which shows as an empty pop-up and disables "Apply to all".
    EXPECT_EQ(kind->getIndexWithMediaType(27), 11);
    EXPECT_EQ(kind->getIndexWithMediaType(3), -1);

    show({mp4({{u"tvMediaType"_s, u"3"_s}})});
    EXPECT_EQ(kind->popBtn()->currentIndex(), -1);
    EXPECT_FALSE(kind->chkApplyAll()->isEnabled());
}

TEST_F(TVPanelTest, ContentRatingAndAccountType)
{
    show({mp4({{u"tvContentRating"_s, u"4"_s}, {u"iTuensAccountType"_s, u"1"_s}})});
    auto* content = cellAt<DQiTunesContentRatingEditViewItem>(panel, 2);
    auto* account = cellAt<DQiTunesAccountTypeEditViewItem>(panel, 16);
    ASSERT_NE(content, nullptr);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(content->popBtn()->currentText(), u"Explicit (Old)"_s);
    EXPECT_EQ(account->popBtn()->currentText(), u"AOL"_s);
    emit content->popBtn()->activated(2);
    EXPECT_EQ(files.first()->getter(u"tvContentRating"_s), u"2"_s);
    show({mp4({{u"iTuensAccountType"_s, u"7"_s}})});
    // The cell fetched before the second show is used again, so the panel has to keep its cells
    // when the files change.
    EXPECT_EQ(account->popBtn()->currentIndex(), -1);
}

// The value has four fields split by bars. A choice replaces the first three and carries the
// fourth over, so "note" survives; an empty fourth field keeps its closing bar.
TEST_F(TVPanelTest, RatingPickKeepsTheFourthField)
{
    show({mp4({{u"tvRating"_s, u"mpaa|PG|200|note"_s}})});
    auto* rating = cellAt<DQTVRatingEditItem>(panel, 1);
    ASSERT_NE(rating, nullptr);
    ASSERT_TRUE(rating->dataLoaded());
    EXPECT_EQ(rating->popBtn()->currentText(), u"United States Movie:PG"_s);
    // Looked up by name, so the test does not depend on the row order; findText gives -1 when the
    // name is missing.
    const int tv14 = rating->popBtn()->findText(u"United States TV:TV-14"_s);
    ASSERT_GE(tv14, 0);
    emit rating->popBtn()->activated(tv14);
    EXPECT_EQ(files.first()->getter(u"tvRating"_s), u"us-tv|TV-14|500|note"_s);
    EXPECT_EQ(rating->lblEditor()->text(), u"us-tv|TV-14|500|note"_s);

    show({mp4({{u"tvRating"_s, u"mpaa|PG|200|"_s}})});
    emit rating->popBtn()->activated(tv14);
    EXPECT_EQ(files.first()->getter(u"tvRating"_s), u"us-tv|TV-14|500|"_s);
}

// The first three fields decide the match and the fourth may be absent. With two fields, or with
// unknown ones, nothing is selected, but the label still shows the stored text.
TEST_F(TVPanelTest, RatingMatchingNeedsThreeFields)
{
    show({mp4({{u"tvRating"_s, u"mpaa|PG|200"_s}})});
    auto* rating = cellAt<DQTVRatingEditItem>(panel, 1);
    EXPECT_EQ(rating->popBtn()->currentText(), u"United States Movie:PG"_s);
    show({mp4({{u"tvRating"_s, u"mpaa|PG"_s}})});
    EXPECT_EQ(rating->popBtn()->currentIndex(), -1);
    show({mp4({{u"tvRating"_s, u"xx|YY|1|"_s}})});
    EXPECT_EQ(rating->popBtn()->currentIndex(), -1);
    EXPECT_EQ(rating->lblEditor()->text(), u"xx|YY|1|"_s);
}

TEST_F(TVPanelTest, CountryFieldWritesOnlyRealEdits)
{
    show({mp4({{u"iTuensCountry"_s, u"143441"_s}}), mp4({{u"iTuensCountry"_s, u"143444"_s}})});
    auto* country = cellAt<DQiTunesCountryEditViewItem>(panel, 17);
    ASSERT_NE(country, nullptr);
    EXPECT_EQ(country->lblEditor()->placeholderText(), DQLocalizedString(u"<Multiple Values>"_s));
    EXPECT_EQ(country->popBtn()->currentIndex(), -1);
    EXPECT_FALSE(country->chkApplyAll()->isEnabled());
    // Leaving the field without typing ends the editing as well. Its text is empty because the two
    // codes differ, and writing that would wipe both files.
    emit country->lblEditor()->editingFinished();
    EXPECT_EQ(valuesOf(files, u"iTuensCountry"_s), QStringList({u"143441"_s, u"143444"_s}));

    const int canada = country->popBtn()->findText(u"Canada"_s);
    ASSERT_GE(canada, 0);
    emit country->popBtn()->activated(canada);
    EXPECT_EQ(valuesOf(files, u"iTuensCountry"_s), QStringList({u"143455"_s, u"143455"_s}));
    panel.refreshViewCtl();
    EXPECT_EQ(country->popBtn()->currentText(), u"Canada"_s);

    country->lblEditor()->setText(u"143444"_s);
    // setText does not emit editingFinished, so the end of the edit is signalled by hand. The
    // typed code must also move the pop-up, here to the row for 143444.
    emit country->lblEditor()->editingFinished();
    EXPECT_EQ(valuesOf(files, u"iTuensCountry"_s), QStringList({u"143444"_s, u"143444"_s}));
    EXPECT_EQ(country->popBtn()->currentText(), u"United Kingdom"_s);
}

// Filling the text view changes its text just as typing does, so the cell must tell the two apart.
// The typed "x" then goes to both files at once.
TEST_F(TVPanelTest, LongDescriptionWritesOnEditNotOnFill)
{
    show({mp4({{u"tvLongDesc"_s, u"one"_s}}), mp4({{u"tvLongDesc"_s, u"two"_s}})});
    auto* desc = cellAt<DQCollectionTextViewEditItem>(panel, 18);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->textView()->placeholderText(), DQLocalizedString(u"<Multiple Values>"_s));
    EXPECT_EQ(valuesOf(files, u"tvLongDesc"_s), QStringList({u"one"_s, u"two"_s}));
    desc->textView()->insertPlainText(u"x"_s);
    EXPECT_EQ(valuesOf(files, u"tvLongDesc"_s), QStringList({u"x"_s, u"x"_s}));
}

TEST_F(TVPanelTest, AnEpisodeNameThatIsNoNumberIsRefusedWithAMessage)
{
    show({mp4({{u"tvEpisodeName"_s, u"4"_s}})});
    auto* name = cellAt<DQCollectionViewTextFiledEditItem>(panel, 12);
    ASSERT_NE(name, nullptr);
    name->lblEditor()->setFocus();
    // The field now reads "4x", which is refused: the file keeps 4 and the tooltip carries the
    // message. The refused text stays in the field, so Backspace leaves "4" and the 2 makes it
    // "42".
    QTest::keyClicks(name->lblEditor(), u"x"_s);
    EXPECT_EQ(files.first()->getter(u"tvEpisodeName"_s), u"4"_s);
    EXPECT_FALSE(name->lblEditor()->toolTip().isEmpty());
    QTest::keyClick(name->lblEditor(), Qt::Key_Backspace);
    QTest::keyClicks(name->lblEditor(), u"2"_s);
    EXPECT_EQ(files.first()->getter(u"tvEpisodeName"_s), u"42"_s);
    EXPECT_TRUE(name->lblEditor()->toolTip().isEmpty());
}

} // namespace
