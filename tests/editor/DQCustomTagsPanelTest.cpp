#include "EditorTestSupport.h"

#include "Editor/DQCustomTagsViewCtl.h"
#include "Editor/DQEditorNotifications.h"
#include "engine/ZORMp3TagSettings.h"
#include "tests/common/AudioFileTestAccess.h"
#include "tests/common/ScriptedPrompter.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTableView>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

using TagDic = ZORAudioFile::TagDic;

// Builds a file whose tags look as if they had just been read. The dictionaries are set first and
// resetOriginalInfos() comes last, so that the setup itself does not count as an edit; tests that
// expect isDirty() to be false rely on this order. Leaving out both dictionaries gives a file
// without custom tags.
ZORAudioFilePtr fileOfKind(qint32 fileType, const TagDic& text = {}, const TagDic& urls = {})
{
    ZORAudioFilePtr file = makeFile({}, QStringLiteral("/music/file"), fileType);
    asRead(*file).setDicCustomTags(text);
    asRead(*file).setDicURLCustomTags(urls);
    file->resetOriginalInfos();
    return file;
}

// Lets a test choose how many files the library claims to show. The panel takes the state of its
// add button from this number: with 0 the button is disabled even though files are loaded in the
// panel.
class ShownFiles : public DQCustomTagsMainCtl {
public:
    qsizetype libraryShownFileCount() const override { return count; }
    qsizetype count = 1;
};

class CustomTagsPanelTest : public PanelTest<DQCustomTagsViewCtl> {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        panel.setMainCtl(&library);
    }
    // Finds the column by its identifier, so tests do not depend on column order. A misspelled
    // identifier makes indexOf return -1 and the result an invalid index, which reads as empty
    // data rather than failing by itself.
    QModelIndex cell(int row, const char* column) const
    {
        return panel.tableView()->model()->index(
            row, int(DQCustomTagsViewCtl::ColumnIdentifiers.indexOf(QString::fromUtf8(column))));
    }
    // Replaces the selection with whole rows. The list must not be empty, because its first entry
    // also becomes the current row.
    void selectRows(const QList<int>& rows)
    {
        QItemSelectionModel* selection = panel.tableView()->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(cell(row, "tagkey"), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // NoUpdate moves the current index without touching the selection just built; a selecting
        // flag here could reduce several rows to one.
        selection->setCurrentIndex(cell(rows.first(), "tagkey"), QItemSelectionModel::NoUpdate);
    }
    // Opens the popover for a new field and finishes it with these entries.
    void add(const QString& name, const QString& value, int type = 0)
    {
        // Opening comes first on each call, so a second add() also works while the popover is
        // still up after a refused entry. Type 0 is the text kind and 1 the web kind. The entry is
        // checked in doneClicked(), and a refusal shows up in prompter.asked.
        panel.addTagClicked(panel.btnAddTag());
        panel.inputCtl()->lblTagKey()->setText(name);
        panel.inputCtl()->txtViewValue()->setPlainText(value);
        panel.inputCtl()->pbtnType()->setCurrentIndex(type);
        panel.inputCtl()->doneClicked();
    }

    ShownFiles library;
    testsupport::ScriptedPrompter prompter;
};

