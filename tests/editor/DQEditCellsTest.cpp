#include "EditorTestSupport.h"

#include "Editor/DQAdditinalTagsViewCtl.h"
#include "Editor/DQCollectionViewCheckboxEditItem.h"
#include "Editor/DQCollectionViewComboxEditItem.h"
#include "Editor/DQCollectionViewDiscEditItem.h"
#include "Editor/DQCollectionViewPopBtnEditItem.h"
#include "Editor/DQCollectionViewTextFiledEditItem.h"
#include "Editor/DQCollectionViewTitleEditItem.h"
#include "Editor/DQCollectionViewTrackEditItem.h"
#include "Editor/DQEditorViewController.h"
#include "Editor/DQItemsListCustomMgr.h"
#include "app/controls/DQElidingLabel.h"
#include "app/controls/DQMyComboBox.h"
#include "app/controls/DQMyTextField.h"
#include "app/core/DQAppNotifications.h"
#include "platform/core/DQLocalizedString.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace editortest;

namespace {

const QString multipleValues = QStringLiteral("<Multiple Values>");

// Types into a line edit as a user does, one keystroke at a time.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    QTest::keyClicks(field, text);
}

using GeneralCellsTest = PanelTest<DQEditorViewController>;

// Panel widths from a window at twice the scale on a small screen to a wide one.
class NarrowPanelTest : public PanelTest<DQEditorViewController>, public ::testing::WithParamInterface<int> {};

TEST_P(NarrowPanelTest, EveryCaptionStaysWholeBesideItsBox)
{
    show({makeFile({{"artist", "Ann"}}), makeFile({{"artist", "Bob"}})});
    panel.view()->resize(GetParam(), 900);
    panel.view()->show();
    QApplication::processEvents();
    for (qsizetype index = 0; index < panel.numberOfItemsInCollectionView(nullptr); ++index) {
        auto* cell = cellAt<DQCollectionViewBaseItem>(panel, index);
        const auto* caption = cell ? qobject_cast<DQElidingLabel*>(cell->lblTitle()) : nullptr;
        if (!caption || !cell->chkApplyAll())
            continue;
        EXPECT_FALSE(caption->isElided()) << caption->text().toStdString() << " at " << GetParam();
        EXPECT_LE(cell->chkApplyAll()->geometry().right(), cell->view()->width()) << "the box stays in its cell";
    }
}

INSTANTIATE_TEST_SUITE_P(GeneralCells, NarrowPanelTest, ::testing::Values(230, 300, 420, 700));

TEST_F(GeneralCellsTest, TextCellShowsTheSharedValueAndCaption)
{
    show({makeFile({{"artist", "Ann"}})});
    auto* cell = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->lblEditor()->text(), "Ann");
    EXPECT_TRUE(cell->lblEditor()->placeholderText().isEmpty());
    EXPECT_EQ(cell->lblEditor()->objectName(), "artist");
    EXPECT_EQ(cell->lblTitle()->text(), "Artist:");
    EXPECT_EQ(cell->chkApplyAll()->toolTip(), "apply \"Artist\" to all files in library");
    EXPECT_TRUE(cell->chkApplyAll()->isEnabled());
    EXPECT_TRUE(cell->btnRestore()->isHidden());
}

TEST_F(GeneralCellsTest, FillingDifferingFilesShowsThePlaceholderAndWritesNothing)
{
    RestoreStatusRecorder recorder;
    show({makeFile({{"artist", "A"}, {"title", "A"}}), makeFile({{"artist", "B"}, {"title", "B"}})});
    auto* text = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    EXPECT_TRUE(text->lblEditor()->text().isEmpty());
    EXPECT_EQ(text->lblEditor()->placeholderText(), DQLocalizedString(multipleValues));
    EXPECT_FALSE(text->chkApplyAll()->isEnabled());
    auto* title = cellAt<DQCollectionViewTitleEditItem>(panel, 0);
    EXPECT_EQ(title->lblEditor()->placeholderText(), DQLocalizedString(multipleValues));
    panel.refreshViewCtl();
    EXPECT_EQ(valuesOf(files, "artist"), QStringList({"A", "B"}));
    EXPECT_EQ(valuesOf(files, "title"), QStringList({"A", "B"}));
    for (const ZORAudioFilePtr& file : files)
        EXPECT_FALSE(file->isDirty());
    EXPECT_EQ(recorder.total(), 0);
}

