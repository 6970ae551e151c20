#pragma once
// The front end's side of a search for tests and benchmarks: the user-interface thread is
// the thread that builds the rig, and it serves the discovery engine while it waits.
#include "app/QueuedUiThread.h"
#include "cgi/HttpGet.h"
#include "cgi/HttpPortTable.h"
#include "devices/DeviceFinder.h"
#include "devices/DeviceListOwner.h"
#include "tasks/DeviceSearch.h"
#include "tasks/SearchSection.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace quillon::testing {

class SearchRig
{
public:
    // The search lists go to `exportFolder` (ending in '/'); Advanced Search and the manual
    // query ask `parallel` devices at once, with the time-outs of `clock`.
    explicit SearchRig(const std::string& exportFolder, int parallel = kDefaultQueryParallel,
                       Clock& clock = TheRealClock())
        : queryParallel(parallel), searchClock(clock)
    {
        search.Export().SetFolder(exportFolder);
        finder.SetQueryParallel(queryParallel);
        finder.StartDiscoveryThreads();
    }
    ~SearchRig() { Stop(); }

    // Serves the hand-overs until done() holds or the time is up; returns done().
    bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        ui.ServeUntil([&] { return done() || std::chrono::steady_clock::now() >= deadline; },
                      std::chrono::milliseconds(5));
        return done();
    }

    void Stop()
    {
        abandon = true;
        ui.ServeWhile([this] {
            finder.StopDiscovery();
            search.WaitForManualQueries();
        });
    }

    const int queryParallel;
    Clock& searchClock;
    QueuedUiThread ui;
    DeviceListOwner owner;
    HttpPortTable ports;
    UserCredentials credentials;
    std::atomic<bool> abandon{false};
    DeviceAccess access{ports, credentials, &abandon};
    DeviceFinder finder{
        ui, owner, [this](const std::string& address, std::int32_t port) { ports.SetHeard(address, port); }};
    DeviceSearch search{owner, finder, ui, access, searchClock, queryParallel};
};

} // namespace quillon::testing
