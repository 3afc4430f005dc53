/*
 * Checks how WAV and AIFF files combine their ID3v2 chunk with the older text chunks, the INFO
 * list in WAV and NAME, AUTH, "(c) " and ANNO in AIFF. Reading takes a field from ID3v2 first and
 * from the text chunks where ID3v2 lacks it. A save must then bring changed fields up to date in
 * both places, for other programs may read either one. Helpers add chunks to a fixture copy,
 * through TagLib or by inserting bytes; the file is read, changed and saved in place, and the
 * outcome is compared across TagLib, ffprobe, exiftool, mutagen and a fresh read.
 */
#include "engine/ZORAIFFAudioFile.h"
#include "engine/ZORWAVAudioFile.h"

#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/TagLibFileAccess.h"

#include <QJsonDocument>
#include <QtEndian>

#include <gtest/gtest.h>

#include <taglib/aifffile.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using containertest::qs;
using containertest::withTagLibFile;
using mp3test::saveInPlace;
using mp3test::TagSettings;
using testsupport::FixtureCopy;
using WAVFile = TagLib::RIFF::WAV::File;

// Gives the WAV file an INFO chunk with these fields beside whatever chunks it has.
void addInfoFields(const QString& path, const QMap<QString, QString>& fields)
{
    // The keys are four-character INFO identifiers, and the values are handed over as UTF-8, so
    // text beyond ASCII comes through.
    withTagLibFile<WAVFile>(path, [&](WAVFile& file) {
        for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
            file.InfoTag()->setFieldText(it.key().toLatin1().constData(), TagLib::String(it.value().toStdString(), TagLib::String::UTF8));
        // StripNone leaves the chunks that are already there. An ID3v2 chunk is written as version
        // 3 here, so a version 4 found after a later save is the work of that save.
        ASSERT_TRUE(file.save(WAVFile::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v3));
    });
}

// The version is 0 where there is no ID3v2 chunk.
struct WAVChunks {
    bool id3v2;
    bool info;
    int id3v2Version;
};

WAVChunks chunksOf(const QString& path)
{
    WAVChunks chunks{};
    withTagLibFile<WAVFile>(path, [&](WAVFile& file) {
        // TagLib hands out a tag object even for a chunk the file does not have, so the has calls
        // decide, and the version is asked for only where the chunk exists.
        chunks = {file.hasID3v2Tag(), file.hasInfoTag(),
                  file.hasID3v2Tag() ? int(file.ID3v2Tag()->header()->majorVersion()) : 0};
    });
    return chunks;
}

// ---------------------------------------------------------------------------------------
// Reading

TEST(WAVReading, AnINFOChunkAloneGivesTheTableFieldsAndCustomTagsButNoFamilyBit)
{
    // Reads the fixture itself rather than a copy, since nothing is written.
    const ZORAudioFilePtr file = mp3test::readFile(testsupport::fixturePath(u"wav-info.wav"_s));
    ASSERT_NE(dynamic_cast<ZORWAVAudioFile*>(file.get()), nullptr);
    EXPECT_EQ(file->getter(u"title"_s), u"Fixture Title"_s);
    EXPECT_EQ(file->getter(u"artist"_s), u"Fixture Artist"_s);
    EXPECT_EQ(file->getter(u"album"_s), u"Fixture Album"_s);
    EXPECT_EQ(file->getter(u"genre"_s), u"Jazz"_s);
    EXPECT_EQ(file->getter(u"comment"_s), u"Fixture comment"_s);
    // ICRD is the date INFO readers show; ffmpeg writes the track as IPRT.
    EXPECT_EQ(file->getter(u"date"_s), u"2020"_s);
    EXPECT_EQ(file->getter(u"track"_s), u"3/12"_s);
    EXPECT_FALSE(file->dicCustomTags().contains(u"IPRT"_s));
    // ISFT is no ID of the table.
    EXPECT_TRUE(file->dicCustomTags().contains(u"ISFT"_s));
    // INFO has no bit in the tag type, so a file with INFO alone answers 0 in spite of its values.
    EXPECT_EQ(file->tagType(), 0);
    EXPECT_EQ(file->sampleRate(), 22050);
}

