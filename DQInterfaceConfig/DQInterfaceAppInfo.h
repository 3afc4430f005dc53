#pragma once

// Facts about the application; the frameworks ask it nothing yet.
class DQInterfaceAppInfo {
public:
    virtual ~DQInterfaceAppInfo() = default;
};
