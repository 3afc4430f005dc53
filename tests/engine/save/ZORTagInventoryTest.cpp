/*
 * Checks how the tags of an audio file are listed, and how the lists made before and after a write
 * are compared to find what the write loses. Each test takes its bytes from a fixture or builds
 * them by hand, has inventoryOf turn them into items, and compares either the item names or the
 * answer of ZORTagInventory::lost. The byte builders write headers and sizes themselves, so a case
 * can hold damage that a tag library would not write. The last tests go one layer up: whole saves
 * guarded by the same comparison, and corrected tags that TagLib then has to read in full.
 */
#include "engine/save/ZORTagInventory.h"
#include "engine/save/ZORSafeSave.h"
#include "engine/save/ZORTagCorrection.h"
#include "tests/common/TestSupport.h"
#include "tests/engine/Mp3LayoutBytes.h"
#include "tests/engine/save/SafeSaveTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tbytevectorstream.h>

using namespace Qt::Literals::StringLiterals;

using testsupport::FixtureCopy;
using testsupport::readBytes;

namespace {

using safesavetest::inventoryOf;

// The macro has to expand to a string literal, because it is joined with the slash at compile
// time.
QByteArray fixtureBytes(const char* name)
{
    return readBytes(QStringLiteral(ORRELBY_FIXTURES_DIR "/") + QString::fromUtf8(name));
}

// Keeps the order of the items and their duplicates, so a caller that compares the whole list also
// checks both: the two PICTURE blocks of foreign.flac have to appear as two names.
QStringList namesOf(const ZORTagInventory& inventory, ZORTagInventory::Family family)
{
    QStringList names;
    for (const ZORTagInventory::Item& item : inventory.items) {
        if (item.family == family)
            names.append(item.name);
    }
    return names;
}

// One file may have several cases, one for each family it is asked about.
struct InventoryCase {
    const char* fixture;
    ZORTagInventory::Family family;
    QStringList names; // of that family, in file order
};

// GoogleTest finds this overload through the argument's type and prints the fixture in a failure
// message, instead of a dump of the struct's bytes.
void PrintTo(const InventoryCase& c, std::ostream* os)
{
    *os << c.fixture;
}

class TagInventory : public ::testing::TestWithParam<InventoryCase> {};

TEST_P(TagInventory, ListsTheItemsOfEachFamily)
{
    EXPECT_EQ(namesOf(inventoryOf(fixtureBytes(GetParam().fixture)), GetParam().family), GetParam().names);
}

// An APE tag before the audio of an MP3, at its start or after its ID3v2 tag.
TEST(TagInventory, ListsTheItemsOfAnAPETagBeforeTheAudio)
{
    using namespace mp3layout;
    // The keys go in as mixed case and are expected back in upper case, since APE keys are
    // compared without regard to case.
    const QByteArray ape = apeTag({{"Artist", "APE Artist"}, {"Album", "APE Album"}});
    const QStringList items{u"ARTIST"_s, u"ALBUM"_s};
    EXPECT_EQ(namesOf(inventoryOf(ape + audio()), ZORTagInventory::APE), items);
    // Here the APE tag no longer starts the file, so it is found only if the search goes on where
    // the ID3v2 tag ends. The ID3v2 frame is checked too, so finding one tag must not hide the
    // other.
    const ZORTagInventory afterID3v2 = inventoryOf(id3v24(textFrame("TIT2", u"Title"_s)) + ape + audio());
    EXPECT_EQ(namesOf(afterID3v2, ZORTagInventory::APE), items);
    EXPECT_EQ(namesOf(afterID3v2, ZORTagInventory::ID3v2), QStringList{u"TIT2"_s});
}

// The order counts, because the cases compare whole lists.
const QStringList HandFrames{u"TIT2"_s, u"TALB"_s, u"TPE1"_s, u"TCOM"_s};

// The tests are named by index, because GoogleTest allows only letters, digits and underscores in
// a parameter name, while the fixture names hold dots and hyphens and one of them occurs twice.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, TagInventory,
    ::testing::Values(
        InventoryCase{"id3-v23-extended-header.mp3", ZORTagInventory::ID3v2, HandFrames},
        InventoryCase{"id3-v24-footer.mp3", ZORTagInventory::ID3v2, HandFrames},
        InventoryCase{"id3-v23-frame-flags.mp3", ZORTagInventory::ID3v2, HandFrames},
        InventoryCase{"id3-v23-unsynchronised.mp3", ZORTagInventory::ID3v2, HandFrames + QStringList{u"PRIV"_s}},
        InventoryCase{"id3-v22.mp3", ZORTagInventory::ID3v2, HandFrames},
        InventoryCase{"ape-before-lyrics3.mp3", ZORTagInventory::APE, {u"ALBUM"_s, u"ARTIST"_s, u"CATALOG"_s}},
        InventoryCase{"ape-before-lyrics3.mp3", ZORTagInventory::ID3v1, {u"TITLE"_s}},
        InventoryCase{"mp4-mdta-keys.m4a",
                      ZORTagInventory::MP4,
                      {u"mdta:title"_s, u"mdta:album"_s, u"mdta:com.example.mood"_s, u"mdta:encoder"_s}},
        InventoryCase{"wav-info.wav",
                      ZORTagInventory::RIFFInfo,
                      {u"IART"_s, u"ICMT"_s, u"ICRD"_s, u"IGNR"_s, u"INAM"_s, u"IPRD"_s, u"IPRT"_s, u"ISFT"_s}},
        InventoryCase{"aiff.aiff", ZORTagInventory::AIFFText, {u"NAME"_s, u"ANNO"_s}},
        InventoryCase{
            "foreign.flac", ZORTagInventory::FLACBlock, {u"STREAMINFO"_s, u"SEEKTABLE"_s, u"PICTURE"_s, u"PICTURE"_s}}),
    [](const auto& info) { return std::to_string(info.index); });