TEST_F(GeneralCellsTest, TypingWritesEveryFileAndTheRestoreButtonFollows)
{
    show({makeFile({{"title", "A"}}), makeFile({{"title", "B"}})});
    RestoreStatusRecorder recorder;
    auto* title = cellAt<DQCollectionViewTitleEditItem>(panel, 0);
    typeInto(title->lblEditor(), "C");
    EXPECT_EQ(valuesOf(files, "title"), QStringList({"C", "C"}));
    EXPECT_TRUE(files.at(0)->isDirty());
    EXPECT_FALSE(title->btnRestore()->isHidden());
    EXPECT_EQ(recorder.count("title"), 1);
    typeInto(title->lblEditor(), "D");
    EXPECT_EQ(recorder.count("title"), 1);

    title->restoreClicked();
    EXPECT_EQ(valuesOf(files, "title"), QStringList({"A", "B"}));
    EXPECT_TRUE(title->btnRestore()->isHidden());
    EXPECT_EQ(recorder.count("title"), 2);
    EXPECT_EQ(title->lblEditor()->placeholderText(), DQLocalizedString(multipleValues));
}

TEST_F(GeneralCellsTest, EditingBackToTheDiskValueHidesTheRestoreButton)
{
    show({makeFile({{"artist", "Ab"}})});
    RestoreStatusRecorder recorder;
    auto* cell = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    typeInto(cell->lblEditor(), "c");
    EXPECT_FALSE(cell->btnRestore()->isHidden());
    QTest::keyClick(cell->lblEditor(), Qt::Key_Backspace);
    EXPECT_EQ(files.first()->getter("artist"), "Ab");
    EXPECT_TRUE(cell->btnRestore()->isHidden());
    EXPECT_EQ(recorder.count("artist"), 2);
}

TEST_F(GeneralCellsTest, NoSelectionDisablesTheBoxAndRestoreDoesNothing)
{
    show({});
    auto* cell = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    EXPECT_FALSE(cell->chkApplyAll()->isEnabled());
    EXPECT_TRUE(cell->btnRestore()->isHidden());
    cell->restoreClicked();
    auto* title = cellAt<DQCollectionViewTitleEditItem>(panel, 0);
    EXPECT_FALSE(title->chkUseFilename()->isEnabled());
}

TEST_F(GeneralCellsTest, UseFileNameActsOnTheFirstFileAndGivesTheOldTitleBack)
{
    show({makeFile({{"title", "Old"}}, "/music/Song One.mp3"), makeFile({{"title", "Other"}}, "/music/b.mp3")});
    auto* title = cellAt<DQCollectionViewTitleEditItem>(panel, 0);
    title->chkUseFilename()->click();
    EXPECT_EQ(valuesOf(files, "title"), QStringList({"Song One", "Other"}));
    EXPECT_EQ(title->lblEditor()->text(), "Song One");
    EXPECT_EQ(title->chkApplyAll()->text(), "Use file name for all Titles");
    EXPECT_TRUE(files.first()->isDirty());
    title->chkUseFilename()->click();
    EXPECT_EQ(files.first()->getter("title"), "Old");
    EXPECT_EQ(title->chkApplyAll()->text(), "Apply to all");

    title->chkUseFilename()->click();
    panel.refreshViewCtl();
    EXPECT_FALSE(title->chkUseFilename()->isChecked());
    title->chkUseFilename()->click();
    title->chkUseFilename()->click();
    EXPECT_EQ(files.first()->getter("title"), "Song One");
}

TEST_F(GeneralCellsTest, TypingATitleSwitchesUseFileNameOff)
{
    show({makeFile({{"title", "Old"}}, "/music/Song One.mp3")});
    auto* title = cellAt<DQCollectionViewTitleEditItem>(panel, 0);
    title->chkUseFilename()->click();
    typeInto(title->lblEditor(), "!");
    EXPECT_FALSE(title->chkUseFilename()->isChecked());
    EXPECT_EQ(title->chkApplyAll()->text(), "Apply to all");
    EXPECT_EQ(title->chkApplyAll()->toolTip(), "Apply current Title to all files in library");
    EXPECT_EQ(files.first()->getter("title"), "Song One!");
}

