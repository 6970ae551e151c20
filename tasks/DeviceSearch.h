#pragma once
#include "devices/DeviceFinder.h"
#include "devices/DeviceListOwner.h"
#include "tasks/SearchExport.h"

#include <string>

namespace quillon {

// A search start: the discovery sockets are closed, the list and its indexes are emptied
// for the new mode, the request leaves from the adapter and a new search list is begun.
// A search has no end of its own; answers are merged until the next search starts, and
// every new device row goes into the search's list on disk.
class DeviceSearch
{
public:
    DeviceSearch(DeviceListOwner& owner, DeviceFinder& finder);

    void StartSearch(bool advanced, const std::string& adapterAddress);

    SearchExport& Export() { return m_export; }

private:
    DeviceListOwner& m_owner;
    DeviceFinder& m_finder;
    SearchExport m_export;
};

} // namespace quillon
