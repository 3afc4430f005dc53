#pragma once

// The one selection of a slider, in value units. A length below 0.001 means none.
class SliderSelectionItem {
public:
    double dStart = 0;
    double dLength = 0;
};
