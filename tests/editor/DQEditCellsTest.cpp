/*
 * Drives the cells of the general and the additional tags panel the way a user does, by typing,
 * clicking and picking entries, and checks both the widgets and the files behind them. The
 * fixture's show() fills a panel from the given files, and cellAt() fetches a cell by its index,
 * so the tests depend on the order of the cells. An edit should go from the cell into every
 * selected file, then show in the restore button and in the recorded status notices. Filling or
 * refreshing a cell must write nothing.
 */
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

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

// Passed through DQLocalizedString wherever a placeholder is compared, so the tests expect the
// localized text and not this key.
const QString multipleValues = QStringLiteral("<Multiple Values>");

// Types into a line edit as a user does, one keystroke at a time.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    // The field is not cleared first, so the keys add to what it shows: an exclamation mark typed
    // at Song One gives Song One!.
    QTest::keyClicks(field, text);
}

using GeneralCellsTest = PanelTest<DQEditorViewController>;

// Panel widths from a window at twice the scale on a small screen to a wide one.
class NarrowPanelTest : public PanelTest<DQEditorViewController>, public ::testing::WithParamInterface<int> {};

TEST_P(NarrowPanelTest, EveryCaptionStaysWholeBesideItsBox)
{
    show({makeFile({{u"artist"_s, u"Ann"_s}}), makeFile({{u"artist"_s, u"Bob"_s}})});
    panel.view()->resize(GetParam(), 900);
    panel.view()->show();
    // Lets pending layout events run; the widths and positions read below would otherwise not be
    // those of the new size.
    QApplication::processEvents();
    for (qsizetype index = 0; index < panel.numberOfItemsInCollectionView(nullptr); ++index) {
        auto* cell = cellAt<DQCollectionViewBaseItem>(panel, index);
        const auto* caption = cell ? qobject_cast<DQElidingLabel*>(cell->lblTitle()) : nullptr;
        // Some cells have no eliding caption or no box, and an index may give no cell at all;
        // these have nothing to measure.
        if (!caption || !cell->chkApplyAll())
            continue;
        EXPECT_FALSE(caption->isElided()) << caption->text().toStdString() << " at " << GetParam();
        EXPECT_LE(cell->chkApplyAll()->geometry().right(), cell->view()->width()) << "the box stays in its cell";
    }
}

INSTANTIATE_TEST_SUITE_P(GeneralCells, NarrowPanelTest, ::testing::Values(230, 300, 420, 700));

// However narrow a layout would make it, the panel keeps every caption, every box's words and
// a value of some words whole.
TEST_F(GeneralCellsTest, AtItsNarrowestEveryCaptionBoxAndValueIsWhole)
{
    const QString value = QStringLiteral("Fixture Title");
    show({makeFile({{u"title"_s, value}, {u"artist"_s, value}, {u"albumArtist"_s, value}, {u"album"_s, value}})});
    panel.view()->resize(1, 900);
    panel.view()->show();
    QApplication::processEvents();
    // One pixel was asked for, so a greater width shows that the panel enforces a minimum of its
    // own.
    ASSERT_GT(panel.view()->width(), 1);
    // Counts the fields measured, so that the loop cannot pass by skipping everything. Four names
    // were given the value, so four fields must show it.
    qsizetype fields = 0;
    for (qsizetype index = 0; index < panel.numberOfItemsInCollectionView(nullptr); ++index) {
        auto* cell = cellAt<DQCollectionViewBaseItem>(panel, index);
        const auto* caption = cell ? qobject_cast<DQElidingLabel*>(cell->lblTitle()) : nullptr;
        if (!caption || !cell->chkApplyAll())
            continue;
        EXPECT_FALSE(caption->isElided()) << caption->text().toStdString();
        EXPECT_GE(cell->chkApplyAll()->width(), cell->chkApplyAll()->sizeHint().width())
            << caption->text().toStdString();
        for (const QLineEdit* field : cell->view()->findChildren<QLineEdit*>()) {
            if (field->text() != value)
                continue;
            ++fields;
            // Strictly wider than the bare text, because the frame and margins of the field take
            // room as well.
            EXPECT_GT(field->width(), field->fontMetrics().horizontalAdvance(value)) << caption->text().toStdString();
        }
    }
    EXPECT_EQ(fields, 4);
}

