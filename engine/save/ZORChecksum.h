#pragma once

#include <QtGlobal>

// A fast 64-bit checksum (XXH64, seed 0) of bytes given in any number of pieces: the same
// bytes give the same value however they are cut. Many gigabytes a second, so that a save
// may check every byte it writes and keeps without its checks costing more than its writes.
class ZORChecksum {
public:
    ZORChecksum();

    ZORChecksum& add(const char* data, qint64 size);
    quint64 value() const;

    static quint64 of(const char* data, qint64 size) { return ZORChecksum().add(data, size).value(); }

private:
    static constexpr qint64 Stripe = 32;

    quint64 m_lanes[4];
    quint64 m_total = 0;
    char m_pending[Stripe];
    qint64 m_pendingSize = 0;
};