// Families whose items another program wrote: every one is found.
struct FamilyCase {
    const char* fixture;
    ZORTagInventory::Family family;
    const char* name;
};

class FoundItem : public ::testing::TestWithParam<FamilyCase> {};

// Asks only that the one name is present. Other items may stand beside it, so these cases don't
// pin down everything the fixture holds.
TEST_P(FoundItem, IsListed)
{
    EXPECT_TRUE(namesOf(inventoryOf(fixtureBytes(GetParam().fixture)), GetParam().family)
                    .contains(QString::fromUtf8(GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FoundItem,
                         ::testing::Values(FamilyCase{"foreign-id3.mp3", ZORTagInventory::ID3v2, "COMM:iTunNORM"},
                                           FamilyCase{"foreign-id3.wav", ZORTagInventory::ID3v2, "TIT2"},
                                           FamilyCase{"foreign-id3.aiff", ZORTagInventory::ID3v2, "TIT2"},
                                           FamilyCase{"foreign.m4a", ZORTagInventory::MP4, "\xC2\xA9nam"},
                                           FamilyCase{"foreign.flac", ZORTagInventory::Xiph, "TITLE"},
                                           FamilyCase{"foreign.ogg", ZORTagInventory::Xiph, "TITLE"},
                                           FamilyCase{"ogg-flac.oga", ZORTagInventory::Xiph, "TITLE"},
                                           FamilyCase{"ogg-opus.ogg", ZORTagInventory::Xiph, "TITLE"},
                                           FamilyCase{"foreign.ape", ZORTagInventory::APE, "TITLE"},
                                           FamilyCase{"foreign.wma", ZORTagInventory::ASF, "Title"},
                                           FamilyCase{"mp3-all-tags.mp3", ZORTagInventory::ID3v1, "TITLE"}),
                         [](const auto& info) { return std::to_string(info.index); });

// Damaged bytes are read as far as they hold together: never a crash, never more items than
// the bytes could hold.
TEST(TagInventoryDamage, DamagedTagsAreReadSafely)
{
    // A fixed seed repeats the same damage in each run of the test, so a failure can be
    // reproduced. Adding a fixture or another random call in the middle changes the damage of all
    // that follows.
    QRandomGenerator random(7);
    for (const char* fixture : {"foreign-id3.mp3", "foreign.m4a", "foreign.flac", "foreign.ogg", "foreign.wma",
                                "wav-info.wav", "foreign-id3.aiff", "ape-before-lyrics3.mp3", "id3-v22.mp3"}) {
        const QByteArray original = fixtureBytes(fixture);
        for (int run = 0; run < 200; ++run) {
            // Each run starts again from the undamaged bytes, so damage doesn't pile up and a run
            // has at most eight changed bytes.
            QByteArray damaged = original;
            // Only the first 4096 bytes are hit, or the whole file if it is shorter, so that the
            // few changes aren't spread thinly over a long file. A random value may equal the old
            // one, so a run can change fewer than eight bytes.
            for (int flip = 0; flip < 8; ++flip)
                damaged[random.bounded(qsizetype(std::min<qsizetype>(damaged.size(), 4096)))] = char(random.bounded(256));
            // Every fourth run, 50 of the 200, is also cut to a random length from 0 to one less
            // than its size, which leaves sizes in the headers pointing past the end.
            if (run % 4 == 0)
                damaged.truncate(random.bounded(damaged.size()));
            // The limit allows one item for every eight bytes that are left, rounded down: a file
            // cut to 7 bytes may list none, one of 80 bytes at most ten. Items invented from
            // damaged counts would go over it.
            EXPECT_LE(inventoryOf(damaged).items.size(), damaged.size() / 8) << fixture;
        }
    }
}

TEST(TagInventoryDamage, HugeClaimedSizesReadNothing)
{
    QByteArray bytes = fixtureBytes("id3-v24-footer.mp3");
    // Bytes 6 to 9 of an ID3v2 header hold the tag's size, seven bits to a byte. Four bytes of 7f
    // are the largest size that can be written so, 268435455, far past the end of the file.
    bytes.replace(6, 4, QByteArray("\x7f\x7f\x7f\x7f", 4));
    EXPECT_TRUE(inventoryOf(bytes).items.isEmpty());
}

// Frame lists as a tolerant reader reads them: whatever TagLib's parse stops at, the frames
// behind it are listed, so that a write that drops them is seen to lose them.
QByteArray v23Frame(const QByteArray& id, const QByteArray& data, qint64 size = -1)
{
    // A size below zero means the true length of the data. Any other value is written as it is,
    // which lets a case claim more than the frame holds. The four bytes are a plain big-endian
    // number, as version 2.3 has it, also when the frame is put into a version 4 tag.
    const quint32 length = quint32(size < 0 ? data.size() : size);
    return id + char(length >> 24) + char(length >> 16) + char(length >> 8) + char(length) + QByteArray(2, '\0') + data;
}

QByteArray v23Tag(const QByteArray& frames, int padding = 16, char major = 3)
{
    // The size in the header counts the frames and the padding but not the ten header bytes, and
    // is written with seven bits to a byte. Title takes 10 + 6 = 16 bytes, so with the default
    // padding the size is 32, written as 00 00 00 20, and the whole tag has 42 bytes.
    const qsizetype size = frames.size() + padding;
    return QByteArray("ID3") + major + QByteArray(2, '\0') + char((size >> 21) & 0x7f) + char((size >> 14) & 0x7f)
        + char((size >> 7) & 0x7f) + char(size & 0x7f) + frames + QByteArray(padding, '\0');
}

// The label is also the name of the test, so it has to be unique in its list and made of letters,
// digits and underscores. The same holds for the labels of the other case types below.
struct FrameListCase {
    const char* label;
    QByteArray tag;
    QStringList names;
};

void PrintTo(const FrameListCase& c, std::ostream* os)
{
    *os << c.label;
}

class TolerantFrameList : public ::testing::TestWithParam<FrameListCase> {};

TEST_P(TolerantFrameList, ListsTheFramesBehindWhatTagLibStopsAt)
{
    // The names are collected from every family, not just ID3v2, so a stray item of any kind fails
    // the case and a frame of a second tag is seen whatever family it is listed under.
    QStringList names;
    for (const ZORTagInventory::Item& item : inventoryOf(GetParam().tag).items)
        names.append(item.name);
    EXPECT_EQ(names, GetParam().names);
}

// The first data byte is the encoding, 0 for Latin-1. The length has to be passed, because a
// literal that starts with a zero would otherwise give an empty array.
const QByteArray Title = v23Frame("TIT2", QByteArray("\0Title", 6));
const QByteArray Album = v23Frame("TALB", QByteArray("\0Album", 6));

// A frame with a damaged ID or no data is left out without ending the list, and one that claims
// 16388 bytes for its 11 is still listed. Of the two described frames, USLT has one byte behind
// its description's zero and is listed; COMM has none and isn't. In plainSizeInVersion4 the data
// is 3 + 253 = 256 bytes, written 00 00 01 00. Read with seven bits to a byte that is 128, which
// would end among the x bytes, and TALB would be missed.
INSTANTIATE_TEST_SUITE_P(
    Damage, TolerantFrameList,
    ::testing::Values(
        FrameListCase{
            "damagedID", v23Tag(Title + v23Frame("MAC ", QByteArray("\0Artist", 7)) + Album), {u"TIT2"_s, u"TALB"_s}},
        FrameListCase{"emptyFrame", v23Tag(Title + v23Frame("TPE1", {}) + Album), {u"TIT2"_s, u"TALB"_s}},
        FrameListCase{"oversized",
                      v23Tag(Title + v23Frame("USLT", QByteArray("\0eng\0Words", 11), 0x4004)),
                      {u"TIT2"_s, u"USLT:"_s}},
        FrameListCase{"version22Names",
                      v23Tag(v23Frame(QByteArray("TT2\0", 4), QByteArray("\0Title", 6)) + Album),
                      {u"TIT2"_s, u"TALB"_s}},
        FrameListCase{"endsAtPadding", v23Tag(Title) + v23Frame("TALB", QByteArray("\0Album", 6)), {u"TIT2"_s}},
        FrameListCase{
            "describedWithoutText",
            v23Tag(v23Frame("USLT", QByteArray("\0engWords\0\0", 11)) + v23Frame("COMM", QByteArray("\0engNote\0", 9))),
            {u"USLT:Words"_s}},
        // A plain size whose bytes read as a smaller synch-safe one.
        FrameListCase{"plainSizeInVersion4",
                      v23Tag(v23Frame("TXXX", QByteArray("\0D\0", 3) + QByteArray(253, 'x')) + Album, 16, 4),
                      {u"TXXX:D"_s, u"TALB"_s}},
        FrameListCase{"secondTag", v23Tag(Title) + v23Tag(Album), {u"TIT2"_s, u"TALB (second ID3v2 tag)"_s}}),
    [](const auto& info) { return std::string(info.param.label); });

// What a save from the file before to the file after loses, the ID3v2 frames named touched
// edited and the tag kept in version 3.
QStringList lostFromVersion3(const QByteArray& before, const QByteArray& after, const QStringList& touched,
                             qsizetype* count = nullptr)
{
    // The version belongs to the allowance, since what may be lost is judged by the version the
    // tag is written in.
    ZORTagInventory::Allowance allowance;
    allowance.id3v2Version = 3;
    // The names are turned into keys together with their family, so an edit of an ID3v2 frame
    // doesn't excuse the loss of a like-named item of another family.
    for (const QString& name : touched)
        allowance.touched.insert(ZORTagInventory::key(ZORTagInventory::ID3v2, name));
    return ZORTagInventory::lost(inventoryOf(before), inventoryOf(after), allowance, count);
}

// A second tag's frame that a save joins into the first tag whole is kept; one dropped, or
// joined with other content, is lost, unless the user edited it.
struct CopyCase {
    const char* label;
    QByteArray after;
    QStringList touched;
    QStringList lost;
};

void PrintTo(const CopyCase& c, std::ostream* os)
{
    *os << c.label;
}

class SecondTagGuard : public ::testing::TestWithParam<CopyCase> {};

TEST_P(SecondTagGuard, KeepsWhatTheFirstTagTakesOver)
{
    // The two tags stand directly behind one another, each with its own header and padding. Only
    // the second holds TALB, so a TALB in the result's first tag can only have come from there or
    // from an edit.
    EXPECT_EQ(lostFromVersion3(v23Tag(Title) + v23Tag(Album), GetParam().after, GetParam().touched), GetParam().lost);
}

// In joinedChanged the name is there but its content differs, which counts as a loss just like
// dropping the frame. In droppedButEdited the user's edit is given as plain TALB, and it covers
// the second tag's frame although that is listed under a longer name.
INSTANTIATE_TEST_SUITE_P(Copies, SecondTagGuard,
                         ::testing::Values(CopyCase{"joined", v23Tag(Title + Album), {}, {}},
                                           CopyCase{"dropped", v23Tag(Title), {}, {u"TALB (second ID3v2 tag)"_s}},
                                           CopyCase{"joinedChanged",
                                                    v23Tag(Title + v23Frame("TALB", QByteArray("\0Other", 6))),
                                                    {},
                                                    {u"TALB (second ID3v2 tag)"_s}},
                                           CopyCase{"droppedButEdited", v23Tag(Title), {u"TALB"_s}, {}}),
                         [](const auto& info) { return std::string(info.param.label); });

// A WAV file of the given chunks.
QByteArray riffSize(qsizetype size)
{
    // RIFF sizes are little-endian, the low byte first, unlike the sizes in the ID3v2 builders: 54
    // becomes 36 00 00 00. The first byte is made a QByteArray so that each plus appends a byte
    // instead of adding numbers.
    return QByteArray(1, char(size)) + char(size >> 8) + char(size >> 16) + char(size >> 24);
}

QByteArray wav(const QByteArray& chunks)
{
    // The size counts the four bytes of WAVE but not the eight before them. With no chunks at all
    // it is therefore 4, in a file of 12 bytes.
    return QByteArray("RIFF") + riffSize(chunks.size() + 4) + "WAVE" + chunks;
}

QByteArray riffChunk(const QByteArray& name, const QByteArray& payload)
{
    // Chunks start at even offsets, so an odd payload gets a zero byte behind it that its size
    // doesn't count: 5 bytes are written with size 5 and take up 6. Without it the next chunk
    // would be looked for one byte off.
    return name + riffSize(payload.size()) + payload + (payload.size() % 2 ? QByteArray(1, '\0') : QByteArray());
}

struct ChunkCase {
    const char* label;
    QByteArray after;
    QStringList lost;
};

void PrintTo(const ChunkCase& c, std::ostream* os)
{
    *os << c.label;
}

class ChunkNameGuard : public ::testing::TestWithParam<ChunkCase> {};

// The tag may go with its chunk (a save that clears every value); its name may not change.
TEST_P(ChunkNameGuard, KeepsTheNameReadersLookFor)
{
    // Both frames count as edited, so replacing Title by Album is no loss in itself, and only the
    // name of the chunk is left to be reported.
    ZORTagInventory::Allowance allowance;
    allowance.touched.insert(ZORTagInventory::key(ZORTagInventory::ID3v2, QStringLiteral("TIT2")));
    allowance.touched.insert(ZORTagInventory::key(ZORTagInventory::ID3v2, QStringLiteral("TALB")));
    const QByteArray before = wav(riffChunk("id3 ", v23Tag(Title)));
    EXPECT_EQ(ZORTagInventory::lost(inventoryOf(before), inventoryOf(GetParam().after), allowance, nullptr), GetParam().lost);
}

// The two names differ only in case, yet the change is reported, so chunk names are compared byte
// for byte. With the chunk gone there is no new name to object to, and the edited TIT2 frame may
// go with it.
INSTANTIATE_TEST_SUITE_P(
    Chunks, ChunkNameGuard,
    ::testing::Values(ChunkCase{"sameName", wav(riffChunk("id3 ", v23Tag(Album))), {}},
                      ChunkCase{"renamed", wav(riffChunk("ID3 ", v23Tag(Album))), {u"ID3v2 chunk name"_s}},
                      ChunkCase{"goneWithItsTag", wav({}), {}}),
    [](const auto& info) { return std::string(info.param.label); });

// An ID3v2.3 tag of frames written in the given encodings (0 Latin-1, 1 UTF-16).
QByteArray id3v23Tag(const QList<std::pair<const char*, int>>& frames)
{
    QByteArray body;
    for (const auto& [id, encoding] : frames) {
        // Both encodings say the same nine characters. The UTF-16 form is 18 bytes, without the
        // literal's closing zero, and is copied in the machine's own byte order, so the mark FF FE
        // in front fits a little-endian machine.
        const QByteArray text = encoding == 0 ? QByteArray("Same Text")
                                              : QByteArray("\xff\xfe", 2)
                                                    + QByteArray(reinterpret_cast<const char*>(u"Same Text"), 18);
        const QByteArray data = char(encoding) + text;
        // Only the lowest size byte is filled, so a frame's data has to stay below 256 bytes. Here
        // it is 1 + 9 = 10 bytes in Latin-1 and 1 + 2 + 18 = 21 in UTF-16.
        body += QByteArray(id) + QByteArray(1, 0) + QByteArray(1, 0) + QByteArray(1, 0) + char(data.size())
            + QByteArray(2, 0) + data;
    }
    // Nine bytes of the literal are used: ID3, the version, the flags and three size bytes of
    // zero. The frames' length follows as the last size byte, so it has to stay below 128 to be
    // read right. The largest case has three Latin-1 frames of 20 bytes, 60 in all.
    return QByteArray("ID3\x03\x00\x00\x00\x00\x00", 9) + char(body.size()) + body;
}

struct GuardCase {
    const char* label;
    QList<std::pair<const char*, int>> before;
    QList<std::pair<const char*, int>> after;
    QStringList touched;
    QStringList lost;
};

void PrintTo(const GuardCase& c, std::ostream* os)
{
    *os << c.label;
}

class InventoryGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(InventoryGuard, NamesWhatAWriteLoses)
{
    // Starts at a value that no count can have, so the test also fails if lost leaves it unset.
    qsizetype count = -1;
    EXPECT_EQ(lostFromVersion3(id3v23Tag(GetParam().before), id3v23Tag(GetParam().after), GetParam().touched, &count),
              GetParam().lost);
    EXPECT_EQ(count, GetParam().lost.size());
}

// In reencoded the bytes of TALB change but its text doesn't, so nothing is lost. In
// oneOfTwoDropped the name is still there, but two equal frames have become one, and the one left
// can't stand for both. Frames that are only in the result never count.
INSTANTIATE_TEST_SUITE_P(
    Cases, InventoryGuard,
    ::testing::Values(
        GuardCase{"reencoded", {{"TALB", 0}, {"TPE1", 0}}, {{"TALB", 1}, {"TPE1", 0}}, {}, {}},
        GuardCase{"dropped", {{"TALB", 0}, {"TPE1", 0}, {"TCOM", 0}}, {{"TPE1", 0}}, {}, {u"TALB"_s, u"TCOM"_s}},
        GuardCase{"droppedButTouched", {{"TALB", 0}, {"TPE1", 0}}, {{"TPE1", 0}}, {u"TALB"_s}, {}},
        GuardCase{
            "oneOfTwoDropped", {{"TXXX", 0}, {"TALB", 0}, {"TALB", 0}}, {{"TXXX", 0}, {"TALB", 0}}, {}, {u"TALB"_s}},
        GuardCase{"added", {{"TALB", 0}}, {{"TALB", 0}, {"TPE1", 0}}, {}, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// A write step that changes the title of an MP3 and drops or re-encodes its album frame.
ZORSafeSave::WriteStep albumWriter(bool dropAlbum)
{
    // The flag is captured by value, because the step runs after this function has returned. It
    // works on the stream it is handed and never opens a file by path.
    return [dropAlbum](TagLib::IOStream* stream, DQError*) {
        TagLib::MPEG::File file(stream, TagLib::ID3v2::FrameFactory::instance());
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
        tag->setTitle("Changed Title");
        // A copy of the list, because removeFrame changes the tag's own list and would upset a
        // loop over it. It also deletes the frame, which must not be used afterwards.
        const TagLib::ID3v2::FrameList albums = tag->frameList("TALB");
        for (TagLib::ID3v2::Frame* frame : albums) {
            if (dropAlbum)
                tag->removeFrame(frame);
            else
                static_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame)->setTextEncoding(TagLib::String::UTF16);
        }
        // Only the ID3v2 tag is written, and StripNone leaves other tags in the file, so any loss
        // that is found comes from the ID3v2 frames.
        return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
    };
}

ZORSafeSave::Checks titleOnly()
{
    ZORTagInventory::Allowance allowance;
    // Only the title counts as edited. The title change made by albumWriter passes, while the loss
    // of TALB has nothing to excuse it.
    allowance.touched.insert(ZORTagInventory::key(ZORTagInventory::ID3v2, QStringLiteral("TIT2")));
    return ZORSafeSave::Checks{ZORSafeSave::readSignature, {}, 4096, std::chrono::seconds(20), allowance};
}

// The strings of a text frame in an encoding: each ended by its zero but the last.
QByteArray encodedStrings(int encoding, const QStringList& strings)
{
    // Meant for the ID3v2 encodings 1 (UTF-16 with a byte order mark), 2 (UTF-16, big-endian) and
    // 3 (UTF-8); for Latin-1 no text would be written.
    QByteArray bytes;
    for (qsizetype i = 0; i < strings.size(); ++i) {
        const QString& text = strings[i];
        if (encoding == 3)
            bytes += text.toUtf8();
        // As TagLib writes UTF-16 with a byte order mark: before every string.
        if (encoding == 1)
            bytes += "\xff\xfe";
        // For UTF-8 the loop runs over an empty string and adds nothing. Otherwise the order of
        // the two bytes follows the encoding: the unit 00DF becomes DF 00 in encoding 1, after its
        // mark FF FE, and 00 DF in encoding 2.
        for (const QChar unit : encoding == 1 || encoding == 2 ? text : QString()) {
            const char16_t value = unit.unicode();
            bytes.append(char(encoding == 1 ? value & 0xff : value >> 8));
            bytes.append(char(encoding == 1 ? value >> 8 : value & 0xff));
        }
        // The last string stays open, so an empty last string shows only as the zero that ends the
        // one before it. An empty string, "a" and another empty string give 00 61 00 in UTF-8.
        if (i + 1 < strings.size())
            bytes += QByteArray(encoding == 3 ? 1 : 2, '\0');
    }
    return bytes;
}

// The content the inventory gives a frame of the body, alone in an ID3v2.4 tag.
QByteArray contentOf(const char* id, const QByteArray& body)
{
    // Version 2.4 writes frame sizes with seven bits to a byte, hence syncSafe here where v23Frame
    // writes a plain number.
    const QByteArray frame = id + mp3layout::syncSafe(quint32(body.size())) + QByteArray(2, '\0') + body;
    const ZORTagInventory inventory = inventoryOf(mp3layout::id3v24(frame) + mp3layout::audio());
    // A frame that isn't listed gives an empty array, so two unlisted frames would compare as
    // equal. Callers therefore first assert that the content isn't empty.
    return inventory.items.isEmpty() ? QByteArray() : inventory.items.first().content;
}

// A long text of several strings (an empty one first and last) has one content in each
// encoding TagLib may write it in, and another with one character changed: the strings are
// decoded where they lie, a slice at a time, and a character of two units or several bytes may
// stand where a slice ends.
TEST(TagInventory, ALongTextHasOneContentInEveryEncoding)
{
    QString text;
    // One round adds 12 UTF-16 units, or 20 bytes of UTF-8, so the text ends at 150000 units. A
    // cut 65536 bytes into the UTF-8 form lies 16 bytes into a round, inside the emoji at bytes 15
    // to 18. With ten letters in front, a cut after 32768 units lies 10 units into a round,
    // between the two units of the emoji.
    while (text.size() < 150000)
        text += u"Grüße 漢字 \U0001F600 "_s;
    // The first slice ends within a character of four bytes of the first string's UTF-8 form,
    // and between the units of a pair in the second string's UTF-16 form.
    const QStringList strings{QString(), text, QString(10, u'a') + text.left(70001), QString()};
    QStringList changed = strings;
    // The change lies far into the longer strings, so a reader that compared only the beginning
    // would miss it. Unit 65536 is 10 letters and then 65526 units of text, 6 into a round. That
    // is a character of one unit, so no pair is torn.
    changed[2][65536] = u'Z';
    for (const char* id : {"TXXX", "TIT2"}) {
        SCOPED_TRACE(id);
        const auto content = [id](int encoding, const QStringList& values) {
            // A TXXX frame has a description before its values, and the zero that ends it is as
            // wide as the encoding's unit. It is added here because encodedStrings leaves its last
            // string open. TIT2 has no description.
            const QByteArray description = QByteArray(id) == "TXXX"
                ? encodedStrings(encoding, {u"LONG"_s}) + QByteArray(encoding == 3 ? 1 : 2, '\0')
                : QByteArray();
            return contentOf(id, char(encoding) + description + encodedStrings(encoding, values));
        };
        // The UTF-8 form is the measure for the others. Without the assertion the comparisons for
        // equality would also pass if no frame were read at all.
        const QByteArray utf8 = content(3, strings);
        ASSERT_FALSE(utf8.isEmpty());
        EXPECT_EQ(content(1, strings), utf8);
        EXPECT_EQ(content(2, strings), utf8);
        EXPECT_NE(content(3, changed), utf8);
        EXPECT_NE(content(2, changed), utf8);
    }
}

// Text frames whose strings mean the same have one content, whatever bytes say it: Latin-1
// as UTF-8, and a UTF-8 string as the same string after its byte order mark.
struct SameTextCase {
    const char* label;
    QByteArray body;
    QByteArray other;
    bool same;
};

void PrintTo(const SameTextCase& c, std::ostream* os) { *os << c.label; }

class TextContent : public ::testing::TestWithParam<SameTextCase> {};

TEST_P(TextContent, IsThatOfWhatItsStringsSay)
{
    const QByteArray content = contentOf("TIT2", GetParam().body);
    ASSERT_FALSE(content.isEmpty());
    // The comparison is itself compared with the flag, so the same test serves pairs that must
    // match and pairs that must differ.
    EXPECT_EQ(content == contentOf("TIT2", GetParam().other), GetParam().same);
}

// Literals are split after a hex escape because a following letter such as e would be read as part
// of it. Latin-1 FC and DF are C3 BC and C3 9F in UTF-8; the changed case ends in C3 9E, another
// letter. One byte order mark is dropped at the start of each string, while a second one or one
// inside the text counts as content. Empty strings count at the front but not at the end.
INSTANTIATE_TEST_SUITE_P(
    Encodings, TextContent,
    ::testing::Values(SameTextCase{"latin1AsUtf8",
                                   QByteArray("\0Gr\xfc\xdf"
                                              "e",
                                              6),
                                   QByteArray("\3Gr\xc3\xbc\xc3\x9f"
                                              "e",
                                              8),
                                   true},
                      SameTextCase{"latin1Changed",
                                   QByteArray("\0Gr\xfc\xdf"
                                              "e",
                                              6),
                                   QByteArray("\3Gr\xc3\xbc\xc3\x9e"
                                              "e",
                                              8),
                                   false},
                      SameTextCase{"byteOrderMark",
                                   QByteArray("\3\xef\xbb\xbf"
                                              "abc",
                                              7),
                                   QByteArray("\0abc", 4), true},
                      SameTextCase{"byteOrderMarkOfEachString",
                                   QByteArray("\3"
                                              "a\0\xef\xbb\xbf"
                                              "b",
                                              7),
                                   QByteArray("\0a\0b", 4), true},
                      SameTextCase{"secondByteOrderMark",
                                   QByteArray("\3\xef\xbb\xbf\xef\xbb\xbf"
                                              "abc",
                                              10),
                                   QByteArray("\3\xef\xbb\xbf"
                                              "abc",
                                              7),
                                   false},
                      SameTextCase{"byteOrderMarkWithin",
                                   QByteArray("\3"
                                              "a\xef\xbb\xbf"
                                              "bc",
                                              7),
                                   QByteArray("\0abc", 4), false},
                      SameTextCase{"leadingEmptyString", QByteArray("\0\0a", 3), QByteArray("\0a", 2), false},
                      SameTextCase{"trailingEmptyStrings", QByteArray("\0a\0\0", 4), QByteArray("\0a", 2), true}),
    [](const auto& info) { return std::string(info.param.label); });

ZORTagInventory::Item item(ZORTagInventory::Family family, const QString& name, const char* content, bool mayGo = false,
                           std::optional<std::pair<ZORTagInventory::Family, QString>> copyOf = std::nullopt)
{
    // The values are matched with the fields of Item by position, so the order of its fields
    // matters here.
    return {family, name, QByteArray(content), mayGo, std::move(copyOf)};
}

// How the items of the original are matched with those of the result: each item of the result
// stands for one item of the original, and a name that an item of the original was looked for
// under counts as held from then on, whether or not the result holds it.
struct MatchCase {
    const char* label;
    QList<ZORTagInventory::Item> before;
    QList<ZORTagInventory::Item> after;
    QStringList lost;
    qsizetype count;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.label; }

class ItemMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ItemMatch, CountsEachItemOnce)
{
    ZORTagInventory before, after;
    before.items = GetParam().before;
    after.items = GetParam().after;
    qsizetype count = -1;
    // The empty allowance excuses nothing, so the outcome rests on the items alone: their names,
    // contents, mayGo and copyOf.
    EXPECT_EQ(ZORTagInventory::lost(before, after, {}, &count), GetParam().lost);
    EXPECT_EQ(count, GetParam().count);
}

constexpr auto Frame = ZORTagInventory::ID3v2;
// The family and name that a second tag's frame would have once it is joined into the first tag.
const auto Copied = std::pair{Frame, u"TALB"_s};

// In otherContent the item "b" takes the equal one, and "c" can't stand for "a" although the name
// fits. An item that may go is excused only while its name hasn't been looked for. Before the
// plain TALB it isn't counted, so the count is 1; after it, it is lost as well, so the count is 2
// with TALB still listed once. The genre case shows that one value may move to another name
// without being lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemMatch,
    ::testing::Values(MatchCase{"eachItemOnce",
                                {item(Frame, u"TALB"_s, "a"), item(Frame, u"TALB"_s, "a"), item(Frame, u"TPE1"_s, "x")},
                                {item(Frame, u"TALB"_s, "a")},
                                {u"TALB"_s, u"TPE1"_s},
                                2},
                      MatchCase{"otherContent",
                                {item(Frame, u"TALB"_s, "a"), item(Frame, u"TALB"_s, "b")},
                                {item(Frame, u"TALB"_s, "b"), item(Frame, u"TALB"_s, "c")},
                                {u"TALB"_s},
                                1},
                      MatchCase{"mayGoAlone", {item(Frame, u"TALB"_s, "a", true)}, {}, {}, 0},
                      MatchCase{"mayGoBeforeTheNameIsLookedFor",
                                {item(Frame, u"TALB"_s, "b", true), item(Frame, u"TALB"_s, "a")},
                                {},
                                {u"TALB"_s},
                                1},
                      MatchCase{"mayGoAfterTheNameIsLookedFor",
                                {item(Frame, u"TALB"_s, "a"), item(Frame, u"TALB"_s, "b", true)},
                                {},
                                {u"TALB"_s},
                                2},
                      MatchCase{"copyJoinedIntoTheTag",
                                {item(ZORTagInventory::Unread, u"TALB (second ID3v2 tag)"_s, "a", false, Copied)},
                                {item(Frame, u"TALB"_s, "a")},
                                {},
                                0},
                      MatchCase{"copyJoinedWithOtherContent",
                                {item(ZORTagInventory::Unread, u"TALB (second ID3v2 tag)"_s, "a", false, Copied)},
                                {item(Frame, u"TALB"_s, "b")},
                                {u"TALB (second ID3v2 tag)"_s},
                                1},
                      MatchCase{"standardGenreAsText",
                                {item(ZORTagInventory::MP4, u"gnre"_s, "g")},
                                {item(ZORTagInventory::MP4, u"\u00a9gen"_s, "g")},
                                {},
                                0}),
    [](const auto& info) { return std::string(info.param.label); });

// The fixture has four frames, and the write drops one that isn't among the edited ones, so the
// message has to count one field and name it.
TEST(SafeSaveTagGuard, AWriteThatDropsAnUntouchedFrameIsRefused)
{
    const FixtureCopy copy(u"id3-v24-footer.mp3"_s);
    const QByteArray before = readBytes(copy.path());
    DQError error;
    EXPECT_FALSE(ZORSafeSave::save(copy.path(), std::nullopt, albumWriter(true), &error, titleOnly()));
    EXPECT_EQ(error.code, ZORSafeSave::TagsWouldBeLost);
    EXPECT_TRUE(error.description.contains(QStringLiteral("would lose 1 field that was not edited: TALB")))
        << error.description.toStdString();
    // A refused save must leave the file as it was, byte for byte, so the changed title must not
    // get through either.
    EXPECT_EQ(readBytes(copy.path()), before);
}

// The counterpart of the refused write: it has the same allowance and TALB is rewritten in UTF-16.
// A guard that compared raw bytes instead of text would refuse it.
TEST(SafeSaveTagGuard, AWriteThatOnlyReencodesTextIsSaved)
{
    const FixtureCopy copy(u"mp3-id3v24.mp3"_s);
    DQError error;
    EXPECT_TRUE(ZORSafeSave::save(copy.path(), std::nullopt, albumWriter(false), &error, titleOnly()))
        << error.description.toStdString();
    const ZORTagInventory saved = inventoryOf(readBytes(copy.path()));
    EXPECT_TRUE(namesOf(saved, ZORTagInventory::ID3v2).contains(QStringLiteral("TALB")));
}

// The corrected tags keep their size and frames, and lose the parts TagLib misreads.
struct CorrectionCase {
    // Both fixtures have a header flag that announces an extra part beside the frames, an extended
    // header or a footer.
    const char* fixture;
    char flags; // of the corrected header
};

class TagCorrection : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(TagCorrection, TagLibReadsEveryFrameOfTheCorrectedTag)
{
    const QByteArray bytes = fixtureBytes(GetParam().fixture);
    TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.constData(), (unsigned int)bytes.size()));
    ASSERT_TRUE(ZORTagCorrection::apply(&stream));
    // Copied before TagLib opens the stream, so the checks on size and flags see just what the
    // correction has written.
    const TagLib::ByteVector corrected = *stream.data();
    // The size must stay the same, since a shorter or longer tag would move the audio behind it.
    EXPECT_EQ(qsizetype(corrected.size()), bytes.size());
    // Byte 5 of an ID3v2 header holds its flags. Zero means that the tag no longer announces the
    // part that was taken out.
    EXPECT_EQ(corrected[5], GetParam().flags);
    // TagLib reads the corrected bytes from the same stream, which is declared first and so
    // outlives the file object that uses it.
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance());
    QStringList read;
    // ID and text are joined so that one comparison covers which frames are read, their order and
    // their values. The text is converted to UTF-8 because fromStdString expects that.
    for (const TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList())
        read.append(QString::fromLatin1(frame->frameID().data(), 4) + QLatin1Char('=')
                    + QString::fromStdString(frame->toString().to8Bit(true)));
    EXPECT_EQ(
        read,
        (QStringList{u"TIT2=Hand Title"_s, u"TALB=Hand Album"_s, u"TPE1=Hand Artist"_s, u"TCOM=Hand Composer"_s}));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TagCorrection,
                         ::testing::Values(CorrectionCase{"id3-v23-extended-header.mp3", 0},
                                           CorrectionCase{"id3-v24-footer.mp3", 0}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(TagCorrection, OtherTagsNeedNone)
{
    // Plain tags of versions 2.2, 2.3 and 2.4 and a FLAC file: none may yield a correction, or
    // tags that are read well already would be rewritten.
    for (const char* fixture : {"mp3-id3v24.mp3", "mp3-id3v23.mp3", "id3-v22.mp3", "flac.flac"}) {
        const QByteArray bytes = fixtureBytes(fixture);
        TagLib::ByteVectorStream stream(TagLib::ByteVector(bytes.constData(), (unsigned int)bytes.size()));
        EXPECT_FALSE(ZORTagCorrection::of(&stream)) << fixture;
    }
}

} // namespace
