/*
 * Checks how one tag value is shown for several selected files and how an edit is written back to
 * each of them. A test builds files in memory, puts them in a list source and gives the source's
 * address to a transformer; it then compares what the transformer reports with what each file
 * holds. An empty optional stands for files that differ, while empty text stands for files that
 * agree on having no value. The parameterized suites cover the "number/total" text of tracks and
 * discs, and the last test covers values that a TV field refuses.
 */
#include "EditorTestSupport.h"

#include "Editor/DQStandardTagsTransformer.h"
#include "Editor/DQTVShowSpecificTagsTransformer.h"
#include "app/core/ZORExtension.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using editortest::FileListSource;
using editortest::makeFile;
using editortest::valuesOf;

namespace {

class TransformerTest : public ::testing::Test {
protected:
    // The list holds shared pointers, so the fixture and the source refer to the same file objects
    // and a write made through the transformer shows up in files. A test may call this again to
    // change the selection.
    void use(QList<ZORAudioFilePtr> list)
    {
        files = list;
        source.setFiles(list);
        transformer.setDataSource(&source);
    }

    QList<ZORAudioFilePtr> files;
    // Declared before the transformer, so it is destroyed after it and the address given in use()
    // stays valid.
    FileListSource source;
    DQStandardTagsTransformer transformer;
};

TEST_F(TransformerTest, DifferingValuesGiveNoneAndAWriteReachesEveryFile)
{
    use({makeFile({{u"artist"_s, u"A"_s}}), makeFile({{u"artist"_s, u"A"_s}}), makeFile({{u"artist"_s, u"B"_s}})});
    // Two of the three files agree on A, but the single B is enough to give no shared value.
    EXPECT_FALSE(transformer.getter(u"artist"_s).has_value());
    transformer.setter(u"artist"_s, QString(u"C"_s));
    EXPECT_EQ(transformer.getter(u"artist"_s), QString(u"C"_s));
    EXPECT_EQ(transformer.artist(), QString(u"C"_s));
    EXPECT_EQ(valuesOf(files, u"artist"_s), QStringList({u"C"_s, u"C"_s, u"C"_s}));
    for (const ZORAudioFilePtr& file : files)
        EXPECT_TRUE(file->isDirty());
}

TEST_F(TransformerTest, AbsentAndEmptyAreTheSameValue)
{
    // One file lacks the key and the other stores empty text. Both count as "", so the result is a
    // shared empty value and not an empty optional.
    use({makeFile({}), makeFile({{u"artist"_s, u""_s}})});
    EXPECT_EQ(transformer.getter(u"artist"_s), QString(u""_s));
}

TEST_F(TransformerTest, NoneIsStoredAsEmptyText)
{
    use({makeFile({{u"artist"_s, u"A"_s}})});
    transformer.setArtist(std::nullopt);
    // Writing no value keeps the key in the file's values with empty text; it does not remove the
    // entry.
    EXPECT_TRUE(files.first()->dicReadInfo().contains(u"artist"_s));
    EXPECT_EQ(files.first()->getter(u"artist"_s), u""_s);
}

TEST_F(TransformerTest, NoFileOrSectionReadsEmptyAndWritesNothing)
{
    // use() has not run yet, so the transformer has no source here. It must answer with empty
    // text, not with the empty optional that means differing files.
    EXPECT_EQ(transformer.getter(u"artist"_s), QString(u""_s));
    EXPECT_FALSE(transformer.isDirtyWithKey(u"artist"_s));
    use({makeFile({{u"Section"_s, u"x"_s}})});
    // The file really holds "x" under this key, but the transformer hides it on reading and leaves
    // it alone on writing.
    EXPECT_EQ(transformer.getter(u"Section"_s), QString(u""_s));
    transformer.setter(u"Section"_s, QString(u"y"_s));
    EXPECT_EQ(files.first()->getter(u"Section"_s), u"x"_s);
}

TEST_F(TransformerTest, OriginalValueAndRestoreGiveEachFileItsOwnValue)
{
    use({makeFile({{u"album"_s, u"P"_s}}), makeFile({{u"album"_s, u"Q"_s}}), makeFile({{u"album"_s, u"R"_s}})});
    transformer.setter(u"album"_s, QString(u"Z"_s));
    // The original values are still P, Q and R although all files now hold Z, so they have no
    // common original.
    EXPECT_FALSE(transformer.originalGetter(u"album"_s).has_value());
    EXPECT_TRUE(transformer.isDirtyWithKey(u"album"_s));
    // Restoring works file by file: each gets back its own read value, which is what lets every
    // file end up not dirty.
    transformer.restore(u"album"_s);
    EXPECT_EQ(valuesOf(files, u"album"_s), QStringList({u"P"_s, u"Q"_s, u"R"_s}));
    EXPECT_FALSE(transformer.isDirtyWithKey(u"album"_s));
    for (const ZORAudioFilePtr& file : files)
        EXPECT_FALSE(file->isDirty());
}

TEST_F(TransformerTest, DirtyTestCountsDifferencesAsEmpty)
{
    use({makeFile({{u"album"_s, u"P"_s}}), makeFile({{u"album"_s, u"Q"_s}})});
    // Writing to the files directly gives them different new values, which a write through the
    // transformer could not do.
    files.at(0)->setter(u"album"_s, QString(u"X"_s));
    files.at(1)->setter(u"album"_s, QString(u"Y"_s));
    // The originals P and Q differ and so do X and Y. Both sides count as empty and compare equal,
    // so the key is not dirty although each file has changed.
    EXPECT_FALSE(transformer.isDirtyWithKey(u"album"_s));
    // A shared empty value also equals the differing originals, which count as empty. Only the
    // non-empty Z below makes the key dirty.
    transformer.setter(u"album"_s, QString(u""_s));
    EXPECT_FALSE(transformer.isDirtyWithKey(u"album"_s));
    transformer.setter(u"album"_s, QString(u"Z"_s));
    EXPECT_TRUE(transformer.isDirtyWithKey(u"album"_s));
}

TEST_F(TransformerTest, OneFileDirtyTestFollowsTheValue)
{
    use({makeFile({{u"title"_s, u"Old"_s}})});
    EXPECT_FALSE(transformer.isDirtyWithKey(u"title"_s));
    transformer.setTitle(QString(u"New"_s));
    EXPECT_TRUE(transformer.isDirtyWithKey(u"title"_s));
    // Typing the old text back clears the dirty state, so the result follows from comparing values
    // and not from a flag set by the write.
    transformer.setTitle(QString(u"Old"_s));
    EXPECT_FALSE(transformer.isDirtyWithKey(u"title"_s));
}

TEST_F(TransformerTest, FilesAreComparedBeforeReDecoding)
{
    // "\xC3\xA9" read as Latin-1 decodes to the same text as the real character in UTF-8.
    use({makeFile({{u"title"_s, QString::fromLatin1("Caf\xC3\xA9")}}),
         makeFile({{u"title"_s, QString::fromUtf8("Caf\xC3\xA9")}})});
    files.at(0)->setLegacyText(u"title"_s, true);
    // Makes sure the two titles would be equal after re-decoding. The missing shared value below
    // can then only come from comparing the stored texts.
    ASSERT_EQ(ZORExtension::convertStringToGEncoding(files.at(0)->getter(u"title"_s)), files.at(1)->getter(u"title"_s));
    EXPECT_FALSE(transformer.getter(u"title"_s).has_value());
    // With the flagged file alone there is nothing to differ from, so its text is re-decoded for
    // display.
    use({files.at(0)});
    EXPECT_EQ(transformer.getter(u"title"_s), QString::fromUtf8("Caf\xC3\xA9"));
    // The same characters stored as Unicode are shown as they are.
    use({makeFile({{u"title"_s, QString::fromLatin1("Caf\xC3\xA9")}})});
    EXPECT_EQ(transformer.getter(u"title"_s), QString::fromLatin1("Caf\xC3\xA9"));
}

struct SplitCase {
    const char* text;
    const char* number;
    const char* total;
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// the struct. It makes a failing case show its text instead of raw bytes.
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

// A number of 0 reads as empty, "03" keeps its leading zero, and a second slash, as in "3/12/1",
// leaves the number but empties the total.
INSTANTIATE_TEST_SUITE_P(Texts, TrackSplitTest,
                         ::testing::Values(SplitCase{"3/12", "3", "12"}, SplitCase{"0/12", "", "12"},
                                           SplitCase{"3/12/1", "3", ""}, SplitCase{"abc", "", ""},
                                           SplitCase{"03", "03", ""}, SplitCase{"/10", "", "10"}));

TEST_F(TransformerTest, TrackPartsAreSharedAsWritten)
{
    use({makeFile({{u"track"_s, u"3/12"_s}}), makeFile({{u"track"_s, u"03/12"_s}})});
    // "3" and "03" are compared as text, so they differ although they are the same number.
    EXPECT_FALSE(transformer.trackNum().has_value());
    EXPECT_EQ(transformer.totoalTrack(), QString(u"12"_s));
}

struct WriteCase {
    const char* key;
    const char* before; // nullptr: the field is absent
    const char* value;
    // Selects the setter under test, so one test body serves both parts of the track and disc
    // texts.
    void (DQStandardTagsTransformer::*write)(const std::optional<QString>&);
    const char* after;
};

// A null before is replaced by a word because streaming a null character pointer is not allowed.
void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.key << " " << (c.before ? c.before : "(absent)") << " <- " << c.value;
}

class TrackWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TrackWriteTest, WritesOnePartAndKeepsTheOther)
{
    const WriteCase& c = GetParam();
    ZORAudioFile::TagDic values;
    if (c.before)
        values.insert(QString::fromUtf8(c.key), QString::fromUtf8(c.before));
    FileListSource source({makeFile(values)});
    DQStandardTagsTransformer transformer;
    transformer.setDataSource(&source);
    (transformer.*c.write)(QString::fromUtf8(c.value));
    const ZORAudioFilePtr file = source.getTransformSourceSelectedFiles().first();
    EXPECT_EQ(file->getter(QString::fromUtf8(c.key)), QString::fromUtf8(c.after));
    // The file must be dirty exactly when its text changed, with an absent field counted as empty.
    EXPECT_EQ(file->isDirty(), QString::fromUtf8(c.after) != QString::fromUtf8(c.before ? c.before : ""));
}