TEST_F(GeneralCellsTest, TrackCellSharesTheTotalAndWritesEachFilesNumber)
{
    show({makeFile({{"track", "3/12"}}), makeFile({{"track", "4/12"}})});
    auto* track = cellAt<DQCollectionViewTrackEditItem>(panel, 6);
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->cmbTrackNum()->currentText().isEmpty());
    EXPECT_EQ(track->cmbTrackNum()->lineEdit()->placeholderText(), DQLocalizedString(multipleValues));
    EXPECT_EQ(track->lblTotalTrack()->text(), "12");
    EXPECT_TRUE(track->chkApplyAll()->isEnabled());
    EXPECT_EQ(track->chkApplyAll()->toolTip(), "apply \"Total Track Number\" to all files in library");
    EXPECT_EQ(track->cmbTrackNum()->count(), 21);
    EXPECT_EQ(valuesOf(files, "track"), QStringList({"3/12", "4/12"}));

    typeInto(track->cmbTrackNum()->lineEdit(), "5");
    EXPECT_EQ(valuesOf(files, "track"), QStringList({"05/12", "05/12"}));
    EXPECT_FALSE(track->btnRestore()->isHidden());
    typeInto(track->lblTotalTrack(), "3");
    EXPECT_EQ(valuesOf(files, "track"), QStringList({"05/123", "05/123"}));
}

TEST_F(GeneralCellsTest, PickingATrackEntryWritesItButTheAutoEntryWritesNothing)
{
    show({makeFile({{"track", "3/12"}})});
    auto* track = cellAt<DQCollectionViewTrackEditItem>(panel, 6);
    track->cmbTrackNum()->setCurrentIndex(7);
    emit track->cmbTrackNum()->activated(7);
    EXPECT_EQ(files.first()->getter("track"), "07/12");

    EXPECT_FALSE(panel.isTrackNumAutoIncrease());
    track->cmbTrackNum()->setCurrentIndex(0);
    emit track->cmbTrackNum()->activated(0);
    EXPECT_EQ(files.first()->getter("track"), "07/12");
    EXPECT_EQ(track->cmbTrackNum()->currentText(), DQLocalizedString("IncreaseTrackNum"));
    EXPECT_TRUE(panel.isTrackNumAutoIncrease());
    track->cmbTrackNum()->setEditText(DQLocalizedString("IncreaseTrackNum").toUpper());
    EXPECT_TRUE(panel.isTrackNumAutoIncrease());
}

TEST_F(GeneralCellsTest, DiscCellOffersTheBoxOnlyWhenBothPartsAreShared)
{
    show({makeFile({{"discNumber", "1/2"}}), makeFile({{"discNumber", "2/2"}})});
    auto* disc = cellAt<DQCollectionViewDiscEditItem>(panel, 8);
    EXPECT_EQ(disc->lblTotalDisc()->text(), "2");
    EXPECT_FALSE(disc->chkApplyAll()->isEnabled());
    typeInto(disc->lblDiscNum(), "1");
    EXPECT_EQ(valuesOf(files, "discNumber"), QStringList({"01/2", "01/2"}));
    panel.refreshViewCtl();
    EXPECT_TRUE(disc->chkApplyAll()->isEnabled());
}

TEST_F(GeneralCellsTest, GenreComboOffersTheDefaultsAndAPickWritesEveryFile)
{
    show({makeFile({{"genre", "Rock"}}), makeFile({{"genre", "Pop"}})});
    auto* genre = cellAt<DQCollectionViewComboxEditItem>(panel, 5);
    ASSERT_NE(genre, nullptr);
    EXPECT_EQ(genre->pbtnEditor()->count(), DQItemsListCustomMgr::sharedMgr().aryGenres().size());
    EXPECT_EQ(genre->pbtnEditor()->itemText(3), "Christmas");
    EXPECT_TRUE(genre->pbtnEditor()->currentText().isEmpty());
    EXPECT_EQ(genre->pbtnEditor()->placeholderString(), DQLocalizedString(multipleValues));
    EXPECT_EQ(valuesOf(files, "genre"), QStringList({"Rock", "Pop"}));

    genre->pbtnEditor()->setCurrentIndex(0);
    emit genre->pbtnEditor()->activated(0);
    EXPECT_EQ(valuesOf(files, "genre"), QStringList({"Blues", "Blues"}));
    EXPECT_TRUE(genre->pbtnEditor()->placeholderString().isEmpty());
}

TEST_F(GeneralCellsTest, ApplyAllBoxTicksTheDescriptor)
{
    show({makeFile({{"artist", "Ann"}})});
    auto* cell = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    cell->chkApplyAll()->click();
    EXPECT_TRUE(cell->editorItem()->applyAllChecked());
    cell->chkApplyAll()->click();
    EXPECT_FALSE(cell->editorItem()->applyAllChecked());
}

using AdditionalCellsTest = PanelTest<DQAdditinalTagsViewCtl>;

struct RatingCase {
    const char* value;
    int index;
};