TEST(WAVReading, EveryINFOIdentifierOfTheTableFillsItsKey)
{
    const FixtureCopy copy(u"wav-plain.wav"_s);
    QMap<QString, QString> fields;
    ZORAudioFile::TagDic expected;
    // The table leads from a key to its identifier. The loop turns it around and writes one INFO
    // field per key, so an entry added to the table is covered without a change here.
    const ZORTagMap::TagMapDic& table = *ZORTagMap::getTagMapDicWithTagType(ZORTagTypeRIFFInfo);
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        // Leaves out entries that cannot be INFO identifiers, which have four characters, and the
        // picture, which the next test covers.
        if (it.value().size() != 4 || it.key() == ZORAlbumImgKey)
            continue;
        // The text contains its own key, so two fields that are mixed up show in the comparison.
        // The key "title", for example, gets "Info title é".
        fields.insert(it.value(), u"Info "_s + it.key() + u" é"_s);
        expected.insert(it.key(), u"Info "_s + it.key() + u" é"_s);
    }
    // An identifier outside the table must turn up among the custom tags and not among the fields.
    fields.insert(u"IXYZ"_s, u"not in the table"_s);
    addInfoFields(copy.path(), fields);

    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    // Compares whole maps, so a surplus key fails as well as a missing one.
    EXPECT_EQ(file->dicReadInfo(), expected);
    EXPECT_EQ(file->dicCustomTags(), (ZORAudioFile::TagDic{{u"IXYZ"_s, u"not in the table"_s}}));
}

TEST(WAVReading, AnINFOPictureFieldIsNoArtworkValue)
{
    const FixtureCopy copy(u"wav-plain.wav"_s);
    // The picture key has an entry in the tag table, but INFO holds text, which cannot serve as
    // picture data.
    addInfoFields(copy.path(), {{u"APIC"_s, u"text"_s}, {u"INAM"_s, u"Title"_s}});
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_FALSE(file->dicReadInfo().contains(ZORAlbumImgKey));
    EXPECT_EQ(file->getter(u"title"_s), u"Title"_s);

    // Saving it gives no text frame in place of pictures.
    const TagSettings settings(false, true, 4);
    // Gives the save something to write, so that an ID3v2 chunk is made for the check that
    // follows.
    file->setter(u"artist"_s, QString(u"Artist"_s));
    saveInPlace(file);
    withTagLibFile<WAVFile>(copy.path(), [](WAVFile& file) {
        EXPECT_TRUE(file.ID3v2Tag()->frameListMap().find("APIC") == file.ID3v2Tag()->frameListMap().end());
    });
}

// The ID3v2 chunk wins for the fields and custom tags it holds; INFO gives the other fields.
TEST(WAVReading, BothChunksReadTheINFOFieldsTheID3v2ChunkLacks)
{
    const FixtureCopy copy(u"wav-id3.wav"_s);
    addInfoFields(copy.path(),
                  {{u"INAM"_s, u"Info Title"_s}, {u"ISFT"_s, u"Info only"_s}, {u"ICOP"_s, u"Info Copyright"_s}});
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_EQ(file->getter(u"title"_s), u"Fixture Title"_s);
    EXPECT_EQ(file->getter(u"copyright"_s), u"Info Copyright"_s);
    // The filling-in stops at fields: once there is an ID3v2 chunk, an INFO custom tag is not
    // shown.
    EXPECT_FALSE(file->dicCustomTags().contains(u"ISFT"_s));
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v2);
}

// ---------------------------------------------------------------------------------------
// Writing

struct WAVVersionCase {
    qint64 preference;
    WAVChunks after;
};

void PrintTo(const WAVVersionCase& c, std::ostream* os)
{
    *os << "ID3VersionNum " << c.preference;
}

class WAVSaveVersion : public ::testing::TestWithParam<WAVVersionCase> {};

