/*
 * Checks which class the manager creates for a path, when the file is read, and which files are
 * reported as ones the engine can't edit. Creating an object goes by the extension, shown with
 * files that hold no audio at all, while the check for uneditable files weighs content against
 * name. Both are driven by tables whose rows each write or copy one file into a temporary folder
 * of their own. The last tests put a pipe and devices under an audio name and expect them to give
 * no data without being opened.
 */
#include "engine/ZORAudioFileMgr.h"
#include "engine/ZORAIFFAudioFile.h"
#include "engine/ZORAPEAudioFile.h"
#include "engine/ZORASFAudioFile.h"
#include "engine/ZORFileReadStream.h"
#include "engine/ZORFlacAudioFile.h"
#include "engine/ZORM4AAudioFile.h"
#include "engine/ZORMPCAudioFile.h"
#include "engine/ZORMpegAudioFile.h"
#include "engine/ZOROggAudioFile.h"
#include "engine/ZORTagLibBridge.h"
#include "engine/ZORTureAudioFile.h"
#include "engine/ZORWAVAudioFile.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <ostream>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct FactoryRow {
    const char* name;
    qint32 fileType;
    const char* fileKind;
    // A function pointer lets a table row carry the expected class, which is a type and couldn't
    // be stored as a value.
    bool (*isExpectedClass)(const ZORAudioFile*);
};

// The cast also succeeds for a class derived from T, so the file type and kind are compared as
// well. A null pointer gives false.
template <class T>
bool isA(const ZORAudioFile* file)
{
    return dynamic_cast<const T*>(file) != nullptr;
}

// These constants are pointers to one instantiation each, so the rows of the table can stay short.
constexpr auto mpeg = isA<ZORMpegAudioFile>;
constexpr auto mp4 = isA<ZORM4AAudioFile>;
constexpr auto asf = isA<ZORASFAudioFile>;
constexpr auto flac = isA<ZORFlacAudioFile>;
constexpr auto ogg = isA<ZOROggAudioFile>;
constexpr auto ape = isA<ZORAPEAudioFile>;
constexpr auto aiff = isA<ZORAIFFAudioFile>;
constexpr auto wav = isA<ZORWAVAudioFile>;
constexpr auto mpc = isA<ZORMPCAudioFile>;
constexpr auto tta = isA<ZORTureAudioFile>;

void PrintTo(const FactoryRow& row, std::ostream* os)
{
    *os << '"' << row.name << '"';
}

class FactoryByExtension : public ::testing::TestWithParam<FactoryRow> {};

TEST_P(FactoryByExtension, GivesTheRowsClassKindAndName)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromUtf8(GetParam().name));
    // The bytes are no audio format, so the name is all that can lead to the expected class. The
    // file has to exist, as a missing path gives no object.
    ASSERT_TRUE(testsupport::writeBytes(path, "data"));
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, false);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(GetParam().isExpectedClass(file.get()));
    EXPECT_EQ(file->eumFileType(), GetParam().fileType);
    EXPECT_EQ(file->fileKind(), QString::fromUtf8(GetParam().fileKind));
    EXPECT_EQ(file->filePath(), path);
}

