#include "engine/ZORAudioFileMgr.h"
#include "engine/save/ZORSafeSave.h"

#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3TestSupport.h"
#include "tests/engine/TitleChangeTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <taglib/chapterframe.h>
#include <taglib/generalencapsulatedobjectframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/ownershipframe.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>

#include <utility>
#include <vector>

using namespace Qt::Literals::StringLiterals;

// Files as other programs write them (mutagen, eyeD3, ffmpeg) and damaged as such files are
// met, made afresh for each case by other_writers.py: a title change keeps every other native
// field and the audio as mutagen and ffmpeg read them before and after, or is refused with the
// fields it would lose named and the file left byte for byte as it was.

namespace {

struct WriterCase {
    const char* name;      // the case other_writers.py makes
    const char* suffix;    // of the file
    const char* titleField;
    qint64 id3v2Version;   // the version the settings save in
    const char* refusal;   // what the refusal names; none when the save goes ahead
    // Fields the save moves to another name as the new ID3v2 version asks, values unchanged.
    std::vector<std::pair<const char*, const char*>> renamed = {};
    // Fields the settings have the save write too, with what they then hold, or nullptr where
    // they are stripped.
    std::vector<std::pair<const char*, const char*>> written = {};
    bool keepsID3v1 = false; // else the settings strip ID3v1
};

void PrintTo(const WriterCase& c, std::ostream* os)
{
    *os << c.name << " v" << c.id3v2Version;
}

// The file of the case, in dir; empty when it could not be made (the failure is reported).
QString madeFile(const WriterCase& c, const QString& dir)
{
    const QString path = dir + QStringLiteral("/") + QString::fromUtf8(c.name) + QLatin1Char('.') + QString::fromUtf8(c.suffix);
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORRELBY_FIXTURES_DIR "/other_writers.py"),
                                                        QString::fromUtf8(c.name), path,
                                                        QStringLiteral(ORRELBY_FIXTURES_DIR)});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << "other_writers.py " << c.name << ": " << process.readAllStandardError().constData();
        return {};
    }
    return path;
}

std::string caseName(const ::testing::TestParamInfo<WriterCase>& info)
{
    return QStringLiteral("%1_v%2%3")
        .arg(QString::fromUtf8(info.param.name))
        .arg(info.param.id3v2Version)
        .arg(info.param.keepsID3v1 ? u"_keepsID3v1"_s : u""_s)
        .replace(u'-', u'_')
        .toStdString();
}

class OtherWriters : public ::testing::TestWithParam<WriterCase> {};

TEST_P(OtherWriters, ATitleChangeKeepsEverythingElseOrIsRefused)
{
    const WriterCase& c = GetParam();
    const mp3test::TagSettings settings(false, !c.keepsID3v1, c.id3v2Version);
    const QTemporaryDir dir;
    const QString path = madeFile(c, dir.path());
    ASSERT_FALSE(path.isEmpty());
    titlechangetest::expectTitleChangeKeepsTheRestOrIsRefused(path,
                                                              {.titleField = c.titleField,
                                                               .refusal = c.refusal,
                                                               .written = c.written,
                                                               .renamed = c.renamed,
                                                               .savedID3v2Version = c.id3v2Version});
}