TEST_F(GeneralCellsTest, TextCellShowsTheSharedValueAndCaption)
{
    show({makeFile({{u"artist"_s, u"Ann"_s}})});
    auto* cell = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->lblEditor()->text(), u"Ann"_s);
    EXPECT_TRUE(cell->lblEditor()->placeholderText().isEmpty());
    EXPECT_EQ(cell->lblEditor()->objectName(), u"artist"_s);
    // The caption carries a colon that the tooltip below leaves out.
    EXPECT_EQ(cell->lblTitle()->text(), u"Artist:"_s);
    EXPECT_EQ(cell->chkApplyAll()->toolTip(), u"apply \"Artist\" to all files in library"_s);
    EXPECT_TRUE(cell->chkApplyAll()->isEnabled());
    // isHidden() reads the button's own state, so the answer does not depend on whether the panel
    // is on screen.
    EXPECT_TRUE(cell->btnRestore()->isHidden());
}

TEST_F(GeneralCellsTest, FillingDifferingFilesShowsThePlaceholderAndWritesNothing)
{
    // Created before show(), unlike in the tests of edits, so that a notice sent while the cells
    // are being filled is counted too.
    RestoreStatusRecorder recorder;
    show({makeFile({{u"artist"_s, u"A"_s}, {u"title"_s, u"A"_s}}),
          makeFile({{u"artist"_s, u"B"_s}, {u"title"_s, u"B"_s}})});
    auto* text = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    EXPECT_TRUE(text->lblEditor()->text().isEmpty());
    EXPECT_EQ(text->lblEditor()->placeholderText(), DQLocalizedString(multipleValues));
    // Without a common value there is nothing definite to apply to the library.
    EXPECT_FALSE(text->chkApplyAll()->isEnabled());
    auto* title = cellAt<DQCollectionViewTitleEditItem>(panel, 0);
    EXPECT_EQ(title->lblEditor()->placeholderText(), DQLocalizedString(multipleValues));
    // Fills the cells a second time; showing an empty field for A and B must not write that
    // emptiness back.
    panel.refreshViewCtl();
    EXPECT_EQ(valuesOf(files, u"artist"_s), QStringList({u"A"_s, u"B"_s}));
    EXPECT_EQ(valuesOf(files, u"title"_s), QStringList({u"A"_s, u"B"_s}));
    for (const ZORAudioFilePtr& file : files)
        EXPECT_FALSE(file->isDirty());
    EXPECT_EQ(recorder.total(), 0);
}

TEST_F(GeneralCellsTest, TypingWritesEveryFileAndTheRestoreButtonFollows)
{
    show({makeFile({{u"title"_s, u"A"_s}}), makeFile({{u"title"_s, u"B"_s}})});
    RestoreStatusRecorder recorder;
    auto* title = cellAt<DQCollectionViewTitleEditItem>(panel, 0);
    typeInto(title->lblEditor(), u"C"_s);
    EXPECT_EQ(valuesOf(files, u"title"_s), QStringList({u"C"_s, u"C"_s}));
    EXPECT_TRUE(files.at(0)->isDirty());
    EXPECT_FALSE(title->btnRestore()->isHidden());
    // A notice is due when the restore status flips, not at each key: C makes the title differ
    // from disk and counts 1, D changes nothing about that, and restoring counts 2.
    EXPECT_EQ(recorder.count(u"title"_s), 1);
    typeInto(title->lblEditor(), u"D"_s);
    EXPECT_EQ(recorder.count(u"title"_s), 1);

    title->restoreClicked();
    // Each file gets back its own title, not one shared by both, which is why the placeholder
    // returns.
    EXPECT_EQ(valuesOf(files, u"title"_s), QStringList({u"A"_s, u"B"_s}));
    EXPECT_TRUE(title->btnRestore()->isHidden());
    EXPECT_EQ(recorder.count(u"title"_s), 2);
    EXPECT_EQ(title->lblEditor()->placeholderText(), DQLocalizedString(multipleValues));
}

