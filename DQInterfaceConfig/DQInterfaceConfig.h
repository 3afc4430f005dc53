#pragma once

#include "DQInterfaceConfig/DQInterfaceBridge.h"

// Holds the one bridge of the process. Readers get a reference of their own, so a bridge
// replaced while another thread reports stays alive until that report is done.
class DQInterfaceConfig {
public:
    DQInterfaceConfig() = delete;

    static void setBridge(DQInterfaceBridgePtr bridge); // null empties the slot
    static DQInterfaceBridgePtr getBridge();
};
