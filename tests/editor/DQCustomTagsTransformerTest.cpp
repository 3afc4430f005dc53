/*
 * Checks how the custom tag rows of a selection are built from the files' text and web-address
 * maps, and how edits of a row reach those maps. The fixture's select() gives the files to a
 * source and the transformer reads them on reloadData(), so a test that changes files reloads
 * before it looks at tagItems() again. Two tables of cases cover the merging of one name over
 * several files. The other tests follow writes and removals down to the files and count what the
 * delegate is told.
 */
#include "EditorTestSupport.h"

#include "Editor/DQCustomTagsTransformer.h"
#include "tests/common/AudioFileTestAccess.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using namespace editortest;

namespace {

using TagDic = ZORAudioFile::TagDic;

// A file whose custom text and web-address fields count as read from disk.
ZORAudioFilePtr fileWithCustom(const TagDic& text, const TagDic& urls = {})
{
    ZORAudioFilePtr file = makeFile({});
    asRead(*file).setDicCustomTags(text);
    asRead(*file).setDicURLCustomTags(urls);
    // Makes the maps just set the original state, so it has to come after both setters. The file
    // then starts out not dirty, which the tests of isDirty() build on.
    file->resetOriginalInfos();
    return file;
}

// Tells a write refused in silence, which leaves the count alone, from one that notifies without
// changing a file.
class CountingDelegate : public DQCustomTagsTransformerDelegate {
public:
    void customTagsDirtyStatusChanged() override { ++calls; }
    int calls = 0;
};

class CustomTagsTransformerTest : public ::testing::Test {
protected:
    // A test may call this again to swap the selection, with an empty list too. The reload comes
    // last because the rows are read from the source at that moment.
    void select(const QList<ZORAudioFilePtr>& list)
    {
        files = list;
        source.setFiles(list);
        transformer.setDataSource(&source);
        transformer.setDelegate(&delegate);
        transformer.reloadData();
    }

