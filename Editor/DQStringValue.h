#pragma once

#include <QString>

// The lenient number and flag readings that tag text gets everywhere in the editor: leading
// blanks, an optional sign, then digits; whatever follows is ignored.
class DQStringValue {
public:
    DQStringValue() = delete;

    // The leading integer, 0 when there is none, clamped to the 32-bit range.
    static qint32 intValue(const QString& text);
    // True when, after blanks, an optional sign and zeros, the first character is Y, y, T, t
    // or a digit 1 to 9.
    static bool boolValue(const QString& text);
};
