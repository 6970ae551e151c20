/*
 * Starts a search: closes the old discovery sockets, resets the list for the mode, then sends the
 * request.
 */
#include "devices/DeviceSearch.h"

namespace quillon {

DeviceSearch::DeviceSearch(DeviceListOwner& owner, DeviceFinder& finder) : m_owner(owner), m_finder(finder) {}

void DeviceSearch::StartSearch(bool advanced, const std::string& adapterAddress)
{
    m_finder.CloseDiscoverySockets();
    m_owner.BeginSearch(advanced);
    m_finder.SendDiscoveryRequest(adapterAddress);
}

} // namespace quillon
