/*
 * Tests find and replace over tag values on three levels: the engine's matching and replacing, the
 * pane that shows its results, and the library that selects the file of a hit. The engine turns
 * files and a find text into hits grouped by file, and replaceHit looks for the text again in the
 * current value before it writes. The pane runs searches on a worker and takes in the results
 * through the event loop, so its tests spin until a state is reached. Pane, library and panels are
 * linked by notifications, which the tests observe or post themselves.
 */
#include "DQInterfaceConfig/DQInterfaceBridge.h"
#include "DQInterfaceConfig/DQInterfaceConfig.h"
#include "DQInterfaceConfig/DQInterfaceReport.h"
#include "Editor/DQStandardTagsTransformer.h"
#include "Editor/DQTagsTransformerDataSource.h"
#include "app/core/DQAppNotifications.h"
#include "engine/ZORTagMap.h"
#include "library/DQFindAndReplaceViewCtl.h"
#include "library/DQFindReplaceEngine.h"
#include "library/DQLibraryViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Workers.h"
#include "tests/common/ScriptedPrompter.h"
#include "tests/common/TestSupport.h"
#include "tests/library/LibraryTestFiles.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using Engine = DQFindReplaceEngine;

// The three maps are the main tags, the custom text tags and the custom URL tags, which the engine
// reports as three separate sources. The name matters as well, since the pane shows it on the
// file's row.
ZORAudioFilePtr fileWith(const QString& name, const QMap<QString, QString>& tags, const QMap<QString, QString>& custom = {},
                         const QMap<QString, QString>& urls = {})
{
    return librarytest::makeFile(QStringLiteral("/nowhere/") + name, tags, custom, urls);
}

// A wrong hit count is recorded but does not stop the test. With no hit, value(0) gives a null
// pointer, so callers assert the result before they use it.
DQFRResultItemPtr onlyHit(const ZORAudioFilePtr& file, const QString& find, DQFindOptions options = {})
{
    const QList<DQFRResultItemPtr> hits = Engine::findTextInAudio(find, file, options);
    EXPECT_EQ(hits.size(), 1);
    return hits.value(0);
}

struct CaseRow {
    bool caseInsensitive;
    // Location and length, counted in UTF-16 units.
    DQRange expected;
};

class CaseTable : public ::testing::TestWithParam<CaseRow> {};

// In "Abcabc" an exact search for "abc" passes over the capital A and lands at 3, while ignoring
// case gives 0.
TEST_P(CaseTable, TheHitLiesAtTheFirstOccurrenceTheCaseRuleAllows)
{
    const auto file = fileWith(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("Abcabc")}});
    const DQFRResultItemPtr hit = onlyHit(file, QStringLiteral("abc"), {GetParam().caseInsensitive, false});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->foundRg(), GetParam().expected);
    // Holds in both rows: findValue is the text as searched for, even where the value spells it
    // "Abc".
    EXPECT_EQ(hit->findValue(), QStringLiteral("abc"));
    EXPECT_EQ(hit->srcValue(), QStringLiteral("Abcabc"));
    EXPECT_FALSE(hit->replaced());
}

INSTANTIATE_TEST_SUITE_P(FindReplace, CaseTable, ::testing::Values(CaseRow{false, {3, 3}}, CaseRow{true, {0, 3}}),
                         [](const auto& info) {
                             return std::string(info.param.caseInsensitive ? "IgnoringCase" : "Exact");
                         });

TEST(FindReplaceEngine, AnExpressionLocatesTheFirstPlainOccurrenceOfWhatItMatched)
{
    const auto file = fileWith(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("ab ab")}});
    const DQFindOptions regex{false, true};
    // The expression matches the b at index 4, but what is passed on is the matched text, "b", not
    // its place. The hit is then set at the first plain "b" of the value, index 1, and the replace
    // changes that one, giving "aX ab".
    EXPECT_EQ(Engine::firstMatchString(QStringLiteral("ab ab"), QStringLiteral("b$"), false), QStringLiteral("b"));
    const DQFRResultItemPtr hit = onlyHit(file, QStringLiteral("b$"), regex);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->foundRg(), (DQRange{1, 1}));
    EXPECT_TRUE(Engine::replaceHit(*hit, QStringLiteral("b$"), QStringLiteral("X"), regex));
    const QString replaced = QStringLiteral("aX ab");
    EXPECT_EQ(file->dicReadInfo().value(QStringLiteral("title")), replaced);
    EXPECT_TRUE(file->isDirty());
}

// One hit can be replaced repeatedly, as the text is looked up anew in the value. Searching "a",
// "aaa" becomes "baa" with the change at 0, then "bba" with the change at 1.
TEST(FindReplaceEngine, EachReplaceChangesTheFirstOccurrenceOfTheValueAsItIsThen)
{
    const auto file = fileWith(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("aaa")}});
    const DQFRResultItemPtr hit = onlyHit(file, QStringLiteral("a"));
    ASSERT_TRUE(hit);
    EXPECT_TRUE(Engine::replaceHit(*hit, QStringLiteral("a"), QStringLiteral("b"), {}));
    EXPECT_EQ(file->dicReadInfo().value(QStringLiteral("title")), QStringLiteral("baa"));
    EXPECT_TRUE(hit->replaced());
    // After a replace the result range covers the inserted text, here the "b" at 0.
    EXPECT_EQ(hit->resultFoundRange(), (DQRange{0, 1}));
    EXPECT_EQ(hit->resultFoundValue(), QStringLiteral("b"));
    EXPECT_TRUE(Engine::replaceHit(*hit, QStringLiteral("a"), QStringLiteral("b"), {}));
    EXPECT_EQ(file->dicReadInfo().value(QStringLiteral("title")), QStringLiteral("bba"));
}

