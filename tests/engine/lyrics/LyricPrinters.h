#pragma once

#include "engine/lyrics/HNTextRange.h"

#include <QString>

#include <ostream>

// Readable failure messages for the lyric tests.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const HNTextRange& range, std::ostream* out)
{
    *out << '{' << range.location << ", " << range.length << '}';
}
