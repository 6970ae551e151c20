// devsim: a fleet of simulated cameras, encoders and recorders in a private network namespace.

#include "AddressAssigner.h"
#include "AddressManager.h"
#include "DiscoveryResponder.h"
#include "DiscoveryWire.h"
#include "Fleet.h"
#include "FleetState.h"
#include "HttpServer.h"
#include "Ipv4.h"
#include "Lifecycle.h"
#include "NamespaceGuard.h"
#include "Scheduler.h"
#include "UdpSocket.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

constexpr int kExitRuntime = 1;
constexpr int kExitUsage = 2;

const char* const kUsage = "usage: devsim --fleet FILE [--interface IFNAME] [--ready-file PATH] [--verbose]";

struct Options
{
    std::string fleetPath;
    std::optional<std::string> interfaceName;
    std::optional<std::string> readyFile;
    bool verbose = false;
};

// Nothing on a bad command line: the message is printed here.
std::optional<Options> ParseCommandLine(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "devsim: %s needs a value\n%s\n", name, kUsage);
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        if (arg == "--fleet") {
            auto v = value("--fleet");
            if (!v)
                return std::nullopt;
            options.fleetPath = *v;
        } else if (arg == "--interface") {
            options.interfaceName = value("--interface");
            if (!options.interfaceName)
                return std::nullopt;
        } else if (arg == "--ready-file") {
            options.readyFile = value("--ready-file");
            if (!options.readyFile)
                return std::nullopt;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            std::printf("%s\n", kUsage);
            std::exit(0);
        } else {
            std::fprintf(stderr, "devsim: unknown argument \"%s\"\n%s\n", arg.c_str(), kUsage);
            return std::nullopt;
        }
    }
    if (options.fleetPath.empty()) {
        std::fprintf(stderr, "devsim: --fleet FILE is required\n%s\n", kUsage);
        return std::nullopt;
    }
    return options;
}

// Written whole under a temporary name and renamed, so a waiting script never reads half of it.
bool WriteReadyFile(const std::string& path, std::size_t deviceCount)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::trunc);
        file << deviceCount << "\n";
        if (!file.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// A thousand devices mean a thousand listening sockets plus a connection each: lift the soft
// limit on descriptors to the hard one.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

int Run(const Options& options)
{
    devsim::Fleet fleet;
    try {
        fleet = devsim::LoadFleet(options.fleetPath);
    } catch (const devsim::FleetError& error) {
        std::fprintf(stderr, "devsim: %s\n", error.what());
        return kExitUsage;
    }

    devsim::NetworkInterface networkInterface;
    try {
        networkInterface = devsim::ChooseInterface(options.interfaceName);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "devsim: %s\n", error.what());
        return kExitUsage;
    }

    // Signals are taken through a descriptor in the receive loop; they are blocked before any
    // thread starts so that no other thread is interrupted by them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::fprintf(stderr, "devsim: signalfd: %s\n", std::strerror(errno));
        return kExitRuntime;
    }

    RaiseDescriptorLimit();
    try {
        const auto started = devsim::Scheduler::Clock::now();
        devsim::FleetState state(std::move(fleet));
        devsim::AddressManager addresses(networkInterface);
        const auto distinct = devsim::DistinctAddresses(state.fleet);
        addresses.AddAll(distinct);
        if (options.verbose)
            std::fprintf(
                stderr, "devsim: %zu addresses on %s (%zu added) in %.1f ms\n", distinct.size(),
                networkInterface.name.c_str(), addresses.AddedCount(),
                std::chrono::duration<double, std::milli>(devsim::Scheduler::Clock::now() - started).count());

        devsim::UdpSocket recorderSocket(devsim::kRecorderPort);
        devsim::UdpSocket replySocket(devsim::kReplyPort);
        devsim::UdpSocket auxSocket(devsim::kAuxPort);
        // Declared after the state, the addresses and the sockets, so it stops (dropping what is
        // not due yet) before they go away; the lifecycle stops it before itself.
        devsim::Scheduler scheduler;
        devsim::Lifecycle lifecycle(state, scheduler, addresses, options.verbose);
        devsim::DiscoveryResponder discovery(state, scheduler, replySocket, recorderSocket, options.verbose);
        devsim::AddressAssigner assigner(state, lifecycle, scheduler, replySocket, options.verbose);
        devsim::DatagramHandler* const handlers[] = {&discovery, &assigner};
        devsim::HttpServer http(state, lifecycle, options.verbose);
        http.Start();

        if (options.readyFile && !WriteReadyFile(*options.readyFile, state.fleet.devices.size())) {
            std::fprintf(stderr, "devsim: cannot write the ready file %s: %s\n", options.readyFile->c_str(),
                         std::strerror(errno));
            return kExitRuntime;
        }
        std::printf("devsim: ready, %zu devices\n", state.fleet.devices.size());
        std::fflush(stdout);

        devsim::UdpSocket* sockets[] = {&recorderSocket, &replySocket, &auxSocket};
        pollfd fds[4];
        fds[0] = {signalFd, POLLIN, 0};
        for (int i = 0; i < 3; ++i)
            fds[i + 1] = {sockets[i]->Fd(), POLLIN, 0};

        for (;;) {
            if (poll(fds, 4, -1) < 0) {
                if (errno == EINTR)
                    continue;
                std::fprintf(stderr, "devsim: poll: %s\n", std::strerror(errno));
                break;
            }
            if (fds[0].revents & POLLIN) {
                signalfd_siginfo info;
                if (read(signalFd, &info, sizeof info) == sizeof info && options.verbose)
                    std::fprintf(stderr, "devsim: %s, stopping\n",
                                 strsignal(static_cast<int>(info.ssi_signo)));
                break;
            }
            for (int i = 0; i < 3; ++i) {
                if (!(fds[i + 1].revents & POLLIN))
                    continue;
                // A bounded drain keeps one busy port from starving the others and the signal.
                for (int n = 0; n < 256; ++n) {
                    auto datagram = sockets[i]->Receive();
                    if (!datagram)
                        break;
                    for (devsim::DatagramHandler* handler : handlers)
                        if (handler->OnDatagram(*datagram))
                            break;
                }
            }
        }
        http.Stop();
        scheduler.Stop();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "devsim: %s\n", error.what());
        if (options.readyFile)
            std::remove(options.readyFile->c_str());
        return kExitRuntime;
    }
    // The addresses were taken off when the address manager went out of scope.
    if (options.readyFile)
        std::remove(options.readyFile->c_str());
    close(signalFd);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    auto options = ParseCommandLine(argc, argv);
    if (!options)
        return kExitUsage;
    // First of all, before the fleet is even read: never touch the machine's own network.
    if (auto reason = devsim::RefuseToRunHere()) {
        std::fprintf(stderr, "devsim: %s\n", reason->c_str());
        return kExitUsage;
    }
    return Run(*options);
}
