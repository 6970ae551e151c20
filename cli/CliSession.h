#pragma once
// What the command-line tool runs a command in: the user-interface thread served by the
// main thread, the device list with its owner, the discovery engine and the search.
#include "app/QueuedUiThread.h"
#include "cgi/UserCredentials.h"
#include "devices/DeviceFinder.h"
#include "devices/DeviceListOwner.h"
#include "devices/HttpPortTable.h"
#include "settings/SettingsSections.h"
#include "tasks/DeviceSearch.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace quillon::cli {

// A mistake in what the user asked for: one line on standard error, exit status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The tool shares the settings file of the application installed beside it: it reads it at
// start like the application and rewrites it only after a command that changes it.
class CliSession
{
public:
    CliSession();
    ~CliSession();

    // The adapter to search from: the given address, which must belong to an adapter, or the first adapter.
    static std::string ResolveAdapter(const std::optional<std::string>& requested);

    // Starts a search and merges answers for `seconds`.
    void Search(bool advanced, const std::string& adapterAddress, double seconds);
    // Ends discovery while the main thread keeps serving the dispatcher's hand-overs.
    void StopDiscovery();

    // Rewrites the settings file the way the application does at exit.
    bool SaveSettings() const;

    QueuedUiThread& Ui() { return m_ui; }
    UserCredentials& Credentials() { return m_credentials; }
    SettingsSections& Settings() { return m_settings; }
    DeviceListOwner& Owner() { return m_owner; }
    HttpPortTable& Ports() { return m_ports; }

private:
    QueuedUiThread m_ui;
    DeviceListOwner m_owner;
    HttpPortTable m_ports;
    UserCredentials m_credentials;
    SettingsSections m_settings;
    DeviceFinder m_finder;
    DeviceSearch m_search;
    bool m_stopped = false;
};

} // namespace quillon::cli
