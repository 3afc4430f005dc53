#pragma once

// Facts about the application; the frameworks ask it nothing.
class DQInterfaceAppInfo {
public:
    virtual ~DQInterfaceAppInfo() = default;
};