TEST_P(WAVSaveVersion, BothChunksGiveTheChunksOfThePreference)
{
    const TagSettings settings(false, true, GetParam().preference);
    const FixtureCopy copy(u"wav-id3.wav"_s);
    // Makes a file with both chunks whose titles differ, so that the title read back shows that
    // the change won over both.
    addInfoFields(copy.path(), {{u"INAM"_s, u"Info Title"_s}});
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    file->setter(u"title"_s, QString(u"New"_s));
    saveInPlace(file);
    const WAVChunks chunks = chunksOf(copy.path());
    EXPECT_EQ(chunks.id3v2, GetParam().after.id3v2);
    EXPECT_EQ(chunks.info, GetParam().after.info);
    EXPECT_EQ(chunks.id3v2Version, GetParam().after.id3v2Version);
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"title"_s), u"New"_s);
}

// A preference of 3 or 4 is written as such, and 7 gives version 4. In each case both chunks are
// still there afterwards.
INSTANTIATE_TEST_SUITE_P(Preferences, WAVSaveVersion,
                         ::testing::Values(WAVVersionCase{3, {true, true, 3}}, WAVVersionCase{4, {true, true, 4}},
                                           WAVVersionCase{7, {true, true, 4}}),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param.preference); });

TEST(WAVWriting, AnINFOOnlyFileMovesItsValuesIntoANewID3v2Chunk)
{
    const TagSettings settings(false, true, 4);
    const FixtureCopy copy(u"wav-info.wav"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    // The composer is the one edit. The other values found in ID3v2 below were carried over from
    // INFO.
    file->setter(u"composer"_s, QString(u"Composer"_s));
    saveInPlace(file);
    EXPECT_EQ(chunksOf(copy.path()).info, true);
    withTagLibFile<WAVFile>(copy.path(), [](WAVFile& file) {
        ASSERT_TRUE(file.hasID3v2Tag());
        EXPECT_EQ(qs(file.ID3v2Tag()->title()), u"Fixture Title"_s);
        EXPECT_EQ(qs(file.ID3v2Tag()->frameList("TRCK").front()->toString()), u"3/12"_s);
        bool userText = false;
        // Frames listed under TXXX are user text frames, hence the static cast. A custom tag is
        // stored this way, with its key as the description.
        for (TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList("TXXX"))
            userText |= qs(static_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame)->description()) == u"ISFT"_s;
        EXPECT_TRUE(userText);
        // The INFO list keeps its fields and takes the new one.
        EXPECT_EQ(qs(file.InfoTag()->fieldText("IMUS")), u"Composer"_s);
        // The custom tag now stands in both chunks: copied into ID3v2 and still in INFO.
        EXPECT_EQ(qs(file.InfoTag()->fieldText("ISFT")), u"Lavf59.27.100"_s);
        EXPECT_EQ(qs(file.InfoTag()->fieldText("IPRT")), u"3/12"_s);
    });
    const ZORAudioFilePtr reread = mp3test::readFile(copy.path());
    // The file now counts as ID3v2, and the INFO values can still be read after the move.
    EXPECT_EQ(reread->tagType(), ZORTagTypeID3v2);
    EXPECT_EQ(reread->getter(u"composer"_s), u"Composer"_s);
    EXPECT_EQ(reread->getter(u"artist"_s), u"Fixture Artist"_s);
    EXPECT_EQ(reread->getter(u"track"_s), u"3/12"_s);
}

// ---------------------------------------------------------------------------------------
// What other readers see after a save