// Letter case makes no difference, and only the part after the last dot counts, so "a.mp3.part" is
// judged by "part". An unlisted extension, an empty one and none at all fall back to the MPEG
// class. A new extension needs a row here, or it is covered only by that fallback.
INSTANTIATE_TEST_SUITE_P(Names, FactoryByExtension,
                         ::testing::Values(FactoryRow{"a.mp3", ZORFileTypeMPEG, "MPEG File", mpeg},
                                           FactoryRow{"a.MP3", ZORFileTypeMPEG, "MPEG File", mpeg},
                                           FactoryRow{"a.Mp3", ZORFileTypeMPEG, "MPEG File", mpeg},
                                           FactoryRow{"a.m4a", ZORFileTypeMP4, "QuickTime Audio File", mp4},
                                           FactoryRow{"a.MP4", ZORFileTypeMP4, "QuickTime Audio File", mp4},
                                           FactoryRow{"a.M4V", ZORFileTypeMP4, "QuickTime Audio File", mp4},
                                           FactoryRow{"a.3g2", ZORFileTypeMP4, "QuickTime Audio File", mp4},
                                           FactoryRow{"a.m4r", ZORFileTypeMP4, "QuickTime Audio File", mp4},
                                           FactoryRow{"a.m4b", ZORFileTypeMP4, "QuickTime Audio File", mp4},
                                           FactoryRow{"a.m4p", ZORFileTypeMP4, "QuickTime Audio File", mp4},
                                           FactoryRow{"a.flac", ZORFileTypeFLAC, "FLAC Audio File", flac},
                                           FactoryRow{"a.FLAC", ZORFileTypeFLAC, "FLAC Audio File", flac},
                                           FactoryRow{"a.ogg", ZORFileTypeOgg, "Ogg Audio File", ogg},
                                           FactoryRow{"a.opus", ZORFileTypeOgg, "Ogg Audio File", ogg},
                                           FactoryRow{"a.OGA", ZORFileTypeOgg, "Ogg Audio File", ogg},
                                           FactoryRow{"a.WMA", ZORFileTypeASF, "ASF Audio File", asf},
                                           FactoryRow{"a.wmv", ZORFileTypeASF, "ASF Audio File", asf},
                                           FactoryRow{"a.asf", ZORFileTypeASF, "ASF Audio File", asf},
                                           FactoryRow{"a.ape", ZORFileTypeAPE, "APE Audio File", ape},
                                           FactoryRow{"a.APE", ZORFileTypeAPE, "APE Audio File", ape},
                                           FactoryRow{"a.aiff", ZORFileTypeAIFF, "AIFF Audio File", aiff},
                                           FactoryRow{"a.aif", ZORFileTypeAIFF, "AIFF Audio File", aiff},
                                           FactoryRow{"a.AIFC", ZORFileTypeAIFF, "AIFF Audio File", aiff},
                                           FactoryRow{"a.wav", ZORFileTypeWAV, "WAV Audio File", wav},
                                           FactoryRow{"a.Wav", ZORFileTypeWAV, "WAV Audio File", wav},
                                           FactoryRow{"a.mpc", ZORFileTypeMPC, "MPC Audio File", mpc},
                                           FactoryRow{"a.mkv", ZORFileTypeTrueAudio, "Ture Audio File", tta},
                                           FactoryRow{"a.avi", ZORFileTypeTrueAudio, "Ture Audio File", tta},
                                           FactoryRow{"a.TTA", ZORFileTypeTrueAudio, "Ture Audio File", tta},
                                           FactoryRow{"a.dsf", ZORFileTypeMPEG, "MPEG File", mpeg},
                                           FactoryRow{"a.ogv", ZORFileTypeMPEG, "MPEG File", mpeg},
                                           FactoryRow{"a.mp3.part", ZORFileTypeMPEG, "MPEG File", mpeg},
                                           FactoryRow{"noext", ZORFileTypeMPEG, "MPEG File", mpeg},
                                           FactoryRow{"a.", ZORFileTypeMPEG, "MPEG File", mpeg}));

TEST(Factory, AMissingPathGivesNothing)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"gone.mp3"_s);
    // Writing the file first proves that the path is usable, so once it has been removed its
    // absence is the only reason left for getting no object.
    ASSERT_TRUE(testsupport::writeBytes(path, "data"));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(ZORAudioFileMgr::createAudioFileWithPath(path, true), nullptr);
}

// The path exists, so an object is created by name even though a folder can't be read as a file.
// Callers can't take a non-null result as proof that there is audio behind it; here the read
// values are empty.
TEST(Factory, AFolderNamedLikeAnMp3GivesAnMpegObject)
{
    const QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"x.mp3"_s));
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(dir.filePath(u"x.mp3"_s), true);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->eumFileType(), ZORFileTypeMPEG);
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
}

