/*
 * Checks the audio fingerprint from both sides: a change of tags must leave it equal, and a
 * changed audio byte must alter it. The MP3s are compared by decoded audio and the APE file by its
 * payload, while the tag stripping is tested directly on hand-built bytes. Edits are written to a
 * FixtureCopy and the result is compared with the untouched fixture.
 */
#include "tests/common/AudioIntegrity.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

using testsupport::AudioIntegrity;
using testsupport::FixtureCopy;

namespace {

TEST(AudioIntegrity, DecodedChecksumIgnoresTagsButSeesAudio)
{
    // The same audio under different tag layouts decodes alike.
    const auto v23 = AudioIntegrity::of(testsupport::fixturePath(u"mp3-id3v23.mp3"_s));
    const auto all = AudioIntegrity::of(testsupport::fixturePath(u"mp3-all-tags.mp3"_s));
    EXPECT_EQ(v23.method, AudioIntegrity::Method::Decoded);
    EXPECT_EQ(v23, all);

    FixtureCopy copy(u"wav-plain.wav"_s);
    QByteArray bytes = testsupport::readBytes(copy.path());
    // XOR with a non-zero mask changes the byte whatever it held, and the length stays the same.
    bytes[bytes.size() - 10] = char(bytes[bytes.size() - 10] ^ 0x55);
    ASSERT_TRUE(testsupport::writeBytes(copy.path(), bytes));
    EXPECT_NE(AudioIntegrity::of(copy.path()), AudioIntegrity::of(testsupport::fixturePath(u"wav-plain.wav"_s)));
}

TEST(AudioIntegrity, UndecodableFilesFallBackToThePayload)
{
    const QString original = testsupport::fixturePath(u"ape.ape"_s);
    const auto before = AudioIntegrity::of(original);
    EXPECT_EQ(before.method, AudioIntegrity::Method::Payload);

    // A different APE tag leaves the payload alike; a changed frame byte does not.
    FixtureCopy retagged(u"ape.ape"_s);
    QByteArray bytes = testsupport::readBytes(original);
    const qsizetype tag = bytes.indexOf("APETAGEX");
    // Zero is refused as well as -1, since the byte at tag - 1 is damaged below.
    ASSERT_GT(tag, 0);
    // Everything from the APE tag on gives way to 3 + 125 = 128 bytes, the size of an ID3v1 tag.
    ASSERT_TRUE(testsupport::writeBytes(retagged.path(), bytes.left(tag) + QByteArray("TAG") + QByteArray(125, 'x')));
    EXPECT_EQ(AudioIntegrity::of(retagged.path()), before);

    FixtureCopy damaged(u"ape.ape"_s);
    bytes[tag - 1] = char(bytes[tag - 1] ^ 1);
    ASSERT_TRUE(testsupport::writeBytes(damaged.path(), bytes));
    EXPECT_NE(AudioIntegrity::of(damaged.path()), before);
}

TEST(AudioIntegrity, StripOuterTagsTakesOffEachLayout)
{
    const QByteArray audio("\xff\xfb audio frames", 15);
    // The size field, 5, leaves out the 10-byte header, so the tag takes 15 bytes. The literal is
    // split because "\x05abcde" would read on as one hex escape.
    QByteArray id3v2("ID3\x03\x00\x00\x00\x00\x00\x05" "abcde", 15);
    QByteArray ape = QByteArray("item") + "APETAGEX" + QByteArray("\xd0\x07\0\0", 4) + QByteArray("\x24\0\0\0", 4)
        + QByteArray(4, 0) + QByteArray(4, 0) + QByteArray(8, 0); // size 36: 4 bytes of items + footer
    const QByteArray id3v1 = QByteArray("TAG") + QByteArray(125, 'y');
    // The ID3v1 tag lies outermost, so it has to come off before the APE footer stands at the end.
    EXPECT_EQ(AudioIntegrity::stripOuterTags(id3v2 + audio + ape + id3v1), audio);
    EXPECT_EQ(AudioIntegrity::stripOuterTags(audio), audio);
}

} // namespace