TEST_F(GeneralCellsTest, EditingBackToTheDiskValueHidesTheRestoreButton)
{
    show({makeFile({{u"artist"_s, u"Ab"_s}})});
    RestoreStatusRecorder recorder;
    auto* cell = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    typeInto(cell->lblEditor(), u"c"_s);
    EXPECT_FALSE(cell->btnRestore()->isHidden());
    // Abc becomes Ab again, the value on disk. The status has then flipped on and off, which makes
    // the two notices expected below.
    QTest::keyClick(cell->lblEditor(), Qt::Key_Backspace);
    EXPECT_EQ(files.first()->getter(u"artist"_s), u"Ab"_s);
    EXPECT_TRUE(cell->btnRestore()->isHidden());
    EXPECT_EQ(recorder.count(u"artist"_s), 2);
}

TEST_F(GeneralCellsTest, NoSelectionDisablesTheBoxAndRestoreDoesNothing)
{
    show({});
    auto* cell = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    EXPECT_FALSE(cell->chkApplyAll()->isEnabled());
    EXPECT_TRUE(cell->btnRestore()->isHidden());
    // There is no file to restore, and no expectation follows: the call only has to return.
    cell->restoreClicked();
    auto* title = cellAt<DQCollectionViewTitleEditItem>(panel, 0);
    EXPECT_FALSE(title->chkUseFilename()->isEnabled());
}

TEST_F(GeneralCellsTest, UseFileNameActsOnTheFirstFileAndGivesTheOldTitleBack)
{
    show({makeFile({{u"title"_s, u"Old"_s}}, u"/music/Song One.mp3"_s),
          makeFile({{u"title"_s, u"Other"_s}}, u"/music/b.mp3"_s)});
    auto* title = cellAt<DQCollectionViewTitleEditItem>(panel, 0);
    title->chkUseFilename()->click();
    // The folder and the extension are dropped, so /music/Song One.mp3 gives Song One. The second
    // file keeps its title, unlike with typing, which writes to all.
    EXPECT_EQ(valuesOf(files, u"title"_s), QStringList({u"Song One"_s, u"Other"_s}));
    EXPECT_EQ(title->lblEditor()->text(), u"Song One"_s);
    EXPECT_EQ(title->chkApplyAll()->text(), u"Use file name for all Titles"_s);
    EXPECT_TRUE(files.first()->isDirty());
    title->chkUseFilename()->click();
    EXPECT_EQ(files.first()->getter(u"title"_s), u"Old"_s);
    EXPECT_EQ(title->chkApplyAll()->text(), u"Apply to all"_s);

    title->chkUseFilename()->click();
    // A refresh unticks the box but leaves Song One as the title. The next tick therefore
    // remembers Song One as the old title, and unticking gives that back instead of Old.
    panel.refreshViewCtl();
    EXPECT_FALSE(title->chkUseFilename()->isChecked());
    title->chkUseFilename()->click();
    title->chkUseFilename()->click();
    EXPECT_EQ(files.first()->getter(u"title"_s), u"Song One"_s);
}

TEST_F(GeneralCellsTest, TypingATitleSwitchesUseFileNameOff)
{
    show({makeFile({{u"title"_s, u"Old"_s}}, u"/music/Song One.mp3"_s)});
    auto* title = cellAt<DQCollectionViewTitleEditItem>(panel, 0);
    title->chkUseFilename()->click();
    // Goes on from the file name already in the field; the typed title is no longer the file name,
    // so the box and the wording of the apply-all box must both change back.
    typeInto(title->lblEditor(), u"!"_s);
    EXPECT_FALSE(title->chkUseFilename()->isChecked());
    EXPECT_EQ(title->chkApplyAll()->text(), u"Apply to all"_s);
    EXPECT_EQ(title->chkApplyAll()->toolTip(), u"Apply current Title to all files in library"_s);
    EXPECT_EQ(files.first()->getter(u"title"_s), u"Song One!"_s);
}

