#include "tasks/DeviceSearch.h"

#include "cgi/DeviceInfoQuery.h"
#include "tasks/ManualDevices.h"

#include <algorithm>
#include <ctime>

namespace quillon {

DeviceSearch::DeviceSearch(DeviceListOwner& owner, DeviceFinder& finder, UiThread& ui,
                           const DeviceAccess& access)
    : m_owner(owner), m_finder(finder), m_ui(ui), m_access(access)
{
    m_owner.SetDeviceRowAddedHandler(
        [this](const DeviceInfo& info) { m_export.ExportDeviceLine(info, m_owner.AdvancedSearch()); });
    m_finder.SetInformationQuery([this](DeviceInfo& record, int channel) {
        return QueryDeviceInfo(m_access, channel, record[DeviceInfo::Address], record);
    });
}

DeviceSearch::~DeviceSearch()
{
    WaitForManualQueries();
}

void DeviceSearch::StartSearch(bool advanced, const std::string& adapterAddress)
{
    m_finder.CloseDiscoverySockets();
    m_owner.BeginSearch(advanced);
    JoinFinishedQueries();
    // Each run walks its own copy: the table may change while it runs.
    std::vector<ManualQueryEntry> entries;
    for (const auto& [address, mac] : m_owner.ManualDevices())
        entries.push_back({address, mac});
    if (!entries.empty()) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        std::thread thread([this, entries = std::move(entries), done] {
            ManualDeviceQuery(m_access, m_ui, m_owner, entries, ManualQueryMode::SearchStart);
            *done = true;
        });
        m_queries.push_back({std::move(thread), done});
    }
    m_finder.SendDiscoveryRequest(adapterAddress);
    m_export.StartSearch(std::time(nullptr));
}

void DeviceSearch::WaitForManualQueries()
{
    for (Query& query : m_queries)
        query.thread.join();
    m_queries.clear();
}

bool DeviceSearch::ManualQueriesRunning() const
{
    return std::any_of(m_queries.begin(), m_queries.end(),
                       [](const Query& query) { return !query.done->load(); });
}

void DeviceSearch::JoinFinishedQueries()
{
    const auto finished = std::partition(m_queries.begin(), m_queries.end(),
                                         [](const Query& query) { return !query.done->load(); });
    for (auto it = finished; it != m_queries.end(); ++it)
        it->thread.join();
    m_queries.erase(finished, m_queries.end());
}

} // namespace quillon