// Long texts, which the value maps hold as UTF-8, are found and replaced at the same places as
// any other: ranges count UTF-16 units, an emoji two of them.
TEST(FindReplaceEngine, ALongLyricAndCustomTagAreFoundAndReplacedInPlace)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The b and e of the first word are written as escapes because a hex escape takes in all hex
    // digits that follow; plain letters would be read as part of \xBC. One repeat is 14 UTF-16
    // units but 17 UTF-8 bytes, so "Line" starts at unit 40 * 14 + 9 = 569, while a byte offset
    // would be 689.
    const QString lyric = (QString::fromUtf8("\xC3\xBC\x62\x65r ") + emoji + QStringLiteral(" words\n")).repeated(40)
        + QStringLiteral("the last Line");
    const auto file
        = fileWith(QStringLiteral("a.mp3"), {{QStringLiteral("lyric"), lyric}}, {{QStringLiteral("NOTES"), lyric}});
    // Makes sure the value is really held in the compact form; otherwise the test could pass
    // without touching the conversion between bytes and UTF-16 ranges.
    ASSERT_TRUE(file->dicReadInfo().value(QStringLiteral("lyric")).isCompact());
    const QList<DQFRResultItemPtr> hits = Engine::findTextInAudio(QStringLiteral("line"), file, {true, false});
    ASSERT_EQ(hits.size(), 2);
    const qsizetype at = lyric.indexOf(QStringLiteral("Line"));
    for (const DQFRResultItemPtr& hit : hits)
        EXPECT_EQ(hit->resultFoundRange(), (DQRange{at, 4}));
    for (const DQFRResultItemPtr& hit : hits)
        EXPECT_TRUE(Engine::replaceHit(*hit, QStringLiteral("line"), emoji, {true, false}));
    // The expected text is built independently of the engine: four units go out at the found place
    // and the two units of the emoji come in.
    QString replaced = lyric;
    replaced.replace(at, 4, emoji);
    EXPECT_EQ(file->lyric(), replaced);
    EXPECT_EQ(file->dicCustomTags().value(QStringLiteral("NOTES")), replaced);
    EXPECT_TRUE(file->isDirty());
}

TEST(FindReplaceEngine, TheReplaceTextIsInsertedLiterally)
{
    // The replace text looks like a group reference in both common notations, $1 and \1. The
    // expression "(b)" does have a group 1, so an expansion would show up as "b" in the result
    // instead of the literal characters.
    for (const DQFindOptions options : {DQFindOptions{false, false}, DQFindOptions{false, true}}) {
        const QString find = options.useRegular ? QStringLiteral("(b)") : QStringLiteral("b");
        const auto file = fileWith(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("abc")}});
        const DQFRResultItemPtr hit = onlyHit(file, find, options);
        ASSERT_TRUE(hit);
        Engine::replaceHit(*hit, find, QStringLiteral("$1\\1"), options);
        EXPECT_EQ(file->dicReadInfo().value(QStringLiteral("title")), QStringLiteral("a$1\\1c"));
    }
}

TEST(FindReplaceEngine, AnInvalidExpressionFindsNothingAndSaysWhy)
{
    const auto file = fileWith(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("a(b")}});
    QString error;
    // A null string alone could also mean no match, so the error text is what tells an invalid
    // expression apart.
    EXPECT_EQ(Engine::firstMatchString(QStringLiteral("a(b"), QStringLiteral("("), false, &error), QString());
    EXPECT_FALSE(error.isEmpty());
    const DQFindResult result = Engine::search({file}, QStringLiteral("("), {false, true});
    EXPECT_TRUE(result.entries.isEmpty());
    EXPECT_EQ(result.error, error);
    EXPECT_EQ(Engine::resultLabel(result), QStringLiteral("Invalid expression: ") + error);
    // The same "(" with the default options is ordinary text and is found in "a(b".
    EXPECT_EQ(Engine::search({file}, QStringLiteral("("), {}).hitCount(), 1) << "plain text has no syntax";
}

TEST(FindReplaceEngine, ATextTagAndAURLTagOfOneNameAreReplacedApart)
{
    const QString name = QStringLiteral("SITE");
    // Both maps use the key SITE, so the key alone cannot say which value a hit belongs to. Its
    // source does, and replaceHit has to write to the map that the source names.
    const auto file = fileWith(QStringLiteral("a.mp3"), {}, {{name, QStringLiteral("foo foo")}},
                               {{name, QStringLiteral("http://foo/foo")}});
    const QList<DQFRResultItemPtr> hits = Engine::findTextInAudio(QStringLiteral("foo"), file, {});
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits.at(0)->source(), DQFRSource::CustomTags);
    EXPECT_EQ(hits.at(1)->source(), DQFRSource::URLCustomTags);
    // The value holds "foo" twice but gives one hit, and a replace changes one occurrence: "foo
    // foo" becomes "bar foo".
    Engine::replaceHit(*hits.at(0), QStringLiteral("foo"), QStringLiteral("bar"), {});
    EXPECT_EQ(file->dicCustomTags().value(name), QStringLiteral("bar foo"));
    EXPECT_EQ(file->dicURLCustomTags().value(name), QStringLiteral("http://foo/foo"));
    Engine::replaceHit(*hits.at(1), QStringLiteral("foo"), QStringLiteral("bar"), {});
    EXPECT_EQ(file->dicCustomTags().value(name), QStringLiteral("bar foo")) << "one replace per hit";
    EXPECT_EQ(file->dicURLCustomTags().value(name), QStringLiteral("http://bar/foo"));
}

