#pragma once

#include <QColor>

// The green of the current lyric line, the editor's caret and the preview's highlight.
inline QColor DQLyricHighlightColor()
{
    return QColor::fromRgbF(0.118f, 0.663f, 0.337f, 1.0f);
}
