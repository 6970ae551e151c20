/*
 * Runs device searches. Each search or repeat closes or reuses the DeviceFinder's discovery
 * sockets, queries hand-added devices on WorkerThreads and sends the discovery request.
 * m_exportRows is constructed before the subscription that registers it, so every new row reaches
 * the search export. The finder's information query goes through m_access with a clock-derived
 * time-out.
 */
#include "tasks/DeviceSearch.h"

#include "cgi/DeviceInfoQuery.h"
#include "tasks/ManualDevices.h"

#include <ctime>

namespace quillon {

DeviceSearch::DeviceSearch(DeviceListOwner& owner, DeviceFinder& finder, UiThread& ui,
                           const DeviceAccess& access, Clock& clock, int queryParallel)
    : m_owner(owner), m_finder(finder), m_ui(ui), m_access(access), m_clock(clock),
      m_queryParallel(queryParallel), m_exportSubscription(owner.Subscribe(m_exportRows))
{
    // Runs for each record the finder asks about, taking the device's address from the record.
    m_finder.SetInformationQuery([this](DeviceInfo& record, int channel) {
        return QueryDeviceInfo(m_access, channel, record[DeviceInfo::Address], record,
                               m_clock.TimeoutMs(kCgiTimeoutMs));
    });
}

DeviceSearch::~DeviceSearch()
{
    // Joins every query thread, since those threads use the owner, access and clock.
    WaitForManualQueries();
}

void DeviceSearch::StartSearch(bool advanced, const std::string& adapterAddress)
{
    m_finder.CloseDiscoverySockets();
    m_owner.BeginSearch(advanced);
    // Threads that have finished are joined before a new one is started.
    m_queries.JoinEnded();
    QueryManualDevices();
    m_finder.SendDiscoveryRequest(adapterAddress);
    m_export.StartSearch(std::time(nullptr));
}

void DeviceSearch::SearchAgain(const std::string& adapterAddress)
{
    m_queries.JoinEnded();
    // A round of queries still under way is not doubled: its answers are still to come.
    if (m_queries.AllEnded())
        QueryManualDevices();
    m_finder.SendDiscoveryRequest(adapterAddress);
}

void DeviceSearch::QueryManualDevices()
{
    // Each run walks its own copy: the table may change while it runs.
    std::vector<ManualQueryEntry> entries;
    for (const auto& [address, mac] : m_owner.ManualDevices())
        entries.push_back({address, mac});
    // With no manual devices, no thread is started.
    if (entries.empty())
        return;
    m_queries.Start([this, entries = std::move(entries)] {
        ManualDeviceQuery(m_access, m_clock, m_ui, m_owner, entries, ManualQueryMode::SearchStart,
                          m_queryParallel);
    });
}

void DeviceSearch::WaitForManualQueries()
{
    m_queries.JoinAll();
}

bool DeviceSearch::ManualQueriesRunning() const
{
    return !m_queries.AllEnded();
}

} // namespace quillon
