#pragma once

// The values the application's settings have until the user sets them.
class DQMainWndDefaults {
public:
    DQMainWndDefaults() = delete;

    static void registerDefaults();
};
