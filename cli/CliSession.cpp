#include "cli/CliSession.h"

#include "app/IniFile.h"
#include "app/SettingsPath.h"
#include "app/StringCatalogue.h"
#include "devices/NetworkAdapters.h"

#include <chrono>
#include <iostream>

namespace quillon::cli {

CliSession::CliSession() : m_finder(m_ui, m_owner, m_ports), m_search(m_owner, m_finder)
{
    const IniFile file = IniFile::Load(SettingsPath());
    SetLanguage(ReadLanguageSetting(file));
    m_settings = ReadSettingsSections(file, m_owner.ManualDevices(), m_ports);
    m_finder.SetSendFailHandler([] { std::cerr << "quillon-cli: Send fail\n"; });
    m_finder.StartDiscoveryThreads();
}

CliSession::~CliSession()
{
    StopDiscovery();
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

bool CliSession::SaveSettings() const
{
    return RewriteSettingsFile(SettingsPath(), m_owner.ManualDevices(), m_ports, m_settings,
                               CurrentLanguage());
}

void CliSession::Search(bool advanced, const std::string& adapterAddress, double seconds)
{
    m_search.StartSearch(advanced, adapterAddress);
    m_ui.ServeFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds)));
}

void CliSession::StopDiscovery()
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_ui.ServeWhile([this] { m_finder.StopDiscovery(); });
}

} // namespace quillon::cli
