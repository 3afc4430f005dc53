#pragma once

#include "engine/lyrics/HNSong.h"

// The settings key of the maker's web address, which the marker lines name.
extern const QString HNMakerWebAddressKey;

// The parse for editing: the source's line order, all times of a line in one object, untagged
// lines kept, and the text rebuilt from the lines.
class HNEditSong : public HNSong {
public:
    void buildWithLrcText(const QString& lrcText) override;
    QString songText() const override { return m_songText; }
    QList<HNSongLinePtr> aryLines() const override { return m_aryLines; }

    // Rebuilds songText from the lines, setting every line's txtRg.
    void updateSongText();

    // Inserts the two marker lines after the widest gap among the first lines; answers false
    // and changes nothing when the song already names the tool and the maker's web host.
    bool insertCopyrightMark();

private:
    QString m_songText;
    QList<HNSongLinePtr> m_aryLines;
};
