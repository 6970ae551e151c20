/*
 * Runs helper programs as child processes and holds one lab's lifetime. RunCommand underlies every
 * netlab call and collects both output streams. The constructor makes a private temporary folder,
 * asks netlab to create the lab and keeps the name it prints. StartFleet forks devsim into the
 * lab's LAN namespace and waits for its ready file. EnterHost and LeaveHost move the calling
 * thread between namespaces, keeping the original one in m_originalNamespace. The destructor
 * undoes all of it in reverse order: leave the host, stop the fleet, destroy the lab, remove the
 * folder.
 */
#include "Lab.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quillon::testing {
namespace {

// The pointers point into argv's own strings, so argv must outlive them; the trailing nullptr ends
// the list as execv requires.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv)
{
    std::vector<char*> pointers;
    for (const std::string& arg : argv)
        pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Folds both endings into one number, as a shell does: exit code 3 gives 3, and death by SIGKILL
// (9) gives 137.
int ExitStatusOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

CommandResult RunCommand(const std::vector<std::string>& argv)
{
    int out[2];
    int err[2];
    // O_CLOEXEC keeps these ends out of the executed program; dup2 clears the flag on its copies,
    // so only stdout and stderr stay open there.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<char*> arguments = ArgvOf(argv); // prepared before fork: the child only makes system calls
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // execv takes a path and does no PATH search; 127 reports that the exec itself failed.
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    // The parent closes its write ends so that read returns 0 once the child side is closed;
    // otherwise the loop below would never end.
    close(out[1]);
    close(err[1]);
    CommandResult result;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    // Both pipes are drained together, so a child that fills one pipe cannot stall while the other
    // is read. A read of 0 or an error retires that stream.
    while (open > 0 && poll(fds, 2, -1) > 0) {
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    int status = 0;
    // The child is reaped only after both streams have ended.
    waitpid(pid, &status, 0);
    result.status = ExitStatusOf(status);
    return result;
}

bool RunningAsRoot()
{
    return geteuid() == 0;
}

Lab::Lab(std::vector<std::string> hostAddresses) : m_hostAddresses(std::move(hostAddresses))
{
    char directory[] = "/tmp/quillon-lab-XXXXXX";
    if (!mkdtemp(directory))
        throw std::runtime_error("cannot create a lab folder");
    m_directory = directory;
    std::vector<std::string> create = {QUILLON_NETLAB, "create", "--owner", std::to_string(getpid())};
    for (const std::string& address : m_hostAddresses) {
        create.push_back("--host");
        create.push_back(address);
    }
    const CommandResult created = RunCommand(create);
    if (created.status != 0)
        throw std::runtime_error("netlab create failed: " + created.err);
    // The lab name is the first line of netlab's output; the namespace paths /run/netns/<name>-h
    // and -l are built from it.
    m_name = created.out.substr(0, created.out.find('\n'));
}

Lab::~Lab()
{
    LeaveHost();
    StopFleet();
    RunCommand({QUILLON_NETLAB, "destroy", m_name});
    std::filesystem::remove_all(m_directory);
}

std::string Lab::AdapterAddress() const
{
    return m_hostAddresses.front().substr(0, m_hostAddresses.front().find('/'));
}

void Lab::StartFleet(const nlohmann::json& fleet, bool verbose)
{
    const std::string fleetPath = m_directory + "/fleet.json";
    const std::string readyPath = m_directory + "/ready";
    const std::string logPath = m_directory + "/devsim.log";
    std::ofstream(fleetPath) << fleet.dump(2);
    // A stale ready file from an earlier start would end the wait below at once.
    std::filesystem::remove(readyPath);
    const std::string lanNamespace = "/run/netns/" + m_name + "-l";
    std::vector<std::string> argv = {QUILLON_DEVSIM, "--fleet", fleetPath, "--ready-file", readyPath};
    if (verbose)
        argv.push_back("--verbose");
    std::vector<char*> arguments = ArgvOf(argv);
    m_devsim = fork();
    if (m_devsim == 0) {
        const int ns = open(lanNamespace.c_str(), O_RDONLY | O_CLOEXEC);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The child joins the LAN namespace before exec. Exit code 126 marks a failed namespace or
        // log setup, apart from 127 for a failed exec.
        if (ns < 0 || log < 0 || setns(ns, CLONE_NEWNET) != 0)
            _exit(126);
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Checks every 10 ms; if devsim exits early, the WNOHANG reap catches it and the error carries
    // its log.
    while (!std::filesystem::exists(readyPath)) {
        int status = 0;
        if (waitpid(m_devsim, &status, WNOHANG) == m_devsim) {
            // Reset before the throw, so StopFleet never signals a process that has already been
            // reaped.
            m_devsim = -1;
            throw std::runtime_error("devsim ended before it was ready (status " +
                                     std::to_string(ExitStatusOf(status)) + "): " + ReadFile(logPath));
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("devsim was not ready within 20 s: " + ReadFile(logPath));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string Lab::FleetLog() const
{
    return ReadFile(m_directory + "/devsim.log");
}

void Lab::StopFleet()
{
    // Nothing to do when no fleet is running or it was already reaped.
    if (m_devsim <= 0)
        return;
    kill(m_devsim, SIGTERM);
    int status = 0;
    waitpid(m_devsim, &status, 0);
    m_devsim = -1;
}

void Lab::EnterHost()
{
    // A repeated call does nothing, so the saved namespace stays the one from before the first
    // entry.
    if (m_originalNamespace >= 0)
        return;
    // thread-self, because setns changes only the calling thread.
    m_originalNamespace = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int host = open(("/run/netns/" + m_name + "-h").c_str(), O_RDONLY | O_CLOEXEC);
    const bool entered = host >= 0 && setns(host, CLONE_NEWNET) == 0;
    if (host >= 0)
        close(host);
    if (!entered)
        throw std::runtime_error(std::string("cannot enter the lab's host namespace: ") +
                                 std::strerror(errno));
}

void Lab::LeaveHost()
{
    if (m_originalNamespace < 0)
        return;
    setns(m_originalNamespace, CLONE_NEWNET);
    close(m_originalNamespace);
    m_originalNamespace = -1;
}

std::string Lab::InstallCli() const
{
    const std::string path = Folder() + "quillon-cli";
    // Overwrites a copy left by an earlier call.
    std::filesystem::copy_file(QUILLON_CLI, path, std::filesystem::copy_options::overwrite_existing);
    return path;
}

CommandResult Lab::RunInHost(const std::vector<std::string>& argv) const
{
    return RunIn("host", argv);
}

CommandResult Lab::RunInLan(const std::vector<std::string>& argv) const
{
    return RunIn("lan", argv);
}

CommandResult Lab::RunIn(const char* side, const std::vector<std::string>& argv) const
{
    // The program runs through netlab's exec with side "host" or "lan"; "--" separates its own
    // arguments.
    std::vector<std::string> command = {QUILLON_NETLAB, "exec", m_name, side, "--"};
    command.insert(command.end(), argv.begin(), argv.end());
    return RunCommand(command);
}

} // namespace quillon::testing
