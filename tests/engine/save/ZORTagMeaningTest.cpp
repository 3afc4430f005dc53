/*
 * Builds small tagged files byte by byte and checks which items count as lost, or as equal, when
 * one file is compared with another. The helpers nest from the inside out: encoded text goes into
 * frames or atoms, and those into a whole ID3v2 tag, MP4, MP3 or FLAC file held in memory. The
 * first two suites pass a before and an after file through inventoryOf and ZORTagInventory::lost,
 * with an Allowance naming the items the edit touched. The last suite skips lost and compares the
 * content of the single item read from each of two files. Case labels become the test names, so
 * they must be unique within a suite and hold only letters, digits and underscores.
 */
#include "engine/save/ZORTagInventory.h"
#include "tests/engine/Mp3LayoutBytes.h"
#include "tests/engine/save/SafeSaveTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

// The guard both ways, for each kind of item compared by what it means: a write that only
// writes an untouched item in another form (another text encoding, counter width, payload
// length, ID3v2 version) keeps it; one that changes or drops it loses it.

namespace {

using safesavetest::inventoryOf;

// Writes the most significant byte first; the cast to char keeps the low eight bits of each shift.
// The value 120 gives 00 78 at width 2 and 00 00 00 78 at width 4. A width above 4 would shift a
// 32-bit value by 32 bits or more, which C++ leaves undefined.
QByteArray bigEndian(quint32 value, int width)
{
    QByteArray bytes;
    for (int i = width - 1; i >= 0; --i)
        bytes += char(value >> (8 * i));
    return bytes;
}

using mp3layout::syncSafe;

// Writes the low byte first, after the byte order mark ff fe that says so: "A" becomes ff fe 41
// 00. Each call adds its own mark, so every string of a frame with several strings carries one.
QByteArray utf16(const QString& text)
{
    QByteArray bytes("\xff\xfe", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xff);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

// A text in the encoding given by its ID3v2 byte: 0 Latin-1, 1 UTF-16, 3 UTF-8.
QByteArray encoded(int encoding, const QString& text)
{
    // Any encoding but 0 and 1 falls through to UTF-8. toLatin1 cannot hold characters outside
    // Latin-1, so cases with encoding 0 need text that fits it.
    return encoding == 1 ? utf16(text) : encoding == 0 ? text.toLatin1() : text.toUtf8();
}

// UTF-16 text needs two zero bytes to end it, since one zero byte is half of any ASCII character
// in it.
QByteArray terminator(int encoding)
{
    return QByteArray(encoding == 1 ? 2 : 1, '\0');
}

// ID3v2.4 stores a frame's size with seven bits to the byte, ID3v2.3 as a plain 32-bit number: 200
// bytes are 00 00 01 48 in the first and 00 00 00 c8 in the second. The size leaves out the ten
// header bytes, whose last two are the flags, here zero.
QByteArray frame(int major, const char* id, const QByteArray& data)
{
    return QByteArray(id) + (major == 4 ? syncSafe(quint32(data.size())) : bigEndian(quint32(data.size()), 4))
        + QByteArray(2, '\0') + data;
}

// The size in the header counts the frames and the 16 bytes of padding, but not the ten bytes of
// the header itself.
QByteArray tag(int major, const QByteArray& frames)
{
    const QByteArray body = frames + QByteArray(16, '\0');
    return QByteArray("ID3") + char(major) + QByteArray(2, '\0') + syncSafe(quint32(body.size())) + body;
}

QByteArray textFrame(int major, const char* id, int encoding, const QString& text)
{
    return frame(major, id, char(encoding) + encoded(encoding, text));
}

// The explicit length 18 takes in the zero that ends the owner string. An empty counter leaves the
// rating as the last byte of the frame, a form the standard allows.
QByteArray popm(int major, char rating, const QByteArray& counter)
{
    return frame(major, "POPM", QByteArray("other@example.org", 18) + rating + counter);
}

// The MIME type is Latin-1 whatever the encoding byte says, so one zero ends it (the 19th byte).
// The file name and the description follow the encoding and take its terminator; the object is raw
// and runs to the end of the frame.
QByteArray geob(int major, int encoding, const QByteArray& object)
{
    return frame(major, "GEOB",
                 char(encoding) + QByteArray("application/x-test", 19) + encoded(encoding, u"blob.bin"_s)
                     + terminator(encoding) + encoded(encoding, u"Blob"_s) + terminator(encoding) + object);
}

// The price ends at the zero counted in its length of 8, while the date is always eight characters
// and has no terminator. The seller fills the rest of the frame.
QByteArray owne(int major, int encoding, const QString& seller)
{
    return frame(major, "OWNE", char(encoding) + QByteArray("USD9.99", 8) + "20200101" + encoded(encoding, seller));
}

// Two text and time pairs, the first fixed at 1000; only the second time varies, so a case can
// change a timestamp and leave the words alone.
QByteArray sylt(int major, int encoding, quint32 secondTime)
{
    return frame(major, "SYLT",
                 char(encoding) + QByteArray("eng\x02\x01") + encoded(encoding, u"Sync"_s) + terminator(encoding)
                     + encoded(encoding, u"one"_s) + terminator(encoding) + bigEndian(1000, 4)
                     + encoded(encoding, u"two"_s) + terminator(encoding) + bigEndian(secondTime, 4));
}

// The title is a whole frame nested in the chapter's data, so it must be built for the same major
// version as the frame around it. The two offsets of all one bits tell a reader to use the start
// and end times, 0 and 200, instead.
QByteArray chap(int major, int encoding, const QString& title)
{
    return frame(major, "CHAP", QByteArray("ch0", 4) + bigEndian(0, 4) + bigEndian(200, 4) + bigEndian(~0u, 4)
                                    + bigEndian(~0u, 4) + textFrame(major, "TIT2", encoding, title));
}

// The last of the six leading bytes is the number of children, 1, so child must be exactly one
// element ID; its terminating zero is added here.
QByteArray ctoc(int major, int encoding, const QByteArray& child)
{
    return frame(major, "CTOC",
                 QByteArray("toc\0\x03\x01", 6) + child + '\0' + textFrame(major, "TIT2", encoding, u"Contents"_s));
}

// Only the description is terminated; the value runs to the end of the frame. In UTF-16 both parts
// start with their own byte order mark.
QByteArray txxx(int major, int encoding, const QString& description, const QString& value)
{
    return frame(major, "TXXX", char(encoding) + encoded(encoding, description) + terminator(encoding) + encoded(encoding, value));
}

// An MP4 file of an item list of the items given, each of one data atom.
QByteArray atom(const char* type, const QByteArray& payload)
{
    // An atom's size includes its own eight bytes of size and type, so a payload of 4 bytes is
    // written with size 12.
    return bigEndian(quint32(payload.size() + 8), 4) + type + payload;
}

QByteArray mp4Item(const char* item, quint32 dataType, const QByteArray& value)
{
    return atom(item, atom("data", bigEndian(dataType, 4) + QByteArray(4, '\0') + value));
}

// The four zero bytes at the start of meta are its version and flags, which come ahead of its
// child atoms. The moov atom holds nothing but udta, so the file has tags but no audio track.
QByteArray mp4(const QByteArray& items)
{
    const QByteArray handler = atom("hdlr", QByteArray(8, '\0') + "mdirappl" + QByteArray(9, '\0'));
    const QByteArray meta = atom("meta", QByteArray(4, '\0') + handler + atom("ilst", items));
    return atom("ftyp", QByteArray("M4A \0\0\0\0", 8)) + atom("moov", atom("udta", meta));
}

QByteArray mp4(const char* item, quint32 dataType, const QByteArray& value)
{
    return mp4(mp4Item(item, dataType, value));
}

// An iTunes standard genre: the genre's ID3v1 index plus one, as implicit data or an integer.
QByteArray standardGenre(quint16 code, quint32 dataType = 0)
{
    // ID3v1 counts its genres from zero and has Rock at 17, so Rock is code 18, written 00 12.
    return mp4Item("gnre", dataType, bigEndian(code, 2));
}

QByteArray genreText(const char* text)
{
    return mp4Item("\xa9gen", 1, text);
}

// Stands for the edit in the files after the write. The files before hold no title, so this item
// is an addition, which must not be reported as a loss.
const QByteArray ChangedMp4Title = mp4Item("\xa9nam", 1, "Changed");

// pair(1, 2, 8) gives 00 00 00 01 00 02 00 00, and a length of 6 leaves out the last two zeros.
// leftJustified only pads here and does not cut, so a length under 6 still gives six bytes.
QByteArray pair(quint16 number, quint16 total, int length)
{
    return (QByteArray(2, '\0') + bigEndian(number, 2) + bigEndian(total, 2)).leftJustified(length, '\0');
}

// One kind of item with four states of its file. The name is the one the item has in the before
// file, as lost reports it, even where the write stores it under another name.
struct MeaningCase {
    const char* label;
    QByteArray before;
    QByteArray reencoded; // the same content in another form
    QByteArray changed;   // other content
    QByteArray dropped;   // the file without the item
    const char* name;     // of the item
    int version;          // the ID3v2 version the write writes
};

// GoogleTest finds this overload by the type of its argument and prints the label for a failing
// case, not a dump of the struct's bytes.
void PrintTo(const MeaningCase& c, std::ostream* os)
{
    *os << c.label;
}

class ComparedByMeaning : public ::testing::TestWithParam<MeaningCase> {};

// Compares as after a title edit: TIT2 is the one touched item, so its new text is excused and any
// other name returned is a real loss. The count starts at -1, a value no list size can have, so a
// call that leaves it unset fails the check.
QStringList lostFrom(const MeaningCase& c, const QByteArray& after)
{
    ZORTagInventory::Allowance allowance;
    allowance.id3v2Version = c.version;
    allowance.touched.insert(ZORTagInventory::key(ZORTagInventory::ID3v2, QStringLiteral("TIT2")));
    qsizetype count = -1;
    const QStringList names = ZORTagInventory::lost(inventoryOf(c.before), inventoryOf(after), allowance, &count);
    EXPECT_EQ(count, names.size());
    return names;
}

TEST_P(ComparedByMeaning, AnotherFormKeepsTheItem)
{
    // Without this check a before file that reads as empty would pass, as it has nothing to lose.
    ASSERT_FALSE(inventoryOf(GetParam().before).items.isEmpty());
    EXPECT_EQ(lostFrom(GetParam(), GetParam().reencoded), QStringList());
}

TEST_P(ComparedByMeaning, OtherContentLosesIt)
{
    // Comparing with a list of one name also proves that neither the edited title nor any other
    // item is reported.
    EXPECT_EQ(lostFrom(GetParam(), GetParam().changed), QStringList{QString::fromUtf8(GetParam().name)});
}

TEST_P(ComparedByMeaning, ADropLosesIt)
{
    EXPECT_EQ(lostFrom(GetParam(), GetParam().dropped), QStringList{QString::fromUtf8(GetParam().name)});
}

const QByteArray Title3 = textFrame(3, "TIT2", 1, u"Title"_s);
const QByteArray Title4 = textFrame(4, "TIT2", 3, u"Changed"_s);

// Each row lists the before, reencoded, changed and dropped files. A POPM counter of 05 equals 00
// 00 00 05, and no counter equals zero. Between versions, TXXX:MOOD and TMOO stand for each other
// when the text matches; moodInTheSameVersion uses the same swap with the same text as its changed
// file, since without a change of version it is a loss.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ComparedByMeaning,
    ::testing::Values(
        MeaningCase{"popmWithoutCounter", tag(3, Title3 + popm(3, '\xc4', {})),
                    tag(4, Title4 + popm(4, '\xc4', bigEndian(0, 4))),
                    tag(4, Title4 + popm(4, '\x40', bigEndian(0, 4))), tag(4, Title4), "POPM", 4},
        MeaningCase{"popmCounterWidth", tag(4, popm(4, '\x80', "\x05")),
                    tag(4, Title4 + popm(4, '\x80', bigEndian(5, 4))),
                    tag(4, Title4 + popm(4, '\x80', bigEndian(6, 4))), tag(4, Title4), "POPM", 4},
        MeaningCase{"geob", tag(3, Title3 + geob(3, 1, "\x01\x02 data")), tag(4, Title4 + geob(4, 3, "\x01\x02 data")),
                    tag(4, Title4 + geob(4, 3, "\x01\x03 data")), tag(4, Title4), "GEOB", 4},
        MeaningCase{"owne", tag(3, Title3 + owne(3, 1, u"Shop"_s)), tag(4, Title4 + owne(4, 0, u"Shop"_s)),
                    tag(4, Title4 + owne(4, 0, u"Other Shop"_s)), tag(4, Title4), "OWNE", 4},
        MeaningCase{"mvin", tag(3, textFrame(3, "MVIN", 1, u"2/5"_s)),
                    tag(4, Title4 + textFrame(4, "MVIN", 3, u"2/5"_s)),
                    tag(4, Title4 + textFrame(4, "MVIN", 3, u"3/5"_s)), tag(4, Title4), "MVIN", 4},
        MeaningCase{"mvnm", tag(4, textFrame(4, "MVNM", 1, u"Allegro"_s)),
                    tag(4, Title4 + textFrame(4, "MVNM", 3, u"Allegro"_s)),
                    tag(4, Title4 + textFrame(4, "MVNM", 3, u"Adagio"_s)), tag(4, Title4), "MVNM", 4},
        MeaningCase{"grp1", tag(3, textFrame(3, "GRP1", 0, u"Group"_s)),
                    tag(3, Title3 + textFrame(3, "GRP1", 1, u"Group"_s)),
                    tag(3, Title3 + textFrame(3, "GRP1", 1, u"Other"_s)), tag(3, Title3), "GRP1", 3},
        MeaningCase{"sylt", tag(3, sylt(3, 1, 2000)), tag(4, Title4 + sylt(4, 3, 2000)),
                    tag(4, Title4 + sylt(4, 3, 2500)), tag(4, Title4), "SYLT", 4},
        MeaningCase{"chapInTheOtherVersion", tag(3, chap(3, 1, u"One"_s)), tag(4, Title4 + chap(4, 3, u"One"_s)),
                    tag(4, Title4 + chap(4, 3, u"Two"_s)), tag(4, Title4), "CHAP", 4},
        MeaningCase{"ctoc", tag(3, ctoc(3, 1, "ch0")), tag(3, Title3 + ctoc(3, 0, "ch0")),
                    tag(3, Title3 + ctoc(3, 0, "ch1")), tag(3, Title3), "CTOC", 3},
        MeaningCase{"userText", tag(3, txxx(3, 1, u"NOTE"_s, u"Calm"_s)),
                    tag(3, Title3 + txxx(3, 3, u"NOTE"_s, u"Calm"_s)),
                    tag(3, Title3 + txxx(3, 3, u"NOTE"_s, u"Wild"_s)), tag(3, Title3), "TXXX:NOTE", 3},
        MeaningCase{"moodToVersion4", tag(3, txxx(3, 1, u"MOOD"_s, u"Calm"_s)),
                    tag(4, Title4 + textFrame(4, "TMOO", 3, u"Calm"_s)),
                    tag(4, Title4 + textFrame(4, "TMOO", 3, u"Wild"_s)), tag(4, Title4), "TXXX:MOOD", 4},
        MeaningCase{"moodToVersion3", tag(4, textFrame(4, "TMOO", 3, u"Calm"_s)),
                    tag(3, Title3 + txxx(3, 1, u"MOOD"_s, u"Calm"_s)),
                    tag(3, Title3 + txxx(3, 1, u"MOOD"_s, u"Wild"_s)), tag(3, Title3), "TMOO", 3},
        MeaningCase{"moodInTheSameVersion", tag(3, txxx(3, 1, u"MOOD"_s, u"Calm"_s)),
                    tag(3, Title3 + txxx(3, 0, u"MOOD"_s, u"Calm"_s)),
                    tag(3, Title3 + textFrame(3, "TMOO", 3, u"Calm"_s)), tag(3, Title3), "TXXX:MOOD", 3},
        MeaningCase{"mp4Disc", mp4("disk", 0, pair(1, 2, 8)), mp4("disk", 0, pair(1, 2, 6)),
                    mp4("disk", 0, pair(1, 3, 6)), mp4("\xa9nam", 1, "Changed"), "disk", 4},
        MeaningCase{"mp4Track", mp4("trkn", 0, pair(3, 12, 8)), mp4("trkn", 0, pair(3, 12, 6)),
                    mp4("trkn", 0, pair(4, 12, 8)), mp4("\xa9nam", 1, "Changed"), "trkn", 4},
        MeaningCase{"mp4Integer", mp4("tmpo", 21, bigEndian(120, 4)), mp4("tmpo", 21, bigEndian(120, 2)),
                    mp4("tmpo", 21, bigEndian(0, 2)), mp4("\xa9nam", 1, "Changed"), "tmpo", 4},
        // TagLib reads index 18 as the text "Rock" and writes only that text back.
        MeaningCase{"mp4StandardGenre", mp4(standardGenre(18)), mp4(ChangedMp4Title + genreText("Rock")),
                    mp4(ChangedMp4Title + genreText("Pop")), mp4(ChangedMp4Title), "gnre", 4}),
    [](const auto& info) { return std::string(info.param.label); });

// A standard genre against the genre text the write leaves, with the genre edited or not.
struct GenreCase {
    const char* label;
    QByteArray before;
    QByteArray after;
    // Whether the genre text item is marked as touched, beside the title.
    bool genreEdited;
    // The names expected from lost, in order; empty when the write may pass.
    QStringList lost;
};

void PrintTo(const GenreCase& c, std::ostream* os)
{
    *os << c.label;
}

class StandardGenre : public ::testing::TestWithParam<GenreCase> {};

TEST_P(StandardGenre, PassesOnlyAsTheTextOfItsOwnName)
{
    const GenreCase& c = GetParam();
    ZORTagInventory::Allowance allowance;
    allowance.touched.insert(ZORTagInventory::key(ZORTagInventory::MP4, QString::fromLatin1("\xa9nam")));
    // Only the text item is marked, not gnre, yet the editedGenre case expects the standard genre
    // to be excused as well: both hold the one genre the user edited.
    if (c.genreEdited)
        allowance.touched.insert(ZORTagInventory::key(ZORTagInventory::MP4, QString::fromLatin1("\xa9gen")));
    qsizetype count = -1;
    EXPECT_EQ(ZORTagInventory::lost(inventoryOf(c.before), inventoryOf(c.after), allowance, &count), c.lost);
    EXPECT_EQ(count, c.lost.size());
}

const QString GenreTextName = QString::fromLatin1("\xa9gen");

// Code 192 is the last with a name, so 0 and 193 can match no text, not even an empty one. The
// name must match exactly, "rock" failing for "Rock", and a four-byte value is not taken as a
// genre code. Where Jazz stands beside code 18, the outcome depends on the text left: if Jazz
// stays, gnre is lost; if Rock replaces it, Rock accounts for gnre and the old text is the loss.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandardGenre,
    ::testing::Values(
        GenreCase{"keptAsItWas", mp4(standardGenre(18)), mp4(ChangedMp4Title + standardGenre(18)), false, {}},
        GenreCase{"besideTheTextItNames",
                  mp4(standardGenre(18) + genreText("Rock")),
                  mp4(ChangedMp4Title + genreText("Rock")),
                  false,
                  {}},
        GenreCase{"lastOfTheList", mp4(standardGenre(192)), mp4(ChangedMp4Title + genreText("Psybient")), false, {}},
        GenreCase{"asAnInteger", mp4(standardGenre(18, 21)), mp4(ChangedMp4Title + genreText("Rock")), false, {}},
        GenreCase{"ofFourBytes",
                  mp4(mp4Item("gnre", 0, bigEndian(18, 4))),
                  mp4(ChangedMp4Title + genreText("Rock")),
                  false,
                  {u"gnre"_s}},
        GenreCase{
            "textInAnotherCase", mp4(standardGenre(18)), mp4(ChangedMp4Title + genreText("rock")), false, {u"gnre"_s}},
        GenreCase{"besideAnotherTextThatStays",
                  mp4(standardGenre(18) + genreText("Jazz")),
                  mp4(ChangedMp4Title + genreText("Jazz")),
                  false,
                  {u"gnre"_s}},
        GenreCase{"besideAnotherTextThatGoes",
                  mp4(standardGenre(18) + genreText("Jazz")),
                  mp4(ChangedMp4Title + genreText("Rock")),
                  false,
                  {GenreTextName}},
        GenreCase{"indexZero", mp4(standardGenre(0)), mp4(ChangedMp4Title), false, {u"gnre"_s}},
        GenreCase{
            "indexPastTheList", mp4(standardGenre(193)), mp4(ChangedMp4Title + genreText("")), false, {u"gnre"_s}},
        GenreCase{"editedGenre", mp4(standardGenre(18)), mp4(ChangedMp4Title + genreText("Pop")), true, {}},
        GenreCase{"editedGenreKeepsTheOtherItems",
                  mp4(standardGenre(18)
                      + mp4Item("\xa9"
                                "alb",
                                1, "Album")),
                  mp4(ChangedMp4Title + genreText("Pop")),
                  true,
                  {QString::fromLatin1("\xa9"
                                       "alb")}}),
    [](const auto& info) { return std::string(info.param.label); });

