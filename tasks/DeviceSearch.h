#pragma once
#include "app/Clock.h"
#include "app/UiThread.h"
#include "cgi/HttpGet.h"
#include "devices/DeviceFinder.h"
#include "devices/DeviceListOwner.h"
#include "tasks/SearchExport.h"
#include "tasks/WorkerThreads.h"

#include <string>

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
    // queryParallel: how many devices Advanced Search and the manual query ask at once; the
    // clock gives their requests' time-out.
    DeviceSearch(DeviceListOwner& owner, DeviceFinder& finder, UiThread& ui, const DeviceAccess& access,
                 Clock& clock, int queryParallel = 1);
    // Call WaitForManualQueries first.
    ~DeviceSearch();

    void StartSearch(bool advanced, const std::string& adapterAddress);
    // A new request into the same list, which is not emptied: the devices added by hand are
    // asked again (unless their last round is still under way) and the discovery request
    // leaves again. The discovery sockets must still be open.
    void SearchAgain(const std::string& adapterAddress);

    // Waits for the manual device queries still under way. They report through the
    // UiThread, so call it while that thread is served; abandon the access first to
    // cut their requests short.
    void WaitForManualQueries();
    bool ManualQueriesRunning() const;

    SearchExport& Export() { return m_export; }

private:
    void QueryManualDevices();

    // Writes each new device row of the search into its list on disk.
    class ExportRows final : public DeviceListObserver
    {
    public:
        ExportRows(SearchExport& exporter, const DeviceListOwner& owner) : m_export(exporter), m_owner(owner)
        {
        }
        void DeviceRowAdded(const DeviceInfo& info) override
        {
            m_export.ExportDeviceLine(info, m_owner.AdvancedSearch());
        }

    private:
        SearchExport& m_export;
        const DeviceListOwner& m_owner;
    };

    DeviceListOwner& m_owner;
    DeviceFinder& m_finder;
    UiThread& m_ui;
    const DeviceAccess& m_access;
    Clock& m_clock;
    const int m_queryParallel;
    SearchExport m_export;
    ExportRows m_exportRows{m_export, m_owner};
    DeviceListSubscription m_exportSubscription;
    WorkerThreads m_queries;
};

} // namespace quillon