TEST(FindReplaceEngine, HitsFollowTheTagMapThenTheSortedCustomNames)
{
    const QStringList ordered = ZORTagMap::sharedMap().getOrderedTagKeys();
    const QString first = QStringLiteral("title");
    const QString second = QStringLiteral("artist");
    ASSERT_TRUE(ordered.contains(first) && ordered.contains(second));
    QStringList mainKeys{first, second};
    // The expected order of title and artist is taken from the tag map itself, so the test holds
    // whichever of the two that map lists first.
    std::sort(mainKeys.begin(), mainKeys.end(),
              [&](const QString& a, const QString& b) { return ordered.indexOf(a) < ordered.indexOf(b); });
    // The title has two x and still yields a single hit, and the comment "none" yields none.
    // Custom names come sorted, ALPHA before ZED, and the URL tags follow the text tags.
    const auto file = fileWith(QStringLiteral("a.mp3"),
                               {{first, QStringLiteral("x x")}, {second, QStringLiteral("x")},
                                {QStringLiteral("comment"), QStringLiteral("none")}},
                               {{QStringLiteral("ZED"), QStringLiteral("x")}, {QStringLiteral("ALPHA"), QStringLiteral("x")}},
                               {{QStringLiteral("LINK"), QStringLiteral("x")}});
    QStringList keys;
    for (const DQFRResultItemPtr& hit : Engine::findTextInAudio(QStringLiteral("x"), file, {}))
        keys << hit->key();
    const QStringList expected = mainKeys + QStringList{QStringLiteral("ALPHA"), QStringLiteral("ZED"), QStringLiteral("LINK")};
    EXPECT_EQ(keys, expected);
}

TEST(FindReplaceEngine, ASearchLeavesTheValuesRevisionAndAReplaceMovesIt)
{
    const auto file = fileWith(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("abc")}},
                               {{QStringLiteral("MOOD"), QStringLiteral("b")}});
    // Taken before the search, so that both a search that must not move it and a replace that must
    // can be measured against it.
    const quint64 before = file->valuesRevision();
    const DQFindResult result = Engine::search({file}, QStringLiteral("b"), {});
    ASSERT_EQ(result.hitCount(), 2);
    EXPECT_EQ(file->valuesRevision(), before) << "a search only reads, so cached views of the values stay valid";
    // Main tags come before custom ones, so the first hit is the title; the assert on the source
    // confirms it before the replace.
    const DQFRResultItemPtr title = result.entries.at(0).hits.at(0);
    ASSERT_EQ(title->source(), DQFRSource::ReadInfo);
    Engine::replaceHit(*title, QStringLiteral("b"), QStringLiteral("x"), {});
    EXPECT_GT(file->valuesRevision(), before);
}

TEST(FindReplaceEngine, AHitWhoseFileIsGoneIsNeitherChangedNorMarked)
{
    auto file = fileWith(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("abc")}});
    const DQFindResult result = Engine::search({file}, QStringLiteral("b"), {});
    ASSERT_EQ(result.hitCount(), 1);
    const DQFRResultItemPtr hit = result.entries.at(0).hits.at(0);
    // The list passed to search was a temporary and is gone by now, so this drops the test's own
    // last reference. A strong reference inside the results would keep the file alive and audio()
    // non-null.
    file.reset();
    EXPECT_FALSE(hit->audio()) << "the results hold the file only weakly";
    EXPECT_FALSE(Engine::replaceHit(*hit, QStringLiteral("b"), QStringLiteral("x"), {}));
    // The mark and the replace value are set just by a replace that took place, so a failed one
    // must leave both as they were.
    EXPECT_FALSE(hit->replaced());
    EXPECT_FALSE(hit->replaceValue().has_value());
}

struct LabelCase {
    QStringList titles;
    const char* label;
};

class FindResultLabelTest : public ::testing::TestWithParam<LabelCase> {};

// Each count of the label reads singular for 1.
TEST_P(FindResultLabelTest, CountsReadInTheirCountedForms)
{
    // The album "x" gives a file one hit, and a title "x" adds a second in the same file. So {x}
    // counts 2 results in 1 file and {a, b} counts 2 in 2; with no titles there are no files, and
    // the bare label remains.
    QList<ZORAudioFilePtr> files;
    for (const QString& title : GetParam().titles)
        files << fileWith(QStringLiteral("%1.mp3").arg(title),
                          {{QStringLiteral("title"), title}, {QStringLiteral("album"), QStringLiteral("x")}});
    const DQFindResult result = Engine::search(files, QStringLiteral("x"), {});
    EXPECT_EQ(Engine::resultLabel(result), QString::fromUtf8(GetParam().label));
}

INSTANTIATE_TEST_SUITE_P(Counts, FindResultLabelTest,
                         ::testing::Values(LabelCase{{QStringLiteral("a")}, "1 result in 1 file:"},
                                           LabelCase{{QStringLiteral("x")}, "2 results in 1 file:"},
                                           LabelCase{{QStringLiteral("a"), QStringLiteral("b")},
                                                     "2 results in 2 files:"},
                                           LabelCase{{}, "Results:"}));

TEST(FindReplaceEngine, ASearchKeepsEveryHitAndTheLabelSaysWhenTheListIsCut)
{
    QMap<QString, QString> custom;
    // The loop includes the limit itself, so the first file alone has one hit more than the list
    // shows, and the title of the second file brings the total to the limit plus 2. Padding to
    // five digits gives the names equal length, so they sort in numeric order.
    for (qsizetype index = 0; index <= Engine::kShownHitLimit; ++index)
        custom.insert(QStringLiteral("T%1").arg(index, 5, 10, QLatin1Char('0')), QStringLiteral("x"));
    const auto one = fileWith(QStringLiteral("a.mp3"), {}, custom);
    const auto two = fileWith(QStringLiteral("b.mp3"), {{QStringLiteral("title"), QStringLiteral("x")}});
    const DQFindResult result = Engine::search({one, two}, QStringLiteral("x"), {});
    // Cutting the list is a matter of display: the result still holds the hits beyond the limit,
    // which Replace All needs.
    EXPECT_EQ(result.hitCount(), Engine::kShownHitLimit + 2);
    ASSERT_EQ(result.entries.size(), 2);
    const QString expected = QStringLiteral("%1 results in 2 files (the list shows the first %2):")
                                 .arg(Engine::kShownHitLimit + 2)
                                 .arg(Engine::kShownHitLimit);
    EXPECT_EQ(Engine::resultLabel(result), expected);
}