// Two text names and one URL name merge into three rows, with the URL row last. MOOD2 exists in
// the first file only, which counts as differing: its cell text is empty and the flag under
// Qt::UserRole + 1 is set. SAME and SITE agree in both files and show their value.
TEST_F(CustomTagsPanelTest, RowsShowNameValueAndKindWithThePlaceholderForDifferingValues)
{
    show({fileOfKind(ZORFileTypeMPEG, {{u"MOOD2"_s, u"calm"_s}, {u"SAME"_s, u"x"_s}},
                     {{u"SITE"_s, u"http://a.invalid/"_s}}),
          fileOfKind(ZORFileTypeMPEG, {{u"SAME"_s, u"x"_s}}, {{u"SITE"_s, u"http://a.invalid/"_s}})});
    QAbstractItemModel* model = panel.tableView()->model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(cell(0, "tagkey").data().toString(), QStringLiteral("MOOD2"));
    EXPECT_EQ(cell(0, "tagvalue").data().toString(), QString());
    EXPECT_TRUE(cell(0, "tagvalue").data(Qt::UserRole + 1).toBool());
    EXPECT_EQ(cell(1, "tagvalue").data().toString(), QStringLiteral("x"));
    EXPECT_EQ(cell(1, "tagtype").data().toString(), QStringLiteral("Normal Text"));
    EXPECT_EQ(cell(2, "tagtype").data().toString(), QStringLiteral("Web Url"));
    EXPECT_EQ(cell(2, "tagcheck").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(panel.btnAddTag()->isEnabled());
    EXPECT_FALSE(panel.btnRemoveTag()->isEnabled());
    library.count = 0;
    // The files are shown again because the button state is worked out anew on show(); changing
    // the count alone is not relied on.
    show(files);
    EXPECT_FALSE(panel.btnAddTag()->isEnabled());
}

// Row 0 differs between the files, so there is no single value to apply: ticking it prompts and
// leaves it unchecked. Rows 1 and 2 can be ticked, and their records come back in two lists, SAME
// among the text items and SITE among the URL items.
TEST_F(CustomTagsPanelTest, ApplyToAllIsRefusedForDifferingValuesAndSplitsTheRecordsByKind)
{
    show({fileOfKind(ZORFileTypeMPEG, {{u"MOOD2"_s, u"calm"_s}, {u"SAME"_s, u"x"_s}},
                     {{u"SITE"_s, u"http://a.invalid/"_s}}),
          fileOfKind(ZORFileTypeMPEG, {{u"SAME"_s, u"x"_s}}, {{u"SITE"_s, u"http://a.invalid/"_s}})});
    QAbstractItemModel* model = panel.tableView()->model();
    model->setData(cell(0, "tagcheck"), Qt::Checked, Qt::CheckStateRole);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message, QStringLiteral("\"Apply to all\" is not valid for Multiple Values!"));
    EXPECT_EQ(cell(0, "tagcheck").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);

    // Passing 1 ticks the rows that allow it and skips row 0, while 0 clears the ticks again,
    // which empties both lists.
    panel.switchAllApplyToAllCheckboxState(1);
    EXPECT_EQ(cell(0, "tagcheck").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(*panel.getApplyAllItems(),
              (QList<QVariantMap>{{{DQApplyAllMapKey, u"SAME"_s}, {DQApplyAllStringKey, u"x"_s}}}));
    EXPECT_EQ(panel.getURLCusApplyAllItems(),
              (QList<QVariantMap>{{{DQApplyAllMapKey, u"SITE"_s}, {DQApplyAllStringKey, u"http://a.invalid/"_s}}}));
    panel.switchAllApplyToAllCheckboxState(0);
    EXPECT_TRUE(panel.getApplyAllItems()->isEmpty());
    EXPECT_TRUE(panel.getURLCusApplyAllItems().isEmpty());
}

TEST_F(CustomTagsPanelTest, AnEditorClosedWithoutAChangeWritesNothing)
{
    show({fileOfKind(ZORFileTypeMPEG, {{u"MOOD2"_s, u"calm"_s}, {u"SAME"_s, u"x"_s}}),
          fileOfKind(ZORFileTypeMPEG, {{u"SAME"_s, u"x"_s}})});
    QAbstractItemModel* model = panel.tableView()->model();
    // An editor opened on a differing row starts empty, so committing an empty string equals no
    // change. Writing it would wipe "calm" in the first file. Row 1 gets the same treatment with
    // its own value "x"; only the later "y" is a real edit, and it reaches both files.
    model->setData(cell(0, "tagvalue"), QString(), Qt::EditRole);
    model->setData(cell(1, "tagvalue"), QStringLiteral("x"), Qt::EditRole);
    for (const ZORAudioFilePtr& file : files)
        EXPECT_FALSE(file->isDirty());
    EXPECT_FALSE(panel.groupIsDirty());
    model->setData(cell(1, "tagvalue"), QStringLiteral("y"), Qt::EditRole);
    for (const ZORAudioFilePtr& file : files)
        EXPECT_EQ(file->dicCustomTags().value(u"SAME"_s), QStringLiteral("y"));
    EXPECT_TRUE(panel.groupIsDirty());
}

TEST_F(CustomTagsPanelTest, AddingWritesEveryFileAndAnEmptyNameIsRefused)
{
    show({fileOfKind(ZORFileTypeMPEG), fileOfKind(ZORFileTypeMPEG)});
    // Counts the forced refresh notifications. A refused entry must post none, and an accepted one
    // posts a single notification for the whole group, not one per file.
    int forced = 0;
    platform::ScopedObserver observer(DQEditorForceUpdateTabViewItemNotification, nullptr,
                                      [&forced](const platform::Notification&) { ++forced; });
    add(QString(), QStringLiteral("v"));
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.first().message, QStringLiteral("The \"Tag Key\" is required!"));
    EXPECT_TRUE(panel.popOver()->isVisible());
    EXPECT_EQ(forced, 0);

    add(QStringLiteral("MOOD2"), QStringLiteral("calm"));
    EXPECT_FALSE(panel.popOver()->isVisible());
    for (const ZORAudioFilePtr& file : files)
        EXPECT_EQ(file->dicCustomTags(), (TagDic{{u"MOOD2"_s, u"calm"_s}}));
    EXPECT_EQ(panel.tableView()->model()->rowCount(), 1);
    EXPECT_EQ(forced, 1);
    EXPECT_TRUE(panel.groupIsDirty());
}

