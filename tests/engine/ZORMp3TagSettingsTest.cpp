/*
 * Checks how the MP3 tag settings load from a key-value store, what they fall back to, and which
 * calls write back. The fixture keeps the store in a JSON file inside a temporary folder. A
 * settings object takes its values when it is constructed, so a test fills the store first and
 * builds the settings afterwards. From then on the plain setters change only the object, while
 * updateSettings and updateArtworkFmtOption also reach the file, which the tests confirm by
 * opening it through a second store.
 */
#include "engine/ZORMp3TagSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

class ZORMp3TagSettingsTest : public ::testing::Test {
protected:
    std::unique_ptr<platform::UserDefaults> freshStore()
    {
        return std::make_unique<platform::UserDefaults>(m_dir.path() + QStringLiteral("/defaults.json"));
    }

    // GoogleTest builds a new fixture object for each test, so each starts in an empty folder,
    // which is deleted with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(ZORMp3TagSettingsTest, EmptyStoreGivesTheFallbacks)
{
    auto store = freshStore();
    ZORMp3TagSettings settings(*store);
    EXPECT_FALSE(settings.stripAPETag());
    EXPECT_TRUE(settings.stripID3V1Tag());
    EXPECT_FALSE(settings.stripID3V1InFlacFile());
    EXPECT_EQ(settings.artworkFmtOption(), 0);
    EXPECT_EQ(settings.preferedFlacTagFmt(), 0);
    EXPECT_EQ(settings.trackNumFmt(), QStringLiteral("0x"));
    EXPECT_EQ(settings.ID3VersionNum(), 4);
}

TEST_F(ZORMp3TagSettingsTest, RegisteredDefaultsCountAsStored)
{
    auto store = freshStore();
    // The defaults have to be registered before the settings are built, because the values are
    // taken at construction.
    store->registerDefaults({{bStripID3V1InFlacFileKey, true},
                             {bStripID3V1INMP3, false},
                             {ArtWorkFmtOptionsKey, 2},
                             {TrackDiscNumFormatTypeKey, QStringLiteral("00x")}});
    ZORMp3TagSettings settings(*store);
    EXPECT_TRUE(settings.stripID3V1InFlacFile());
    EXPECT_FALSE(settings.stripID3V1Tag());
    EXPECT_EQ(settings.artworkFmtOption(), 2);
    // "00x" becomes a three-digit format, so track 7 would be written as 007.
    EXPECT_EQ(settings.getTrackNumFmt(), QStringLiteral("%03d"));
}

struct VersionCase {
    qint64 stored;
    qint64 loaded;
};

// GoogleTest finds this overload by argument lookup and uses it to print the parameter as its
// stored number.
void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.stored;
}

class ZORMp3TagSettingsVersion : public ZORMp3TagSettingsTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(ZORMp3TagSettingsVersion, BelowOneLoadsAsFour)
{
    auto store = freshStore();
    // There is a lower bound but no upper one on load: 0 and -2 become 4, while 3 and 7 come
    // through unchanged.
    store->setInteger(ID3V2SaveTagMajorVersionKey, GetParam().stored);
    EXPECT_EQ(ZORMp3TagSettings(*store).ID3VersionNum(), GetParam().loaded);
}

INSTANTIATE_TEST_SUITE_P(Stored, ZORMp3TagSettingsVersion,
                         ::testing::Values(VersionCase{0, 4}, VersionCase{-2, 4}, VersionCase{3, 3}, VersionCase{7, 7}));

struct FormatCase {
    const char* code;
    const char* format;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << '"' << c.code << '"';
}

class ZORMp3TagSettingsFormat : public ZORMp3TagSettingsTest, public ::testing::WithParamInterface<FormatCase> {};

// The match is exact and case-sensitive, so "000x" and "0X" fall through to plain %d. An empty
// code given to the setter does so too; the "0x" fallback belongs to loading.
TEST_P(ZORMp3TagSettingsFormat, OnlyTheExactCodesPad)
{
    auto store = freshStore();
    ZORMp3TagSettings settings(*store);
    settings.setTrackNumFmt(QString::fromUtf8(GetParam().code));
    EXPECT_EQ(settings.getTrackNumFmt(), QString::fromUtf8(GetParam().format));
}