// Puts a chunk into the RIFF or AIFF file before its audio ("data" or "SSND"), as broadcast WAV
// writers put their bext chunk.
void insertChunk(const QString& path, const QByteArray& id, const QByteArray& data)
{
    QByteArray bytes = testsupport::readBytes(path);
    // AIFF files start with FORM and store sizes with the high byte first; RIFF files store the
    // low byte first. The same flag later picks the name of the audio chunk.
    const bool aiff = bytes.startsWith("FORM");
    const auto size = [aiff](quint32 value) {
        QByteArray out(4, '\0');
        aiff ? qToBigEndian(value, out.data()) : qToLittleEndian(value, out.data());
        return out;
    };
    // A chunk is a four-byte identifier, a four-byte size and the data, so callers must pass
    // exactly four bytes as the identifier, as in "(c) " with its blank.
    QByteArray chunk = id + size(quint32(data.size())) + data;
    // Chunks take up an even number of bytes, and the padding is not counted in the size. "Second
    // annotation" has 17 bytes: the size says 17, one zero follows, and the chunk takes 26 bytes
    // in all.
    if (data.size() & 1)
        chunk += '\0';
    const qsizetype audio = bytes.indexOf(aiff ? "SSND" : "data");
    // A search without a match gives -1, which must not be used as the place to insert.
    ASSERT_GT(audio, 0) << path.toStdString();
    bytes.insert(audio, chunk);
    // The outer size counts what follows the first eight bytes, so it has to be set after the
    // insertion. A file of 1000 bytes given a chunk of 26 ends up with 1018 here.
    bytes.replace(4, 4, size(quint32(bytes.size() - 8)));
    ASSERT_TRUE(testsupport::writeBytes(path, bytes));
}

// The length is even, so no padding byte is added.
void addBextChunk(const QString& path) { insertChunk(path, "bext", QByteArray(602, '\0')); }

// The values of every field mutagen reads, as JSON text.
std::string mutagenFields(const QString& path)
{
    // Empty text stands for tags that could not be read. A search for an expected value then
    // fails, though a search for an unwanted one would pass, so callers need a check of the first
    // kind too.
    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(path);
    return fields ? QJsonDocument(*fields).toJson(QJsonDocument::Compact).toStdString() : std::string();
}

// No reader may show a value the save replaced.
void expectNowhere(const QMap<QString, QString>& tags, const QString& value, const char* reader)
{
    // Compares whole values, not parts of them, and goes on after a mismatch so that every
    // offending field is reported.
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        EXPECT_NE(it.value(), value) << reader << " " << it.key().toStdString();
}

struct WAVReadersCase {
    const char* fixture;
    bool infoTitle; // an INFO list holding the title alone is added
    bool bext;      // ffmpeg then reads INFO alone, as it does wherever there is an INFO list
    qint64 version;
    // What ffmpeg shows of the fixture that no INFO field of any key holds.
    std::vector<const char*> notInINFO = {};
};

void PrintTo(const WAVReadersCase& c, std::ostream* os)
{
    *os << c.fixture << (c.infoTitle ? " with an INFO title" : "") << (c.bext ? " with bext" : "") << " ID3VersionNum "
        << c.version;
}

class WAVReadersAfterATitleSave : public ::testing::TestWithParam<WAVReadersCase> {};

