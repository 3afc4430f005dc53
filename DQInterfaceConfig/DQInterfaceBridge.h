#pragma once

#include "DQInterfaceConfig/DQInterfaceAppInfo.h"
#include "DQInterfaceConfig/DQInterfaceReport.h"

#include <memory>

// What the application hands the frameworks at launch. The objects it answers are owned by
// the bridge and live as long as it does; null means the service is not offered.
class DQInterfaceBridge {
public:
    virtual ~DQInterfaceBridge() = default;
    virtual DQInterfaceReport* reportInterface() = 0;
    virtual DQInterfaceAppInfo* appInfoInterface() = 0;
};

using DQInterfaceBridgePtr = std::shared_ptr<DQInterfaceBridge>;
