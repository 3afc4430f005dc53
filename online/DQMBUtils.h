#pragma once

#include "platform/MusicBrainz/MBMetadata.h"

#include <QString>

#include <optional>

// One value of a looked-up track, 0 to 28 (see the table in DQMBUtils.cpp).
using DQMBKeyType = qint64;
constexpr DQMBKeyType DQMBKeyTypeCount = 29;

// The key types of a looked-up track and the rules that give their values.
class DQMBUtils {
public:
    DQMBUtils() = delete;

    // Types whose key is a custom tag name rather than a standard field key.
    static bool isCustomTagType(DQMBKeyType type);
    // "" outside 0 to 28.
    static QString getKeyWithType(DQMBKeyType type);
    static QString getKeyNameWithType(DQMBKeyType type);
    static QString getISRCWithList(const MBList<MBIsrc>& isrcs);
    // Nothing outside 0 to 28; the work-relation types (composer to arranger) give "".
    static std::optional<QString> getTagValueOfTrack(const MBTrack& track, const MBMedium& medium,
                                                     const MBRelease& release, DQMBKeyType type);
};
