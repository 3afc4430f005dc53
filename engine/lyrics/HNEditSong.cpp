/*
 * Keeps a lyric as editable lines in source order, together with the text rendered from them.
 * Parsing and marking both change the line list and then call updateSongText(), because songText()
 * only hands out the stored text and would otherwise lag behind the lines.
 */
#include "engine/lyrics/HNEditSong.h"

#include "engine/lyrics/HNLrcText.h"
#include "engine/lyrics/HNUtils.h"
#include "platform/core/DQLocalizedString.h"
#include "platform/core/UserDefaults.h"

#include <QUrl>

const QString HNMakerWebAddressKey = QStringLiteral("MakerWebAddress");

namespace {

const QString kToolName = QStringLiteral("Quenlit for mac");
const QString kToolMarkKey = QStringLiteral("Maker Tool: Quenlit for mac");

// Only the gaps after the first eleven lines are weighed.
constexpr qsizetype kLastGapIndex = 10;

HNSongLinePtr markLine(double time, const QString& text)
{
    auto line = std::make_shared<HNSongLine>();
    line->appendTime(time);
    line->setLineText(text);
    return line;
}

} // namespace

void HNEditSong::buildWithLrcText(const QString& lrcText)
{
    m_aryLines.clear();
    for (const HNLrcText::SourceLine& source : HNLrcText::read(lrcText)) {
        if (source.idLine) {
            m_aryLines.append(source.idLine);
            if (!source.idLine->lineText().isEmpty())
                continue;
        }
        auto line = std::make_shared<HNSongLine>();
        // With several tags the text after the last one counts: “[00:01.00][00:05.00]la” becomes
        // one line “la” with the times 1 and 5.
        line->setLineText(source.timeTags.isEmpty() ? source.text : source.timeTags.last().textAfter);
        for (const HNLrcText::TimeTag& tag : source.timeTags)
            line->appendTime(tag.seconds);
        m_aryLines.append(line);
    }
    updateSongText();
}

void HNEditSong::updateSongText()
{
    m_songText = HNLrcText::render(m_aryLines, [](const HNSongLine& line) {
        if (line.isProperty())
            return HNLrcText::idTagEntry(line);
        QString entry;
        // Times are written anew from their seconds, so a tag read as [1:2.5] comes back as
        // [01:02.50].
        for (const double time : line.aryTimes())
            entry += HNUtils::getTimeIntervalPeerStr(time);
        return entry + line.lineText();
    });
}

bool HNEditSong::insertCopyrightMark()
{
    // The marks go after the last of the first lines whose gap to the next one widened.
    qsizetype markIndex = -1;
    double markTime = 0.0;
    double previousGap = 0.0;
    for (qsizetype i = 0; i <= kLastGapIndex && i + 1 < m_aryLines.size(); ++i) {
        const double gap = m_aryLines.at(i + 1)->playTime() - m_aryLines.at(i)->playTime();
        // Each gap is compared with the one before it, not with the largest so far. Play times 0,
        // 0, 10, 12, 20 give the gaps 0, 10, 2, 8, and the marks go after the fourth line, where 2
        // grew to 8.
        if (gap > previousGap) {
            markIndex = i;
            markTime = m_aryLines.at(i)->playTime();
        }
        previousGap = gap;
    }

    const QString address = platform::UserDefaults::standard().stringForKey(HNMakerWebAddressKey);
    // With no address set, the tool's name alone marks a song as done.
    const QString host = QUrl::fromUserInput(address).host();
    bool namesTool = false;
    bool namesHost = false;
    // The bare tool name is searched for, not the localized mark, so a mark is recognized in any
    // language whose text keeps that name.
    for (const HNSongLinePtr& line : m_aryLines) {
        namesTool = namesTool || line->lineText().contains(kToolName);
        namesHost = namesHost || line->lineText().contains(host);
    }
    if (namesTool && namesHost)
        return false;

    // When no gap widened, markIndex is still -1 and the marks open the song, timed from 0.
    const qsizetype at = markIndex + 1;
    m_aryLines.insert(at, markLine(markTime + double(0.3f), DQLocalizedString(kToolMarkKey)));
    // From a mark time of 0 the two lines render as [00:00.30] and [00:00.69]: 0.7f lies just
    // below 0.7 and the tag truncates.
    m_aryLines.insert(at + 1, markLine(markTime + double(0.7f), address));
    updateSongText();
    return true;
}
