#pragma once

#include "DQUIKit/DQDarkModeAdapting.h"
#include "DQUIKit/DQSegmentedControl.h"

// A segmented control whose segment images follow the light or dark palette.
class DQDMSegmentedControl : public DQDarkModeAdapting<DQSegmentedControl> {
public:
    using DQDarkModeAdapting<DQSegmentedControl>::DQDarkModeAdapting;

protected:
    void markImagesAsTemplate() override;
};
