/*
 * Carries out the command-line session: search, selection and shutdown, each driven by serving the
 * queued user-interface thread on the calling thread until that step's condition holds. Finish
 * runs at most once and the destructor calls it too, so discovery is stopped even when a command
 * leaves by an exception. The settings file is rewritten through the wrapped session only when a
 * command asks for it.
 */
#include "cli/CliSession.h"

#include "app/StringCatalogue.h"
#include "cli/AdapterChoice.h"
#include "devices/NetworkAdapters.h"

#include <chrono>
#include <iostream>
#include <sstream>

namespace quillon::cli {

UsageError Refusal(int warningId, const std::string& tail)
{
    // The warning's text is always loaded in English, and tail is appended unchanged, so it
    // carries its own separator such as ": ".
    return UsageError(LoadUiString(warningId, kLanguageEnglish) + tail);
}

// m_ui is declared before m_session, so it is already constructed when it is handed over; the
// second argument only writes a fixed line to standard error.
CliSession::CliSession() : m_session(m_ui, [] { std::cerr << "quillon-cli: Send fail\n"; }) {}

void CliSession::ListFullLine::ListFull()
{
    std::cerr << "quillon-cli: " << DeviceListOwner::ListFullMessage() << '\n';
}

CliSession::~CliSession()
{
    // The finished flag makes this call do nothing after an explicit Finish.
    Finish();
}

std::string CliSession::ResolveAdapter(const std::optional<std::string>& requested)
{
    return ChooseAdapter(requested, EnumerateNetworkInterfaces());
}

void CliSession::Search(bool advanced, const std::string& adapterAddress, double seconds, bool keepListening)
{
    m_session.StartSearch(advanced, adapterAddress);
    // Fractional seconds are converted to steady-clock ticks, so a wait of 2.5 serves for 2500 ms
    // rather than being cut to whole seconds.
    m_ui.ServeFor(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds)));
    // No new answers from here on, unless the command still needs what arrives; the ones
    // heard are completed.
    if (!keepListening)
        m_session.Finder().CloseDiscoverySockets();
    // Busy covers both the finder's own work and queries of devices added by hand; ServeUntil
    // returns at once when neither is running.
    const auto busy = [&] { return m_session.Finder().Busy() || m_session.Search().ManualQueriesRunning(); };
    if (busy())
        std::cerr << "quillon-cli: waiting for the devices that answered to finish their queries\n";
    m_ui.ServeUntil([&] { return !busy(); });
}

std::vector<std::string> CliSession::Select(const std::string& selection)
{
    DeviceListOwner& owner = m_session.Owner();
    const DeviceList& list = owner.List();
    // "all" ticks every row through TickAll and can leave no name unmatched.
    if (selection == "all") {
        owner.TickAll(true);
        return {};
    }
    std::vector<std::string> unmatched;
    std::stringstream names(selection);
    // Each comma-separated name is tried against every top-level row and ticks each row whose
    // Address or MAC text equals it, so one name can tick more than one row.
    for (std::string name; std::getline(names, name, ',');) {
        bool matched = false;
        for (const DeviceKey key : list.TopLevelRows()) {
            // GetCellText gives an optional; a cell without text compares unequal to every name.
            if (list.GetCellText(key, ColumnId::Address) == name ||
                list.GetCellText(key, ColumnId::Mac) == name) {
                owner.SetTicked(key, true);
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
    m_ui.Send([&] { m_session.Finder().SendDiscoveryRequest(adapterAddress); });
}

void CliSession::SearchAgain(const std::string& adapterAddress)
{
    m_session.Search().SearchAgain(adapterAddress);
}

void CliSession::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // StopDiscovery runs inside ServeWhile so the hand-overs it waits for are still served on this
    // thread.
    m_ui.ServeWhile([this] { m_session.StopDiscovery(); });
}

bool CliSession::SaveSettings() const
{
    return m_session.SaveSettings();
}

void CliSession::RememberInSettings(const std::string& what) const
{
    // A failed write only prints a warning; the command itself still succeeds.
    if (!SaveSettings())
        std::cerr << "quillon-cli: the settings file could not be written; " << what << " is not remembered\n";
}

} // namespace quillon::cli