// MOOD2 is "calm" in one file and absent in the other. The popover therefore locks the name,
// leaves the value empty and disables the kind choice. Pressing done on that untouched empty value
// must neither clear "calm" nor create the key in the second file.
TEST_F(CustomTagsPanelTest, EditingARowWhoseValuesDifferOffersNoKindAndLeftUntouchedChangesNothing)
{
    show({fileOfKind(ZORFileTypeMPEG, {{u"MOOD2"_s, u"calm"_s}}), fileOfKind(ZORFileTypeMPEG)});
    selectRows({0});
    panel.tableDoubleClicked();
    ASSERT_TRUE(panel.popOver()->isVisible());
    EXPECT_EQ(panel.inputCtl()->lblTagKey()->text(), QStringLiteral("MOOD2"));
    EXPECT_TRUE(panel.inputCtl()->lblTagKey()->isReadOnly());
    EXPECT_TRUE(panel.inputCtl()->txtViewValue()->toPlainText().isEmpty());
    EXPECT_FALSE(panel.inputCtl()->pbtnType()->isEnabled());
    panel.inputCtl()->doneClicked();
    EXPECT_FALSE(panel.popOver()->isVisible());
    EXPECT_EQ(files.at(0)->dicCustomTags().value(u"MOOD2"_s), QStringLiteral("calm"));
    EXPECT_FALSE(files.at(1)->dicCustomTags().contains(u"MOOD2"_s));
    EXPECT_EQ(panel.tableView()->model()->rowCount(), 1);
}

// Switching HOME from text to web does not move the tag: the value is written to the URL
// dictionary and the text entry stays. The same name then fills two rows, one per kind.
TEST_F(CustomTagsPanelTest, ChangingTheKindAddsAWebTagBesideTheTextTag)
{
    show({fileOfKind(ZORFileTypeMPEG, {{u"HOME"_s, u"text"_s}})});
    selectRows({0});
    panel.tableDoubleClicked();
    EXPECT_TRUE(panel.inputCtl()->pbtnType()->isEnabled());
    EXPECT_EQ(panel.inputCtl()->pbtnType()->currentIndex(), 0);
    panel.inputCtl()->pbtnType()->setCurrentIndex(1);
    panel.inputCtl()->doneClicked();
    EXPECT_EQ(files.first()->dicCustomTags().value(u"HOME"_s), QStringLiteral("text"));
    EXPECT_EQ(files.first()->dicURLCustomTags().value(u"HOME"_s), QStringLiteral("text"));
    EXPECT_EQ(panel.tableView()->model()->rowCount(), 2);
}

