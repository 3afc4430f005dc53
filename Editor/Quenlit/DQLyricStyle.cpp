/*
 * Ties each alignment segment's caption to its alignment through one table, kSegments, and
 * supplies the highlight colour of the lyrics.
 */
#include "Editor/Quenlit/DQLyricStyle.h"

#include "DQUIKit/DQSegmentedControl.h"
#include "platform/core/DQLocalizedString.h"

#include <QToolButton>

namespace {

struct AlignmentSegment {
    const char* title;
    Qt::Alignment alignment;
};

const AlignmentSegment kSegments[] = {
    {"Left", Qt::AlignLeft},
    {"Center", Qt::AlignHCenter},
    {"Right", Qt::AlignRight},
};

} // namespace

QColor DQLyricHighlightColor()
{
    return QColor::fromRgbF(0.118f, 0.663f, 0.337f, 1.0f);
}

void DQSetUpAlignmentSegments(DQSegmentedControl* segments)
{
    // Set first, since the loop takes its bound and its buttons from this count.
    segments->setSegmentCount(int(std::size(kSegments)));
    for (int i = 0; i < segments->segmentCount(); ++i)
        segments->segmentButton(i)->setText(DQLocalizedString(QLatin1String(kSegments[i].title)));
}

std::optional<Qt::Alignment> DQLyricAlignmentOfSegment(int segment)
{
    // Segments outside 0 to 2 have no row in the table and so no alignment.
    if (segment < 0 || segment >= int(std::size(kSegments)))
        return std::nullopt;
    return kSegments[segment].alignment;
}