TEST_F(GeneralCellsTest, TrackCellSharesTheTotalAndWritesEachFilesNumber)
{
    // The number and the total are merged separately: 3 and 4 differ and give the placeholder,
    // while 12 is shared and is shown.
    show({makeFile({{u"track"_s, u"3/12"_s}}), makeFile({{u"track"_s, u"4/12"_s}})});
    auto* track = cellAt<DQCollectionViewTrackEditItem>(panel, 6);
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->cmbTrackNum()->currentText().isEmpty());
    EXPECT_EQ(track->cmbTrackNum()->lineEdit()->placeholderText(), DQLocalizedString(multipleValues));
    EXPECT_EQ(track->lblTotalTrack()->text(), u"12"_s);
    // The shared total is enough to enable the box, and the tooltip names the total as what would
    // be applied.
    EXPECT_TRUE(track->chkApplyAll()->isEnabled());
    EXPECT_EQ(track->chkApplyAll()->toolTip(), u"apply \"Total Track Number\" to all files in library"_s);
    // The entry at index 0 is the automatic one, and 20 more follow it.
    EXPECT_EQ(track->cmbTrackNum()->count(), 21);
    EXPECT_EQ(valuesOf(files, u"track"_s), QStringList({u"3/12"_s, u"4/12"_s}));

    typeInto(track->cmbTrackNum()->lineEdit(), u"5"_s);
    // The number is padded to two digits, and the total of each file stays: 5 typed over 3/12 and
    // 4/12 gives 05/12 in both.
    EXPECT_EQ(valuesOf(files, u"track"_s), QStringList({u"05/12"_s, u"05/12"_s}));
    EXPECT_FALSE(track->btnRestore()->isHidden());
    // Added after the 12 in the field, which makes the total 123; the number part is kept.
    typeInto(track->lblTotalTrack(), u"3"_s);
    EXPECT_EQ(valuesOf(files, u"track"_s), QStringList({u"05/123"_s, u"05/123"_s}));
}

TEST_F(GeneralCellsTest, PickingATrackEntryWritesItButTheAutoEntryWritesNothing)
{
    show({makeFile({{u"track"_s, u"3/12"_s}})});
    auto* track = cellAt<DQCollectionViewTrackEditItem>(panel, 6);
    track->cmbTrackNum()->setCurrentIndex(7);
    // Qt sends activated only for a choice by the user, not from setCurrentIndex(), so the test
    // has to send it itself.
    emit track->cmbTrackNum()->activated(7);
    EXPECT_EQ(files.first()->getter(u"track"_s), u"07/12"_s);

    EXPECT_FALSE(panel.isTrackNumAutoIncrease());
    track->cmbTrackNum()->setCurrentIndex(0);
    emit track->cmbTrackNum()->activated(0);
    // The automatic entry is a mode, not a number: the file keeps 07/12 while the panel reports
    // the mode as on.
    EXPECT_EQ(files.first()->getter(u"track"_s), u"07/12"_s);
    EXPECT_EQ(track->cmbTrackNum()->currentText(), DQLocalizedString(u"IncreaseTrackNum"_s));
    EXPECT_TRUE(panel.isTrackNumAutoIncrease());
    // The mode is recognised by the entry's text without regard to case.
    track->cmbTrackNum()->setEditText(DQLocalizedString(u"IncreaseTrackNum"_s).toUpper());
    EXPECT_TRUE(panel.isTrackNumAutoIncrease());
}

TEST_F(GeneralCellsTest, DiscCellOffersTheBoxOnlyWhenBothPartsAreShared)
{
    show({makeFile({{u"discNumber"_s, u"1/2"_s}}), makeFile({{u"discNumber"_s, u"2/2"_s}})});
    auto* disc = cellAt<DQCollectionViewDiscEditItem>(panel, 8);
    EXPECT_EQ(disc->lblTotalDisc()->text(), u"2"_s);
    // Unlike the track cell, a shared total of 2 is not enough here, because the disc numbers 1
    // and 2 differ.
    EXPECT_FALSE(disc->chkApplyAll()->isEnabled());
    typeInto(disc->lblDiscNum(), u"1"_s);
    EXPECT_EQ(valuesOf(files, u"discNumber"_s), QStringList({u"01/2"_s, u"01/2"_s}));
    // Both files now hold 01/2. The cell is filled again before its box is expected to be on.
    panel.refreshViewCtl();
    EXPECT_TRUE(disc->chkApplyAll()->isEnabled());
}