INSTANTIATE_TEST_SUITE_P(Codes, ZORMp3TagSettingsFormat,
                         ::testing::Values(FormatCase{"0x", "%02d"}, FormatCase{"00x", "%03d"}, FormatCase{"000x", "%d"},
                                           FormatCase{"0X", "%d"}, FormatCase{"", "%d"}, FormatCase{"x", "%d"}));

TEST_F(ZORMp3TagSettingsTest, StoredEmptyCodeLoadsAsTwoDigitsButIsSavedAsGiven)
{
    auto store = freshStore();
    store->setString(TrackDiscNumFormatTypeKey, QString());
    ZORMp3TagSettings settings(*store);
    EXPECT_EQ(settings.trackNumFmt(), QStringLiteral("0x"));

    // Unlike loading, an update takes its values as given: the empty code stays empty and version
    // 0 stays 0 in the object.
    settings.updateSettings(true, false, QString(), 0, true, 1);
    EXPECT_EQ(settings.getTrackNumFmt(), QStringLiteral("%d"));
    EXPECT_TRUE(settings.stripAPETag());
    EXPECT_FALSE(settings.stripID3V1Tag());
    EXPECT_EQ(settings.ID3VersionNum(), 0);
    EXPECT_TRUE(settings.stripID3V1InFlacFile());
    EXPECT_EQ(settings.preferedFlacTagFmt(), 1);

    platform::UserDefaults reread(store->filePath());
    EXPECT_TRUE(reread.boolForKey(bStripAPEINMP3));
    // The fallback for this key is true, so the false must really be stored, or the next load
    // would turn stripping back on.
    EXPECT_TRUE(reread.hasStoredValue(bStripID3V1INMP3));
    EXPECT_FALSE(reread.boolForKey(bStripID3V1INMP3));
    EXPECT_TRUE(reread.hasStoredValue(TrackDiscNumFormatTypeKey));
    EXPECT_EQ(reread.stringForKey(TrackDiscNumFormatTypeKey), QString());
    EXPECT_EQ(reread.integerForKey(ID3V2SaveTagMajorVersionKey), 0);
    EXPECT_TRUE(reread.boolForKey(bStripID3V1InFlacFileKey));
    EXPECT_EQ(reread.integerForKey(PreferedTagFmtInFlacFileKey), 1);
    // The stored 0 turns into 4 only when a new settings object loads it.
    EXPECT_EQ(ZORMp3TagSettings(reread).ID3VersionNum(), 4);
}

TEST_F(ZORMp3TagSettingsTest, ArtworkFormatChangesOnlyThroughItsUpdate)
{
    auto store = freshStore();
    ZORMp3TagSettings settings(*store);
    // Writing to the store behind the object's back does not change the value it already loaded.
    // The later update replaces this 2 with 1.
    store->setInteger(ArtWorkFmtOptionsKey, 2);
    EXPECT_EQ(settings.artworkFmtOption(), 0);
    settings.updateArtworkFmtOption(1);
    EXPECT_EQ(settings.artworkFmtOption(), 1);
    EXPECT_EQ(platform::UserDefaults(store->filePath()).integerForKey(ArtWorkFmtOptionsKey), 1);
}

TEST_F(ZORMp3TagSettingsTest, PlainSettersLeaveTheStoreAlone)
{
    auto store = freshStore();
    ZORMp3TagSettings settings(*store);
    settings.setStripAPETag(true);
    settings.setID3VersionNum(3);
    EXPECT_TRUE(settings.stripAPETag());
    EXPECT_FALSE(store->hasStoredValue(bStripAPEINMP3));
    EXPECT_FALSE(store->hasStoredValue(ID3V2SaveTagMajorVersionKey));
}

TEST(ZORMp3TagSettings, SharedSettingsIsOneInstance)
{
    EXPECT_EQ(&ZORMp3TagSettings::sharedSettings(), &ZORMp3TagSettings::sharedSettings());
}

} // namespace
