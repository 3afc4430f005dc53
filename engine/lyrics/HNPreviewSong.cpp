/*
 * Turns lyric text into a list ordered by time, with a separate line object for each time tag, so
 * a chorus tagged three times appears three times. Rendering afterwards goes over that list and
 * replaces the ranges set while parsing.
 */
#include "engine/lyrics/HNPreviewSong.h"

#include "engine/lyrics/HNLrcText.h"
#include "engine/lyrics/HNUtils.h"

#include <algorithm>

void HNPreviewSong::buildWithLrcText(const QString& lrcText)
{
    QList<HNSongLinePtr> lines;
    for (const HNLrcText::SourceLine& source : HNLrcText::read(lrcText)) {
        if (source.idLine)
            lines.append(source.idLine);
        if (source.timeTags.isEmpty())
            continue;
        // Every time of a source line shows the text after its last tag.
        const QString& text = source.timeTags.last().textAfter;
        for (const HNLrcText::TimeTag& tag : source.timeTags) {
            auto line = std::make_shared<HNSongLine>();
            line->setLineText(text);
            line->setTxtRg({source.offset, quint64(tag.textAfter.size())});
            line->appendTime(tag.seconds);
            lines.append(line);
        }
    }
    // The sort must be stable: ID lines all have the time 0 and keep their source order, as do
    // lyric lines that share a time.
    std::stable_sort(lines.begin(), lines.end(), [](const HNSongLinePtr& a, const HNSongLinePtr& b) {
        return a->playTime() < b->playTime();
    });
    m_aryLines = lines;
}

QString HNPreviewSong::previewSongTextWithHasTag(bool hasTag)
{
    return HNLrcText::render(m_aryLines, [hasTag](const HNSongLine& line) {
        // Without tags an ID line shows its bare value, so [ar:Someone] appears as “Someone”.
        if (!hasTag)
            return line.lineText();
        if (line.isProperty())
            return HNLrcText::idTagEntry(line);
        // Only the first time of a line is shown.
        return HNUtils::getTimeIntervalPeerStr(line.playTime()) + line.lineText();
    });
}
