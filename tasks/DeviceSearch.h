#pragma once
#include "app/UiThread.h"
#include "cgi/HttpGet.h"
#include "devices/DeviceFinder.h"
#include "devices/DeviceListOwner.h"
#include "tasks/SearchExport.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quillon {

// A search start: the discovery sockets are closed, the list and its indexes are emptied
// for the new mode, the devices added by hand are queried on a thread of their own, the
// request leaves from the adapter and a new search list is begun. A search has no end of
// its own; answers are merged until the next search starts, every new device row goes
// into the search's list on disk, and in Advanced Search every answering device is asked
// for its description.
class DeviceSearch
{
public:
    DeviceSearch(DeviceListOwner& owner, DeviceFinder& finder, UiThread& ui, const DeviceAccess& access);
    // Call WaitForManualQueries first.
    ~DeviceSearch();

    void StartSearch(bool advanced, const std::string& adapterAddress);

    // Waits for the manual device queries still under way. They report through the
    // UiThread, so call it while that thread is served; abandon the access first to
    // cut their requests short.
    void WaitForManualQueries();
    bool ManualQueriesRunning() const;

    SearchExport& Export() { return m_export; }

private:
    struct Query
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void JoinFinishedQueries();

    DeviceListOwner& m_owner;
    DeviceFinder& m_finder;
    UiThread& m_ui;
    const DeviceAccess& m_access;
    SearchExport m_export;
    std::vector<Query> m_queries;
};

} // namespace quillon
