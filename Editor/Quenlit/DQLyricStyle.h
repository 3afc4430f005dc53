#pragma once

#include <QColor>

#include <optional>

class DQSegmentedControl;

// The green of the current lyric line, the editor's caret and the preview's highlight.
QColor DQLyricHighlightColor();

// The three alignment segments of a lyric view: left, centre, right.
void DQSetUpAlignmentSegments(DQSegmentedControl* segments);
// The alignment of segment 0, 1 or 2; none for any other.
std::optional<Qt::Alignment> DQLyricAlignmentOfSegment(int segment);
