#include "cli/CliSession.h"

#include "app/IniFile.h"
#include "app/SettingsPath.h"
#include "app/StringCatalogue.h"
#include "devices/NetworkAdapters.h"

#include <chrono>
#include <iostream>
#include <sstream>

namespace quillon::cli {

namespace {

// The settings file the application beside the tool uses, read before anything else: the
// language and the number of devices asked at once are needed from the start.
SettingsSections ReadSettingsOnce(DeviceListOwner& owner, HttpPortTable& ports)
{
    const IniFile file = IniFile::Load(SettingsPath());
    SetLanguage(ReadLanguageSetting(file));
    ManualDeviceTable manualDevices;
    SettingsSections sections = ReadSettingsSections(file, manualDevices, ports);
    owner.SetManualDevices(std::move(manualDevices));
    return sections;
}

} // namespace

CliSession::CliSession()
    : m_settings(ReadSettingsOnce(m_owner, m_ports)),
      m_finder(m_ui, m_owner,
               [this](const std::string& address, std::int32_t port) { m_ports.Set(address, port); }),
      m_search(m_owner, m_finder, m_ui, m_access, m_settings.search.queryParallel)
{
    m_finder.SetQueryParallel(m_settings.search.queryParallel);
    m_finder.SetSendFailHandler([] { std::cerr << "quillon-cli: Send fail\n"; });
    m_finder.StartDiscoveryThreads();
}

CliSession::~CliSession()
{
    Finish();
}

std::string CliSession::ResolveAdapter(const std::optional<std::string>& requested)
{
    const std::vector<AdapterAddress> adapters = EnumerateAdapterAddresses();
    if (adapters.empty())
        throw UsageError("this host has no IPv4 network adapter that is up; connect one and try again");
    if (!requested)
        return adapters.front().address;
    for (const AdapterAddress& adapter : adapters) {
        if (adapter.address == *requested)
            return adapter.address;
    }
    std::string known;
    for (const AdapterAddress& adapter : adapters)
        known += (known.empty() ? "" : ", ") + adapter.address;
    throw UsageError("no adapter has the address " + *requested + "; use one of: " + known);
}

void CliSession::Search(bool advanced, const std::string& adapterAddress, double seconds, bool keepListening)
{
    m_search.StartSearch(advanced, adapterAddress);
    m_ui.ServeFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds)));
    // No new answers from here on, unless the command still needs what arrives; the ones
    // heard are completed.
    if (!keepListening)
        m_finder.CloseDiscoverySockets();
    const auto busy = [&] { return m_finder.Busy() || m_search.ManualQueriesRunning(); };
    if (busy())
        std::cerr << "quillon-cli: waiting for the devices that answered to finish their queries\n";
    m_ui.ServeUntil([&] { return !busy(); });
}

std::vector<std::string> CliSession::Select(const std::string& selection)
{
    const DeviceList& list = m_owner.List();
    if (selection == "all") {
        m_owner.TickAll(true);
        return {};
    }
    std::vector<std::string> unmatched;
    std::stringstream names(selection);
    for (std::string name; std::getline(names, name, ',');) {
        bool matched = false;
        for (const DeviceKey key : list.TopLevelRows()) {
            if (list.GetCellText(key, ColumnId::Address) == name ||
                list.GetCellText(key, ColumnId::Mac) == name) {
                m_owner.SetTicked(key, true);
                matched = true;
            }
        }
        if (!matched)
            unmatched.push_back(name);
    }
    return unmatched;
}

void CliSession::Rediscover(const std::string& adapterAddress)
{
    // The sockets belong to the search, which the user-interface thread drives.
    m_ui.Send([&] { m_finder.SendDiscoveryRequest(adapterAddress); });
}

void CliSession::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_abandon = true;
    m_ui.ServeWhile([this] {
        m_finder.StopDiscovery();
        m_search.WaitForManualQueries();
    });
}

bool CliSession::SaveSettings() const
{
    return RewriteSettingsFile(SettingsPath(), m_owner.ManualDevices(), m_ports, m_settings,
                               CurrentLanguage());
}

} // namespace quillon::cli
