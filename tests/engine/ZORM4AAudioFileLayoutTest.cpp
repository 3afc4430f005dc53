#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORM4AAudioFile.h"
#include "engine/save/ZORTagInventory.h"

#include "tests/common/AudioIntegrity.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp4Atoms.h"
#include "tests/engine/TitleChangeTestSupport.h"
#include "tests/engine/save/SafeSaveTestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace {

using testsupport::AudioIntegrity;
using testsupport::FixtureCopy;
using testsupport::Mp4Atoms;

const QString Title = u"\u00a9nam"_s;

// The values of the format tags ffprobe reads, sorted.
QStringList ffprobeTags(const QString& path)
{
    QStringList tags = testsupport::ffprobeEntries(path, u"format_tags"_s).split(u'\n', Qt::SkipEmptyParts);
    tags.sort();
    return tags;
}

// Items in 64-bit headers, as some muxers write them, hold what they held in 32-bit ones: the
// engine reads every one, and a title change keeps all the others and the cover. mutagen does
// not read such items, so what it read before they were rewritten is what must come out.
TEST(M4ALayoutTest, ItemsWith64BitHeadersAreReadAndKept)
{
    const FixtureCopy copy("foreign.m4a");
    std::optional<QJsonObject> before = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(before);
    ASSERT_TRUE(before->contains(u"covr"_s));
    const QStringList probedBefore = ffprobeTags(copy.path());
    const auto original = testsupport::openM4A(copy.path());
    // Pictures are read from the file when asked for.
    QList<QByteArray> pictures;
    for (const ZORAudioAlbumImgItemPtr& picture : original->albumImgs())
        pictures.append(picture->imageData());
    ASSERT_FALSE(pictures.isEmpty() || pictures.contains(QByteArray()));
    const ZORTagInventory inventory = safesavetest::inventoryOf(testsupport::readBytes(copy.path()));
    Mp4Atoms::layout(copy.path(), "long-item-headers");
    ASSERT_EQ(ffprobeTags(copy.path()), probedBefore) << "ffprobe reads the long headers";
    // What guards the save sees every item with its content.
    const ZORTagInventory longInventory = safesavetest::inventoryOf(testsupport::readBytes(copy.path()));
    ASSERT_EQ(longInventory.items.size(), inventory.items.size());
    for (qsizetype i = 0; i < inventory.items.size(); ++i) {
        EXPECT_EQ(longInventory.items[i].name, inventory.items[i].name);
        EXPECT_EQ(longInventory.items[i].content, inventory.items[i].content) << inventory.items[i].name.toStdString();
    }
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(copy.path());

    const auto file = testsupport::openM4A(copy.path());
    EXPECT_EQ(file->title(), u"Foreign Title"_s);
    EXPECT_EQ(file->dicReadInfo(), original->dicReadInfo());
    EXPECT_EQ(file->dicCustomTags(), original->dicCustomTags());
    ASSERT_EQ(file->albumImgs().size(), original->albumImgs().size());
    for (qsizetype i = 0; i < file->albumImgs().size(); ++i)
        EXPECT_EQ(file->albumImgs()[i]->imageData(), pictures[i]);
    ASSERT_TRUE(file->setter(u"title"_s, u"Changed Title"_s));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();

    EXPECT_EQ(AudioIntegrity::of(copy.path()), audio);
    std::optional<QJsonObject> after = testsupport::nativeTagFields(copy.path());
    ASSERT_TRUE(after);
    EXPECT_TRUE(QJsonDocument(after->take(Title).toArray()).toJson().contains("\"Changed Title\""));
    before->remove(Title);
    EXPECT_EQ(testsupport::nativeFieldDifferences(*before, *after).toStdString(), "");
    QStringList probedAfter = ffprobeTags(copy.path());
    EXPECT_EQ(probedAfter.removeAll(u"Changed Title"_s), 1);
    QStringList probedRest = probedBefore;
    probedRest.removeAll(u"Foreign Title"_s);
    EXPECT_EQ(probedAfter, probedRest);
}

// TagLib writes no QuickTime metadata list: a title change leaves it as it is (the README says
// so), and keeps every item of the iTunes list.
TEST(M4ALayoutTest, AQuickTimeKeysListIsLeftAsItIs)
{
    const FixtureCopy copy("foreign.m4a");
    Mp4Atoms::layout(copy.path(), "quicktime-keys");
    const QStringList probedBefore = ffprobeTags(copy.path());
    ASSERT_TRUE(probedBefore.contains(u"Keyed Title"_s));
    titlechangetest::expectTitleChangeKeepsTheRestOrIsRefused(copy.path(),
                                                              {.titleField = "\xc2\xa9nam", .refusal = nullptr});
    const QStringList probedAfter = ffprobeTags(copy.path());
    EXPECT_TRUE(probedAfter.contains(u"Keyed Title"_s));
    EXPECT_TRUE(probedAfter.contains(u"Keyed Album"_s));
}

// TagLib reads a freeform name that is not UTF-8 as an empty one and would write it so: the
// refusal names the item as it is written, its bytes as Latin-1 characters.
TEST(M4ALayoutTest, ARefusalNamesAnItemAsItIsWritten)
{
    const FixtureCopy copy("foreign.m4a");
    Mp4Atoms::layout(copy.path(), "latin1-name");
    titlechangetest::expectTitleChangeKeepsTheRestOrIsRefused(
        copy.path(),
        {.titleField = "\xc2\xa9nam", .refusal = "field that was not edited: ----:com.apple.iTunes:ünïcode"});
}

} // namespace
