#pragma once
// What the command-line tool runs a command in: the user-interface thread served by the
// main thread, the device list with its owner, the discovery engine and the search. The
// tool shares the settings file of the application installed beside it: it reads it at
// start like the application and rewrites it only after a command that changes it.
#include "app/QueuedUiThread.h"
#include "settings/Session.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quillon::cli {

// A mistake in what the user asked for: one line on standard error, exit status 2.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A refused choice says the warning's English text whatever the window's language: scripts
// read it, as they read the English statuses of the list.
UsageError Refusal(int warningId, const std::string& tail = std::string());

class CliSession
{
public:
    CliSession();
    ~CliSession();

    // The adapter to search from: see ChooseAdapter.
    static std::string ResolveAdapter(const std::optional<std::string>& requested);

    // Starts a search, merges answers for `seconds`, then lets the devices heard by then
    // finish their queries (Advanced Search, devices added by hand) before it returns. With
    // keepListening the discovery sockets stay open afterwards: later answers, and the
    // replies to an address change, still reach the list.
    void Search(bool advanced, const std::string& adapterAddress, double seconds, bool keepListening = false);
    // Ticks the device rows named by address or MAC ("all": every device row); returns the
    // names that match no row.
    std::vector<std::string> Select(const std::string& selection);
    // A discovery request from the adapter into the current list (the address change's
    // rediscovery); callable from any thread.
    void Rediscover(const std::string& adapterAddress);
    // The search again into the same list (see DeviceSearch::SearchAgain), after a Search
    // that kept listening; call it from the thread that made the session.
    void SearchAgain(const std::string& adapterAddress);
    // Ends discovery and every query still under way, serving their hand-overs meanwhile.
    void Finish();
    // Rewrites the settings file the way the application does at exit.
    bool SaveSettings() const;
    // Rewrites the settings file after a change the user will expect again next time; when it
    // cannot, says on standard error that `what` is not remembered.
    void RememberInSettings(const std::string& what) const;

    QueuedUiThread& Ui() { return m_ui; }
    DeviceListOwner& Owner() { return m_session.Owner(); }
    HttpPortTable& Ports() { return m_session.Ports(); }
    UserCredentials& Credentials() { return m_session.Credentials(); }
    const DeviceAccess& Access() const { return m_session.Access(); }
    SettingsSections& Settings() { return m_session.Settings(); }

private:
    // Says on standard error that the list is full, once per search.
    class ListFullLine final : public DeviceListObserver
    {
    public:
        void ListFull() override;
    };

    QueuedUiThread m_ui;
    Session m_session;
    ListFullLine m_listFullLine;
    DeviceListSubscription m_listFullSubscription{m_session.Owner().Subscribe(m_listFullLine)};
    bool m_finished = false;
};

} // namespace quillon::cli
