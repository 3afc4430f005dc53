/*
 * Edits LRC tags line by line in a text document. Each operation takes a plain-text snapshot,
 * splits it at "\n", works out offsets with the tag patterns and writes through replace. Because
 * textOf swaps one character for one, snapshot offsets are also cursor positions in the document;
 * an operation that makes several edits has to carry the length change of the earlier ones
 * forward.
 */
#include "Editor/Quenlit/DQLrcTagOperations.h"

#include "engine/lyrics/HNLrcText.h"
#include "engine/lyrics/HNUtils.h"
#include "platform/core/DQLog.h"

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {

// A match may begin with blanks; the tag itself starts at its "[".
QString tagOf(const QRegularExpressionMatch& match)
{
    const QString matched = match.captured();
    return matched.mid(matched.indexOf(u'['));
}

// Keeps the edits between construction and destruction one undo step and one change.
class EditBlock {
public:
    explicit EditBlock(QTextDocument* document)
        : m_cursor(document)
    {
        m_cursor.beginEditBlock();
    }
    ~EditBlock() { m_cursor.endEditBlock(); }
    EditBlock(const EditBlock&) = delete;
    EditBlock& operator=(const EditBlock&) = delete;

private:
    QTextCursor m_cursor;
};

} // namespace

QString DQLrcTagOperations::textOf(const QTextDocument& document)
{
    // The raw text keeps no-break spaces and line separators that toPlainText() would replace.
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

std::optional<DQLrcLine> DQLrcTagOperations::lineAt(const QString& text, qsizetype location)
{
    qsizetype start = 0;
    qsizetype index = 0;
    for (const QString& line : text.split(u'\n')) {
        // The inclusive end lets a caret behind the last character count: in "ab\ncd", 2 belongs
        // to "ab" and 3 starts "cd".
        if (location >= start && location <= start + line.size())
            return DQLrcLine{index, start, line};
        start += line.size() + 1;
        ++index;
    }
    return std::nullopt;
}

qsizetype DQLrcTagOperations::tagRunLength(const QString& line)
{
    qsizetype length = 0;
    // insertTimeTag adds this sum to a line's start, which lands behind the tags as long as they
    // stand in front of the text.
    for (QRegularExpressionMatchIterator it = HNLrcText::timeTagPattern().globalMatch(line); it.hasNext();)
        length += it.next().capturedLength();
    return length;
}

qsizetype DQLrcTagOperations::insertTimeTag(qsizetype caret, const QString& timeTag)
{
    const std::optional<DQLrcLine> line = lineAt(text(), caret);
    if (!line)
        return caret;
    qCDebug(DQLog) << "caret" << caret << "line" << line->text;
    replace(line->start + tagRunLength(line->text), 0, timeTag);
    const QString changed = text();
    // The line was read before the insert, hence the added tag length, and one more for the line
    // break. For "[00:01.00]a\nb" with the caret in the first line and a ten-character tag, this
    // is 0 + 11 + 10 + 1 = 22, the place of "b".
    const qsizetype nextStart = line->start + line->text.size() + timeTag.size() + 1;
    const std::optional<DQLrcLine> next = nextStart <= changed.size() ? lineAt(changed, nextStart) : std::nullopt;
    const qsizetype position = next ? nextStart + tagRunLength(next->text) : changed.size();
    if (position < changed.size())
        return position;
    // Reached on the last line, and also when the next line ends the text with nothing behind its
    // time tags.
    replace(changed.size(), 0, QStringLiteral("\n"));
    return changed.size() + 1;
}

std::optional<qsizetype> DQLrcTagOperations::insertPropertyTag(qsizetype caret, const QString& key)
{
    const std::optional<DQLrcLine> line = lineAt(text(), caret);
    if (!line || line->text.isEmpty() || HNLrcText::idTagPatternWithKey(key).match(line->text).hasMatch())
        return std::nullopt;
    qCDebug(DQLog) << "caret" << caret << "line" << line->text;
    // With the key "ti", the line "  Song " becomes "[ti:Song]"; the blanks around the text are
    // dropped.
    const QString tag = u'[' + key + u':' + line->text.trimmed() + u']';
    replace(line->start, line->text.size(), tag);
    return boundedCaret(line->start + tag.size() + 1);
}

std::optional<QString> DQLrcTagOperations::untaggedLine(const QString& line)
{
    if (line.isEmpty())
        return std::nullopt;
    std::optional<QString> value;
    for (QRegularExpressionMatchIterator it = HNLrcText::idTagPattern().globalMatch(line); it.hasNext();) {
        const QString tag = tagOf(it.next());
        // Cuts four characters in front and one behind: "[ti:Song]" has 9, so the 4 characters
        // from position 4 give "Song".
        value = tag.mid(4, tag.size() - 5);
    }
    if (value && !value->isEmpty())
        return value;
    for (QRegularExpressionMatchIterator it = HNLrcText::timeTagPattern().globalMatch(line); it.hasNext();)
        value = line.mid(it.next().capturedEnd());
    return value;
}

std::optional<qsizetype> DQLrcTagOperations::deleteLineTag(qsizetype caret)
{
    const std::optional<DQLrcLine> line = lineAt(text(), caret);
    const std::optional<QString> untagged = line ? untaggedLine(line->text) : std::nullopt;
    if (!untagged)
        return std::nullopt;
    qCDebug(DQLog) << "caret" << caret << "line" << line->text;
    replace(line->start, line->text.size(), *untagged);
    // The extra one steps over the line break to the next line; on the last line boundedCaret
    // stops it at the end of the text.
    return boundedCaret(line->start + untagged->size() + 1);
}

std::optional<qsizetype> DQLrcTagOperations::deleteAllTags()
{
    const EditBlock block(m_document);
    std::optional<qsizetype> caret;
    qsizetype start = 0;
    for (const QString& line : text().split(u'\n')) {
        const std::optional<QString> untagged = untaggedLine(line);
        if (untagged) {
            replace(start, line.size(), *untagged);
            caret = boundedCaret(start + untagged->size() + 1);
        }
        // The loop walks the old lines while the start follows the edited document, so a changed
        // line counts with its new length.
        start += untagged.value_or(line).size() + 1;
    }
    return caret;
}

bool DQLrcTagOperations::adjustTimeTag(double offset)
{
    // Written as a negation so that NaN is refused as well.
    if (!(std::abs(offset) >= 0.01))
        return false;
    const EditBlock block(m_document);
    bool changed = false;
    qsizetype start = 0;
    for (const QString& line : text().split(u'\n')) {
        qsizetype growth = 0;
        for (QRegularExpressionMatchIterator it = HNLrcText::timeTagPattern().globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString shifted = HNUtils::shiftedTimeTag(tagOf(match), offset);
            replace(start + match.capturedStart() + growth, match.capturedLength(), shifted);
            // Match positions belong to the unedited line. If " [00:01.00]", 11 characters with
            // its blank, turns into 10, growth is -1 and the next tag on the line is replaced one
            // place earlier.
            growth += shifted.size() - match.capturedLength();
            changed = true;
        }
        start += line.size() + growth + 1;
    }
    return changed;
}

void DQLrcTagOperations::replace(qsizetype start, qsizetype length, const QString& with)
{
    QTextCursor cursor(m_document);
    cursor.setPosition(int(start));
    // insertText replaces what is selected, so a length of zero only inserts and an empty text
    // only deletes.
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    cursor.insertText(with);
}

qsizetype DQLrcTagOperations::boundedCaret(qsizetype position) const
{
    return std::min(position, text().size());
}