// APE tags and Vorbis comments store their numbers low byte first: 2000 becomes d0 07 00 00.
QByteArray littleEndian(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

// An MP3 ending in an APEv2 tag of one text item, and a FLAC file of one Vorbis comment.
QByteArray apeText(const QByteArray& value)
{
    // An item is its value's size, its flags, a key ended by a zero, and the value, which has no
    // terminator; zeros at its end therefore count in the size.
    const QByteArray item = littleEndian(quint32(value.size())) + littleEndian(0) + QByteArray("Artist\0", 7) + value;
    // The tag has a footer and no header. Its size covers the items and the 32 bytes of the
    // footer: for "Name" the item takes 19 bytes, so the size is 51.
    return mp3layout::audio() + item + "APETAGEX" + littleEndian(2000) + littleEndian(quint32(item.size() + 32))
        + littleEndian(1) + littleEndian(0) + QByteArray(8, '\0');
}

QByteArray vorbisComment(const QByteArray& field)
{
    const QByteArray comment
        = littleEndian(6) + "vendor" + littleEndian(1) + littleEndian(quint32(field.size())) + field;
    // The top byte 84 marks the last metadata block and its type, Vorbis comment; the length goes
    // in the 24 bits below, so the comment must stay under 16 MiB. For "TITLE=Name" the comment is
    // 28 bytes and the header 84 00 00 1c.
    return "fLaC" + bigEndian(0x84000000u | quint32(comment.size()), 4) + comment;
}

// The text of an APE, Vorbis or MP4 item has one content in each form that reads as it: its
// byte order mark dropped as a UTF-8 decoder drops it, and, but for Vorbis comments, its ending
// zeros; bytes that are no UTF-8 read as the character that stands in for them.
struct TextItemCase {
    const char* label;
    QByteArray file;
    QByteArray other;
    // Whether the two files' items must have equal content; false demands that they differ.
    bool same;
};

void PrintTo(const TextItemCase& c, std::ostream* os) { *os << c.label; }

class TextItem : public ::testing::TestWithParam<TextItemCase> {};

TEST_P(TextItem, HasTheContentOfWhatItReads)
{
    const ZORTagInventory inventory = inventoryOf(GetParam().file);
    const ZORTagInventory other = inventoryOf(GetParam().other);
    // Both sizes are asserted, not just expected, because first() must not be called on an empty
    // list.
    ASSERT_EQ(inventory.items.size(), 1);
    ASSERT_EQ(other.items.size(), 1);
    EXPECT_EQ(inventory.items.first().name, other.items.first().name);
    EXPECT_EQ(inventory.items.first().content == other.items.first().content, GetParam().same);
}

// The literal is split because A is a hexadecimal digit: joined, the escape would run on into the
// name.
const char* const Mp4Artist = "\xa9"
                              "ART";

// A byte ff reads as U+FFFD, whose UTF-8 form is ef bf bd, so those two files match. Only one byte
// order mark is dropped: two marks before "Name" read as a mark and "Name", while one mark reads
// as plain "Name", so that pair differs. The last case sets big-endian UTF-16, data type 2,
// against UTF-8, type 1.
INSTANTIATE_TEST_SUITE_P(
    Families, TextItem,
    ::testing::Values(
        TextItemCase{"apeEndingZeros", apeText(QByteArray("Name\0\0", 6)), apeText("Name"), true},
        TextItemCase{"apeByteOrderMark", apeText("\xef\xbb\xbfName"), apeText("Name"), true},
        TextItemCase{"apeOtherText", apeText("Name"), apeText("Nome"), false},
        TextItemCase{"apeNoUtf8", apeText("Na\xffme"), apeText("Na\xef\xbf\xbdme"), true},
        TextItemCase{"vorbisEndingZero", vorbisComment(QByteArray("TITLE=Name\0", 11)), vorbisComment("TITLE=Name"),
                     false},
        TextItemCase{"vorbisByteOrderMark", vorbisComment("TITLE=\xef\xbb\xbfName"), vorbisComment("TITLE=Name"), true},
        TextItemCase{"vorbisSecondByteOrderMark", vorbisComment("TITLE=\xef\xbb\xbf\xef\xbb\xbfName"),
                     vorbisComment("TITLE=\xef\xbb\xbfName"), false},
        TextItemCase{"vorbisNoUtf8", vorbisComment("TITLE=Na\xffme"), vorbisComment("TITLE=Na\xef\xbf\xbdme"), true},
        TextItemCase{"mp4EndingZeros", mp4(Mp4Artist, 1, QByteArray("Name\0", 5)), mp4(Mp4Artist, 1, "Name"), true},
        TextItemCase{"mp4ByteOrderMark", mp4(Mp4Artist, 1, "\xef\xbb\xbfName"), mp4(Mp4Artist, 1, "Name"), true},
        TextItemCase{"mp4Utf16", mp4(Mp4Artist, 2, QByteArray("\0N\0a\0m\0e", 8)), mp4(Mp4Artist, 1, "Name"), true}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
