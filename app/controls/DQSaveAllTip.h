#pragma once

// The application's one-time tip about apply-to-all values; the headless helpers of the
// category stay in app/core/ZORExtension.h.
class DQSaveAllTip {
public:
    DQSaveAllTip() = delete;

    // The one-time tip that apply-to-all values are written by Save; not shown again once the
    // user ticked "Do not show next time" (the setting "bShowSaveAllTip" then holds NO).
    static void promptForSaveAllCheckboxClick();
};
