#pragma once

#include <QtGlobal>

// Where a lyric line stands in a rendered text, in UTF-16 code units.
struct HNTextRange {
    quint64 location = 0;
    quint64 length = 0;

    friend bool operator==(const HNTextRange&, const HNTextRange&) = default;
};
