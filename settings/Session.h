#pragma once
// What a front end runs in, without its window or terminal: the settings file read at start,
// the device list with its owner, the port table, the credentials the user typed, the
// discovery engine and the search. The window and the command-line tool each own one and
// serve its UiThread in their own way.
#include "app/UiThread.h"
#include "cgi/HttpGet.h"
#include "cgi/HttpPortTable.h"
#include "cgi/UserCredentials.h"
#include "devices/DeviceFinder.h"
#include "devices/DeviceListOwner.h"
#include "settings/SettingsSections.h"
#include "tasks/DeviceSearch.h"

#include <atomic>
#include <functional>
#include <string>

namespace quillon {

class Session
{
public:
    // Reads the settings file (the language first: some defaults are its words) and starts
    // the discovery threads. sendFail is told when a discovery request could not leave.
    Session(UiThread& ui, std::function<void()> sendFail);
    // Call StopDiscovery first, while the UiThread is served.
    ~Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void StartSearch(bool advanced, const std::string& adapterAddress);
    // Ends discovery and every query still under way. Blocks until they have ended and they
    // report through the UiThread: run it where that thread is served meanwhile.
    void StopDiscovery();
    // Rewrites the settings file as an orderly exit leaves it; false when it could not be written.
    bool SaveSettings() const;

    DeviceListOwner& Owner() { return m_owner; }
    HttpPortTable& Ports() { return m_ports; }
    UserCredentials& Credentials() { return m_credentials; }
    const DeviceAccess& Access() const { return m_access; }
    SettingsSections& Settings() { return m_settings; }
    DeviceFinder& Finder() { return m_finder; }
    DeviceSearch& Search() { return m_search; }

private:
    DeviceListOwner m_owner;
    HttpPortTable m_ports;
    UserCredentials m_credentials;
    std::atomic<bool> m_abandon{false};
    DeviceAccess m_access{m_ports, m_credentials, &m_abandon};
    SettingsSections m_settings;
    DeviceFinder m_finder;
    DeviceSearch m_search;
    bool m_stopped = false;
};

} // namespace quillon