TEST(FindReplaceEngine, WordClassesKnowLettersBeyondASCII)
{
    const QStringList words{QStringLiteral("Zoë"), QStringLiteral("Björk"), QStringLiteral("Ñandú"),
                            QStringLiteral("山田"), QStringLiteral("花子"), QStringLiteral("佐藤")};
    // A file is made for each word, "ft." included in both phrases, so eight files are searched
    // and six should match. Entries follow the order of the files, which lets the found values be
    // compared with the list directly.
    QList<ZORAudioFilePtr> files;
    for (const QString& value : {QStringLiteral("Zoë Björk ft. Ñandú"), QStringLiteral("山田 花子 ft. 佐藤")}) {
        for (const QString& word : value.split(u' ')) {
            files << fileWith(word + QStringLiteral(".mp3"), {{QStringLiteral("title"), word}});
        }
    }
    // Anchored at both ends, the expression needs the whole title to consist of word characters,
    // so one letter not counted as such would lose its file.
    const DQFindResult result = Engine::search(files, QStringLiteral("^\\w+$"), {false, true});
    QStringList found;
    for (const DQFindResultEntry& entry : result.entries)
        found << entry.hits.at(0)->srcValue();
    EXPECT_EQ(found, words) << "\"ft.\" holds a dot";
    EXPECT_EQ(Engine::firstMatchString(QStringLiteral("Zoë Björk ft. Ñandú"), QStringLiteral("\\w+$"), false),
              QStringLiteral("Ñandú"));
}

// Records the usage events.
class RecordingBridge : public DQInterfaceBridge, public DQInterfaceReport {
public:
    // The bridge is its own report object, so reports arrive in events without a second object to
    // keep alive.
    DQInterfaceReport* reportInterface() override { return this; }
    DQInterfaceAppInfo* appInfoInterface() override { return nullptr; }
    void reportWithIdentifier(const QString& identifier, const std::optional<QVariantMap>& params) override
    {
        events.append({identifier, params});
    }
    // The parameters stay optional here, so that a test can tell none at all from an empty map.
    QList<std::pair<QString, std::optional<QVariantMap>>> events;
};

// The pane over a list of files, answering alerts and recording what it announces.
class FindAndReplacePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DQInterfaceConfig::setBridge(bridge);
        // Ignoring case, "moon" hits the title and the artist of the first file and the MOOD tag
        // of the second: 3 results in 2 files. With case, "Moon" finds the first two and "moon"
        // just the last. Many counts below rest on these values.
        files = {fileWith(QStringLiteral("one.mp3"), {{QStringLiteral("title"), QStringLiteral("Blue Moon")},
                                                      {QStringLiteral("artist"), QStringLiteral("Moon Band")}}),
                 fileWith(QStringLiteral("two.mp3"), {{QStringLiteral("album"), QStringLiteral("no match")}},
                          {{QStringLiteral("MOOD"), QStringLiteral("moonlit")}})};
        pane.view()->resize(600, 500);
    }
    // The bridge is set by a static call and would outlast this fixture, so it is taken back
    // before the members are destroyed.
    void TearDown() override { DQInterfaceConfig::setBridge(nullptr); }

    // Starts the search directly, without the pause that follows typing, and returns once it has
    // ended. The box for regular expressions is left alone, so a test can tick it beforehand. A
    // timeout leaves just this helper, not the test that called it.
    void search(const QString& find, bool caseInsensitive = false)
    {
        pane.chkCaseInsensitive()->setChecked(caseInsensitive);
        pane.lblFindTxt()->setText(find);
        pane.beginFindWithEndEditting();
        ASSERT_TRUE(testsupport::spinUntil([&] { return !pane.isSearching(); }));
    }

    // Files are top-level rows and hits are their children. The row is looked up on each call,
    // since a pointer kept by a test would not survive a rebuild of the outline. The entry must
    // exist, because topLevelItem gives null for a bad index.
    QTreeWidgetItem* hitRow(int entry, int hit) { return pane.outlineView()->topLevelItem(entry)->child(hit); }

    QList<ZORAudioFilePtr> files;
    std::shared_ptr<RecordingBridge> bridge = std::make_shared<RecordingBridge>();
    testsupport::ScriptedPrompter prompter;
    // The pane asks for the files through this function and gets the list as it is at that moment,
    // so a test can assign a new list to files before it searches. The list is declared first and
    // therefore outlives the pane.
    DQFindAndReplaceViewCtl pane{[this] { return files; }};
    QList<platform::Notification> selections;
    // Declared after selections, so the observer ends before the list it appends to is destroyed.
    platform::ScopedObserver observer{DQFindReplaceSelectionChangeNotification, nullptr,
                                      [this](const platform::Notification& note) { selections << note; }};
};

