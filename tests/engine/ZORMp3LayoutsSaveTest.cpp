#include "engine/ZORAudioFileMgr.h"

#include "tests/common/AudioIntegrity.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3LayoutBytes.h"
#include "tests/engine/Mp3TestSupport.h"

#include <QJsonDocument>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::Literals::StringLiterals;

// MP3 files laid out as other programs leave them, built byte by byte here: a title save
// keeps every field mutagen read before, with the new title, and the audio as it was.

namespace {

using namespace mp3layout;

const QByteArray PlainID3v1 = id3v1("Old Title", "V1 Artist", "V1 Album", "1337");

struct LayoutCase {
    const char* name;
    QByteArray (*bytes)();
    bool stripAPE = false;
    std::vector<const char*> changed = {}; // mutagen's fields the save may change (the title's)
    std::vector<const char*> holds = {};   // mutagen's reading of each, as JSON, after the save
    std::vector<const char*> gone = {};    // mutagen's fields no longer there after the save
    qsizetype keptTail = 0;                // the bytes at the end that stay as they were
    QByteArray (*newTail)() = nullptr;     // else the bytes at the end after the save
    const char* encoding = nullptr;        // the legacy encoding the user chose
    bool keptUndecoded = false;
    bool tagBeforeAudio = false;
    QByteArray (*frames)() = &audio; // the audio the file holds
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

const char* const NewTitle = R"("TIT2":[{"encoding":3,"text":["Changed Title"]}])";

// An independent reader reads the file, and finds every one of holds among its fields.
void expectReaderFinds(const QString& path, std::initializer_list<const char*> holds)
{
    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(path);
    ASSERT_TRUE(fields) << path.toStdString();
    const QByteArray json = QJsonDocument(*fields).toJson(QJsonDocument::Compact);
    for (const char* held : holds)
        EXPECT_TRUE(json.contains(held)) << held << " not in " << json.constData();
}

QByteArray windows1251ID3v1(const QByteArray& title)
{
    return id3v1(title, encoded("windows-1251", u"Кино"_s), encoded("windows-1251", u"Альбом"_s), "1988");
}

QByteArray windows1251ID3v1() { return audio() + windows1251ID3v1(encoded("windows-1251", u"Привет"_s)); }

QByteArray shiftJISID3v1(const QByteArray& title)
{
    return id3v1(title, encoded("Shift_JIS", u"東京事変"_s), encoded("Shift_JIS", u"教育"_s), "2004");
}

QByteArray shiftJISID3v1() { return audio() + shiftJISID3v1(encoded("Shift_JIS", u"さくら"_s)); }

// The ID3v1 tag after the save: it takes the new title.
QByteArray savedID3v1() { return id3v1("Changed Title", "V1 Artist", "V1 Album", "1337"); }

std::vector<LayoutCase> layoutCases()
{
    return {
        // An APE tag at the start moves to the end with every item, and takes the new title.
        {.name = "LeadingAPE",
         .bytes =
             [] {
                 return apeTag({{"Title", "APE Title"},
                                {"Artist", "APE Artist"},
                                {"MyCustom", "Custom value"},
                                {"Lyrics", QByteArray("A long line of words. ").repeated(200)}})
                     + audio();
             },
         .changed = {"(APE) TITLE"},
         .holds = {NewTitle, R"("(APE) TITLE":[{"text":["Changed Title"]}])",
                   R"("(APE) ARTIST":[{"text":["APE Artist"]}])", R"("(APE) MYCUSTOM":[{"text":["Custom value"]}])"},
         .tagBeforeAudio = true},
        {.name = "LeadingAPEAfterID3v2",
         .bytes =
             [] {
                 return id3v24(textFrame("TIT2", u"V2 Title"_s))
                     + apeTag({{"Artist", "APE Artist"}, {"Album", "APE Album"}}) + audio();
             },
         .holds
         = {NewTitle, R"("(APE) ARTIST":[{"text":["APE Artist"]}])", R"("(APE) ALBUM":[{"text":["APE Album"]}])"},
         .tagBeforeAudio = true},
        // Zero padding between the tag and the audio, and free-format frames, stay as they were.
        {.name = "ZeroPaddingBeforeAudio",
         .bytes =
             [] {
                 return id3v24(textFrame("TIT2", u"V2 Title"_s) + textFrame("TPE1", u"V2 Artist"_s))
                     + QByteArray(1500, '\0') + audio();
             },
         .holds = {NewTitle, R"("TPE1":[{"encoding":3,"text":["V2 Artist"]}])"},
         .keptTail = 1500 + audio().size()},
        {.name = "FreeFormatFrames",
         .bytes =
             [] {
                 return id3v24(textFrame("TIT2", u"V2 Title"_s) + textFrame("TPE1", u"V2 Artist"_s))
                     + freeFormatAudio();
             },
         .holds = {NewTitle, R"("TPE1":[{"encoding":3,"text":["V2 Artist"]}])"},
         .keptTail = freeFormatAudio().size(),
         .frames = &freeFormatAudio},
        // Stripped, its values move into the ID3v2 tag.
        {.name = "LeadingAPEStripped",
         .bytes =
             [] {
                 return apeTag({{"Title", "APE Title"}, {"Artist", "APE Artist"}}) + audio();
             },
         .stripAPE = true,
         .holds = {NewTitle, R"("TPE1":[{"encoding":3,"text":["APE Artist"]}])"},
         .gone = {"(APE) TITLE", "(APE) ARTIST"},
         .tagBeforeAudio = true},
        // A v2.3 year frame in a v2.4 tag is its date, not the ID3v1 tag's year (mutagen reads
        // the year frame as its date).
        {.name = "YearFrameOverID3v1Year",
         .bytes =
             [] {
                 return id3v24(textFrame("TIT2", u"V2 Title"_s) + textFrame("TYER", u"2004"_s)) + audio() + PlainID3v1;
             },
         .holds
         = {NewTitle, R"("TDRC":[{"encoding":0,"text":["2004"]}])", R"("TPE1":[{"encoding":3,"text":["V1 Artist"]}])"},
         .gone = {"(ID3v1)"}},
        // An ID3v1 tag that a TAG+ or a Lyrics3v2 block extends stays with it, and takes the
        // new title (the rest of the old one in the TAG+ block goes).
        {.name = "EnhancedID3v1",
         .bytes = [] { return audio() + enhancedBlock() + PlainID3v1; },
         .changed = {"(ID3v1)"},
         .holds = {NewTitle},
         .newTail =
             [] {
                 QByteArray block = enhancedBlock();
                 return block.replace(4, 60, QByteArray(60, '\0')) + savedID3v1();
             }},
        {.name = "Lyrics3v2BeforeID3v1",
         .bytes = [] { return audio() + lyrics3v2Block() + PlainID3v1; },
         .changed = {"(ID3v1)"},
         .holds = {NewTitle},
         .newTail = [] { return lyrics3v2Block() + savedID3v1(); }},
        // 8-bit text in an encoding not chosen stays in the ID3v1 tag, byte for byte, and goes
        // nowhere else; the tag takes the new title, which is ASCII.
        {.name = "Windows1251ID3v1",
         .bytes = &windows1251ID3v1,
         .changed = {"(ID3v1)"},
         .holds = {NewTitle},
         .gone = {"TPE1", "TALB"},
         .newTail = [] { return windows1251ID3v1("Changed Title"); },
         .keptUndecoded = true},
        {.name = "ShiftJISID3v1",
         .bytes = &shiftJISID3v1,
         .changed = {"(ID3v1)"},
         .holds = {NewTitle},
         .gone = {"TPE1", "TALB"},
         .newTail = [] { return shiftJISID3v1("Changed Title"); },
         .keptUndecoded = true},
        // Decoded in the encoding chosen, the text moves into the ID3v2 tag.
        {.name = "Windows1251ID3v1Decoded",
         .bytes = &windows1251ID3v1,
         .holds
         = {NewTitle, R"("TPE1":[{"encoding":3,"text":["Кино"]}])", R"("TALB":[{"encoding":3,"text":["Альбом"]}])"},
         .gone = {"(ID3v1)"},
         .encoding = "windows-1251"},
        {.name = "ShiftJISID3v1Decoded",
         .bytes = &shiftJISID3v1,
         .holds
         = {NewTitle, R"("TPE1":[{"encoding":3,"text":["東京事変"]}])", R"("TALB":[{"encoding":3,"text":["教育"]}])"},
         .gone = {"(ID3v1)"},
         .encoding = "Shift_JIS"},
    };
}

class Mp3Layouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Mp3Layouts, ATitleSaveKeepsEveryFieldOtherReadersSaw)
{
    const mp3test::TagSettings settings(GetParam().stripAPE, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"layout.mp3"_s);
    const QByteArray bytes = GetParam().bytes();
    ASSERT_TRUE(testsupport::writeBytes(path, bytes));
    std::optional<QJsonObject> before = testsupport::nativeTagFields(path);
    ASSERT_TRUE(before);
    // Decoders take an APE tag before the audio for a damaged frame: there the audio is the
    // one of a file of its frames alone.
    const QString audioPath = dir.filePath(u"audio.mp3"_s);
    ASSERT_TRUE(testsupport::writeBytes(audioPath, GetParam().frames()));
    const testsupport::AudioIntegrity::Fingerprint audio
        = testsupport::AudioIntegrity::of(GetParam().tagBeforeAudio ? audioPath : path);

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    ASSERT_TRUE(file->setter(u"title"_s, u"Changed Title"_s));
    if (GetParam().encoding)
        file->convertToEncoding(QString::fromLatin1(GetParam().encoding));
    DQError error;
    ASSERT_TRUE(file->saveNew(path, &error)) << error.description.toStdString();
    EXPECT_EQ(file->keptUndecodedText(), GetParam().keptUndecoded);

