/*
 * Splits LRC text into source lines with their tags, and joins lines back into text through a
 * callback that decides how each one is written. Both directions keep track of positions: read()
 * counts where a line would stand once its tags are gone, and render() records where each entry
 * really landed.
 */
#include "engine/lyrics/HNLrcText.h"

#include "engine/lyrics/HNUtils.h"

#include <QRegularExpression>

namespace {

constexpr auto kPatternOptions = QRegularExpression::DotMatchesEverythingOption
    | QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;

// A match may begin with blanks; the tag itself starts at its "[".
QString tagOf(const QRegularExpressionMatch& match)
{
    const QString matched = match.captured();
    return matched.mid(matched.indexOf(u'['));
}

HNSongLinePtr idLineOf(const QRegularExpressionMatch& match, quint64 offset)
{
    // "[xx:" is four characters and the match ends at its last "]".
    const QString tag = tagOf(match);
    // “[ar:Someone]” has 12 characters, so 7 are taken from position 4: “Someone”.
    const QString value = tag.mid(4, tag.size() - 5);
    auto line = std::make_shared<HNSongLine>();
    line->setIsProperty(true);
    line->setPropertyStr(tag.mid(1, 2));
    line->setLineText(value);
    line->setTxtRg({offset, quint64(value.size())});
    // A header line belongs before the first timed line, whatever follows it in the text:
    // every ID tag counts with the time 0.
    line->appendTime(0.0);
    return line;
}

} // namespace

QList<HNLrcText::SourceLine> HNLrcText::read(const QString& lrcText)
{
    QList<SourceLine> lines;
    quint64 offset = 0;
    for (const QString& text : lrcText.split(u'\n')) {
        if (text.isEmpty())
            continue;
        SourceLine line{text, offset, nullptr, {}};
        QString pending;
        const QRegularExpressionMatch idMatch = idTagPattern().match(text);
        if (idMatch.hasMatch()) {
            line.idLine = idLineOf(idMatch, offset);
            pending = line.idLine->lineText();
        }
        // An ID tag with a value settles the line, and time tags on it are not looked for.
        if (pending.isEmpty()) {
            for (QRegularExpressionMatchIterator it = timeTagPattern().globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                // Overwritten at each tag, so after the loop it holds the text behind the last
                // one, which is what the offset below counts.
                pending = text.mid(match.capturedEnd());
                line.timeTags.append({HNUtils::getTimeInterval(tagOf(match)), pending});
            }
        }
        // The 1 stands for the line end. After “[00:01.00]la” at offset 0 the next line starts at
        // 3; a line without tags adds just the 1, as if it were empty.
        offset += quint64(pending.size()) + 1;
        lines.append(line);
    }
    return lines;
}

QString HNLrcText::render(const QList<HNSongLinePtr>& lines,
                          const std::function<QString(const HNSongLine&)>& entryOf)
{
    QString text;
    for (const HNSongLinePtr& line : lines) {
        const QString entry = entryOf(*line);
        // Set before the entry is appended, while the text's size is still the entry's start. The
        // length leaves out the line end: “ab” and “c” get {0, 2} and {3, 1}. The line objects are
        // shared, so the caller's own lines change.
        line->setTxtRg({quint64(text.size()), quint64(entry.size())});
        text += entry + u'\n';
    }
    return text;
}

const QRegularExpression& HNLrcText::idTagPattern()
{
    // Exactly two lower-case letters are taken, and the fixed cuts in idLineOf() rely on that;
    // [length:1] is no ID tag here.
    static const QRegularExpression pattern(QStringLiteral(R"(\s*\[[a-z]{1}[a-z]{1}:.*\])"),
                                            kPatternOptions);
    return pattern;
}

const QRegularExpression& HNLrcText::timeTagPattern()
{
    // Each number takes one or two digits, so [00:01.234] is not matched and stays in the text.
    static const QRegularExpression pattern(QStringLiteral(R"(\s*\[\d{1,2}:\d{1,2}.\d{1,2}\])"),
                                            kPatternOptions);
    return pattern;
}

QRegularExpression HNLrcText::idTagPatternWithKey(const QString& key)
{
    // The key is escaped so that characters with a meaning in patterns match only themselves.
    return QRegularExpression(QStringLiteral(R"(\s*\[)") + QRegularExpression::escape(key) + QStringLiteral(R"(:.*\])"),
                              kPatternOptions);
}

QString HNLrcText::idTagEntry(const HNSongLine& line)
{
    return u'[' + line.propertyStr() + u':' + line.lineText() + u']';
}