TEST_F(FindAndReplacePaneTest, TheLabelAndTheButtonsFollowTheResults)
{
    EXPECT_EQ(pane.lblResult()->text(), QStringLiteral("Results:"));
    EXPECT_FALSE(pane.btnReplace()->isEnabled());
    EXPECT_FALSE(pane.btnReplaceAll()->isEnabled());
    search(QStringLiteral("moon"), true);
    EXPECT_EQ(pane.lblResult()->text(), QStringLiteral("3 results in 2 files:"));
    EXPECT_FALSE(pane.btnReplace()->isEnabled()) << "no hit selected";
    EXPECT_TRUE(pane.btnReplaceAll()->isEnabled());
    hitRow(0, 0)->setSelected(true);
    EXPECT_TRUE(pane.btnReplace()->isEnabled());
    // An empty find text counts as a search of its own: it clears the hits and turns both buttons
    // off instead of keeping the earlier results.
    search(QString());
    EXPECT_EQ(pane.lblResult()->text(), QStringLiteral("Results:"));
    EXPECT_FALSE(pane.btnReplace()->isEnabled());
    EXPECT_FALSE(pane.btnReplaceAll()->isEnabled());
    search(QStringLiteral("moon"));
    EXPECT_EQ(pane.lblResult()->text(), QStringLiteral("1 result in 1 file:")) << "case counts";
}

// The files of a panel: the hits' files, edited as the tag panels edit them.
class EditedFiles : public DQTagsTransformerDataSource {
public:
    QList<ZORAudioFilePtr> getTransformSourceSelectedFiles() const override { return files; }
    QList<ZORAudioFilePtr> files;
};

// An edit in the panels drops a hit it made stale and shows one that still matches anew.
TEST_F(FindAndReplacePaneTest, AnEditInThePanelsDropsTheHitsItMadeStale)
{
    search(QStringLiteral("moon"), true);
    ASSERT_EQ(pane.lblResult()->text(), QStringLiteral("3 results in 2 files:"));
    hitRow(0, 1)->setSelected(true);
    const DQFRResultItemPtr artistHit = pane.dataSource().at(0).hits.at(1);
    ASSERT_EQ(artistHit->key(), QStringLiteral("artist"));
    // The panel gets just a pointer to this object, which is declared first so that it is still
    // there when the panel is destroyed.
    EditedFiles edited;
    edited.files = {files.at(0)};
    DQStandardTagsTransformer panel;
    panel.setDataSource(&edited);

    // "Blue Sky" no longer holds the find text, so the title hit goes. "The Moon Band" still does,
    // so the artist hit stays, and 3 results become 2.
    panel.setter(QStringLiteral("title"), QStringLiteral("Blue Sky"));
    panel.setter(QStringLiteral("artist"), QStringLiteral("The Moon Band"));
    // The pane takes in the edits through the event loop, not inside setter, so the label has to
    // be waited for.
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return pane.lblResult()->text() == QStringLiteral("2 results in 2 files:"); }));
    ASSERT_EQ(pane.outlineView()->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(hitRow(0, 0)->text(0), QStringLiteral("The Moon Band"));
    // Compares pointers: the hit that survives is the same object with an updated range, not a new
    // one from another search. "Moon" now starts after "The ", at 4. That identity is what the
    // kept selection is checked with.
    EXPECT_EQ(pane.dataSource().at(0).hits.at(0), artistHit);
    EXPECT_EQ(artistHit->foundRg(), (DQRange{4, 4}));
    EXPECT_TRUE(hitRow(0, 0)->isSelected()) << "the selected hit stays selected";

    panel.setter(QStringLiteral("artist"), QStringLiteral("Sun Band"));
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return pane.lblResult()->text() == QStringLiteral("1 result in 1 file:"); }));
    // The first file has lost its last hit and its row goes with it, so the second file moves up
    // to index 0.
    ASSERT_EQ(pane.outlineView()->topLevelItemCount(), 1);
    EXPECT_EQ(pane.outlineView()->topLevelItem(0)->text(0), QStringLiteral("two.mp3"));
}

TEST_F(FindAndReplacePaneTest, TheOutlineNamesFilesTagsAndReplacedHits)
{
    search(QStringLiteral("moon"), true);
    ASSERT_EQ(pane.outlineView()->topLevelItemCount(), 2);
    EXPECT_EQ(pane.outlineView()->topLevelItem(0)->text(0), QStringLiteral("one.mp3"));
    // Column 0 shows the value, or the name on a file row, column 1 the tag and column 2 the mark
    // of a replaced hit. A main tag appears under its display name, while a custom one appears
    // under its own key.
    EXPECT_EQ(hitRow(0, 0)->text(1), QStringLiteral("Title"));
    EXPECT_EQ(hitRow(1, 0)->text(1), QStringLiteral("MOOD"));
    EXPECT_EQ(hitRow(1, 0)->text(0), QStringLiteral("moonlit"));
    // Since file rows cannot be selected, Replace works on selected hits and not on whole files.
    EXPECT_FALSE(pane.outlineView()->topLevelItem(0)->flags() & Qt::ItemIsSelectable);
    pane.lblReplaceTxt()->setText(QStringLiteral("Sun"));
    hitRow(1, 0)->setSelected(true);
    pane.replaceClick();
    // The find text was "moon" ignoring case, so "moonlit" becomes "Sunlit". The hits that were
    // not selected keep their values.
    EXPECT_EQ(files.at(1)->dicCustomTags().value(QStringLiteral("MOOD")), QStringLiteral("Sunlit"));
    EXPECT_EQ(files.at(0)->dicReadInfo().value(QStringLiteral("title")), QStringLiteral("Blue Moon"));
    EXPECT_EQ(hitRow(1, 0)->text(2), QStringLiteral("\u2713"));
    EXPECT_EQ(hitRow(0, 0)->text(2), QString());
}

