#include "DQUIKit/DQDMSegmentedControl.h"

#include "DQUIKit/DQTemplateImage.h"

#include <QToolButton>

void DQDMSegmentedControl::markImagesAsTemplate()
{
    for (int segment = 0; segment < segmentCount(); ++segment)
        DQTemplateImage::markImageOf(*segmentButton(segment));
}
