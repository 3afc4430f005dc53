#include "engine/ZORAudioFileMgr.h"
#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

using namespace Qt::Literals::StringLiterals;

// Valid files with one size field damaged, saved through their containers: each is refused
// and left byte for byte, or saved with its audio and its new title intact.

namespace {

using testsupport::AudioIntegrity;
using testsupport::readBytes;
using testsupport::writeBytes;

// The fixture with its movie atom moved in front of the audio, so that a grown tag moves the
// audio and TagLib rewrites the chunk offsets.
QByteArray movieFirst(const char* fixture)
{
    const QTemporaryDir folder;
    const QString path = folder.path() + u"/faststart.m4a"_s;
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s,
                 {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-i"_s, testsupport::fixturePath(QString::fromUtf8(fixture)),
                  u"-c"_s, u"copy"_s, u"-movflags"_s, u"+faststart"_s, path});
    ffmpeg.waitForFinished(60000);
    return readBytes(path);
}

void addToLittleEndian32(QByteArray& bytes, qsizetype at, qint64 delta)
{
    qToLittleEndian<quint32>(quint32(qFromLittleEndian<quint32>(bytes.constData() + at) + delta), bytes.data() + at);
}

void setBigEndian32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToBigEndian<quint32>(value, bytes.data() + at);
}

// The APE footer's tag size, 12 bytes into the footer, says the tag is 2 KiB longer.
void apeSizeTooBig(QByteArray& bytes)
{
    const qsizetype footer = bytes.lastIndexOf("APETAGEX");
    ASSERT_GT(footer, 0);
    addToLittleEndian32(bytes, footer + 12, 2048);
}

qsizetype atomAt(const QByteArray& bytes, const char* type)
{
    const qsizetype at = bytes.indexOf(type) - 4;
    EXPECT_GT(at, 0) << type;
    return at;
}

struct Damage {
    const char* name;
    const char* fixture;
    std::function<QByteArray()> source;
    std::function<void(QByteArray&)> damage;
    int titleLength; // long enough to grow the tag in front of the audio
};

void PrintTo(const Damage& damage, std::ostream* os)
{
    *os << damage.name;
}

QByteArray fixture(const char* name) { return readBytes(testsupport::fixturePath(QString::fromUtf8(name))); }

const Damage Damages[] = {
    {"Mp3ApeSizeTooBig", "mp3-all-tags.mp3", [] { return fixture("mp3-all-tags.mp3"); }, apeSizeTooBig, 20},
    {"MusepackApeSizeTooBig", "musepack.mpc", [] { return fixture("musepack.mpc"); }, apeSizeTooBig, 20},
    {"M4aChunkCountHuge", "m4a-aac.m4a", [] { return movieFirst("m4a-aac.m4a"); },
     [](QByteArray& bytes) { setBigEndian32(bytes, atomAt(bytes, "stco") + 12, 0x40000000); }, 5000},
    {"M4aChunkTableTooLong", "m4a-aac.m4a", [] { return movieFirst("m4a-aac.m4a"); },
     [](QByteArray& bytes) {
         const qsizetype stco = atomAt(bytes, "stco");
         setBigEndian32(bytes, stco, qFromBigEndian<quint32>(bytes.constData() + stco) + 64);
     },
     5000},
    {"M4aMovieSizeTooSmall", "m4a-aac.m4a", [] { return movieFirst("m4a-aac.m4a"); },
     [](QByteArray& bytes) {
         const qsizetype moov = atomAt(bytes, "moov");
         setBigEndian32(bytes, moov, qFromBigEndian<quint32>(bytes.constData() + moov) - 200);
     },
     5000},
    {"WmaHeaderSizeTooBig", "wma.wma", [] { return fixture("wma.wma"); },
     [](QByteArray& bytes) { addToLittleEndian32(bytes, 16, 4096); }, 20},
    {"WmaHeaderSizeTooSmall", "wma.wma", [] { return fixture("wma.wma"); },
     [](QByteArray& bytes) { addToLittleEndian32(bytes, 16, -200); }, 20},
    // The second page holds the comment and setup packets: a lacing value or its checksum damaged.
    {"OggHeaderPageLacingDamaged", "ogg-vorbis.ogg", [] { return fixture("ogg-vorbis.ogg"); },
     [](QByteArray& bytes) { bytes[bytes.indexOf("OggS", 1) + 27] = char(100); }, 20},
    {"OggHeaderPageChecksumDamaged", "ogg-vorbis.ogg", [] { return fixture("ogg-vorbis.ogg"); },
     [](QByteArray& bytes) { bytes[bytes.indexOf("OggS", 1) + 22] ^= char(0x5A); }, 20},
    {"OggHeaderPageSegmentCountDamaged", "ogg-vorbis.ogg", [] { return fixture("ogg-vorbis.ogg"); },
     [](QByteArray& bytes) { bytes[bytes.indexOf("OggS", 1) + 26] = char(quint8(bytes[bytes.indexOf("OggS", 1) + 26]) - 1); }, 20},
    // The header's sample count, 14 bytes in, asks for a seek table far longer than the file.
    {"TtaSampleCountHuge", "tta.tta", [] { return fixture("tta.tta"); },
     [](QByteArray& bytes) { qToLittleEndian<quint32>(0xFFFFFFFFu, bytes.data() + 14); }, 20},
};

class SafeSaveDamagedFile : public ::testing::TestWithParam<Damage> {};

TEST_P(SafeSaveDamagedFile, IsRefusedOrSavedIntact)
{
    const Damage& damage = GetParam();
    const QTemporaryDir folder;
    const QString path = folder.path() + u"/"_s + QString::fromUtf8(damage.fixture);
    QByteArray bytes = damage.source();
    ASSERT_FALSE(bytes.isEmpty());
    damage.damage(bytes);
    ASSERT_TRUE(writeBytes(path, bytes));
    const AudioIntegrity::Fingerprint audio = AudioIntegrity::of(path);

    const ZORAudioFilePtr file = ZORAudioFileMgr::createAudioFileWithPath(path, true);
    ASSERT_TRUE(file);
    const QString title(damage.titleLength, QChar(u'T'));
    file->setter(u"title"_s, title);
    DQError error;
    if (file->saveNew(path, &error)) {
        EXPECT_EQ(AudioIntegrity::of(path), audio) << "saved, but its audio changed";
        EXPECT_EQ(testsupport::ffprobeEntries(path, u"format_tags=title"_s), title) << "saved, but without its title";
    } else {
        EXPECT_FALSE(error.description.isEmpty());
        EXPECT_EQ(readBytes(path), bytes) << "refused, but changed: " << error.description.toStdString();
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QString::fromUtf8(damage.fixture)});
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SafeSaveDamagedFile, ::testing::ValuesIn(Damages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