// Removal keeps the key and sets its value to an empty string, and the row disappears from the
// table. The second file has only A, so it must gain no empty B. Of the three rows, just C
// remains.
TEST_F(CustomTagsPanelTest, RemovingTwoRowsEmptiesThemInEveryFileThatHasThem)
{
    show({fileOfKind(ZORFileTypeMPEG, {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}, {u"C"_s, u"3"_s}}),
          fileOfKind(ZORFileTypeMPEG, {{u"A"_s, u"1"_s}})});
    selectRows({0, 1});
    EXPECT_TRUE(panel.btnRemoveTag()->isEnabled());
    panel.removeTagClicked();
    EXPECT_EQ(files.at(0)->dicCustomTags(), (TagDic{{u"A"_s, u""_s}, {u"B"_s, u""_s}, {u"C"_s, u"3"_s}}));
    EXPECT_EQ(files.at(1)->dicCustomTags(), (TagDic{{u"A"_s, u""_s}}));
    EXPECT_EQ(panel.tableView()->model()->rowCount(), 1);
}

// One situation for the remove button. The lists hold row numbers, where rows 0, 1 and 2 are A, B
// and C, and left holds the tags that still have a value afterwards.
struct RemoveCase {
    const char* what;
    QList<int> ticked;
    QList<int> selected;
    TagDic left;
};

// GoogleTest finds this overload through the namespace of the parameter type, and a failure then
// shows the label instead of raw bytes.
void PrintTo(const RemoveCase& c, std::ostream* os)
{
    *os << c.what;
}

class CustomTagsRemoveRule : public CustomTagsPanelTest, public ::testing::WithParamInterface<RemoveCase> {};

// Ticked rows win over selected ones, and the selection counts only when nothing is ticked. The
// click handler is called even when the button is disabled, so the case with neither also proves
// that the handler then changes nothing.
TEST_P(CustomTagsRemoveRule, MinusTakesTheTickedRowsElseTheSelectedOnes)
{
    show({fileOfKind(ZORFileTypeMPEG, {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}, {u"C"_s, u"3"_s}})});
    for (int row : GetParam().ticked)
        ASSERT_TRUE(panel.tableView()->model()->setData(cell(row, "tagcheck"), Qt::Checked, Qt::CheckStateRole));
    // The guard is needed because selectRows() takes the first entry of its list.
    if (!GetParam().selected.isEmpty())
        selectRows(GetParam().selected);
    EXPECT_EQ(panel.btnRemoveTag()->isEnabled(), !GetParam().ticked.isEmpty() || !GetParam().selected.isEmpty());
    panel.removeTagClicked();
    TagDic left = files.first()->dicCustomTags();
    // Removed tags stay in the dictionary with an empty value, so they are dropped here before the
    // comparison with the expected rest.
    left.removeIf([](const auto& entry) { return entry.value().isEmpty(); });
    EXPECT_EQ(left, GetParam().left);
}

// In the second case rows 0 and 2 are ticked and row 1 is selected: A and C go, while B survives
// although it is the selected one.
INSTANTIATE_TEST_SUITE_P(
    Rows, CustomTagsRemoveRule,
    ::testing::Values(
        RemoveCase{"one selected", {}, {1}, {{u"A"_s, u"1"_s}, {u"C"_s, u"3"_s}}},
        RemoveCase{"two ticked, another selected", {0, 2}, {1}, {{u"B"_s, u"2"_s}}},
        RemoveCase{"one ticked, nothing selected", {2}, {}, {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}}},
        RemoveCase{"nothing ticked or selected", {}, {}, {{u"A"_s, u"1"_s}, {u"B"_s, u"2"_s}, {u"C"_s, u"3"_s}}}));

// Return in the name field acts like done: it stores the entry and hides the view. Escape hides it
// too but drops what was typed. The input controller pointer is fetched once and stays in use when
// the popover opens a second time.
TEST_F(CustomTagsPanelTest, EnterInTheNameFieldAddsTheField)
{
    show({fileOfKind(ZORFileTypeMPEG)});
    panel.addTagClicked(panel.btnAddTag());
    DQInputCustomTagViewCtl* input = panel.inputCtl();
    EXPECT_TRUE(input->view()->isVisible());
    input->lblTagKey()->setText(QStringLiteral("MOOD"));
    input->txtViewValue()->setPlainText(QStringLiteral("calm"));
    QTest::keyClick(input->lblTagKey(), Qt::Key_Return);
    EXPECT_EQ(files.first()->dicCustomTags().value(u"MOOD"_s), QStringLiteral("calm"));
    EXPECT_FALSE(input->view()->isVisible());
    panel.addTagClicked(panel.btnAddTag());
    input->lblTagKey()->setText(QStringLiteral("OTHER"));
    QTest::keyClick(input->lblTagKey(), Qt::Key_Escape);
    EXPECT_FALSE(input->view()->isVisible());
    EXPECT_FALSE(files.first()->dicCustomTags().contains(u"OTHER"_s));
}