    std::optional<QJsonObject> after = testsupport::nativeTagFields(path);
    ASSERT_TRUE(after);
    const QByteArray json = QJsonDocument(*after).toJson(QJsonDocument::Compact);
    for (const char* holds : GetParam().holds)
        EXPECT_TRUE(json.contains(holds)) << holds << " not in " << json.constData();
    for (const char* gone : GetParam().gone)
        EXPECT_FALSE(after->contains(QString::fromUtf8(gone))) << gone << " in " << json.constData();
    before->remove(u"TIT2"_s);
    for (const std::vector<const char*>* fields : {&GetParam().changed, &GetParam().gone}) {
        for (const char* name : *fields)
            before->remove(QString::fromUtf8(name));
    }
    // Every other field is there as it was; the save may only add fields.
    for (auto it = before->constBegin(); it != before->constEnd(); ++it)
        EXPECT_EQ(testsupport::withoutEncodings({{it.key(), after->value(it.key())}}),
                  testsupport::withoutEncodings({{it.key(), it.value()}}))
            << it.key().toStdString() << " in " << json.constData();
    const QByteArray written = testsupport::readBytes(path);
    const QByteArray tail = GetParam().newTail ? GetParam().newTail() : bytes.right(GetParam().keptTail);
    EXPECT_EQ(written.right(tail.size()).toHex().toStdString(), tail.toHex().toStdString());
    EXPECT_EQ(testsupport::AudioIntegrity::of(path), audio);
    EXPECT_TRUE(written.contains(GetParam().frames()));