INSTANTIATE_TEST_SUITE_P(
    Writers, OtherWriters,
    ::testing::Values(WriterCase{"mood-v23", "mp3", "TIT2", 3, nullptr},
                      WriterCase{"mood-v23", "mp3", "TIT2", 4, nullptr, {{"TXXX:MOOD", "TMOO"}}},
                      WriterCase{"eyed3-v23", "mp3", "TIT2", 3, nullptr},
                      WriterCase{"popm-v23", "mp3", "TIT2", 3, nullptr},
                      WriterCase{"popm-v24", "mp3", "TIT2", 4, nullptr},
                      WriterCase{"geob-owne-v23", "mp3", "TIT2", 3, nullptr},
                      WriterCase{"geob-owne-v23", "mp3", "TIT2", 4, nullptr},
                      WriterCase{"apple-v23", "mp3", "TIT2", 3, nullptr},
                      WriterCase{"apple-v24", "mp3", "TIT2", 4, nullptr},
                      WriterCase{"sylt-v23", "mp3", "TIT2", 3, nullptr},
                      WriterCase{"sylt-v23", "mp3", "TIT2", 4, nullptr},
                      WriterCase{"chapters-v23", "mp3", "TIT2", 3, nullptr},
                      WriterCase{"chapters-v23", "mp3", "TIT2", 4, nullptr},
                      WriterCase{"chapters-v24", "mp3", "TIT2", 4, nullptr},
                      WriterCase{"m4a-ffmpeg", "m4a", "\xC2\xA9nam", 4, nullptr},
                      WriterCase{"ogg-flac-ffmpeg", "oga", "TITLE", 4, nullptr},
                      // A described lyric without text keeps its description.
                      WriterCase{"uslt-described-empty", "mp3", "TIT2", 4, nullptr},
                      // A second tag, or list, that the first does not clash with joins it.
                      WriterCase{"two-id3v2-tags", "mp3", "TIT2", 4, nullptr, {},
                                 {{"TALB", "Second Album"}, {"TCOM", "Second Composer"}}},
                      // Dropping the INFO lists, the save moves what they held into ID3v2.
                      WriterCase{"wav-two-info-lists", "wav", "TIT2", 4, nullptr, {},
                                 {{"(version)", "[2,4,0]"}, {"COMM::eng", "Second list comment"}, {"TPE1", "Info Artist"}}},
                      // A kept APE tag takes the new title too.
                      WriterCase{"ape-without-header", "mp3", "TIT2", 4, nullptr, {},
                                 {{"(APE) TITLE", "Changed Title"}, {"(ID3v1)", "bytes:128:"}, {"(version)", "[2,4,0]"},
                                  {"TALB", "Ape Album"}, {"TPE1", "Ape Artist"}},
                                 true},
                      WriterCase{"ape-without-header", "mp3", "TIT2", 4, nullptr, {},
                                 {{"(APE) TITLE", "Changed Title"}, {"(ID3v1)", nullptr}, {"(version)", "[2,4,0]"},
                                  {"TALB", "Ape Album"}, {"TPE1", "Ape Artist"}}}),
    caseName);

// What TagLib 1.13 would lose of these files, the save refuses to lose.
INSTANTIATE_TEST_SUITE_P(
    Losses, OtherWriters,
    ::testing::Values(WriterCase{"damaged-frame-id", "mp3", "TIT2", 3, "would lose 2 fields that were not edited: TALB, TCOM"},
                      WriterCase{"damaged-lyrics-size", "mp3", "TIT2", 3, "would lose 1 field that was not edited: USLT:"},
                      WriterCase{"wav-damaged-lyrics-size", "wav", "TIT2", 4, "would lose 1 field that was not edited: USLT:"}),
    caseName);

// The guard on what TagLib records: a write that only writes an untouched frame in another
// encoding (and a play count in another width) is saved; one that drops it is refused, the
// file left as it was.
struct RecordedCase {
    const char* name; // the case other_writers.py makes
    const char* frame;
};

void PrintTo(const RecordedCase& c, std::ostream* os)
{
    *os << c.name << " " << c.frame;
}

void reencodeAll(const TagLib::ID3v2::FrameList& frames);

void reencode(TagLib::ID3v2::Frame* frame)
{
    constexpr TagLib::String::Type Encoding = TagLib::String::UTF8;
    if (auto* text = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame))
        text->setTextEncoding(Encoding);
    else if (auto* object = dynamic_cast<TagLib::ID3v2::GeneralEncapsulatedObjectFrame*>(frame))
        object->setTextEncoding(Encoding);
    else if (auto* ownership = dynamic_cast<TagLib::ID3v2::OwnershipFrame*>(frame))
        ownership->setTextEncoding(Encoding);
    else if (auto* lyrics = dynamic_cast<TagLib::ID3v2::SynchronizedLyricsFrame*>(frame))
        lyrics->setTextEncoding(Encoding);
    else if (auto* chapter = dynamic_cast<TagLib::ID3v2::ChapterFrame*>(frame))
        reencodeAll(chapter->embeddedFrameList());
    else if (auto* contents = dynamic_cast<TagLib::ID3v2::TableOfContentsFrame*>(frame))
        reencodeAll(contents->embeddedFrameList());
}

void reencodeAll(const TagLib::ID3v2::FrameList& frames)
{
    for (TagLib::ID3v2::Frame* frame : frames)
        reencode(frame);
}

// Changes the title, and re-encodes or drops every frame of the given ID.
ZORSafeSave::WriteStep frameWriter(const char* id, bool drop)
{
    return [id, drop](TagLib::IOStream* stream, DQError*) {
        TagLib::MPEG::File file(stream, TagLib::ID3v2::FrameFactory::instance());
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        tag->setTitle("Changed Title");
        const TagLib::ID3v2::FrameList frames = tag->frameList(id);
        for (TagLib::ID3v2::Frame* frame : frames) {
            if (drop)
                tag->removeFrame(frame);
            else
                reencode(frame);
        }
        return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
    };
}