// Passing false puts off the read and leaves the object without values. Such an object is not
// dirty until refreshIsDirty() is called and is dirty afterwards, so the refreshed flag speaks of
// edits only for an object that has been read.
TEST(Factory, ReadsAtOnceOnlyWhenAsked)
{
    const QString path = testsupport::fixturePath(u"mp3-id3v24.mp3"_s);
    const ZORAudioFilePtr read = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    EXPECT_EQ(read->getter(u"title"_s), u"Fixture Title"_s);
    read->refreshIsDirty();
    EXPECT_FALSE(read->isDirty());

    const ZORAudioFilePtr unread = ZORAudioFileMgr::createAudioFileWithPath(path, false);
    EXPECT_TRUE(unread->dicReadInfo().isEmpty());
    EXPECT_FALSE(unread->isDirty());
    unread->refreshIsDirty();
    EXPECT_TRUE(unread->isDirty());
}

// A file's content against the class its name picks. fixture empty: the bytes given instead.
struct KindCase {
    // Becomes the test's name, so it must be unique in the table and hold only letters and digits.
    const char* label;
    // Must not be null, since the test looks at its first character; an empty string selects the
    // bytes below.
    const char* fixture;
    QByteArray bytes;
    const char* name;
    // There are two levels of "none": an empty optional means that the engine edits the file,
    // while an Uneditable without a phrase means content it knows under a name it has no class
    // for.
    std::optional<ZORAudioFileMgr::Uneditable> expected; // none for a file the engine edits
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }
};

class UneditableKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(UneditableKind, NamesTheKindOfAFileTheEngineCannotEdit)
{
    const KindCase& c = GetParam();
    // A new folder for each row matters because QFile::copy() refuses to overwrite, and many rows
    // use the same file name.
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    if (*c.fixture)
        ASSERT_TRUE(QFile::copy(testsupport::fixturePath(QString::fromLatin1(c.fixture)), path));
    else
        ASSERT_TRUE(testsupport::writeBytes(path, c.bytes));
    EXPECT_EQ(ZORAudioFileMgr::uneditableKindOfFile(path), c.expected);
}

ZORAudioFileMgr::Uneditable kind(const char* phrase) { return {QString::fromLatin1(phrase)}; }
// Content a class edits, under a name no class is listed for.
const ZORAudioFileMgr::Uneditable kUnlistedName{std::nullopt};

// The four letters are the mark that opens a WavPack block; the zeros bring the data to 64 bytes.
const QByteArray kWavPack = QByteArray("wvpk") + QByteArray(60, '\0');
// Content that is not recognised. It is expected to give no kind even under a .wv name, so an
// extension alone doesn't make a file uneditable.
const QByteArray kNoise = QByteArray::fromHex("0badf00d0badf00d0badf00d0badf00d");
// A syncsafe size of 16 bytes of tag, then the content that follows it.
const QByteArray kID3Header = QByteArray("ID3\x04\x00\x00\x00\x00\x00\x10", 10) + QByteArray(16, '\0');

