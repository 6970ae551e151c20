/*
 * Builds a session in member order. The settings file is read first, the finder and the search are
 * then made from what it gave, and the constructor starts discovery. StopDiscovery raises the
 * shared abandon flag before stopping the finder and waiting. SaveSettings writes everything back.
 */
#include "settings/Session.h"

#include "app/FileLocations.h"
#include "app/IniFile.h"
#include "app/StringCatalogue.h"

namespace quillon {
namespace {

// Sets the language before reading the sections, because some defaults are words of it. The manual
// devices go to the owner, and their ports go to the table.
SettingsSections ReadSettingsOnce(DeviceListOwner& owner, HttpPortTable& ports)
{
    const IniFile file = IniFile::Load(CurrentFileLocations().settingsFile);
    SetLanguage(ReadLanguageSetting(file));
    ManualDeviceTable manualDevices;
    SettingsSections sections = ReadSettingsSections(file, manualDevices, ports);
    owner.SetManualDevices(std::move(manualDevices));
    return sections;
}

} // namespace

Session::Session(UiThread& ui, std::function<void()> sendFail)
    : m_settings(ReadSettingsOnce(m_owner, m_ports)),
      m_finder(ui, m_owner,
               [this](const std::string& address, std::int32_t port) { m_ports.SetHeard(address, port); }),
      m_search(m_owner, m_finder, ui, m_access, TheRealClock(), m_settings.search.queryParallel)
{
    m_finder.SetQueryParallel(m_settings.search.queryParallel);
    m_finder.SetSendFailHandler(std::move(sendFail));
    m_finder.StartDiscoveryThreads();
}

void Session::StartSearch(bool advanced, const std::string& adapterAddress)
{
    m_search.StartSearch(advanced, adapterAddress);
}

void Session::StopDiscovery()
{
    // Repeated calls do nothing.
    if (m_stopped)
        return;
    m_stopped = true;
    // m_access was given a pointer to this flag, so the flag is raised before the finder stops and
    // the wait begins.
    m_abandon = true;
    m_finder.StopDiscovery();
    m_search.WaitForManualQueries();
}

bool Session::SaveSettings() const
{
    // An installed program's folder for settings may not exist before the first save.
    const std::string path = CurrentFileLocations().settingsFile;
    return CreateFolderFor(path) &&
           RewriteSettingsFile(path, m_owner.ManualDevices(), m_ports, m_settings, CurrentLanguage());
}

} // namespace quillon