class RecordedWrites : public ::testing::TestWithParam<RecordedCase> {};

TEST_P(RecordedWrites, AnotherEncodingIsSavedADropIsRefused)
{
    const QTemporaryDir dir;
    const QString path = madeFile(WriterCase{GetParam().name, "mp3", "TIT2", 4, nullptr}, dir.path());
    ASSERT_FALSE(path.isEmpty());
    const QByteArray bytes = testsupport::readBytes(path);
    ZORTagInventory::Allowance allowance;
    allowance.touched.insert(ZORTagInventory::key(ZORTagInventory::ID3v2, QStringLiteral("TIT2")));
    const ZORSafeSave::Checks checks{ZORSafeSave::readSignature, {}, 4096, std::chrono::seconds(20), allowance};
    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(path, std::nullopt, frameWriter(GetParam().frame, true), &error, checks));
    EXPECT_EQ(error.code, ZORSafeSave::TagsWouldBeLost);
    EXPECT_TRUE(error.description.contains(QStringLiteral("not edited: %1").arg(QString::fromUtf8(GetParam().frame))))
        << error.description.toStdString();
    EXPECT_EQ(testsupport::readBytes(path), bytes);
    EXPECT_TRUE(ZORSafeSave::save(path, std::nullopt, frameWriter(GetParam().frame, false), &error, checks))
        << error.description.toStdString();
    EXPECT_NE(testsupport::readBytes(path), bytes);
}

INSTANTIATE_TEST_SUITE_P(Frames, RecordedWrites,
                         ::testing::Values(RecordedCase{"popm-v23", "POPM"}, RecordedCase{"geob-owne-v23", "GEOB"},
                                           RecordedCase{"geob-owne-v23", "OWNE"}, RecordedCase{"apple-v23", "MVIN"},
                                           RecordedCase{"apple-v23", "MVNM"}, RecordedCase{"apple-v23", "GRP1"},
                                           RecordedCase{"sylt-v23", "SYLT"}, RecordedCase{"chapters-v23", "CHAP"},
                                           RecordedCase{"chapters-v23", "CTOC"}),
                         [](const auto& info) {
                             return QStringLiteral("%1_%2").arg(QString::fromUtf8(info.param.name), QString::fromUtf8(info.param.frame))
                                 .replace(u'-', u'_')
                                 .toStdString();
                         });

// TagLib names the chunk of the tags of a WAV or AIFF file "ID3 ", and reads an "id3 " one;
// other readers then find no tags. The chunk keeps its name, and exiftool reads the new title.
// A file knows whether another program wrote it since its last read or save.
class WrittenElsewhere : public ::testing::TestWithParam<const char*> {};

TEST_P(WrittenElsewhere, IsToldFromOnlyItsOwnSave)
{
    const testsupport::FixtureCopy copy(GetParam());
    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->isUnchangedOnDisk()) << "as read";
    ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
    DQError error;
    ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
    EXPECT_TRUE(file->isUnchangedOnDisk()) << "as its own save left it";
    ASSERT_TRUE(testsupport::setEasyTags(copy.path(), {{u"album"_s, u"Their Album"_s}}));
    EXPECT_FALSE(file->isUnchangedOnDisk()) << "another program wrote it";
}

INSTANTIATE_TEST_SUITE_P(Containers, WrittenElsewhere, ::testing::Values("mp3-id3v24.mp3", "m4a-aac.m4a", "flac.flac"));

TEST(OtherWriters, TheID3ChunkKeepsItsName)
{
    for (const char* fixture : {"foreign-id3.wav", "foreign-id3.aiff"}) {
        const mp3test::TagSettings settings(false, true, 4);
        const testsupport::FixtureCopy copy(QString::fromUtf8(fixture));
        const QByteArray name = testsupport::readBytes(copy.path()).contains("id3 ") ? "id3 " : "ID3 ";
        const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(copy.path(), true);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->setter(QStringLiteral("title"), QStringLiteral("Changed Title")));
        DQError error;
        ASSERT_TRUE(file->saveNew(copy.path(), &error)) << error.description.toStdString();
        EXPECT_TRUE(testsupport::readBytes(copy.path()).contains(name)) << fixture;
        QProcess exiftool;
        exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-s3"), QStringLiteral("-ID3:Title"), copy.path()});
        ASSERT_TRUE(exiftool.waitForFinished(30000));
        EXPECT_EQ(exiftool.readAllStandardOutput().trimmed(), QByteArray("Changed Title")) << fixture;
    }
}

} // namespace
