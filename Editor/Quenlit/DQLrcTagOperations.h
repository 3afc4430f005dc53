#pragma once

#include <QString>

#include <optional>

class QTextDocument;

// One line of a lyric text: where it starts and what it holds, without its "\n".
struct DQLrcLine {
    qsizetype index = 0;
    qsizetype start = 0;
    QString text;
};

// The line-by-line LRC edits of the lyric editor, on the text of a document. Lines end only at
// "\n"; positions are UTF-16 indices of the plain text. Every edit but the offset is an
// undoable change of the document. Each edit answers where the caret goes next.
class DQLrcTagOperations {
public:
    explicit DQLrcTagOperations(QTextDocument* document)
        : m_document(document)
    {
    }

    // The document's text, with its block separators as "\n".
    static QString textOf(const QTextDocument& document);

    // The first line whose span, start to start + length inclusive, holds the location.
    static std::optional<DQLrcLine> lineAt(const QString& text, qsizetype location);
    // The summed length of the line's time tags with the blanks before each.
    static qsizetype tagRunLength(const QString& line);

    // Types the tag after the time tags of the caret's line; the caret goes to the next line,
    // behind its time tags, and a last line gets a new empty line after it.
    qsizetype insertTimeTag(qsizetype caret, const QString& timeTag);
    // Makes the caret's line the ID tag [key:line]; none for an empty line or one that already
    // holds that tag.
    std::optional<qsizetype> insertPropertyTag(qsizetype caret, const QString& key);
    // Leaves the caret's line without its tags; none when it has none.
    std::optional<qsizetype> deleteLineTag(qsizetype caret);
    // Every line without its tags, as one change; none when no line had a tag.
    std::optional<qsizetype> deleteAllTags();
    // Moves every time tag by the offset in seconds, as one change; false, changing nothing,
    // when the offset is below a hundredth in size or the text holds no time tag.
    bool adjustTimeTag(double offset);

private:
    QString text() const { return textOf(*m_document); }
    void replace(qsizetype start, qsizetype length, const QString& with);
    qsizetype boundedCaret(qsizetype position) const;
    // The line's text once its tags are gone; none when it has none.
    static std::optional<QString> untaggedLine(const QString& line);

    QTextDocument* m_document;
};
