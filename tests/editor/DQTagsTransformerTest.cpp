#include "EditorTestSupport.h"

#include "Editor/DQStandardTagsTransformer.h"
#include "Editor/DQTVShowSpecificTagsTransformer.h"
#include "app/core/ZORExtension.h"

#include <gtest/gtest.h>

using editortest::FileListSource;
using editortest::makeFile;
using editortest::valuesOf;

namespace {

class TransformerTest : public ::testing::Test {
protected:
    void use(QList<ZORAudioFilePtr> list)
    {
        files = list;
        source.setFiles(list);
        transformer.setDataSource(&source);
    }

    QList<ZORAudioFilePtr> files;
    FileListSource source;
    DQStandardTagsTransformer transformer;
};

TEST_F(TransformerTest, DifferingValuesGiveNoneAndAWriteReachesEveryFile)
{
    use({makeFile({{"artist", "A"}}), makeFile({{"artist", "A"}}), makeFile({{"artist", "B"}})});
    EXPECT_FALSE(transformer.getter("artist").has_value());
    transformer.setter("artist", QString("C"));
    EXPECT_EQ(transformer.getter("artist"), QString("C"));
    EXPECT_EQ(transformer.artist(), QString("C"));
    EXPECT_EQ(valuesOf(files, "artist"), QStringList({"C", "C", "C"}));
    for (const ZORAudioFilePtr& file : files)
        EXPECT_TRUE(file->isDirty());
}

TEST_F(TransformerTest, AbsentAndEmptyAreTheSameValue)
{
    use({makeFile({}), makeFile({{"artist", ""}})});
    EXPECT_EQ(transformer.getter("artist"), QString(""));
}

TEST_F(TransformerTest, NoneIsStoredAsEmptyText)
{
    use({makeFile({{"artist", "A"}})});
    transformer.setArtist(std::nullopt);
    EXPECT_TRUE(files.first()->dicReadInfo().contains("artist"));
    EXPECT_EQ(files.first()->getter("artist"), "");
}

TEST_F(TransformerTest, NoFileOrSectionReadsEmptyAndWritesNothing)
{
    EXPECT_EQ(transformer.getter("artist"), QString(""));
    EXPECT_FALSE(transformer.isDirtyWithKey("artist"));
    use({makeFile({{"Section", "x"}})});
    EXPECT_EQ(transformer.getter("Section"), QString(""));
    transformer.setter("Section", QString("y"));
    EXPECT_EQ(files.first()->getter("Section"), "x");
}

TEST_F(TransformerTest, OriginalValueAndRestoreGiveEachFileItsOwnValue)
{
    use({makeFile({{"album", "P"}}), makeFile({{"album", "Q"}}), makeFile({{"album", "R"}})});
    transformer.setter("album", QString("Z"));
    EXPECT_FALSE(transformer.originalGetter("album").has_value());
    EXPECT_TRUE(transformer.isDirtyWithKey("album"));
    transformer.restore("album");
    EXPECT_EQ(valuesOf(files, "album"), QStringList({"P", "Q", "R"}));
    EXPECT_FALSE(transformer.isDirtyWithKey("album"));
    for (const ZORAudioFilePtr& file : files)
        EXPECT_FALSE(file->isDirty());
}

TEST_F(TransformerTest, DirtyTestCountsDifferencesAsEmpty)
{
    use({makeFile({{"album", "P"}}), makeFile({{"album", "Q"}})});
    files.at(0)->setter("album", QString("X"));
    files.at(1)->setter("album", QString("Y"));
    EXPECT_FALSE(transformer.isDirtyWithKey("album"));
    transformer.setter("album", QString(""));
    EXPECT_FALSE(transformer.isDirtyWithKey("album"));
    transformer.setter("album", QString("Z"));
    EXPECT_TRUE(transformer.isDirtyWithKey("album"));
}

TEST_F(TransformerTest, OneFileDirtyTestFollowsTheValue)
{
    use({makeFile({{"title", "Old"}})});
    EXPECT_FALSE(transformer.isDirtyWithKey("title"));
    transformer.setTitle(QString("New"));
    EXPECT_TRUE(transformer.isDirtyWithKey("title"));
    transformer.setTitle(QString("Old"));
    EXPECT_FALSE(transformer.isDirtyWithKey("title"));
}

TEST_F(TransformerTest, FilesAreComparedBeforeReDecoding)
{
    // "\xC3\xA9" read as Latin-1 decodes to the same text as the real character in UTF-8.
    use({makeFile({{"title", QString::fromLatin1("Caf\xC3\xA9")}}), makeFile({{"title", QString::fromUtf8("Caf\xC3\xA9")}})});
    files.at(0)->setLegacyText("title", true);
    ASSERT_EQ(ZORExtension::convertStringToGEncoding(files.at(0)->getter("title")), files.at(1)->getter("title"));
    EXPECT_FALSE(transformer.getter("title").has_value());
    use({files.at(0)});
    EXPECT_EQ(transformer.getter("title"), QString::fromUtf8("Caf\xC3\xA9"));
    // The same characters stored as Unicode are shown as they are.
    use({makeFile({{"title", QString::fromLatin1("Caf\xC3\xA9")}})});
    EXPECT_EQ(transformer.getter("title"), QString::fromLatin1("Caf\xC3\xA9"));
}

struct SplitCase {
    const char* text;
    const char* number;
    const char* total;
};

void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.text;
}

class TrackSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TrackSplitTest, SplitsNumberAndTotal)
{
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(DQStandardTagsTransformer::getTrackNum(text), QString::fromUtf8(GetParam().number));
    EXPECT_EQ(DQStandardTagsTransformer::getTotoalTrack(text), QString::fromUtf8(GetParam().total));
}

INSTANTIATE_TEST_SUITE_P(Texts, TrackSplitTest,
                         ::testing::Values(SplitCase{"3/12", "3", "12"}, SplitCase{"0/12", "", "12"},
                                           SplitCase{"3/12/1", "3", ""}, SplitCase{"abc", "", ""},
                                           SplitCase{"03", "03", ""}, SplitCase{"/10", "", "10"}));

TEST_F(TransformerTest, TrackPartsAreSharedAsWritten)
{
    use({makeFile({{"track", "3/12"}}), makeFile({{"track", "03/12"}})});
    EXPECT_FALSE(transformer.trackNum().has_value());
    EXPECT_EQ(transformer.totoalTrack(), QString("12"));
}

struct WriteCase {
    const char* key;
    const char* before; // nullptr: the field is absent
    const char* value;
    void (DQStandardTagsTransformer::*write)(const std::optional<QString>&);
    const char* after;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.key << " " << (c.before ? c.before : "(absent)") << " <- " << c.value;
}

class TrackWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TrackWriteTest, WritesOnePartAndKeepsTheOther)
{
    const WriteCase& c = GetParam();
    QMap<QString, QString> values;
    if (c.before)
        values.insert(c.key, c.before);
    FileListSource source({makeFile(values)});
    DQStandardTagsTransformer transformer;
    transformer.setDataSource(&source);
    (transformer.*c.write)(QString::fromUtf8(c.value));
    const ZORAudioFilePtr file = source.getTransformSourceSelectedFiles().first();
    EXPECT_EQ(file->getter(c.key), QString::fromUtf8(c.after));
    EXPECT_EQ(file->isDirty(), QString::fromUtf8(c.after) != QString::fromUtf8(c.before ? c.before : ""));
}

INSTANTIATE_TEST_SUITE_P(
    ZeroPadded, TrackWriteTest,
    ::testing::Values(WriteCase{"track", "3/12", "7", &DQStandardTagsTransformer::setTrackNum, "07/12"},
                      WriteCase{"track", "3", "7", &DQStandardTagsTransformer::setTrackNum, "07"},
                      WriteCase{"track", nullptr, "7", &DQStandardTagsTransformer::setTrackNum, "07"},
                      WriteCase{"track", "3/12", "", &DQStandardTagsTransformer::setTrackNum, "/12"},
                      WriteCase{"track", "3/12", "x7", &DQStandardTagsTransformer::setTrackNum, "00/12"},
                      WriteCase{"track", "07/12", "", &DQStandardTagsTransformer::setTotoalTrack, "07/"},
                      WriteCase{"track", nullptr, "10", &DQStandardTagsTransformer::setTotoalTrack, "/10"},
                      WriteCase{"discNumber", nullptr, "1", &DQStandardTagsTransformer::setDiscNum, "01/"},
                      WriteCase{"discNumber", "01/", "2", &DQStandardTagsTransformer::setDiscTotal, "01/2"}));

TEST_F(TransformerTest, TrackNumberWriteKeepsEachFilesTotal)
{
    use({makeFile({{"track", "3/12"}}), makeFile({{"track", "4/10"}})});
    transformer.setTrackNum(QString("5"));
    EXPECT_EQ(valuesOf(files, "track"), QStringList({"05/12", "05/10"}));
    EXPECT_EQ(transformer.trackNum(), QString("05"));
}

TEST(TVTransformerTest, EpisodeNameMustBeAWholeNumber)
{
    FileListSource source({makeFile({{"tvEpisodeName", "4"}}, QString(), ZORFileTypeMP4)});
    DQTVShowSpecificTagsTransformer transformer;
    transformer.setDataSource(&source);
    EXPECT_FALSE(transformer.refusalForValue("tvEpisodeName", "12").has_value());
    EXPECT_FALSE(transformer.refusalForValue("tvEpisodeName", "").has_value());
    EXPECT_FALSE(transformer.refusalForValue("tvShow", "Pilot").has_value());
    for (const char* bad : {"Pilot", "12a", "-1", "4294967296"})
        EXPECT_TRUE(transformer.refusalForValue("tvEpisodeName", bad).has_value()) << bad;
    transformer.setTvEpisodeName(QString("Pilot"));
    EXPECT_EQ(transformer.tvEpisodeName(), QString("4"));
    transformer.setTvEpisodeName(QString("7"));
    EXPECT_EQ(transformer.tvEpisodeName(), QString("7"));
}

} // namespace