TEST_F(GeneralCellsTest, GenreComboOffersTheDefaultsAndAPickWritesEveryFile)
{
    show({makeFile({{u"genre"_s, u"Rock"_s}}), makeFile({{u"genre"_s, u"Pop"_s}})});
    auto* genre = cellAt<DQCollectionViewComboxEditItem>(panel, 5);
    ASSERT_NE(genre, nullptr);
    // The entries come from the shared list manager, so the count is compared with its list and
    // not with a fixed number.
    EXPECT_EQ(genre->pbtnEditor()->count(), DQItemsListCustomMgr::sharedMgr().aryGenres().size());
    EXPECT_EQ(genre->pbtnEditor()->itemText(3), u"Christmas"_s);
    EXPECT_TRUE(genre->pbtnEditor()->currentText().isEmpty());
    EXPECT_EQ(genre->pbtnEditor()->placeholderString(), DQLocalizedString(multipleValues));
    EXPECT_EQ(valuesOf(files, u"genre"_s), QStringList({u"Rock"_s, u"Pop"_s}));

    genre->pbtnEditor()->setCurrentIndex(0);
    emit genre->pbtnEditor()->activated(0);
    EXPECT_EQ(valuesOf(files, u"genre"_s), QStringList({u"Blues"_s, u"Blues"_s}));
    // Both files now hold Blues, so the hint about differing values has to go.
    EXPECT_TRUE(genre->pbtnEditor()->placeholderString().isEmpty());
}

TEST_F(GeneralCellsTest, ApplyAllBoxTicksTheDescriptor)
{
    show({makeFile({{u"artist"_s, u"Ann"_s}})});
    auto* cell = cellAt<DQCollectionViewTextFiledEditItem>(panel, 1);
    cell->chkApplyAll()->click();
    // The tick has to reach the cell's descriptor and not stay in the widget alone.
    EXPECT_TRUE(cell->editorItem()->applyAllChecked());
    cell->chkApplyAll()->click();
    EXPECT_FALSE(cell->editorItem()->applyAllChecked());
}

using AdditionalCellsTest = PanelTest<DQAdditinalTagsViewCtl>;

struct RatingCase {
    const char* value;
    // Expected position in the list, where 0 is the blank entry.
    int index;
};

void PrintTo(const RatingCase& c, std::ostream* os)
{
    *os << '"' << c.value << '"';
}

class RatingDisplayTest : public AdditionalCellsTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(RatingDisplayTest, ShowsTheEntryOfTheValue)
{
    show({makeFile({{u"rating"_s, QString::fromUtf8(GetParam().value)}})});
    auto* rating = cellAt<DQCollectionViewPopBtnEditItem>(panel, 19);
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->pbtnEditor()->currentIndex(), GetParam().index);
    EXPECT_TRUE(rating->chkApplyAll()->isEnabled());
}

// Ratings 3 and 5 sit at the index of the same number. A number outside the list, a text that is
// no number and an empty value all fall back to the blank entry at 0, and the apply-all box stays
// enabled for them too.
INSTANTIATE_TEST_SUITE_P(Values, RatingDisplayTest,
                         ::testing::Values(RatingCase{"3", 3}, RatingCase{"5", 5}, RatingCase{"9", 0},
                                           RatingCase{"abc", 0}, RatingCase{"", 0}));

// The blank entry over differing ratings is none of them: the box stays off until a pick.
TEST_F(AdditionalCellsTest, DifferingRatingsShowBlankWithoutTheBoxUntilAPickWritesBoth)
{
    show({makeFile({{u"rating"_s, u"2"_s}}), makeFile({{u"rating"_s, u"4"_s}})});
    auto* rating = cellAt<DQCollectionViewPopBtnEditItem>(panel, 19);
    EXPECT_EQ(rating->pbtnEditor()->currentText(), QString());
    EXPECT_FALSE(rating->chkApplyAll()->isEnabled());
    // Ticks the boxes all at once; ratings 2 and 4 have no common value, so no rating record may
    // turn up among the items to apply.
    panel.switchAllApplyToAllCheckboxState(1);
    for (const QVariantMap& record : panel.getApplyAllItems().value_or(QList<QVariantMap>()))
        EXPECT_NE(record.value(DQApplyAllMapKey), u"rating"_s) << "check-all ticked the differing ratings";
    panel.switchAllApplyToAllCheckboxState(0);
    // Looked up again after the two switches, so the test does not rely on the earlier cell still
    // being the one in use.
    rating = cellAt<DQCollectionViewPopBtnEditItem>(panel, 19);
    // The combo's own index is not set here, so the 2 written to both files comes from the index
    // the signal carries.
    emit rating->pbtnEditor()->activated(2);
    EXPECT_EQ(valuesOf(files, u"rating"_s), QStringList({u"2"_s, u"2"_s}));
    EXPECT_TRUE(rating->chkApplyAll()->isEnabled());
}