TEST_F(FindAndReplacePaneTest, TypingSearchesAfterAPauseAndClearsTheMarks)
{
    search(QStringLiteral("Moon"));
    hitRow(0, 0)->setSelected(true);
    pane.replaceClick();
    // The Replace field is still empty, and an empty text is allowed: the match is simply removed,
    // leaving "Blue " with its space.
    EXPECT_EQ(files.at(0)->dicReadInfo().value(QStringLiteral("title")), QStringLiteral("Blue "));
    EXPECT_EQ(hitRow(0, 0)->text(2), QStringLiteral("\u2713"));
    // A change in the Replace field also starts a new search, but after a pause, so the old rows
    // and their mark are still there in the next check.
    pane.lblReplaceTxt()->setText(QStringLiteral("x"));
    EXPECT_EQ(hitRow(0, 0)->text(2), QStringLiteral("\u2713")) << "not at once";
    // The search for "Moon" had 2 results and the replaced title no longer matches, so a count of
    // 1 shows that the new search has arrived. The artist is then the first row, and it carries no
    // mark.
    ASSERT_TRUE(
        testsupport::spinUntil([&] { return pane.lblResult()->text() == QStringLiteral("1 result in 1 file:"); }));
    EXPECT_EQ(hitRow(0, 0)->text(1), QStringLiteral("Artist"));
    EXPECT_EQ(hitRow(0, 0)->text(2), QString());
}

TEST_F(FindAndReplacePaneTest, ReplaceWithoutAFindTextOnlyWarns)
{
    search(QStringLiteral("Moon"));
    // The hits of the earlier search are still in the pane at this point. Replace All must go by
    // the empty field and not by them, so no value changes and no usage event is sent.
    pane.lblFindTxt()->setText(QString());
    pane.replaceAllClick();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked.at(0).message, QStringLiteral("The \"Find\" Field is required!"));
    EXPECT_EQ(prompter.asked.at(0).style, DQPromptRequest::Warning);
    EXPECT_EQ(files.at(0)->dicReadInfo().value(QStringLiteral("title")), QStringLiteral("Blue Moon"));
    EXPECT_TRUE(bridge->events.isEmpty());
}

TEST_F(FindAndReplacePaneTest, TheUsageEventsCarryNoText)
{
    int refreshes = 0;
    platform::ScopedObserver refresh(DQTagsEditorViewCtlRefreshViewNotification, nullptr,
                                     [&](const platform::Notification&) { ++refreshes; });
    search(QStringLiteral("Moon"));
    pane.lblReplaceTxt()->setText(QStringLiteral("secret"));
    hitRow(0, 0)->setSelected(true);
    pane.replaceClick();
    pane.replaceAllClick();
    // One refresh for each of the two commands, however many hits they change. Both have finished
    // when they return here, as their hits are ready and no search has to be waited for.
    EXPECT_EQ(refreshes, 2);
    const auto& events = bridge->events;
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(0).first, QStringLiteral("replaceClick"));
    EXPECT_EQ(events.at(1).first, QStringLiteral("replaceAllClick"));
    // With no parameters at all, neither the find text nor the replace text can be part of an
    // event.
    for (const auto& event : events)
        EXPECT_FALSE(event.second.has_value());
}

TEST_F(FindAndReplacePaneTest, SelectingPostsTheHitAndClickingAFilePostsTheFile)
{
    search(QStringLiteral("moon"), true);
    hitRow(0, 1)->setSelected(true);
    ASSERT_EQ(selections.size(), 1);
    // A selected hit is posted as the notification's object; for a file row, below, the object is
    // the file itself, so observers have to ask for both types.
    const DQFRResultItemPtr hit = selections.at(0).objectAs<DQFRResultItem>();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->key(), QStringLiteral("artist"));
    QTreeWidget* outline = pane.outlineView();
    // The clicks are aimed at row rectangles in the viewport, which are meaningful once the pane
    // is shown and laid out.
    pane.view()->show();
    const QRect fileRect = outline->visualItemRect(outline->topLevelItem(1));
    // The file row cannot be selected, so this post has to come from the click and not from a
    // change of selection.
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, fileRect.center());
    ASSERT_EQ(selections.size(), 2);
    EXPECT_EQ(selections.at(1).objectAs<ZORAudioFile>(), files.at(1));
    QList<DQFRResultItemPtr> doubled;
    platform::ScopedObserver doubleClicks(DQFindReplaceDoubleClickNotification, nullptr,
                                          [&](const platform::Notification& note) {
                                              doubled << note.objectAs<DQFRResultItem>();
                                          });
    const QPoint hitPoint = outline->visualItemRect(hitRow(0, 0)).center();
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, hitPoint);
    // The plain click just before must not post a double click as well, so exactly one is expected
    // from the two calls.
    QTest::mouseDClick(outline->viewport(), Qt::LeftButton, {}, hitPoint);
    ASSERT_EQ(doubled.size(), 1);
    EXPECT_EQ(doubled.at(0)->key(), QStringLiteral("title"));
}

TEST_F(FindAndReplacePaneTest, AnEmptyLibraryEmptiesTheResults)
{
    search(QStringLiteral("Moon"));
    // The pane asks for the file list again on this call. As long as the list has files the
    // results stay, and an empty list clears them along with the label and the button.
    pane.notifyLibraryContentChange();
    EXPECT_EQ(pane.dataSource().size(), 1) << "files are still shown";
    files.clear();
    pane.notifyLibraryContentChange();
    EXPECT_TRUE(pane.dataSource().isEmpty());
    EXPECT_EQ(pane.outlineView()->topLevelItemCount(), 0);
    EXPECT_EQ(pane.lblResult()->text(), QStringLiteral("Results:"));
    EXPECT_FALSE(pane.btnReplaceAll()->isEnabled());
}