// The group decides, not the single file: MPEG, AIFF and WAV together still offer the web kind,
// one FLAC file among them withdraws it, and an empty group counts as offering it.
TEST_F(CustomTagsPanelTest, TheWebKindIsOfferedOnlyForID3v2Files)
{
    // The popover is opened once before its controller is taken, and the reference is then kept
    // across the following show() calls.
    DQInputCustomTagViewCtl& input = *[this] {
        panel.addTagClicked(nullptr);
        return panel.inputCtl();
    }();
    show({});
    EXPECT_TRUE(input.isMP3File());
    show({fileOfKind(ZORFileTypeMPEG), fileOfKind(ZORFileTypeAIFF), fileOfKind(ZORFileTypeWAV)});
    EXPECT_TRUE(input.isMP3File());
    // setTagKey() is called again after each change of files, before the kind box is checked. When
    // the web kind is withdrawn, the box is disabled and rests on index 0, the text kind.
    input.setTagKey(QStringLiteral("X"), QStringLiteral("v"));
    EXPECT_TRUE(input.pbtnType()->isEnabled());
    EXPECT_EQ(input.pbtnType()->itemText(1), QStringLiteral("Web Url"));
    show({fileOfKind(ZORFileTypeMPEG), fileOfKind(ZORFileTypeFLAC)});
    EXPECT_FALSE(input.isMP3File());
    input.setTagKey(QStringLiteral("X"), QStringLiteral("v"));
    EXPECT_FALSE(input.pbtnType()->isEnabled());
    EXPECT_EQ(input.pbtnType()->currentIndex(), 0);
}

// A tag name tried on one file kind. flacFormat is the value given to the shared FLAC setting
// before the entry, and refused tells whether the name must be turned down.
struct ConflictCase {
    const char* name;
    qint32 fileType;
    qint64 flacFormat;
    bool refused;
};

void PrintTo(const ConflictCase& c, std::ostream* os)
{
    *os << c.name << " on kind " << c.fileType << (c.refused ? " refused" : " accepted");
}

class CustomTagsConflictTest : public CustomTagsPanelTest, public ::testing::WithParamInterface<ConflictCase> {
protected:
    // The settings object is shared by the whole process, so the FLAC format goes back to 0 to
    // keep one case from changing the outcome of later tests.
    void TearDown() override { ZORMp3TagSettings::sharedSettings().setPreferedFlacTagFmt(0); }
};

// The FLAC setting is applied before the file is shown and the name entered, since it takes part
// in the decision. A refused name must prompt once, write nothing and leave the popover open for
// another try; an accepted one is stored without a prompt.
TEST_P(CustomTagsConflictTest, StandardNamesOfTheFilesFormatsAreRefused)
{
    ZORMp3TagSettings::sharedSettings().setPreferedFlacTagFmt(GetParam().flacFormat);
    show({fileOfKind(GetParam().fileType)});
    add(QString::fromUtf8(GetParam().name), QStringLiteral("v"));
    if (GetParam().refused) {
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked.first().message,
                  QStringLiteral("The \"Tag Key\" you input \"%1\" is confict with standardized tags,Please enter a new "
                                 "\"Tag Key\"!")
                      .arg(QString::fromUtf8(GetParam().name)));
        EXPECT_TRUE(files.first()->dicCustomTags().isEmpty());
        EXPECT_TRUE(panel.popOver()->isVisible());
    } else {
        EXPECT_TRUE(prompter.asked.isEmpty());
        EXPECT_EQ(files.first()->dicCustomTags().value(QString::fromUtf8(GetParam().name)), QStringLiteral("v"));
    }
}

