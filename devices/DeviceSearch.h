#pragma once
#include "devices/DeviceFinder.h"
#include "devices/DeviceListOwner.h"

#include <string>

namespace quillon {

// A search start: the discovery sockets are closed, the list and its indexes are emptied
// for the new mode, and the request leaves from the adapter. A search has no end of its
// own; answers are merged until the next search starts.
class DeviceSearch
{
public:
    DeviceSearch(DeviceListOwner& owner, DeviceFinder& finder);

    void StartSearch(bool advanced, const std::string& adapterAddress);

private:
    DeviceListOwner& m_owner;
    DeviceFinder& m_finder;
};

} // namespace quillon