TEST_P(WAVReadersAfterATitleSave, ShowTheNewTitleAndEveryOtherValue)
{
    const WAVReadersCase& c = GetParam();
    const TagSettings settings(false, true, c.version);
    const FixtureCopy copy(c.fixture);
    // Taken from the untouched fixture, before INFO or bext is added, as the full set of values a
    // reader should still find after the save.
    QMap<QString, QString> expected = testsupport::ffprobeFormatTags(copy.path());
    ASSERT_EQ(expected.value(u"title"_s), u"Fixture Title"_s);
    if (c.infoTitle)
        addInfoFields(copy.path(), {{u"INAM"_s, u"Fixture Title"_s}});
    if (c.bext)
        addBextChunk(copy.path());
    // Asked after the setup and before the save, since the save must neither add nor drop an INFO
    // list.
    const bool info = chunksOf(copy.path()).info;
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_TRUE(file->setter(u"title"_s, QString(u"Changed Title"_s)));
    saveInPlace(file);
    EXPECT_EQ(chunksOf(copy.path()).info, info) << "the INFO list stays, and none is made";

    QMap<QString, QString> probed = testsupport::ffprobeFormatTags(copy.path());
    expectNowhere(probed, u"Fixture Title"_s, "ffprobe");
    expected.insert(u"title"_s, u"Changed Title"_s);
    // With an INFO list present ffprobe shows that list alone, so values held only in ID3v2 drop
    // out of its view and out of the expectation.
    for (const char* field : c.notInINFO)
        expected.remove(QString::fromUtf8(field));
    probed.remove(u"time_reference"_s); // bext's own
    EXPECT_EQ(probed, expected);

    const QMap<QString, QString> exif = testsupport::exiftoolTags(copy.path());
    expectNowhere(exif, u"Fixture Title"_s, "exiftool");
    // Some cases put nothing but a title into INFO. Finding artist, album, date and genre here
    // shows that the save filled the list with the file's other fields, so readers of INFO miss
    // nothing.
    if (info) {
        EXPECT_EQ(exif.value(u"RIFF:Title"_s), u"Changed Title"_s);
        EXPECT_EQ(exif.value(u"RIFF:Artist"_s), u"Fixture Artist"_s);
        EXPECT_EQ(exif.value(u"RIFF:Product"_s), u"Fixture Album"_s);
        EXPECT_EQ(exif.value(u"RIFF:DateCreated"_s), u"2020"_s);
        EXPECT_EQ(exif.value(u"RIFF:Genre"_s), u"Jazz"_s);
    }

    const std::string fields = mutagenFields(copy.path());
    // This search needs a real match, so it also rules out that mutagen gave nothing at all.
    EXPECT_NE(fields.find("\"text\":[\"Changed Title\"]"), std::string::npos) << fields;
    // The artist frame stands for the rest of the ID3v2 chunk, which must outlast a change of
    // title.
    EXPECT_NE(fields.find("\"TPE1\""), std::string::npos) << fields;
    EXPECT_EQ(fields.find("Fixture Title"), std::string::npos) << fields;
}

INSTANTIATE_TEST_SUITE_P(
    Files, WAVReadersAfterATitleSave,
    ::testing::Values(WAVReadersCase{"wav-info.wav", false, false, 4}, WAVReadersCase{"wav-info.wav", false, true, 3},
                      WAVReadersCase{"wav-id3.wav", false, false, 4},
                      WAVReadersCase{"wav-id3.wav", true, false, 4, {"comment", "encoder"}},
                      WAVReadersCase{"wav-id3.wav", true, true, 7, {"comment", "encoder"}}),
    [](const auto& info) {
        // Builds names such as "wav_id3_info_bext_7" from the fixture, the added chunks and the
        // preference; the parts together keep the names distinct.
        return QString::fromUtf8(info.param.fixture).section(u'.', 0, 0).replace(u'-', u'_').toStdString()
            + (info.param.infoTitle ? "_info" : "") + (info.param.bext ? "_bext_" : "_")
            + std::to_string(info.param.version);
    });

// ffmpeg's IPRT is the track: read as it, and rewritten with ITRK.
TEST(WAVWriting, ATrackReadFromIPRTGoesBackIntoIt)
{
    const TagSettings settings(false, true, 4);
    const FixtureCopy copy(u"wav-info.wav"_s);
    // Adds the bext chunk so that ffprobe's answer below comes from INFO.
    addBextChunk(copy.path());
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_EQ(file->getter(u"track"_s), u"3/12"_s);
    ASSERT_TRUE(file->setter(u"track"_s, QString(u"4/12"_s)));
    saveInPlace(file);
    withTagLibFile<WAVFile>(copy.path(), [](WAVFile& file) {
        // Both identifiers must carry the new number. If one kept "3/12", the answer would depend
        // on which of them a reader looks at.
        EXPECT_EQ(qs(file.InfoTag()->fieldText("IPRT")), u"4/12"_s);
        EXPECT_EQ(qs(file.InfoTag()->fieldText("ITRK")), u"4/12"_s);
    });
    EXPECT_EQ(testsupport::ffprobeFormatTags(copy.path()).value(u"track"_s), u"4/12"_s);
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(u"track"_s), u"4/12"_s);
}

