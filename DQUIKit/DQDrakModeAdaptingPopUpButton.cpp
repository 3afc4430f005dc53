/*
 * Sets up a tool button that opens its menu at once when pressed, and marks its image in the
 * palette's current ButtonText colour.
 */
#include "DQUIKit/DQDrakModeAdaptingPopUpButton.h"

#include "DQUIKit/DQTemplateImage.h"

DQDrakModeAdaptingPopUpButton::DQDrakModeAdaptingPopUpButton(QWidget* parent)
    : DQDarkModeAdapting<QToolButton>(parent)
{
    setPopupMode(QToolButton::InstantPopup);
}

void DQDrakModeAdaptingPopUpButton::markImagesAsTemplate()
{
    DQTemplateImage::markImageOf(*this, palette().color(QPalette::ButtonText));
}
