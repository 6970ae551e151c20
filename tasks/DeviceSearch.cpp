#include "tasks/DeviceSearch.h"

#include <ctime>

namespace quillon {

DeviceSearch::DeviceSearch(DeviceListOwner& owner, DeviceFinder& finder) : m_owner(owner), m_finder(finder)
{
    m_owner.SetDeviceRowAddedHandler(
        [this](const DeviceInfo& info) { m_export.ExportDeviceLine(info, m_owner.AdvancedSearch()); });
}

void DeviceSearch::StartSearch(bool advanced, const std::string& adapterAddress)
{
    m_finder.CloseDiscoverySockets();
    m_owner.BeginSearch(advanced);
    m_finder.SendDiscoveryRequest(adapterAddress);
    m_export.StartSearch(std::time(nullptr));
}

} // namespace quillon