TEST_F(FindAndReplacePaneTest, AnInvalidExpressionShowsItsErrorInTheLabel)
{
    // Ticked before search(), which sets the case box but does not touch this one.
    pane.chkUseRegular()->setChecked(true);
    search(QStringLiteral("Mo(on"));
    EXPECT_TRUE(pane.lblResult()->text().startsWith(QStringLiteral("Invalid expression: ")));
    EXPECT_FALSE(pane.btnReplaceAll()->isEnabled());
}

QList<ZORAudioFilePtr> filesTitled(qsizetype count, const QString& title)
{
    QList<ZORAudioFilePtr> many;
    for (qsizetype index = 0; index < count; ++index)
        many << fileWith(QStringLiteral("%1.mp3").arg(index), {{QStringLiteral("title"), title}});
    return many;
}

// A way to stop a search, and what the pane shows once it has stopped.
struct CancelRow {
    const char* name;
    // The file list comes by reference, so a row can change what the pane will search next.
    std::function<void(DQFindAndReplaceViewCtl&, QList<ZORAudioFilePtr>& files)> cancel;
    // Runs after the worker has gone idle; a row that starts a new search still has to wait for
    // its results to reach the pane.
    std::function<void(DQFindAndReplaceViewCtl&)> check;
};

// The pane fixture is a plain Test, so the parameter is added through WithParamInterface instead
// of TestWithParam.
class FindCancelTimingTest : public FindAndReplacePaneTest, public ::testing::WithParamInterface<CancelRow> {};

TEST_P(FindCancelTimingTest, ABacktrackingExpressionStopsAtOnceAndTheWindowStaysResponsive)
{
    // Each value costs the expression about 2^14 steps, so the whole search would take seconds.
    files = filesTitled(10000, QString(14, u'a') + u'!');
    pane.view()->show();
    pane.chkUseRegular()->setChecked(true);
    pane.lblFindTxt()->setText(QStringLiteral("(a+)+$"));
    pane.beginFindWithEndEditting();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    // The wait runs the event loop, so the 10 ms timer can fire just if the search does not block
    // this thread.
    QTest::qWait(200);
    EXPECT_GT(ticks, 0) << "the main thread keeps running its events";
    // Also the condition for what follows: if the search had already ended, the cancel would have
    // nothing to stop and the time limits below would hold trivially.
    ASSERT_TRUE(pane.isSearching()) << "the search runs beside the window, not before it";
    QElapsedTimer stopping;
    stopping.start();
    GetParam().cancel(pane, files);
    EXPECT_TRUE(platform::Workers::waitForIdle(100)) << "the worker stops between two values";
    // The clock was started before the cancel, so the limit covers the cancelling call as well as
    // the wait for the worker.
    EXPECT_LT(stopping.elapsed(), 100);
    GetParam().check(pane);
}

INSTANTIATE_TEST_SUITE_P(FindAndReplacePane, FindCancelTimingTest,
                         ::testing::Values(
                             CancelRow{"Escape",
                                       [](DQFindAndReplaceViewCtl& pane, QList<ZORAudioFilePtr>&) {
                                           // The key goes to the Find field, which is where the
                                           // focus would be while typing. The label then says that
                                           // the search was cancelled, not that nothing was found.
                                           QTest::keyClick(pane.lblFindTxt(), Qt::Key_Escape);
                                       },
                                       [](DQFindAndReplaceViewCtl& pane) {
                                           EXPECT_FALSE(pane.isSearching());
                                           EXPECT_EQ(pane.lblResult()->text(),
                                                     QStringLiteral("Results (search cancelled):"));
                                       }},
                             CancelRow{"ANewSearch",
                                       [](DQFindAndReplaceViewCtl& pane, QList<ZORAudioFilePtr>& files) {
                                           // Three files and a plain "!" make the new search
                                           // short, and as each title ends in "!" it gives exactly
                                           // three entries. The expression could not match these
                                           // titles, since the "!" stands between the last a and
                                           // the end.
                                           files.resize(3);
                                           pane.chkUseRegular()->setChecked(false);
                                           pane.lblFindTxt()->setText(QStringLiteral("!"));
                                           pane.beginFindWithEndEditting();
                                       },
                                       [](DQFindAndReplaceViewCtl& pane) {
                                           ASSERT_TRUE(testsupport::spinUntil([&] { return !pane.isSearching(); }));
                                           EXPECT_EQ(pane.dataSource().size(), 3) << "only the new search's hits";
                                           EXPECT_EQ(pane.dataSource().at(0).hits.at(0)->findValue(), QStringLiteral("!"));
                                       }},
                             CancelRow{"HidingThePane",
                                       [](DQFindAndReplaceViewCtl& pane, QList<ZORAudioFilePtr>&) { pane.view()->hide(); },
                                       [](DQFindAndReplaceViewCtl& pane) { EXPECT_FALSE(pane.isSearching()); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindAndReplacePaneTest, ReplaceAllRightAfterTypingChangesEveryHitOfTheNewText)
{
    // Ten files beyond what the outline shows, with one hit each, so the replace has to reach hits
    // that have no row.
    const qsizetype count = Engine::kShownHitLimit + 10;
    files = filesTitled(count, QStringLiteral("old name"));
    search(QStringLiteral("old"));
    ASSERT_EQ(pane.dataSource().size(), count);
    pane.lblFindTxt()->setText(QStringLiteral("name"));
    pane.lblReplaceTxt()->setText(QStringLiteral("title"));
    // The pane still holds the hits of "old", and the pause after typing has not passed. The
    // replace therefore has to wait for a search of "name"; run on the old hits, it would give
    // "title name" instead of "old title".
    pane.replaceAllClick();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !pane.isSearching() && pane.btnReplaceAll()->isEnabled(); }));
    qsizetype changed = 0;
    for (const ZORAudioFilePtr& file : files)
        changed += file->dicReadInfo().value(QStringLiteral("title")) == QStringLiteral("old title");
    EXPECT_EQ(changed, count);
    // arg() fills both places of %1, as there are as many files as hits. The replaced hits still
    // count, although their values no longer contain "name".
    EXPECT_EQ(pane.lblResult()->text(), QStringLiteral("%1 results in %1 files (the list shows the first %2):")
                                            .arg(count)
                                            .arg(Engine::kShownHitLimit));
    EXPECT_EQ(pane.outlineView()->topLevelItemCount(), Engine::kShownHitLimit);
}

