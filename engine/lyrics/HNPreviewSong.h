#pragma once

#include "engine/lyrics/HNSong.h"

// The parse shown during playback: one line per time, untagged lines dropped, sorted by time.
class HNPreviewSong : public HNSong {
public:
    void buildWithLrcText(const QString& lrcText) override;

    // Always empty: the renderings come from previewSongTextWithHasTag().
    QString songText() const override { return {}; }
    QList<HNSongLinePtr> aryLines() const override { return m_aryLines; }

    // The lines one per line, with or without their tags; sets every line's txtRg.
    QString previewSongTextWithHasTag(bool hasTag);

private:
    QList<HNSongLinePtr> m_aryLines;
};