// Fields of no table key are carried unchanged; a cleared field leaves INFO too.
TEST(WAVWriting, OtherINFOFieldsStayAndAClearedOneGoes)
{
    const TagSettings settings(false, true, 4);
    const FixtureCopy copy(u"wav-id3.wav"_s);
    // Two fields that the table knows and two custom ones: the first pair is edited below, the
    // second must pass through the save untouched.
    addInfoFields(copy.path(),
                  {{u"INAM"_s, u"Fixture Title"_s},
                   {u"IART"_s, u"Fixture Artist"_s},
                   {u"ISFT"_s, u"Some Tool"_s},
                   {u"IXYZ"_s, u"Not in the table"_s}});
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_TRUE(file->setter(u"title"_s, QString(u"Changed Title"_s)));
    ASSERT_TRUE(file->setter(u"artist"_s, QString(u""_s)));
    saveInPlace(file);
    withTagLibFile<WAVFile>(copy.path(), [](WAVFile& file) {
        const TagLib::RIFF::Info::Tag* info = file.InfoTag();
        EXPECT_EQ(qs(info->fieldText("INAM")), u"Changed Title"_s);
        // TagLib gives empty text for a missing field as well as for an empty one; the exiftool
        // check further down shows that the field is really gone.
        EXPECT_TRUE(info->fieldText("IART").isEmpty());
        EXPECT_EQ(qs(info->fieldText("ISFT")), u"Some Tool"_s);
        EXPECT_EQ(qs(info->fieldText("IXYZ")), u"Not in the table"_s);
        // Cleared in ID3v2 too, or the next read would bring the artist back from there.
        EXPECT_TRUE(file.ID3v2Tag()->artist().isEmpty());
    });
    const QMap<QString, QString> exif = testsupport::exiftoolTags(copy.path());
    EXPECT_FALSE(exif.contains(u"RIFF:Artist"_s));
    EXPECT_EQ(exif.value(u"RIFF:Software"_s), u"Some Tool"_s);
    expectNowhere(testsupport::ffprobeFormatTags(copy.path()), u"Fixture Artist"_s, "ffprobe");
}

