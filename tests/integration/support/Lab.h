#pragma once
// A private network lab for one test: a host namespace where Quillon runs and a LAN
// namespace where devsim plays a fleet of devices, joined by a veth pair. Everything is
// removed again when the Lab is destroyed, also when the test fails.
#include <nlohmann/json.hpp>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillon::testing {

struct CommandResult
{
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// Runs a program (no shell) and collects its output.
CommandResult RunCommand(const std::vector<std::string>& argv);

bool RunningAsRoot();

class Lab
{
public:
    // Host-side addresses with their prefix; the first is the adapter the tests search from.
    explicit Lab(std::vector<std::string> hostAddresses = {"192.168.0.1/24"});
    ~Lab();
    Lab(const Lab&) = delete;
    Lab& operator=(const Lab&) = delete;

    const std::string& Name() const { return m_name; }
    // A private folder that lives as long as the lab, ending in '/'.
    std::string Folder() const { return m_directory + "/"; }
    std::string AdapterAddress() const;

    // Starts devsim with the fleet in the LAN namespace and waits until it answers; verbose
    // makes it log every request it answers, with the number of datagrams sent.
    void StartFleet(const nlohmann::json& fleet, bool verbose = false);
    void StopFleet();
    // What devsim has written to its standard output and error so far.
    std::string FleetLog() const;

    // Moves the calling thread into the host namespace; threads it starts from then on live
    // there too. LeaveHost returns it to where it was.
    void EnterHost();
    void LeaveHost();

    // A copy of quillon-cli in the lab's folder, so that the settings file and the search
    // lists it keeps beside the application are the lab's own; returns its path.
    std::string InstallCli() const;
    std::string SettingsFile() const { return Folder() + "Quillon_Setting.ini"; }

    // Runs a program inside the host or the LAN namespace.
    CommandResult RunInHost(const std::vector<std::string>& argv) const;
    CommandResult RunInLan(const std::vector<std::string>& argv) const;

private:
    CommandResult RunIn(const char* side, const std::vector<std::string>& argv) const;

    std::string m_name;
    std::vector<std::string> m_hostAddresses;
    std::string m_directory;
    pid_t m_devsim = -1;
    int m_originalNamespace = -1;
};

} // namespace quillon::testing
