#include "engine/save/ZORHiddenFrames.h"
#include "engine/save/ZORFileIO.h"
#include "engine/save/ZORKeptFrames.h"
#include "engine/save/ZORRecordingStream.h"
#include "tests/common/NativeTags.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3LayoutBytes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <fcntl.h>

using namespace Qt::Literals::StringLiterals;

using testsupport::writeBytes;

namespace {

// The bytes of a frame of an ID3v2 tag of that version.
QByteArray frame(const char* id, const QByteArray& body, int major)
{
    QByteArray size(4, '\0');
    for (int i = 0; i < 4; ++i)
        size[i] = char(major == 4 ? (body.size() >> (21 - 7 * i)) & 0x7f : (body.size() >> (24 - 8 * i)) & 0xff);
    return QByteArray(id) + size + QByteArray(2, '\0') + body;
}

QByteArray large(char fill, qsizetype size)
{
    QByteArray bytes(size, fill);
    for (qsizetype i = 0; i < size; i += 4099)
        bytes[i] = char('a' + i % 23);
    return bytes;
}

// An ID3v2 tag of that version holding the frames, then padding bytes of zeros.
QByteArray tagOf(int major, const QByteArray& frames, qsizetype padding = 0)
{
    return QByteArray("ID3") + char(major) + QByteArray(2, '\0') + mp3layout::syncSafe(quint32(frames.size() + padding))
        + frames + QByteArray(padding, '\0');
}

// An MP3 file of the tag and some audio, in a folder of its own, open for reading.
struct TaggedFile {
    explicit TaggedFile(const QByteArray& tag)
        : path(folder.path() + u"/tagged.mp3"_s)
        , size(tag.size() + mp3layout::audio().size())
        , handle(writeBytes(path, tag + mp3layout::audio())
                     ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)
                     : -1)
    {
    }

    const QTemporaryDir folder;
    const QString path;
    const qint64 size;
    const ZORFileIO::FileHandle handle;
};

struct Hiding {
    int major;
    int savedMajor; // the version TagLib writes
    bool restored;
};

void PrintTo(const Hiding& hiding, std::ostream* os)
{
    *os << "ID3v2." << hiding.major << " saved as 2." << hiding.savedMajor;
}

class HiddenFrames : public ::testing::TestWithParam<Hiding> {};

// Two large frames a title save leaves, around and between small ones: TagLib sees a tag
// without them and writes the new title, and they come back byte for byte where the tag of
// the same version holds their stand-ins; a tag TagLib writes in another version takes none.
TEST_P(HiddenFrames, KeepsLargeFramesOutOfTagLibsSightAndPutsThemBack)
{
    const int major = GetParam().major;
    const QByteArray userText = frame("TXXX", QByteArray("\0BIG\0", 5) + large('x', 1536 * 1024), major);
    const QByteArray priv = frame("PRIV", "owner" + QByteArray(1, '\0') + large('p', 1200 * 1024), major);
    const QByteArray frames = frame("TIT2", QByteArray("\0Old", 4), major) + userText
        + frame("TPE1", QByteArray("\0Artist", 7), major) + priv;
    const TaggedFile tagged(tagOf(major, frames, 512));
    ASSERT_TRUE(tagged.handle.isOpen());
    const qint64 size = tagged.size;

    ZORRecordingStream stream(tagged.handle.fd(), size, QFile::encodeName(tagged.path));
    ZORHiddenFrames hidden(stream, [](const TagLib::ByteVector& id) { return id == "TIT2"; });
    EXPECT_TRUE(hidden.hidesAny());
    EXPECT_LT(stream.newLength(), size - userText.size() - priv.size() + 100) << "TagLib sees both";
    {
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        ASSERT_TRUE(file.isValid());
        file.ID3v2Tag()->setTitle("New");
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
                              GetParam().savedMajor == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4));
    }
    const qint64 written = stream.newLength();
    ASSERT_EQ(hidden.restore(), GetParam().restored);
    QByteArray saved(stream.newLength(), Qt::Uninitialized);
    ASSERT_EQ(stream.read(0, saved.data(), saved.size()), saved.size());
    if (!GetParam().restored) {
        EXPECT_EQ(stream.newLength(), written) << "the stream was changed";
        return;
    }
    EXPECT_TRUE(saved.contains(userText));
    EXPECT_TRUE(saved.contains(priv));
    EXPECT_FALSE(saved.contains("ZORH"));
    const QString savedPath = tagged.folder.path() + u"/saved.mp3"_s;
    ASSERT_TRUE(writeBytes(savedPath, saved));
    const std::optional<QJsonObject> before = testsupport::nativeTagFields(tagged.path);
    const std::optional<QJsonObject> after = testsupport::nativeTagFields(savedPath);
    ASSERT_TRUE(before && after);
    const QString differences = testsupport::nativeFieldDifferences(*before, *after);
    EXPECT_EQ(differences.count(u'\n') + !differences.endsWith(u'\n'), 1) << differences.toStdString();
    EXPECT_TRUE(differences.contains(u"TIT2"_s)) << differences.toStdString();
}

// A cover of some hundred kilobytes is hidden as well; a frame shorter than that is left to
// TagLib.
class HiddenFrameSize : public ::testing::TestWithParam<std::pair<qint64, bool>> {};

TEST_P(HiddenFrameSize, HidesFramesOfTheHiddenSizeOrMore)
{
    const auto [bodySize, hides] = GetParam();
    const QByteArray picture = frame("APIC", large('c', bodySize), 4);
    const TaggedFile tagged(tagOf(4, frame("TIT2", QByteArray("\0Old", 4), 4) + picture));
    ASSERT_TRUE(tagged.handle.isOpen());
    ZORRecordingStream stream(tagged.handle.fd(), tagged.size, QFile::encodeName(tagged.path));
    ZORHiddenFrames hidden(stream, [](const TagLib::ByteVector& id) { return id == "TIT2"; });
    EXPECT_EQ(hidden.hidesAny(), hides);
    EXPECT_EQ(stream.newLength() < tagged.size - bodySize / 2, hides) << "TagLib sees the picture";
}

INSTANTIATE_TEST_SUITE_P(Sizes, HiddenFrameSize,
                         ::testing::Values(std::pair<qint64, bool>{ZORHiddenFrames::HiddenFrameBytes - 1, false},
                                           std::pair<qint64, bool>{ZORHiddenFrames::HiddenFrameBytes, true},
                                           std::pair<qint64, bool>{256 * 1024, true}));

INSTANTIATE_TEST_SUITE_P(Versions, HiddenFrames,
                         ::testing::Values(Hiding{4, 4, true}, Hiding{3, 3, true}, Hiding{4, 3, false}));

} // namespace