// Opus is reported under both names, though the factory gives those names an Ogg class. Speex and
// MP4 content is reported only under unlisted extensions, while MP4 named .mp3 is accepted because
// that extension is listed. MP3 content passes under .txt, where the factory falls back to the
// MPEG class anyway. In WavPackAfterAnID3Tag the check has to step over 10 bytes of header and 16
// of tag to find the mark at offset 26. An empty file has no content to name, so it gives none.
INSTANTIATE_TEST_SUITE_P(
    Table, UneditableKind,
    ::testing::Values(KindCase{"OpusNamedOgg", "ogg-opus.ogg", {}, "a.ogg", kind("an Ogg Opus file")},
                      KindCase{"OpusNamedOpus", "ogg-opus.ogg", {}, "a.opus", kind("an Ogg Opus file")},
                      KindCase{"Vorbis", "ogg-vorbis.ogg", {}, "a.ogg", std::nullopt},
                      KindCase{"OggFlac", "ogg-flac.oga", {}, "a.oga", std::nullopt},
                      KindCase{"SpeexNamedOgg", "ogg-speex.ogg", {}, "a.ogg", std::nullopt},
                      KindCase{"SpeexNamedSpx", "ogg-speex.ogg", {}, "a.spx", kUnlistedName},
                      KindCase{"Mp4Named3gp", "m4a-aac.m4a", {}, "a.3gp", kUnlistedName},
                      KindCase{"Mp4NamedMov", "mp4-video.m4v", {}, "a.mov", kUnlistedName},
                      KindCase{"Mp4", "m4a-aac.m4a", {}, "a.m4a", std::nullopt},
                      KindCase{"ThreeG2", "3g2-aac.3g2", {}, "a.3g2", std::nullopt},
                      KindCase{"Mp3", "mp3-id3v24.mp3", {}, "a.mp3", std::nullopt},
                      KindCase{"Mp3WithAnyName", "mp3-id3v1.mp3", {}, "a.txt", std::nullopt},
                      KindCase{"Flac", "flac.flac", {}, "a.flac", std::nullopt},
                      KindCase{"Wav", "wav-plain.wav", {}, "a.wav", std::nullopt},
                      KindCase{"Aiff", "aiff.aiff", {}, "a.aif", std::nullopt},
                      KindCase{"Ape", "ape.ape", {}, "a.ape", std::nullopt},
                      KindCase{"Musepack", "musepack.mpc", {}, "a.mpc", std::nullopt},
                      KindCase{"Wma", "wma.wma", {}, "a.wma", std::nullopt},
                      KindCase{"TrueAudio", "tta.tta", {}, "a.tta", std::nullopt},
                      KindCase{"Matroska", "matroska.mkv", {}, "a.mkv", std::nullopt},
                      KindCase{"Mp4UnderAnotherTableName", "m4a-aac.m4a", {}, "a.mp3", std::nullopt},
                      KindCase{"WavPack", "", kWavPack, "a.wv", kind("a WavPack file")},
                      KindCase{"WavPackUnderAnMp3Name", "", kWavPack, "a.mp3", kind("a WavPack file")},
                      KindCase{"WavPackAfterAnID3Tag", "", kID3Header + kWavPack, "a.wv", kind("a WavPack file")},
                      KindCase{"ID3TagBeforeNoise", "", kID3Header + kNoise, "a.dat", std::nullopt},
                      KindCase{"Noise", "", kNoise, "a.wv", std::nullopt},
                      KindCase{"Empty", "", QByteArray(), "a.opus", std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// None is also the answer for an editable file, so a caller can't use this result to learn whether
// the file could be opened.
TEST(UneditableKind, AFileThatCannotBeOpenedHasNoKind)
{
    EXPECT_FALSE(ZORAudioFileMgr::uneditableKindOfFile(QStringLiteral("/nonexistent/a.opus")).has_value());
}

// A pipe's open would wait for a writer and a device's reads never end: neither is opened for
// a read, which finds nothing, at once.
class SpecialFile : public ::testing::TestWithParam<const char*> {};

TEST_P(SpecialFile, IsNeverReadAsAudio)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"special.mp3"_s);
    // The pipe is readable and writable for its owner, so permissions can't be what stops the
    // open. The devices are reached through a symbolic link, so the decision has to rest on the
    // link's target and not on the link.
    if (QLatin1String(GetParam()) == QLatin1String("pipe"))
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        ASSERT_TRUE(QFile::link(QString::fromLatin1(GetParam()), path));
    EXPECT_FALSE(ZORFileReadStream(QFile::encodeName(path)).isOpen());
    EXPECT_FALSE(ZORAudioFileMgr::uneditableKindOfFile(path).has_value());
    // Here too an object comes back although nothing could be read; its empty values and a sample
    // rate of 0 are the only signs of it.
    const ZORAudioFilePtr file = ZORAudioFileMgr::readAudioFileAgain(path, nullptr);
    EXPECT_TRUE(file->dicReadInfo().isEmpty());
    EXPECT_EQ(file->sampleRate(), 0);
}

// The names come from the index because a test name can't contain the slashes of a device path.
// They depend on the order of the values, so change both together.
INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFile, ::testing::Values("pipe", "/dev/zero", "/dev/null"), [](const auto& info) {
    return std::string(info.index == 0 ? "Pipe" : info.index == 1 ? "Zero" : "Null");
});

// The counterpart to the cases above: without it, a stream that refused every path would pass them
// too.
TEST(SpecialFile, ARegularFileOpensForReading)
{
    EXPECT_TRUE(ZORFileReadStream(QFile::encodeName(testsupport::fixturePath(u"mp3-id3v24.mp3"_s))).isOpen());
}

} // namespace