TEST_F(AdditionalCellsTest, BlankRatingOnAnEmptyValueWritesZero)
{
    show({makeFile({})});
    auto* rating = cellAt<DQCollectionViewPopBtnEditItem>(panel, 19);
    // The blank entry already shows for an empty value, yet picking it stores 0. Picking it once
    // more must leave 0 as it is.
    emit rating->pbtnEditor()->activated(0);
    EXPECT_EQ(files.first()->getter(u"rating"_s), u"0"_s);
    emit rating->pbtnEditor()->activated(0);
    EXPECT_EQ(files.first()->getter(u"rating"_s), u"0"_s);
}

TEST_F(AdditionalCellsTest, CompilationBoxGoesFromMixedToOnToOff)
{
    show({makeFile({{u"partOfCompilation"_s, u"1"_s}}), makeFile({{u"partOfCompilation"_s, u""_s}})});
    auto* flag = cellAt<DQCollectionViewCheckboxEditItem>(panel, 20);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->lblTitle()->text(), u"Album is a compilation of songs by various artists:"_s);
    // One file has 1 and the other an empty value, so the box can show neither on nor off.
    EXPECT_EQ(flag->chkPodcast()->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(flag->chkApplyAll()->isEnabled());
    // The first click settles a mixed box as on and writes 1 to both files, also to the one that
    // was empty.
    flag->chkPodcast()->click();
    EXPECT_EQ(flag->chkPodcast()->checkState(), Qt::Checked);
    EXPECT_EQ(valuesOf(files, u"partOfCompilation"_s), QStringList({u"1"_s, u"1"_s}));
    flag->chkPodcast()->click();
    EXPECT_EQ(flag->chkPodcast()->checkState(), Qt::Unchecked);
    // Off is stored as an empty value, not as 0.
    EXPECT_EQ(valuesOf(files, u"partOfCompilation"_s), QStringList({u""_s, u""_s}));
}

TEST_F(AdditionalCellsTest, ListChangeRebuildsOnlyTheNamedList)
{
    show({makeFile({{u"mood"_s, u"Sad"_s}})});
    auto* mood = cellAt<DQCollectionViewComboxEditItem>(panel, 9);
    auto* media = cellAt<DQCollectionViewComboxEditItem>(panel, 17);
    // Both checks stand before the shared lists are changed, because a failed ASSERT leaves the
    // test at once and would skip putting the lists back.
    ASSERT_NE(mood, nullptr);
    ASSERT_NE(media, nullptr);
    DQItemsListCustomMgr& lists = DQItemsListCustomMgr::sharedMgr();
    // The manager is shared by all tests in the process, so its lists are kept here and restored
    // near the end.
    const QStringList moods = lists.aryMood();
    const QStringList kinds = lists.aryMediaKind();
    // Both lists change before any notice is sent. The number of entries in a combo thus shows
    // whether that combo was rebuilt.
    lists.setAryMood({u"Calm"_s});
    lists.setAryMediaKind({u"Clip"_s});
    auto& center = platform::NotificationCenter::defaultCenter();
    // A notice that names no list rebuilds nothing, so the mood combo keeps its earlier entries.
    center.post(DQCustomListItemsChangedNotification, nullptr, {});
    EXPECT_EQ(mood->pbtnEditor()->count(), moods.size());
    center.post(DQCustomListItemsChangedNotification, nullptr, {{DQCustomListNotiUInfoKey, u"mood"_s}});
    EXPECT_EQ(mood->pbtnEditor()->count(), 1);
    // Sad is not in the new list, which holds Calm alone, but the file's value must survive the
    // rebuild in the field.
    EXPECT_EQ(mood->pbtnEditor()->currentText(), u"Sad"_s);
    EXPECT_EQ(media->pbtnEditor()->count(), kinds.size());
    center.post(DQCustomListItemsChangedNotification, nullptr, {{DQCustomListNotiUInfoKey, u"mediakind"_s}});
    EXPECT_EQ(media->pbtnEditor()->itemText(0), u"Clip"_s);
    lists.setAryMood(moods);
    lists.setAryMediaKind(kinds);
    // Rebuilding the entries must not count as an edit, even though the file's mood is missing
    // from the list that was shown.
    EXPECT_EQ(files.first()->getter(u"mood"_s), u"Sad"_s);
    EXPECT_FALSE(files.first()->isDirty());
}

} // namespace
