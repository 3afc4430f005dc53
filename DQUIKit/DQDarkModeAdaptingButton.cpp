/*
 * Marks the push button's image in the palette's current ButtonText colour each time the base
 * class asks for it.
 */
#include "DQUIKit/DQDarkModeAdaptingButton.h"

#include "DQUIKit/DQTemplateImage.h"

void DQDarkModeAdaptingButton::markImagesAsTemplate()
{
    DQTemplateImage::markImageOf(*this, palette().color(QPalette::ButtonText));
}