    // Holds the same file pointers as the source, so a test sees here what the transformer wrote.
    QList<ZORAudioFilePtr> files;
    FileListSource source;
    CountingDelegate delegate;
    // Declared after the source and the delegate, whose addresses it is given, so it is destroyed
    // before them.
    DQCustomTagsTransformer transformer;
};

// Each file's MOOD2 value; none: the file lacks the name.
struct RowCase {
    QList<std::optional<QString>> values;
    // When false, the test ends after checking that there is no row, and expected is not looked
    // at.
    bool listed;
    std::optional<QString> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of RowCase. A
// file with calm and one without the name print as "calm" absent listed.
void PrintTo(const RowCase& c, std::ostream* os)
{
    for (const std::optional<QString>& value : c.values)
        *os << (value ? "\"" + value->toStdString() + "\" " : std::string("absent "));
    *os << (c.listed ? "listed" : "not listed");
}

class CustomTagsRowTest : public CustomTagsTransformerTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(CustomTagsRowTest, OneRowPerNameWithTheCommonValue)
{
    QList<ZORAudioFilePtr> list;
    // An empty string and a missing value are different cases: the first gives a map that holds
    // MOOD2 with no text, the second an empty map.
    for (const std::optional<QString>& value : GetParam().values)
        list.append(fileWithCustom(value ? TagDic{{u"MOOD2"_s, *value}} : TagDic{}));
    select(list);
    // Has to stop the test on a wrong count, since first() below needs a row to exist.
    ASSERT_EQ(transformer.tagItems().size(), GetParam().listed ? 1 : 0);
    if (!GetParam().listed)
        return;
    EXPECT_EQ(transformer.tagItems().first()->key(), QStringLiteral("MOOD2"));
    EXPECT_EQ(transformer.tagItems().first()->value(), GetParam().expected);
    EXPECT_EQ(transformer.tagItems().first()->type(), DQCustomTagItem::NormalText);
    EXPECT_FALSE(transformer.tagItems().first()->allChecked());
}

// A row needs at least one file with text under the name, and shows a value only if all files
// agree. So empty plus absent gives no row, while empty, absent and calm give a row without a
// value, listed because of the third file.
INSTANTIATE_TEST_SUITE_P(
    Table, CustomTagsRowTest,
    ::testing::Values(RowCase{{QStringLiteral("calm"), std::nullopt}, true, std::nullopt},
                      RowCase{{QStringLiteral("calm"), QStringLiteral("calm")}, true, QStringLiteral("calm")},
                      RowCase{{QString(), std::nullopt}, false, std::nullopt},
                      RowCase{{std::nullopt, QStringLiteral("calm")}, true, std::nullopt},
                      RowCase{{QString(), std::nullopt, QStringLiteral("calm")}, true, std::nullopt},
                      RowCase{{QStringLiteral("calm")}, true, QStringLiteral("calm")}));

// Many files, each holding base under MOOD2 (none: lacking the name) but one, which holds odd:
// the files are read in several parts, and a file far into the list decides the row as well.
struct ManyRowCase {
    // Becomes the end of the test's name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::optional<QString> base;
    // Index from 0 of the file that gets odd in place of base; it must stay below kManyFiles.
    qsizetype oddFile;
    std::optional<QString> odd;
    bool listed;
    std::optional<QString> expected;
};

class CustomTagsManyRowTest : public CustomTagsTransformerTest, public ::testing::WithParamInterface<ManyRowCase> {};

constexpr qsizetype kManyFiles = 20000;

TEST_P(CustomTagsManyRowTest, OneRowPerNameWithTheCommonValue)
{
    const ManyRowCase& c = GetParam();
    const auto mapWith = [](const std::optional<QString>& value) {
        return value ? TagDic{{u"MOOD2"_s, *value}} : TagDic{};
    };
    QList<ZORAudioFilePtr> list;
    for (qsizetype i = 0; i < kManyFiles; ++i)
        list.append(fileWithCustom(mapWith(i == c.oddFile ? c.odd : c.base)));
    // A name only the last file holds comes after those of the files before it.
    TagDic last = mapWith(c.base);
    // File 20000, after the loop's 0 to 19999, holds base and this extra name. AAA sorts before
    // MOOD2, so finding its row last shows that rows follow the order in which the files bring up
    // names, not the alphabet.
    last.insert(u"AAA"_s, u"late"_s);
    list.append(fileWithCustom(last));
    select(list);
    ASSERT_EQ(transformer.tagItems().size(), c.listed ? 2 : 1);
    const DQCustomTagItem& late = *transformer.tagItems().last();
    EXPECT_EQ(late.key(), u"AAA"_s);
    EXPECT_EQ(late.value(), std::nullopt);
    // The only row is then AAA, so first() would not be MOOD2.
    if (!c.listed)
        return;
    EXPECT_EQ(transformer.tagItems().first()->key(), u"MOOD2"_s);
    EXPECT_EQ(transformer.tagItems().first()->value(), c.expected);
}

// In AllShare the odd file holds the same text as the rest, so calm is common to all. An empty
// text at file 15000 counts as a difference from calm, just as a missing name does. With empty
// text everywhere else and no name at 15000, nothing is left to list.
INSTANTIATE_TEST_SUITE_P(
    Table, CustomTagsManyRowTest,
    ::testing::Values(ManyRowCase{"AllShare", u"calm"_s, 0, u"calm"_s, true, u"calm"_s},
                      ManyRowCase{"ALateFileDiffers", u"calm"_s, 15000, u"wild"_s, true, std::nullopt},
                      ManyRowCase{"ALateFileLacksTheName", u"calm"_s, 15000, std::nullopt, true, std::nullopt},
                      ManyRowCase{"ALateFileLeavesItEmpty", u"calm"_s, 15000, u""_s, true, std::nullopt},
                      ManyRowCase{"TheFirstFileLacksTheName", u"calm"_s, 0, std::nullopt, true, std::nullopt},
                      ManyRowCase{"OnlyALateFileHoldsIt", std::nullopt, 19999, u"calm"_s, true, std::nullopt},
                      ManyRowCase{"AllLeaveItEmpty", u""_s, 15000, std::nullopt, false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomTagsTransformerTest, ATextAndAWebTagOfOneNameAreTwoRowsTextFirst)
{
    select({fileWithCustom({{u"HOME"_s, u"text"_s}}, {{u"HOME"_s, u"http://example.invalid/"_s}})});
    ASSERT_EQ(transformer.tagItems().size(), 2);
    EXPECT_EQ(transformer.tagItems().at(0)->type(), DQCustomTagItem::NormalText);
    EXPECT_EQ(transformer.tagItems().at(0)->value(), QStringLiteral("text"));
    EXPECT_EQ(transformer.tagItems().at(1)->type(), DQCustomTagItem::WebUrl);
    EXPECT_EQ(transformer.tagItems().at(1)->key(), QStringLiteral("HOME"));

    transformer.removeTagForKey(QStringLiteral("HOME"), DQCustomTagItem::WebUrl);
    // Removal blanks the value but keeps the name in the map: had the name gone, the lookup would
    // return its default, absent.
    EXPECT_EQ(files.first()->dicURLCustomTags().value(u"HOME"_s, u"absent"_s), QString());
    EXPECT_EQ(files.first()->dicCustomTags().value(u"HOME"_s), QStringLiteral("text"));
    transformer.reloadData();
    // The blanked web address no longer earns a row, so the text row alone remains.
    EXPECT_EQ(transformer.tagItems().size(), 1);
}

TEST_F(CustomTagsTransformerTest, RemovingLeavesFilesWithoutTheNameAloneAndMakesTheSelectionDirty)
{
    const ZORAudioFilePtr with = fileWithCustom({{u"MOOD2"_s, u"calm"_s}});
    const ZORAudioFilePtr without = fileWithCustom({{u"OTHER"_s, u"x"_s}});
    select({with, without});
    EXPECT_FALSE(transformer.isDirtyWithKey(QString()));
    transformer.removeTagForKey(QStringLiteral("MOOD2"), DQCustomTagItem::NormalText);
    // Blanking must not add the name to a file that never had it, or that file would turn dirty.
    EXPECT_FALSE(without->dicCustomTags().contains(u"MOOD2"_s));
    EXPECT_FALSE(without->isDirty());
    EXPECT_TRUE(with->isDirty());
    // The key has no influence: no tag is called ignored, yet the answer is true because one
    // selected file is dirty.
    EXPECT_TRUE(transformer.isDirtyWithKey(QStringLiteral("ignored")));
    EXPECT_EQ(delegate.calls, 1);
    select({});
    EXPECT_FALSE(transformer.isDirtyWithKey(QString()));
}

TEST_F(CustomTagsTransformerTest, WritingReachesEveryFileOfTheKind)
{
    select({fileWithCustom({}), fileWithCustom({})});
    transformer.setTagValue(QStringLiteral("calm"), QStringLiteral("MOOD2"), DQCustomTagItem::NormalText);
    transformer.setTagValue(std::nullopt, QStringLiteral("SITE"), DQCustomTagItem::WebUrl);
    for (const ZORAudioFilePtr& file : files) {
        EXPECT_EQ(file->dicCustomTags(), (TagDic{{u"MOOD2"_s, u"calm"_s}}));
        // A write without a value is stored as an empty text under the name, not skipped.
        EXPECT_EQ(file->dicURLCustomTags(), (TagDic{{u"SITE"_s, u""_s}}));
        EXPECT_TRUE(file->isDirty());
    }
    // One call for each write, not for each file: two writes to two files make 2, not 4.
    EXPECT_EQ(delegate.calls, 2);
}

TEST_F(CustomTagsTransformerTest, AnEmptyNameIsRefusedSilentlyAnUnknownKindWritesNothingButTells)
{
    select({fileWithCustom({})});
    transformer.setTagValue(QStringLiteral("v"), QString(), DQCustomTagItem::NormalText);
    transformer.removeTagForKey(QString(), DQCustomTagItem::NormalText);
    EXPECT_EQ(delegate.calls, 0);
    // Kind 2 is neither text nor web address. The count was still 0 before, so the one call comes
    // from this write.
    transformer.setTagValue(QStringLiteral("v"), QStringLiteral("NAME"), 2);
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_TRUE(files.first()->dicCustomTags().isEmpty());
    EXPECT_TRUE(files.first()->dicURLCustomTags().isEmpty());
}

TEST_F(CustomTagsTransformerTest, RowsFollowEveryChangeMadeBehindThePanel)
{
    select({fileWithCustom({{u"MOOD2"_s, u"calm"_s}}), fileWithCustom({{u"MOOD2"_s, u"calm"_s}})});
    // Marks the present row object, so that a row carried over by the reload would show itself by
    // its tick.
    transformer.tagItems().first()->setAllChecked(true);
    transformer.reloadData();
    ASSERT_EQ(transformer.tagItems().size(), 1);
    EXPECT_EQ(transformer.tagItems().first()->value(), QStringLiteral("calm"));
    EXPECT_FALSE(transformer.tagItems().first()->allChecked()) << "a reload gives new rows";

    // Changes one of the two files directly, past the transformer: calm and wild no longer agree,
    // so the row loses its value.
    files.last()->setValues(ZORValueChanges().set(u"MOOD2"_s, u"wild"_s, ZORValueChanges::Map::CustomTags));
    transformer.reloadData();
    ASSERT_EQ(transformer.tagItems().size(), 1);
    EXPECT_EQ(transformer.tagItems().first()->value(), std::nullopt) << "a write by another part of the window";

    // A save that renames the fields replaces the whole map.
    for (const ZORAudioFilePtr& file : files)
        asRead(*file).setDicCustomTags({{u"MOOD3"_s, u"calm"_s}});
    transformer.reloadData();
    ASSERT_EQ(transformer.tagItems().size(), 1);
    EXPECT_EQ(transformer.tagItems().first()->key(), QStringLiteral("MOOD3"));

    const ZORAudioFilePtr other = fileWithCustom({}, {{u"SITE"_s, u"http://example.invalid/"_s}});
    // Only the source is told of the new selection; the transformer must ask it again on reload
    // instead of keeping the earlier files.
    source.setFiles({other});
    transformer.reloadData();
    ASSERT_EQ(transformer.tagItems().size(), 1) << "another selection";
    EXPECT_EQ(transformer.tagItems().first()->type(), DQCustomTagItem::WebUrl);
}

TEST(CustomTagItemTest, EqualByKeyValueAndKindButNeverWithoutAValue)
{
    const DQCustomTagItemPtr a = DQCustomTagItem::item(u"MOOD2"_s, QStringLiteral("calm"), 0);
    const DQCustomTagItemPtr b = DQCustomTagItem::item(u"MOOD2"_s, QStringLiteral("calm"), 0);
    EXPECT_TRUE(a->isEqual(b.get()));
    // Equal items need equal hashes, or a hashed container would treat them as different.
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(DQCustomTagItem::item(u"MOOD2"_s, QStringLiteral("calm"), 1).get()));
    EXPECT_FALSE(a->isEqual(DQCustomTagItem::item(u"MOOD2"_s, QStringLiteral("calmer"), 0).get()));
    const DQCustomTagItemPtr nil1 = DQCustomTagItem::item(u"MOOD2"_s, std::nullopt, 0);
    const DQCustomTagItemPtr nil2 = DQCustomTagItem::item(u"MOOD2"_s, std::nullopt, 0);
    // Two rows without a common value say nothing about being alike, so the same key and kind are
    // not enough. An item still equals itself.
    EXPECT_FALSE(nil1->isEqual(nil2.get()));
    EXPECT_TRUE(nil1->isEqual(nil1.get()));
}

} // namespace