// A number is padded to two digits, so 7 over "3/12" gives "07/12", but a total is written as
// given: 2 over "01/" gives "01/2". Clearing one part keeps the slash and the other part. Without
// a total, a new track number stands alone as "07", while a new disc number gets a slash, "01/".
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
    use({makeFile({{u"track"_s, u"3/12"_s}}), makeFile({{u"track"_s, u"4/10"_s}})});
    transformer.setTrackNum(QString(u"5"_s));
    EXPECT_EQ(valuesOf(files, u"track"_s), QStringList({u"05/12"_s, u"05/10"_s}));
    // The full texts differ, "05/12" and "05/10", but the number part is shared and reads back
    // padded.
    EXPECT_EQ(transformer.trackNum(), QString(u"05"_s));
}

TEST(TVTransformerTest, EpisodeNameMustBeAWholeNumber)
{
    FileListSource source({makeFile({{u"tvEpisodeName"_s, u"4"_s}}, QString(), ZORFileTypeMP4)});
    DQTVShowSpecificTagsTransformer transformer;
    transformer.setDataSource(&source);
    // Whole numbers and empty text are accepted, and the rule does not apply to another key such
    // as the show's name.
    EXPECT_FALSE(transformer.refusalForValue(u"tvEpisodeName"_s, u"12"_s).has_value());
    EXPECT_FALSE(transformer.refusalForValue(u"tvEpisodeName"_s, u""_s).has_value());
    EXPECT_FALSE(transformer.refusalForValue(u"tvShow"_s, u"Pilot"_s).has_value());
    // The last value is 2 to the power of 32, one more than an unsigned 32-bit number can hold.
    for (const char* bad : {"Pilot", "12a", "-1", "4294967296"})
        EXPECT_TRUE(transformer.refusalForValue(u"tvEpisodeName"_s, QString::fromUtf8(bad)).has_value()) << bad;
    // The setter applies the same rule: a refused value is dropped and the old 4 stays.
    transformer.setTvEpisodeName(QString(u"Pilot"_s));
    EXPECT_EQ(transformer.tvEpisodeName(), QString(u"4"_s));
    transformer.setTvEpisodeName(QString(u"7"_s));
    EXPECT_EQ(transformer.tvEpisodeName(), QString(u"7"_s));
}

} // namespace
