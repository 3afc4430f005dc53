#include "engine/save/ZORChecksum.h"

#include <gtest/gtest.h>

#include <QByteArray>

// The checksum is XXH64's, so that a journal's bytes can be checked by any implementation of
// it; and it is the same however the bytes are handed over.

namespace {

struct Known {
    QByteArray bytes;
    quint64 value;
};

QByteArray counting(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i & 0xFF);
    return bytes;
}

TEST(ZORChecksum, GivesTheValuesOfXXH64)
{
    const Known known[] = {
        {QByteArray(), 0xEF46DB3751D8E999ull},
        {QByteArray("a"), 0xD24EC4F1A98C6E5Bull},
        {QByteArray("abc"), 0x44BC2CF5AD770999ull},
        {QByteArray("The quick brown fox jumps over the lazy dog"), 0x0B242D361FDA71BCull},
        {counting(1024), 0x6F3914F18FE4DF57ull},
    };
    for (const Known& one : known)
        EXPECT_EQ(ZORChecksum::of(one.bytes.constData(), one.bytes.size()), one.value) << one.bytes.size() << " bytes";
}

// Pieces that end inside a stripe, a stripe long, across several and of one byte.
TEST(ZORChecksum, TheSameBytesInAnyPiecesGiveTheSameValue)
{
    const QByteArray bytes = counting(3000);
    const quint64 whole = ZORChecksum::of(bytes.constData(), bytes.size());
    for (const qsizetype piece : {1, 5, 31, 32, 33, 100, 1024}) {
        ZORChecksum hash;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            hash.add(bytes.constData() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(hash.value(), whole) << "pieces of " << piece;
    }
    QByteArray changed = bytes;
    changed[1500] = char(changed[1500] ^ 1);
    EXPECT_NE(ZORChecksum::of(changed.constData(), changed.size()), whole);
}

} // namespace
