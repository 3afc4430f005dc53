#pragma once

#include "DQUIKit/DQDarkModeAdapting.h"

#include <QPushButton>

// A push button whose image follows the light or dark palette.
class DQDarkModeAdaptingButton : public DQDarkModeAdapting<QPushButton> {
public:
    using DQDarkModeAdapting<QPushButton>::DQDarkModeAdapting;

protected:
    void markImagesAsTemplate() override;
};
