#include "DQInterfaceConfig/DQInterfaceConfig.h"

#include <mutex>
#include <utility>

namespace {
std::mutex& slotMutex()
{
    static std::mutex mutex;
    return mutex;
}

DQInterfaceBridgePtr& slot()
{
    static DQInterfaceBridgePtr bridge;
    return bridge;
}
} // namespace

void DQInterfaceConfig::setBridge(DQInterfaceBridgePtr bridge)
{
    DQInterfaceBridgePtr previous;
    {
        std::lock_guard lock(slotMutex());
        previous = std::exchange(slot(), std::move(bridge));
    }
    // The old bridge is released outside the lock, in case its destructor reports.
}

DQInterfaceBridgePtr DQInterfaceConfig::getBridge()
{
    std::lock_guard lock(slotMutex());
    return slot();
}