void PrintTo(const RatingCase& c, std::ostream* os)
{
    *os << '"' << c.value << '"';
}

class RatingDisplayTest : public AdditionalCellsTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(RatingDisplayTest, ShowsTheEntryOfTheValue)
{
    show({makeFile({{"rating", GetParam().value}})});
    auto* rating = cellAt<DQCollectionViewPopBtnEditItem>(panel, 19);
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->pbtnEditor()->currentIndex(), GetParam().index);
    EXPECT_TRUE(rating->chkApplyAll()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Values, RatingDisplayTest,
                         ::testing::Values(RatingCase{"3", 3}, RatingCase{"5", 5}, RatingCase{"9", 0},
                                           RatingCase{"abc", 0}, RatingCase{"", 0}));

TEST_F(AdditionalCellsTest, DifferingRatingsShowBlankWithTheBoxAndAPickWritesBoth)
{
    show({makeFile({{"rating", "2"}}), makeFile({{"rating", "4"}})});
    auto* rating = cellAt<DQCollectionViewPopBtnEditItem>(panel, 19);
    EXPECT_EQ(rating->pbtnEditor()->currentText(), QString());
    EXPECT_TRUE(rating->chkApplyAll()->isEnabled());
    emit rating->pbtnEditor()->activated(2);
    EXPECT_EQ(valuesOf(files, "rating"), QStringList({"2", "2"}));
}

TEST_F(AdditionalCellsTest, BlankRatingOnAnEmptyValueWritesZero)
{
    show({makeFile({})});
    auto* rating = cellAt<DQCollectionViewPopBtnEditItem>(panel, 19);
    emit rating->pbtnEditor()->activated(0);
    EXPECT_EQ(files.first()->getter("rating"), "0");
    emit rating->pbtnEditor()->activated(0);
    EXPECT_EQ(files.first()->getter("rating"), "0");
}

TEST_F(AdditionalCellsTest, CompilationBoxGoesFromMixedToOnToOff)
{
    show({makeFile({{"partOfCompilation", "1"}}), makeFile({{"partOfCompilation", ""}})});
    auto* flag = cellAt<DQCollectionViewCheckboxEditItem>(panel, 20);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->lblTitle()->text(), "Album is a compilation of songs by various artists:");
    EXPECT_EQ(flag->chkPodcast()->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(flag->chkApplyAll()->isEnabled());
    flag->chkPodcast()->click();
    EXPECT_EQ(flag->chkPodcast()->checkState(), Qt::Checked);
    EXPECT_EQ(valuesOf(files, "partOfCompilation"), QStringList({"1", "1"}));
    flag->chkPodcast()->click();
    EXPECT_EQ(flag->chkPodcast()->checkState(), Qt::Unchecked);
    EXPECT_EQ(valuesOf(files, "partOfCompilation"), QStringList({"", ""}));
}

TEST_F(AdditionalCellsTest, ListChangeRebuildsOnlyTheNamedList)
{
    show({makeFile({{"mood", "Sad"}})});
    auto* mood = cellAt<DQCollectionViewComboxEditItem>(panel, 9);
    auto* media = cellAt<DQCollectionViewComboxEditItem>(panel, 17);
    ASSERT_NE(mood, nullptr);
    ASSERT_NE(media, nullptr);
    DQItemsListCustomMgr& lists = DQItemsListCustomMgr::sharedMgr();
    const QStringList moods = lists.aryMood();
    const QStringList kinds = lists.aryMediaKind();
    lists.setAryMood({"Calm"});
    lists.setAryMediaKind({"Clip"});
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(DQCustomListItemsChangedNotification, nullptr, {});
    EXPECT_EQ(mood->pbtnEditor()->count(), moods.size());
    center.post(DQCustomListItemsChangedNotification, nullptr, {{DQCustomListNotiUInfoKey, "mood"}});
    EXPECT_EQ(mood->pbtnEditor()->count(), 1);
    EXPECT_EQ(mood->pbtnEditor()->currentText(), "Sad");
    EXPECT_EQ(media->pbtnEditor()->count(), kinds.size());
    center.post(DQCustomListItemsChangedNotification, nullptr, {{DQCustomListNotiUInfoKey, "mediakind"}});
    EXPECT_EQ(media->pbtnEditor()->itemText(0), "Clip");
    lists.setAryMood(moods);
    lists.setAryMediaKind(kinds);
    EXPECT_EQ(files.first()->getter("mood"), "Sad");
    EXPECT_FALSE(files.first()->isDirty());
}

} // namespace