// The same name can be standard in one format and free in another. TIT2 is refused for MPEG but
// accepted for MP4, and lower-case tit2 is accepted for MPEG, so case matters there. For FLAC the
// setting decides: title is refused with 1 and accepted with 0. Album and album are refused for
// APE and MPC.
INSTANTIATE_TEST_SUITE_P(Table, CustomTagsConflictTest,
                         ::testing::Values(ConflictCase{"TIT2", ZORFileTypeMPEG, 0, true},
                                           ConflictCase{"tit2", ZORFileTypeMPEG, 0, false},
                                           ConflictCase{"TIT2", ZORFileTypeMP4, 0, false},
                                           ConflictCase{"title", ZORFileTypeMPEG, 0, false},
                                           ConflictCase{"title", ZORFileTypeFLAC, 1, true},
                                           ConflictCase{"title", ZORFileTypeFLAC, 0, false},
                                           ConflictCase{"Artist", ZORFileTypeOgg, 0, true},
                                           ConflictCase{"Album", ZORFileTypeAPE, 0, true},
                                           ConflictCase{"album", ZORFileTypeMPC, 0, true},
                                           ConflictCase{"\u00a9nam", ZORFileTypeMP4, 0, true},
                                           ConflictCase{"MOOD2", ZORFileTypeOgg, 0, false}));

// A name a file's tag format cannot keep, and a part of the reason shown; accepted when empty.
struct UnstorableNameCase {
    // Becomes part of the GoogleTest name through the generator below, so it must be unique and
    // made of letters, digits or underscores. The name typed into the popover is tagName.
    const char* name;
    const char* tagName;
    qint32 fileType;
    const char* reason;
};

class CustomTagsUnstorableNameTest : public CustomTagsPanelTest,
                                     public ::testing::WithParamInterface<UnstorableNameCase> {};

// The reason is compared as a part of the message, so its surrounding wording may change without
// breaking the cases. A refusal leaves the file without custom tags and the popover open.
TEST_P(CustomTagsUnstorableNameTest, IsRefusedAtEntryWithTheReason)
{
    const UnstorableNameCase& c = GetParam();
    show({fileOfKind(c.fileType)});
    const QString name = QString::fromUtf8(c.tagName);
    add(name, QStringLiteral("v"));
    // An empty reason marks a name that must be stored as typed, without any prompt.
    if (*c.reason == '\0') {
        EXPECT_TRUE(prompter.asked.isEmpty());
        EXPECT_EQ(files.first()->dicCustomTags().value(name), QStringLiteral("v"));
        return;
    }
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_TRUE(prompter.asked.first().message.contains(QString::fromUtf8(c.reason)))
        << prompter.asked.first().message.toStdString();
    EXPECT_TRUE(files.first()->dicCustomTags().isEmpty());
    EXPECT_TRUE(panel.popOver()->isVisible());
}

// For MP4, "a:b:c" has two colons but is still refused because its first part is not "----", while
// a name without colons passes. "X" is too short for APE, and "tag" is refused there despite its
// valid length. The accented name fails for MPC yet is accepted for MPEG, where a tab is what gets
// refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CustomTagsUnstorableNameTest,
    ::testing::Values(UnstorableNameCase{"Mp4TwoColons", "a:b:c", ZORFileTypeMP4, "----:mean:name"},
                      UnstorableNameCase{"Mp4OneColon", "mean:name", ZORFileTypeMP4, "with exactly two colons"},
                      UnstorableNameCase{"Mp4Freeform", "----:org.example:MOOD", ZORFileTypeMP4, ""},
                      UnstorableNameCase{"Mp4Plain", "MOOD", ZORFileTypeMP4, ""},
                      UnstorableNameCase{"ApeOneLetter", "X", ZORFileTypeAPE, "2 to 255 plain ASCII"},
                      UnstorableNameCase{"ApeReserved", "tag", ZORFileTypeAPE, "other than"},
                      UnstorableNameCase{"ApeAccent", "Humeur\u00e9", ZORFileTypeMPC, "plain ASCII"},
                      UnstorableNameCase{"VorbisEquals", "A=B", ZORFileTypeOgg, "without \u201c=\u201d"},
                      UnstorableNameCase{"VorbisTilde", "A~B", ZORFileTypeOgg, "without"},
                      UnstorableNameCase{"Id3ControlCharacter", "A\tB", ZORFileTypeMPEG, "control characters"},
                      UnstorableNameCase{"Id3Accent", "Humeur\u00e9", ZORFileTypeMPEG, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
