#pragma once

#include "engine/lyrics/HNSongLine.h"

#include <QList>
#include <QString>

// A lyric text parsed into lines.
class HNSong {
public:
    virtual ~HNSong() = default;

    // Replaces the lines by the parse of LRC text.
    virtual void buildWithLrcText(const QString& lrcText) = 0;
    virtual QString songText() const = 0;
    virtual QList<HNSongLinePtr> aryLines() const = 0;
};
