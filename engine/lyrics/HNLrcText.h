#pragma once

#include "engine/lyrics/HNSongLine.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <functional>

// LRC text taken apart and put back together, the same way for every song parse.
class HNLrcText {
public:
    struct TimeTag {
        double seconds = 0.0;
        QString textAfter; // the rest of the source line after the tag
    };

    struct SourceLine {
        QString text;            // the whole source line
        quint64 offset = 0;      // where the line's text starts in a tagless rendering
        HNSongLinePtr idLine;    // null when the line holds no ID tag
        QList<TimeTag> timeTags; // read only when there is no ID tag or its value is empty
    };

    // The non-empty lines of the text, in order: the first ID tag of each line, else its time
    // tags in order, and the running offset of each line's text.
    static QList<SourceLine> read(const QString& lrcText);

    // The entries of the lines one per line, each ending in "\n"; sets every line's txtRg.
    static QString render(const QList<HNSongLinePtr>& lines,
                          const std::function<QString(const HNSongLine&)>& entryOf);

    // An ID-tag line written back as its tag.
    static QString idTagEntry(const HNSongLine& line);

    // A time tag such as [01:02.50] and an ID tag such as [ar:Someone], each with the blanks
    // before it; searched over a whole line.
    static const QRegularExpression& timeTagPattern();
    static const QRegularExpression& idTagPattern();
    // An ID tag with the given two-letter name.
    static QRegularExpression idTagPatternWithKey(const QString& key);
};
