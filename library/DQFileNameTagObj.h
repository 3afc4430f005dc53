#pragma once

#include <QString>

// One pair of the file-name-to-tag preview: the tag field key, the piece of the file name cut
// out for it (may be empty) and the token as the pattern writes it.
struct DQFileNameTagObj {
    QString tagName;
    QString tagValue;
    QString tagLocalName;

    static DQFileNameTagObj itemWithName(const QString& name, const QString& value) { return {name, value, {}}; }
    bool operator==(const DQFileNameTagObj&) const = default;
};