// A Replace All waits for the search of "Title"; the Find text becomes "Artist" before that
// search ends: the replace runs on the hits of "Artist", not on those of the old text.
TEST_F(FindAndReplacePaneTest, AWaitingReplaceAllWhoseFindTextChangesRunsOnTheNewTextsHits)
{
    files = {fileWith(QStringLiteral("a.mp3"), {{QStringLiteral("title"), QStringLiteral("Title A")},
                                                {QStringLiteral("artist"), QStringLiteral("Artist A")}}),
             fileWith(QStringLiteral("b.mp3"), {{QStringLiteral("title"), QStringLiteral("Title B")},
                                                {QStringLiteral("artist"), QStringLiteral("Artist B")}})};
    pane.lblReplaceTxt()->setText(QStringLiteral("Singer"));
    pane.lblFindTxt()->setText(QStringLiteral("Title"));
    pane.beginFindWithEndEditting();
    // The search has been started but its results have not come back, so the replace is kept
    // pending instead of running on an empty list.
    pane.replaceAllClick();
    ASSERT_TRUE(pane.hasPendingReplace());
    pane.lblFindTxt()->setText(QStringLiteral("Artist"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return !pane.hasPendingReplace(); }));
    for (const ZORAudioFilePtr& file : files) {
        // The check is for "Singer A" and "Singer B", with both titles intact; a replace bound to
        // the old text would have changed the titles instead.
        EXPECT_TRUE(file->getter(QStringLiteral("artist")).startsWith(QStringLiteral("Singer ")));
        EXPECT_TRUE(file->getter(QStringLiteral("title")).startsWith(QStringLiteral("Title ")));
    }
    // Being overtaken by a new text is not a stop, so nobody is told that the replace did not run.
    // The next test covers the case where they are.
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(FindAndReplacePaneTest, AWaitingReplaceWhoseSearchIsStoppedSaysItDidNotRun)
{
    pane.lblReplaceTxt()->setText(QStringLiteral("x"));
    pane.lblFindTxt()->setText(QStringLiteral("Moon"));
    pane.beginFindWithEndEditting();
    pane.replaceAllClick();
    ASSERT_TRUE(pane.hasPendingReplace());
    // Nothing will deliver results to the waiting replace any more, so it is dropped with a
    // message instead of staying pending until some later search.
    pane.cancelSearch();
    ASSERT_TRUE(testsupport::spinUntil([&] { return !prompter.asked.isEmpty(); }));
    EXPECT_EQ(prompter.asked.first().message, QStringLiteral("Replace All did not run: its search was stopped."));
    EXPECT_EQ(prompter.asked.first().style, DQPromptRequest::Informational);
    EXPECT_FALSE(pane.hasPendingReplace());
    // Gives a replace that was wrongly left waiting the time to run before the value is checked.
    testsupport::spinFor(50);
    EXPECT_EQ(files.at(0)->dicReadInfo().value(QStringLiteral("title")), QStringLiteral("Blue Moon"));
}

TEST(FindAndReplaceLibrary, TheLibrarySelectsTheFileOfAHitAlone)
{
    QTemporaryDir dir;
    QStringList paths;
    for (const QString& name : {QStringLiteral("a.mp3"), QStringLiteral("b.mp3"), QStringLiteral("c.mp3")}) {
        QFile file(dir.filePath(name));
        // Creates an empty file, so that the paths exist on disk. The audio objects come from the
        // factory set below, not from the contents.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        paths << file.fileName();
    }
    DQLibraryViewController library;
    library.setAudioFileFactory([](const QString& path) { return librarytest::makeFile(path); });
    library.view();
    library.loadMediasWithPaths(paths, -1);
    // Loading finishes through the event loop, and the checks below index the items, so all three
    // have to be there first.
    ASSERT_TRUE(testsupport::spinUntil([&] { return library.filteredItems().size() == 3; }));
    auto hit = std::make_shared<DQFRResultItem>();
    // A separate object of the same path stands for the same file.
    const ZORAudioFilePtr same = librarytest::makeFile(paths.at(2));
    // A hit holds its file weakly, so the local pointer must stay in scope until the notification
    // has been handled.
    hit->setAudio(same);
    platform::NotificationCenter::defaultCenter().post(DQFindReplaceSelectionChangeNotification, hit);
    ASSERT_EQ(library.selectedItems().size(), 1);
    EXPECT_EQ(library.selectedItem()->filePath(), paths.at(2));
    // The notification may also carry a file instead of a hit, as the pane posts it for a click on
    // a file row.
    platform::NotificationCenter::defaultCenter().post(DQFindReplaceSelectionChangeNotification,
                                                       library.filteredItems().at(0));
    EXPECT_EQ(library.selectedItem()->filePath(), paths.at(0));
    // This path is not in the library, so there is nothing to select, and the earlier selection
    // must stay instead of being cleared.
    platform::NotificationCenter::defaultCenter().post(DQFindReplaceSelectionChangeNotification,
                                                       librarytest::makeFile(dir.filePath(QStringLiteral("none.mp3"))));
    EXPECT_EQ(library.selectedItem()->filePath(), paths.at(0));
}

} // namespace
