#pragma once

#include "DQUIKit/DQDarkModeAdapting.h"

#include <QToolButton>

// A pop-up button (a tool button that opens its menu) whose image follows the palette.
class DQDrakModeAdaptingPopUpButton : public DQDarkModeAdapting<QToolButton> {
public:
    explicit DQDrakModeAdaptingPopUpButton(QWidget* parent = nullptr);

protected:
    void markImagesAsTemplate() override;
};