// An INFO custom tag the user edits is edited in INFO too.
TEST(WAVWriting, AnEditedINFOCustomTagFollowsInINFO)
{
    const TagSettings settings(false, true, 4);
    const FixtureCopy copy(u"wav-info.wav"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    // ISFT is no field of the table, so the edit is addressed to the map of custom tags.
    ASSERT_TRUE(file->setValues(ZORValueChanges().set(u"ISFT"_s, u"Other Tool"_s, ZORValueChanges::Map::CustomTags)));
    saveInPlace(file);
    // exiftool shows the INFO side of the edit. The fresh read takes its custom tags from the new
    // ID3v2 chunk, so the two checks cover both places.
    EXPECT_EQ(testsupport::exiftoolTags(copy.path()).value(u"RIFF:Software"_s), u"Other Tool"_s);
    EXPECT_EQ(mp3test::readFile(copy.path())->dicCustomTags().value(u"ISFT"_s), u"Other Tool"_s);
}

// ---------------------------------------------------------------------------------------
// AIFF text chunks

struct AIFFChunkCase {
    const char* key;
    const char* chunk;
    const char* exiftoolName;
    const char* ffprobeName;
    const char* value; // the user's
};

void PrintTo(const AIFFChunkCase& c, std::ostream* os) { *os << c.key << " = \"" << c.value << '"'; }

// aiff.aiff with every text chunk: NAME and ANNO of ffmpeg's, AUTH and "(c) " added. ffmpeg
// also shows the ID3v2 chunk's user text "comment" as the comment, a custom tag here: it goes.
void addTextChunks(const QString& path)
{
    withTagLibFile<TagLib::RIFF::AIFF::File>(path, [](TagLib::RIFF::AIFF::File& file) {
        // The search gives null if the fixture has no such frame, and the assertion stops before
        // the frame is used.
        TagLib::ID3v2::Frame* comment = TagLib::ID3v2::UserTextIdentificationFrame::find(file.tag(), "comment");
        ASSERT_NE(comment, nullptr);
        // TagLib deletes the frame along with the removal, so the pointer must not be used
        // afterwards.
        file.tag()->removeFrame(comment);
        ASSERT_TRUE(file.save());
    });
    // The artist differs from the "Fixture Artist" in ID3v2, so a test can tell which of the two
    // chunks a value came from.
    insertChunk(path, "AUTH", "Chunk Artist");
    insertChunk(path, "(c) ", "Chunk Copyright");
}

// What the four chunks hold before the save. It serves twice: as the value that must vanish for
// the changed field, and as the value that must remain for the others.
const std::pair<const char*, const char*> OldChunkValues[] = {{"title", "Fixture Title"},
                                                              {"artist", "Chunk Artist"},
                                                              {"copyright", "Chunk Copyright"},
                                                              {"comment", "Fixture comment"}};

QString oldChunkValue(const char* key)
{
    for (const auto& [field, value] : OldChunkValues) {
        if (qstrcmp(field, key) == 0)
            return QString::fromUtf8(value);
    }
    // A key without a chunk gives a null string.
    return {};
}

class AIFFTextChunks : public ::testing::TestWithParam<AIFFChunkCase> {};

// An ASCII value goes into the chunk; any other value (or none) takes it away, for readers take
// its bytes in different encodings and the ID3v2 chunk holds the value.
TEST_P(AIFFTextChunks, TakeTheChangedValueOrGo)
{
    const AIFFChunkCase& c = GetParam();
    const FixtureCopy copy(u"aiff.aiff"_s);
    addTextChunks(copy.path());
    const QString key = QString::fromUtf8(c.key);
    const QString value = QString::fromUtf8(c.value);
    // The letter ä is the one character beyond ASCII in the table of cases, so looking for it is
    // enough. A new case with another such letter would need a wider check.
    const bool inChunk = !value.isEmpty() && !value.contains(u'ä');
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_TRUE(file->setter(key, value));
    saveInPlace(file);

    // Looks for the identifier in the raw bytes, so an empty chunk left behind would be noticed
    // too.
    EXPECT_EQ(testsupport::readBytes(copy.path()).contains(c.chunk), inChunk);
    const QMap<QString, QString> exif = testsupport::exiftoolTags(copy.path());
    const QString exifName = u"AIFF:"_s + QString::fromUtf8(c.exiftoolName);
    // The fallback text keeps a missing chunk apart from one that is present and empty.
    EXPECT_EQ(exif.value(exifName, u"(none)"_s), inChunk ? value : u"(none)"_s);
    expectNowhere(exif, oldChunkValue(c.key), "exiftool");
    // ffmpeg shows the ID3v2 chunk's title and comment under the chunks' names.
    const QMap<QString, QString> probed = testsupport::ffprobeFormatTags(copy.path());
    const QString probedName = QString::fromUtf8(c.ffprobeName);
    // Without the chunk ffprobe may still show the field under this name, taken from ID3v2, or not
    // show it at all. If it does, it must be the new value.
    if (inChunk || probed.contains(probedName)) {
        EXPECT_EQ(probed.value(probedName), value);
    }
    expectNowhere(probed, oldChunkValue(c.key), "ffprobe");
    EXPECT_EQ(mp3test::readFile(copy.path())->getter(key), value);
    // The other chunks stay as they were.
    for (const auto& [other, name] :
         {std::pair{"title", "Name"}, {"artist", "Author"}, {"copyright", "Copyright"}, {"comment", "Annotation"}}) {
        // Fields that were not changed are not brought into line: after a change of title, AUTH
        // still says "Chunk Artist" while ID3v2 says "Fixture Artist".
        if (QString::fromUtf8(other) != key) {
            EXPECT_EQ(exif.value(u"AIFF:"_s + QString::fromUtf8(name)), oldChunkValue(other)) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, AIFFTextChunks,
                         ::testing::Values(AIFFChunkCase{"title", "NAME", "Name", "title", "Changed Value"},
                                           AIFFChunkCase{"artist", "AUTH", "Author", "author", "Changed Value"},
                                           AIFFChunkCase{"copyright", "(c) ", "Copyright", "copyright",
                                                         "Changed Value"},
                                           AIFFChunkCase{"comment", "ANNO", "Annotation", "comment", "Changed Value"},
                                           AIFFChunkCase{"title", "NAME", "Name", "title", "Changed Välue"},
                                           AIFFChunkCase{"artist", "AUTH", "Author", "author", ""},
                                           AIFFChunkCase{"comment", "ANNO", "Annotation", "comment", ""}),
                         [](const auto& info) {
                             // The same key appears in several cases, so the kind of value is
                             // added to keep the names distinct, as in "title_ASCII" and
                             // "title_beyond_ASCII".
                             const QString value = QString::fromUtf8(info.param.value);
                             return std::string(info.param.key)
                                 + (value.isEmpty()            ? "_cleared"
                                        : value.contains(u'ä') ? "_beyond_ASCII"
                                                               : "_ASCII");
                         });

TEST(AIFFReading, ATextChunkGivesTheFieldTheID3v2ChunkLacks)
{
    const FixtureCopy copy(u"aiff.aiff"_s);
    addTextChunks(copy.path());
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    EXPECT_EQ(file->getter(u"copyright"_s), u"Chunk Copyright"_s);
    // The ID3v2 chunk wins for the fields it holds.
    EXPECT_EQ(file->getter(u"artist"_s), u"Fixture Artist"_s);
}

// Which of two annotations is the comment no reader says: the save is refused.
TEST(AIFFWriting, TwoChunksOfAChangedFieldAreRefused)
{
    const FixtureCopy copy(u"aiff.aiff"_s);
    // The fixture already has one ANNO chunk, so the file now has two.
    insertChunk(copy.path(), "ANNO", "Second annotation");
    const QByteArray before = testsupport::readBytes(copy.path());
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_TRUE(file->setter(u"comment"_s, QString(u"Changed"_s)));
    DQError error;
    // The refusal has to come before anything is written: the bytes stay the same and the edit
    // stays pending.
    EXPECT_FALSE(file->saveNew(copy.path(), &error));
    EXPECT_EQ(error.code, ZORAudioFileErrorTagLost);
    EXPECT_TRUE(error.description.contains(u"2 “ANNO” chunks"_s)) << error.description.toStdString();
    EXPECT_EQ(testsupport::readBytes(copy.path()), before);
    EXPECT_TRUE(file->isDirty());

    // A change of another field leaves both annotations.
    const ZORAudioFilePtr titled = mp3test::readFile(copy.path());
    // Two annotations are an obstacle only to a change of the comment. With the title as the
    // changed field, the same file can be saved.
    ASSERT_TRUE(titled->setter(u"title"_s, QString(u"Changed Title"_s)));
    saveInPlace(titled);
    EXPECT_EQ(testsupport::readBytes(copy.path()).count("ANNO"), 2);
    EXPECT_EQ(testsupport::exiftoolTags(copy.path()).value(u"AIFF:Name"_s), u"Changed Title"_s);
}

TEST(AIFFWriting, IsID3v24WhateverThePreference)
{
    const TagSettings settings(false, true, 3);
    const FixtureCopy copy(u"aiff.aiff"_s);
    const ZORAudioFilePtr file = mp3test::readFile(copy.path());
    ASSERT_NE(dynamic_cast<ZORAIFFAudioFile*>(file.get()), nullptr);
    EXPECT_EQ(file->tagType(), ZORTagTypeID3v2);
    EXPECT_EQ(file->getter(u"title"_s), u"Fixture Title"_s);
    // The fixture starts at version 3, and the preference asks for 3 as well, so the 4 found after
    // the save comes from the format's own rule.
    EXPECT_EQ(file->id3v2MajorVersion(), 3);
    // Mood has a frame of its own, TMOO, in version 4 of ID3v2; version 3 does not define it.
    file->setter(u"mood"_s, QString(u"calm"_s));
    saveInPlace(file);
    withTagLibFile<TagLib::RIFF::AIFF::File>(copy.path(), [](TagLib::RIFF::AIFF::File& file) {
        EXPECT_EQ(file.tag()->header()->majorVersion(), 4u);
        EXPECT_FALSE(file.tag()->frameList("TMOO").isEmpty());
    });
}

} // namespace