    // The values read back are those saved.
    const ZORAudioFilePtr again = mp3test::readFile(path);
    for (const QString& key : {u"title"_s, u"artist"_s, u"album"_s, u"date"_s})
        EXPECT_EQ(again->getter(key), file->getter(key)) << key.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, Mp3Layouts, ::testing::ValuesIn(layoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An ID3v2.3 tag has no footer: a stray footer flag (which mutagen refuses to read past) is no
// reason to cut into the APE tag after it, nor to blame the audio.
TEST(Mp3Layouts, AStrayFooterFlagOfAnID3v23TagIsNoFooter)
{
    const mp3test::TagSettings settings(false, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"stray.mp3"_s);
    ASSERT_TRUE(testsupport::writeBytes(path,
                                        id3v23(textFrame23("TIT2", "V2 Title") + textFrame23("TALB", "V2 Album"), 0x10)
                                            + apeTag({{"Artist", "APE Artist"}}) + audio()));
    const QString audioPath = dir.filePath(u"audio.mp3"_s);
    ASSERT_TRUE(testsupport::writeBytes(audioPath, audio()));
    const ZORAudioFilePtr file = mp3test::readFile(path);
    EXPECT_EQ(file->getter(u"artist"_s), u"APE Artist"_s);
    ASSERT_TRUE(file->setter(u"title"_s, u"Changed Title"_s));
    DQError error;
    ASSERT_TRUE(file->saveNew(path, &error)) << error.description.toStdString();

    expectReaderFinds(
        path,
        {NewTitle, R"("TALB":[{"encoding":0,"text":["V2 Album"]}])", R"("(APE) ARTIST":[{"text":["APE Artist"]}])"});
    EXPECT_EQ(testsupport::AudioIntegrity::of(path), testsupport::AudioIntegrity::of(audioPath));
    EXPECT_TRUE(testsupport::readBytes(path).contains(audio()));
}

// The frames of ID3v2.3 that TagLib drops from any tag it writes. Those ID3v2.4 has no form
// for keep the tag in its own version, byte for byte, whatever version the settings prefer;
// the others go into their ID3v2.4 successors, or stay as they were in a tag saved as ID3v2.3.
struct V23FrameCase {
    const char* name;
    QByteArray frames;
    bool keepsVersion;           // the tag stays ID3v2.3 and the frames as they were
    const char* holds = nullptr; // mutagen's reading of the frame's successor otherwise
};

void PrintTo(const V23FrameCase& c, std::ostream* os) { *os << c.name; }

QByteArray frame23(const char* id, const QByteArray& body)
{
    QByteArray size(4, '\0');
    qToBigEndian(quint32(body.size()), size.data());
    return QByteArray(id) + size + QByteArray(2, '\0') + body;
}

class V23Frames : public ::testing::TestWithParam<std::tuple<V23FrameCase, int>> {};

TEST_P(V23Frames, ATitleSaveKeepsThemOrTheirMeaning)
{
    const auto& [c, preferred] = GetParam();
    const mp3test::TagSettings settings(false, true, preferred);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"v23.mp3"_s);
    ASSERT_TRUE(testsupport::writeBytes(path, id3v23(textFrame23("TIT2", "Old Title") + c.frames) + audio()));
    const ZORAudioFilePtr file = mp3test::readFile(path);
    ASSERT_TRUE(file->setter(u"title"_s, u"Changed Title"_s));
    mp3test::saveInPlace(file);

    const QByteArray written = testsupport::readBytes(path);
    EXPECT_EQ(int(written.at(3)), c.keepsVersion ? 3 : preferred);
    if (c.keepsVersion) {
        EXPECT_TRUE(written.contains(c.frames)) << written.left(200).toHex().toStdString();
    }
    const std::optional<QJsonObject> after = testsupport::nativeTagFields(path);
    ASSERT_TRUE(after);
    const QByteArray json = QJsonDocument(*after).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(json.contains(R"("TIT2":[{"encoding":)")) << json.constData();
    if (c.holds) {
        EXPECT_TRUE(json.contains(c.holds)) << c.holds << " not in " << json.constData();
    }
    EXPECT_EQ(mp3test::readFile(path)->getter(u"title"_s), u"Changed Title"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Mp3Layouts, V23Frames,
    ::testing::Combine(
        ::testing::Values(V23FrameCase{"RVAD", frame23("RVAD", QByteArray::fromHex("031000100010000000000000")), true},
                          V23FrameCase{"EQUA", frame23("EQUA", QByteArray::fromHex("10800010")), true},
                          V23FrameCase{"TRDA", textFrame23("TRDA", "March 5th, 6th"), true},
                          V23FrameCase{"TSIZ", textFrame23("TSIZ", "12345"), true},
                          V23FrameCase{"TDATWithoutYear", textFrame23("TDAT", "0503"), true},
                          V23FrameCase{"TIMEWithoutYear", textFrame23("TIME", "1230"), true},
                          V23FrameCase{"TYERAndTDAT", textFrame23("TYER", "2001") + textFrame23("TDAT", "0503"), false,
                                       R"("TDRC":[{"encoding":)"
                                       R"(0,"text":["2001-03-05"]}])"},
                          V23FrameCase{"TORY", textFrame23("TORY", "1999"), false,
                                       R"("TDOR":[{"encoding":0,"text":["1999"]}])"},
                          V23FrameCase{"IPLS", frame23("IPLS", QByteArray("\0producer\0Bob\0", 14)), false,
                                       R"("people":[["producer","Bob"]])"}),
        ::testing::Values(3, 4)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_ID3v2" + std::to_string(std::get<1>(info.param));
    });

// A kept APE tag whose items the save does not change stays byte for byte, wherever it stood
// (TagLib would write its items sorted, and a tag from before the audio with its own flags);
// an item the save writes keeps the letter case of its name.
struct KeptAPECase {
    const char* name;
    QByteArray (*bytes)();
    QByteArray kept; // bytes the saved file holds
};

void PrintTo(const KeptAPECase& c, std::ostream* os) { *os << c.name; }

const QByteArray MixedCaseAPE = apeTag(
    {{"Title", "Changed Title"}, {"artist", "APE Artist"}, {"Album", QByteArray("One\0Two", 7)}, {"MyKey", "x"}});

class KeptAPETag : public ::testing::TestWithParam<KeptAPECase> {};

TEST_P(KeptAPETag, ComesBackAsItWas)
{
    const mp3test::TagSettings settings(false, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"kept.mp3"_s);
    ASSERT_TRUE(testsupport::writeBytes(path, GetParam().bytes()));
    const ZORAudioFilePtr file = mp3test::readFile(path);
    ASSERT_TRUE(file->setter(u"title"_s, u"Changed Title"_s));
    DQError error;
    ASSERT_TRUE(file->saveNew(path, &error)) << error.description.toStdString();

    const QByteArray written = testsupport::readBytes(path);
    EXPECT_TRUE(written.contains(GetParam().kept)) << written.toHex().toStdString();
    expectReaderFinds(path, {NewTitle, R"("(APE) ALBUM":[{"text":["One","Two"]}])"});
    EXPECT_EQ(mp3test::readFile(path)->getter(u"title"_s), u"Changed Title"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Mp3Layouts, KeptAPETag,
    ::testing::Values(
        KeptAPECase{"AtTheEnd", [] { return id3v24(textFrame("TIT2", u"Old Title"_s)) + audio() + MixedCaseAPE; },
                    audio() + MixedCaseAPE},
        KeptAPECase{"BeforeID3v1",
                    [] { return id3v24(textFrame("TIT2", u"Old Title"_s)) + audio() + MixedCaseAPE + PlainID3v1; },
                    audio() + MixedCaseAPE},
        KeptAPECase{"BeforeTheAudio", [] { return id3v24(textFrame("TIT2", u"Old Title"_s)) + MixedCaseAPE + audio(); },
                    audio() + MixedCaseAPE},
        KeptAPECase{"WithAnItemWritten",
                    [] {
                        return id3v24(textFrame("TIT2", u"Old Title"_s)) + audio()
                            + apeTag({{"Title", "APE Title"}, {"Album", QByteArray("One\0Two", 7)}});
                    },
                    QByteArray("Title\0Changed Title")}),
    [](const auto& info) { return std::string(info.param.name); });

// An ID3v2.4 frame damaged so that readers part ways over it (TagLib reads it empty, cut short or
// garbled, and would write that back): a title save is refused naming it, the file as it was.
// Damage that means the same to every reader is saved, every frame as mutagen read it before.
struct DamagedFrameCase {
    const char* name;
    QByteArray frames;
    const char* refusedFor = nullptr; // the frame the refusal names; none where the save goes ahead
};

void PrintTo(const DamagedFrameCase& c, std::ostream* os) { *os << c.name; }

QByteArray frame24(const char* id, const QByteArray& body, char format = 0)
{
    return QByteArray(id) + syncSafe(quint32(body.size())) + '\0' + format + body;
}

QByteArray utf16(const char* mark, const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding);
    return QByteArray(mark) + QByteArray(encoder.encode(text));
}

class DamagedFrames : public ::testing::TestWithParam<DamagedFrameCase> {};

TEST_P(DamagedFrames, AreKeptAsReadOrTheSaveIsRefused)
{
    const mp3test::TagSettings settings(false, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"damaged.mp3"_s);
    const QByteArray bytes
        = id3v24(textFrame("TIT2", u"Old Title"_s) + textFrame("TALB", u"Some Album"_s) + GetParam().frames) + audio();
    ASSERT_TRUE(testsupport::writeBytes(path, bytes));
    std::optional<QJsonObject> before = testsupport::nativeTagFields(path);
    ASSERT_TRUE(before);
    const ZORAudioFilePtr file = mp3test::readFile(path);
    ASSERT_TRUE(file->setter(u"title"_s, u"Changed Title"_s));
    DQError error;
    const bool saved = file->saveNew(path, &error);
    if (GetParam().refusedFor) {
        EXPECT_FALSE(saved);
        EXPECT_TRUE(error.description.contains(u"not edited: "_s + QLatin1String(GetParam().refusedFor)))
            << error.description.toStdString();
        EXPECT_EQ(testsupport::readBytes(path), bytes);
        return;
    }
    ASSERT_TRUE(saved) << error.description.toStdString();
    std::optional<QJsonObject> after = testsupport::nativeTagFields(path);
    ASSERT_TRUE(after);
    EXPECT_TRUE(QJsonDocument(*after).toJson(QJsonDocument::Compact).contains(NewTitle));
    before->remove(u"TIT2"_s);
    after->remove(u"TIT2"_s);
    EXPECT_EQ(testsupport::nativeFieldDifferences(testsupport::withoutEncodings(*before),
                                                  testsupport::withoutEncodings(*after)),
              QString());
}

INSTANTIATE_TEST_SUITE_P(
    Mp3Layouts, DamagedFrames,
    ::testing::Values(
        // A data length flag on a frame without one: TagLib takes the text's first bytes for it.
        DamagedFrameCase{"DataLengthFlagWithoutLength",
                         frame24("TDRC",
                                 "\x03"
                                 "2001",
                                 0x01),
                         "TDRC"},
        DamagedFrameCase{"DataLengthShorterThanData",
                         frame24("TPE1",
                                 syncSafe(4)
                                     + "\x03"
                                       "Some Artist",
                                 0x01),
                         "TPE1"},
        DamagedFrameCase{"CompressionFlagOnPlainText",
                         frame24("TPE1",
                                 syncSafe(12)
                                     + "\x03"
                                       "Some Artist",
                                 0x09),
                         "TPE1"},
        DamagedFrameCase{"UnknownEncoding", frame24("TPE1", "\x05Some Artist"), "TPE1"},
        DamagedFrameCase{"UTF16WithAStrayByte",
                         frame24("TPE1", '\x02' + utf16("", u"Some Artist"_s, QStringConverter::Utf16BE) + 'x'),
                         "TPE1"},
        DamagedFrameCase{"UTF16WithoutByteOrderMark",
                         frame24("TPE1", '\x01' + utf16("", u"Some Artist"_s, QStringConverter::Utf16LE)), "TPE1"},
        DamagedFrameCase{"UTF8ThatDoesNotDecode", frame24("TPE1", "\x03Some \xff\xfe Artist"), "TPE1"},
        DamagedFrameCase{"LatinTextMarkedUTF16",
                         frame24("COMM",
                                 QByteArray("\x01"
                                            "eng\0A comment",
                                            14)),
                         "COMM"},
        // Damage every reader reads past alike.
        DamagedFrameCase{"FlagsNoVersionDefines",
                         frame24("TDRC",
                                 "\x03"
                                 "2001",
                                 0x30)},
        DamagedFrameCase{"UnsynchronisedWithNothingToUndo", frame24("TPE1", "\x03Some Artist", 0x02)},
        DamagedFrameCase{"DataLengthGiven", frame24("TPE1", syncSafe(12) + "\x03Some Artist", 0x01)},
        DamagedFrameCase{
            "UTF16EndedByALoneZero",
            frame24("TPE1", '\x01' + utf16("\xff\xfe", u"Some Artist"_s, QStringConverter::Utf16LE) + '\0')},
        DamagedFrameCase{"FramesOutOfOrder", textFrame("TDRC", u"2001"_s) + textFrame("TCON", u"Rock"_s)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Mp3Layouts, AnAPETagAtTheStartIsReadAsTheFileAPETag)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"leading.mp3"_s);
    ASSERT_TRUE(testsupport::writeBytes(path,
                                        id3v24(textFrame("TIT2", u"V2 Title"_s))
                                            + apeTag({{"Artist", "APE Artist"}, {"Mood", "Calm"}}) + audio()));
    const ZORAudioFilePtr file = mp3test::readFile(path);
    EXPECT_TRUE(file->tagType() & ZORTagTypeAPE);
    EXPECT_EQ(file->getter(u"title"_s), u"V2 Title"_s);
    EXPECT_EQ(file->getter(u"artist"_s), u"APE Artist"_s);
}

// Some writers end each of an item's values with a zero: the tag before the audio is still
// found whole, and goes to the end with its values.
TEST(Mp3Layouts, AnAPETagAtTheStartWithValuesEndedByZerosIsFound)
{
    const mp3test::TagSettings settings(false, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"ended.mp3"_s);
    ASSERT_TRUE(testsupport::writeBytes(path,
                                        id3v24(textFrame("TIT2", u"V2 Title"_s))
                                            + apeTag({{"Artist", QByteArray("One\0Two\0", 8)}, {"Album", "APE Album"}})
                                            + audio()));
    const ZORAudioFilePtr file = mp3test::readFile(path);
    EXPECT_EQ(file->getter(u"artist"_s), u"One Two"_s);
    EXPECT_EQ(file->getter(u"album"_s), u"APE Album"_s);
    ASSERT_TRUE(file->setter(u"title"_s, u"Changed Title"_s));
    DQError error;
    ASSERT_TRUE(file->saveNew(path, &error)) << error.description.toStdString();

    expectReaderFinds(
        path, {NewTitle, R"("(APE) ARTIST":[{"text":["One","Two"]}])", R"("(APE) ALBUM":[{"text":["APE Album"]}])"});
    const QByteArray written = testsupport::readBytes(path);
    EXPECT_GT(written.indexOf("APETAGEX"), written.indexOf(audio()));
}

// With another APE tag at the end, TagLib would keep that one alone: the save is refused.
TEST(Mp3Layouts, AnAPETagAtEachEndIsRefusedAsItWas)
{
    const mp3test::TagSettings settings(false, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"two.mp3"_s);
    const QByteArray bytes = apeTag({{"Artist", "Front Artist"}}) + audio() + apeTag({{"Album", "End Album"}});
    ASSERT_TRUE(testsupport::writeBytes(path, bytes));
    const ZORAudioFilePtr file = mp3test::readFile(path);
    ASSERT_TRUE(file->setter(u"title"_s, u"Changed Title"_s));
    DQError error;
    EXPECT_FALSE(file->saveNew(path, &error));
    EXPECT_TRUE(error.description.contains(u"a second APE tag whose fields a save would lose: Artist"_s))
        << error.description.toStdString();
    EXPECT_EQ(testsupport::readBytes(path), bytes);
}

// A field of such a tag the user cleared is cleared in it, so that it does not come back; the
// other fields keep their bytes.
TEST(Mp3Layouts, AClearedFieldOfUndecodedTextIsClearedInTheKeptTag)
{
    const mp3test::TagSettings settings(false, true, 4);
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"cleared.mp3"_s);
    const QByteArray bytes = windows1251ID3v1();
    ASSERT_TRUE(testsupport::writeBytes(path, bytes));
    const ZORAudioFilePtr file = mp3test::readFile(path);
    ASSERT_TRUE(file->setter(u"artist"_s, u""_s));
    mp3test::saveInPlace(file);
    EXPECT_TRUE(file->keptUndecodedText());

    const QByteArray tag = testsupport::readBytes(path).right(128);
    EXPECT_EQ(tag.mid(33, 30), QByteArray(30, '\0'));
    EXPECT_EQ(tag.left(33).toHex().toStdString(), bytes.right(128).left(33).toHex().toStdString());
    EXPECT_EQ(tag.mid(63).toHex().toStdString(), bytes.right(128).mid(63).toHex().toStdString());
    const ZORAudioFilePtr again = mp3test::readFile(path);
    EXPECT_EQ(again->getter(u"artist"_s), u""_s);
    EXPECT_EQ(again->getter(u"album"_s), file->getter(u"album"_s));
}

TEST(Mp3Layouts, AYearFrameInAnID3v24TagIsTheDate)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"year.mp3"_s);
    ASSERT_TRUE(testsupport::writeBytes(path, id3v24(textFrame("TYER", u"2004"_s)) + audio() + PlainID3v1));
    const ZORAudioFilePtr file = mp3test::readFile(path);
    EXPECT_EQ(file->getter(u"date"_s), u"2004"_s);

    // A new date replaces the year frame, so the old one cannot come back.
    const mp3test::TagSettings settings(false, true, 4);
    ASSERT_TRUE(file->setter(u"date"_s, u"2010"_s));
    mp3test::saveInPlace(file);
    EXPECT_EQ(mp3test::readFile(path)->getter(u"date"_s), u"2010"_s);
    const std::optional<QJsonObject> fields = testsupport::nativeTagFields(path);
    ASSERT_TRUE(fields);
    EXPECT_FALSE(fields->contains(u"TYER"_s));
    EXPECT_TRUE(
        QJsonDocument(*fields).toJson(QJsonDocument::Compact).contains(R"("TDRC":[{"encoding":3,"text":["2010"]}])"));
}

} // namespace
