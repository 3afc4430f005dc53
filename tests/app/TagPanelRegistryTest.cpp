/*
 * Tests the registry that passes files, apply-to-all boxes and encoding changes on to the tag
 * panels. Three fake panels are registered with different tabs and rules, and real audio files,
 * one MP3 and one M4A, serve as the selection. A test calls the registry and then looks at what
 * the fakes recorded or at what the registry collected from them.
 */
#include "app/DQTagPanelRegistry.h"

#include "Editor/DQBaseTabItemViewCtl.h"
#include "engine/ZORAudioFileMgr.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A panel that answers the records it is told to and remembers the box state it was given.
class FakePanel : public DQBaseTabItemViewCtl {
public:
    // The optional is filled even when the list is empty, so the registry has to treat an empty
    // list as no box ticked.
    std::optional<QList<QVariantMap>> getApplyAllItems() const override { return records; }
    void switchAllApplyToAllCheckboxState(qint64 state) override { boxState = state; }
    void flushWithAudioItems(const QList<ZORAudioFilePtr>& files) override
    {
        shown = files;
        ++flushes;
    }

    QList<QVariantMap> records;
    QList<ZORAudioFilePtr> shown;
    // Starts at a value that no test sends, so a panel that was passed over can be told from one
    // that was switched.
    qint64 boxState = -1;
    int flushes = 0;
};

QVariantMap record(const QString& key, const QString& value)
{
    return {{QStringLiteral("MapKey"), key}, {QStringLiteral("String"), value}};
}

// The registry works with the addresses of the panels. As the last member it is destroyed before
// them, so it does not outlive what it points to.
class TagPanelRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The three entries differ in what the tests ask about: "general" follows the encoding,
        // "additional" keeps the defaults, and "tv" takes MP4 files alone and collects for its own
        // target.
        registry.registerPanel({.identifier = QStringLiteral("general"), .panel = &general, .tab = 0,
                                .place = DQTagPanelPlace::GeneralLeft, .followsEncoding = true});
        registry.registerPanel({.identifier = QStringLiteral("additional"), .panel = &additional, .tab = 1});
        registry.registerPanel({.identifier = QStringLiteral("tv"), .panel = &tv, .tab = 4, .mp4Only = true,
                                .applyAllTarget = DQApplyAllTarget::Mp4Tags});
        mp3 = ZORAudioFileMgr::createAudioFileWithPath(mp3Copy.path(), true);
        m4a = ZORAudioFileMgr::createAudioFileWithPath(m4aCopy.path(), true);
        ASSERT_TRUE(mp3 && m4a);
    }

    testsupport::FixtureCopy mp3Copy{QStringLiteral("mp3-id3v24.mp3")};
    testsupport::FixtureCopy m4aCopy{QStringLiteral("m4a-aac.m4a")};
    ZORAudioFilePtr mp3;
    ZORAudioFilePtr m4a;
    FakePanel general;
    FakePanel additional;
    FakePanel tv;
    DQTagPanelRegistry registry;
};

TEST_F(TagPanelRegistryTest, TheMp4OnlyPanelSeesOnlyAllMp4Selections)
{
    // One MP3 in the selection is enough to shut the MP4 panel out, although the M4A alone would
    // be welcome.
    registry.flushWithAudioItems({m4a, mp3});
    EXPECT_EQ(general.shown.size(), 2);
    EXPECT_TRUE(tv.shown.isEmpty());
    EXPECT_FALSE(registry.tabAcceptsFiles(4, {m4a, mp3}));
    EXPECT_TRUE(registry.tabAcceptsFiles(1, {m4a, mp3}));

    registry.flushWithAudioItems({m4a});
    EXPECT_EQ(tv.shown, QList<ZORAudioFilePtr>{m4a});
    EXPECT_TRUE(registry.tabAcceptsFiles(4, {m4a}));
}

TEST_F(TagPanelRegistryTest, CheckedBoxesOfARefusingPanelCountForNothing)
{
    tv.records = {record(QStringLiteral("tvShow"), QStringLiteral("Show"))};
    // The tick in "tv" has not changed between these calls; the selection decides whether it
    // counts. With the MP3 it is passed over, with the M4A it yields one record.
    EXPECT_FALSE(registry.isAnyApplyallSelected({mp3}));
    EXPECT_TRUE(registry.applyAllRecords(DQApplyAllTarget::Mp4Tags, {mp3}).isEmpty());
    EXPECT_TRUE(registry.isAnyApplyallSelected({m4a}));
    EXPECT_EQ(registry.applyAllRecords(DQApplyAllTarget::Mp4Tags, {m4a}).size(), 1);
    // Records stay with the target their panel was registered for, so the TV record must not turn
    // up among the plain tags.
    EXPECT_TRUE(registry.applyAllRecords(DQApplyAllTarget::Tags, {m4a}).isEmpty());

    additional.records = {record(QStringLiteral("composer"), QStringLiteral("C"))};
    EXPECT_TRUE(registry.isAnyApplyallSelected({mp3}));
    // "additional" was registered without a target, and its records are found under Tags, which is
    // thus the default.
    EXPECT_EQ(registry.applyAllRecords(DQApplyAllTarget::Tags, {mp3}).size(), 1);
}

TEST_F(TagPanelRegistryTest, EveryPanelTakesTheBoxStateAndOnlyFollowersTheEncoding)
{
    registry.switchAllApplyToAllCheckboxState(1);
    EXPECT_EQ(general.boxState, 1);
    EXPECT_EQ(additional.boxState, 1);
    EXPECT_EQ(tv.boxState, 1);

    // Switching the boxes does not flush a panel, so the counters are still at zero here and a
    // single flush reads as 1.
    registry.flushWithEncodeChange({mp3});
    EXPECT_EQ(general.flushes, 1);
    EXPECT_EQ(additional.flushes, 0);
    EXPECT_EQ(registry.panelsOnTab(0), QList<DQBaseTabItemViewCtl*>{&general});
    EXPECT_EQ(registry.panelWithId(QStringLiteral("tv")), &tv);
    EXPECT_EQ(registry.panelWithId(QStringLiteral("none")), nullptr);
}

TEST_F(TagPanelRegistryTest, AKeyNoPanelListsGoesToTheCustomTab)
{
    // An unknown key still gets a valid tab, so callers need no separate case for it.
    EXPECT_EQ(registry.tabForTagKey(QStringLiteral("no such key")), DQTagPanelRegistry::CustomTab);
}

} // namespace
