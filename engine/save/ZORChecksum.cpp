/*
 * Hashes bytes in stripes of 32 over four running lanes, so that the result does not depend on how
 * the calls cut the input. add() feeds whole stripes to the lanes and keeps the 0 to 31 bytes left
 * over in m_pending; value() folds the lanes, the total length and that remainder into one number.
 * It changes no member, so more bytes may be added after it.
 */
#include "engine/save/ZORChecksum.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint64 Prime1 = 0x9E3779B185EBCA87ull;
constexpr quint64 Prime2 = 0xC2B2AE3D27D4EB4Full;
constexpr quint64 Prime3 = 0x165667B19E3779F9ull;
constexpr quint64 Prime4 = 0x85EBCA77C2B2AE63ull;
constexpr quint64 Prime5 = 0x27D4EB2F165667C5ull;

quint64 rotated(quint64 value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// Copied out because data may lie at any alignment; the fixed byte order gives the same value on
// every machine.
quint64 word(const char* data)
{
    quint64 value;
    std::memcpy(&value, data, sizeof value);
    return qFromLittleEndian(value);
}

quint64 round(quint64 lane, quint64 input) { return rotated(lane + input * Prime2, 31) * Prime1; }

quint64 merged(quint64 hash, quint64 lane) { return (hash ^ round(0, lane)) * Prime1 + Prime4; }

// The lanes are kept in registers over a long run of stripes.
void addStripes(quint64* lanes, const char* data, qint64 size)
{
    quint64 first = lanes[0], second = lanes[1], third = lanes[2], fourth = lanes[3];
    // size must be a multiple of 32, or the last round reads past the end.
    for (const char* end = data + size; data < end; data += 32) {
        first = round(first, word(data));
        second = round(second, word(data + 8));
        third = round(third, word(data + 16));
        fourth = round(fourth, word(data + 24));
    }
    lanes[0] = first;
    lanes[1] = second;
    lanes[2] = third;
    lanes[3] = fourth;
}

} // namespace

ZORChecksum::ZORChecksum()
    : m_lanes{Prime1 + Prime2, Prime2, 0, 0 - Prime1}
{
}

ZORChecksum& ZORChecksum::add(const char* data, qint64 size)
{
    if (size <= 0)
        return *this;
    m_total += quint64(size);
    // Pending bytes come earlier in the input, so they must fill a stripe first: with 20 pending
    // and 50 added, 12 complete it, 32 go straight to the lanes and 6 stay pending.
    if (m_pendingSize > 0) {
        const qint64 taken = std::min(size, Stripe - m_pendingSize);
        std::memcpy(m_pending + m_pendingSize, data, size_t(taken));
        m_pendingSize += taken;
        data += taken;
        size -= taken;
        if (m_pendingSize < Stripe)
            return *this;
        addStripes(m_lanes, m_pending, Stripe);
        m_pendingSize = 0;
    }
    const qint64 whole = size / Stripe * Stripe;
    addStripes(m_lanes, data, whole);
    data += whole;
    size -= whole;
    std::memcpy(m_pending, data, size_t(size));
    m_pendingSize = size;
    return *this;
}

quint64 ZORChecksum::value() const
{
    // Under 32 bytes no stripe has reached the lanes, so the hash starts from a constant.
    quint64 hash = m_total >= quint64(Stripe)
        ? rotated(m_lanes[0], 1) + rotated(m_lanes[1], 7) + rotated(m_lanes[2], 12) + rotated(m_lanes[3], 18)
        : Prime5;
    if (m_total >= quint64(Stripe)) {
        for (const quint64 lane : m_lanes)
            hash = merged(hash, lane);
    }
    hash += m_total;
    const char* rest = m_pending;
    qint64 left = m_pendingSize;
    for (; left >= 8; rest += 8, left -= 8)
        hash = rotated(hash ^ round(0, word(rest)), 27) * Prime1 + Prime4;
    if (left >= 4) {
        quint32 half;
        std::memcpy(&half, rest, sizeof half);
        hash = rotated(hash ^ quint64(qFromLittleEndian(half)) * Prime1, 23) * Prime2 + Prime3;
        rest += 4;
        left -= 4;
    }
    // Without the quint8 cast, a byte from 0x80 up would be sign-extended where char is signed.
    for (; left > 0; ++rest, --left)
        hash = rotated(hash ^ quint64(quint8(*rest)) * Prime5, 11) * Prime1;
    hash ^= hash >> 33;
    hash *= Prime2;
    hash ^= hash >> 29;
    hash *= Prime3;
    return hash ^ (hash >> 32);
}
