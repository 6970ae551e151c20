// watch: searches again and again into the same list and says every change as one JSON
// object a line, for a person with jq or for another program.
#include "app/LocalTime.h"
#include "cli/Commands.h"
#include "cli/DiffOutput.h"
#include "cli/InterruptRequest.h"
#include "cli/OptionErrors.h"

#include <chrono>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <set>

namespace quillon::cli {
namespace {

struct WatchOptions : CommonOptions
{
    double intervalSeconds = 15;
    int goneAfter = 4;
};

// ISO 8601 with the offset, which jq and other tools read.
std::string EventTime(std::time_t when)
{
    return LocalTimeText(when, "%Y-%m-%dT%H:%M:%S%z");
}

// One event line, written at once so that a reader of the pipe sees it now.
void PrintEvent(nlohmann::json event)
{
    std::cout << event.dump() << std::endl;
}

nlohmann::json EventOf(const SiteChange& change, std::time_t now)
{
    nlohmann::json event = SiteChangeJson(change);
    event.erase("change");
    event["event"] = change.kind == SiteChangeKind::New ? "appeared" : "changed";
    event["time"] = EventTime(now);
    return event;
}

// Which device was last heard in which round, and which were said to be gone.
class HeardDevices
{
public:
    explicit HeardDevices(int goneAfter) : m_goneAfter(goneAfter) {}

    // The devices the round heard; returns the ones heard again after being said gone.
    std::vector<std::string> Heard(const std::vector<std::string>& macs, long round)
    {
        std::vector<std::string> back;
        for (const std::string& mac : macs) {
            m_lastHeard[mac] = round;
            if (m_gone.erase(mac))
                back.push_back(mac);
        }
        return back;
    }

    // The devices not heard for goneAfter rounds that were not said gone yet.
    std::vector<std::string> NewlyGone(long round)
    {
        std::vector<std::string> gone;
        for (const auto& [mac, last] : m_lastHeard) {
            if (round - last >= m_goneAfter && m_gone.insert(mac).second)
                gone.push_back(mac);
        }
        return gone;
    }

    long LastHeard(const std::string& mac) const { return m_lastHeard.at(mac); }

private:
    const int m_goneAfter;
    std::map<std::string, long> m_lastHeard;
    std::set<std::string> m_gone;
};

const SiteRow* DeviceRow(const SiteList& site, const std::string& mac)
{
    const SiteRow* found = nullptr;
    for (const SiteRow& row : site.rows) {
        if (row.channel == 0 && row.mac == mac)
            found = &row;
    }
    return found;
}

std::vector<std::string> HeardMacs(CliSession& session)
{
    const SeenMacList& seen = session.Owner().SeenMacs();
    const std::set<std::string> unique(seen.begin(), seen.end());
    return {unique.begin(), unique.end()};
}

class Watch
{
public:
    Watch(CliSession& session, const WatchOptions& options, std::string adapter)
        : m_session(session), m_options(options), m_adapter(std::move(adapter)), m_heard(options.goneAfter)
    {
    }

    // The first search's devices appear; then round after round until the user stops it.
    void Run(const InterruptRequest& interrupt)
    {
        m_seen = SiteListOf(m_session.Owner(), m_adapter, std::time(nullptr));
        Report(SiteList{}, 0);
        for (long round = 1; !interrupt.Requested(); ++round) {
            m_session.Owner().ClearSeenMacs();
            m_session.SearchAgain(m_adapter);
            const auto end = std::chrono::steady_clock::now() +
                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(m_options.intervalSeconds));
            m_session.Ui().ServeUntil(
                [&] { return interrupt.Requested() || std::chrono::steady_clock::now() >= end; });
            if (interrupt.Requested())
                break;
            const SiteList before = std::move(m_seen);
            m_seen = SiteListOf(m_session.Owner(), m_adapter, std::time(nullptr));
            Report(before, round);
        }
    }

private:
    void Report(const SiteList& before, long round)
    {
        const std::time_t now = std::time(nullptr);
        for (const SiteChange& change : DiffSites(before, m_seen))
            PrintEvent(EventOf(change, now));
        for (const std::string& mac : m_heard.Heard(HeardMacs(m_session), round)) {
            if (const SiteRow* row = DeviceRow(m_seen, mac))
                PrintEvent({{"event", "appeared"},
                            {"time", EventTime(now)},
                            {"mac", mac},
                            {"channel", 0},
                            {"address", row->address},
                            {"after", SiteRowJson(*row)},
                            {"again", true}});
        }
        for (const std::string& mac : m_heard.NewlyGone(round)) {
            const SiteRow* row = DeviceRow(m_seen, mac);
            PrintEvent({{"event", "gone"},
                        {"time", EventTime(now)},
                        {"mac", mac},
                        {"channel", 0},
                        {"address", row ? row->address : ""},
                        {"unheard_intervals", round - m_heard.LastHeard(mac)}});
        }
    }

    CliSession& m_session;
    const WatchOptions& m_options;
    const std::string m_adapter;
    HeardDevices m_heard;
    SiteList m_seen;
};

} // namespace

void AddWatchCommand(CLI::App& app, int& exitStatus)
{
    auto options = std::make_shared<WatchOptions>();
    CLI::App* command = app.add_subcommand(
        "watch", "Search again and again and print every change as a JSON line (appeared, changed, gone); "
                 "Ctrl+C ends");
    AddCommonOptions(*command, *options);
    // Events are JSON lines whatever the format, and nothing is ticked.
    command->remove_option(command->get_option("--format"));
    command->remove_option(command->get_option("--select"));
    // At least a second: every round is a broadcast to the whole segment.
    command->add_option("--interval", options->intervalSeconds, "Seconds between two searches (1 or more)")
        ->check(Seconds(1))
        ->capture_default_str();
    command
        ->add_option("--gone-after", options->goneAfter, "A device not heard for this many intervals is gone")
        ->check(WholeNumber(1, 1000000))
        ->capture_default_str();
    command->callback([options, &exitStatus] {
        const InterruptRequest interrupt;
        CliSession session;
        const std::string adapter = SearchFirst(session, *options, true);
        std::cerr << "quillon-cli: watching from " << adapter << " every " << options->intervalSeconds
                  << " s; Ctrl+C ends\n";
        Watch(session, *options, adapter).Run(interrupt);
        session.Finish();
        exitStatus = 0;
    });
}

} // namespace quillon::cli
