#include "DQUIKit/DQDMSegmentedControl.h"

#include "DQUIKit/DQTemplateImage.h"

#include <QToolButton>

void DQDMSegmentedControl::markImagesAsTemplate()
{
    // The control's own palette: its segments learn of a new one only after it does.
    const QColor colour = palette().color(QPalette::ButtonText);
    for (int segment = 0; segment < segmentCount(); ++segment)
        DQTemplateImage::markImageOf(*segmentButton(segment), colour);
}
