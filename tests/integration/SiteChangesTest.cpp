// A site that changes while quillon-cli watches it, and the two visits' search lists compared:
// a camera switched off and one upgraded between two intervals, against devsim.
#include "support/Lab.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace quillon {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The power field lets the second visit switch a camera off while keeping its entry.
json Camera(const char* address, const char* mac, const char* firmware, const char* power = "on")
{
    return {{"kind", "camera"},     {"address", address},  {"mac", mac},
            {"firmware", firmware}, {"model", "IPC-2100"}, {"power", power}};
}

// Watch events are matched to devices by MAC, so these stay the same across both visits.
constexpr const char* kUpgraded = "00:1A:2B:00:09:01";
constexpr const char* kSwitchedOff = "00:1A:2B:00:09:02";
constexpr const char* kUntouched = "00:1A:2B:00:09:03";

// The two visits differ only in .91's firmware and .92's power. .93 is the same in both.
json Fleet(bool secondVisit)
{
    return {{"devices",
             json::array(
                 {Camera("192.168.0.91", kUpgraded, secondVisit ? "R2K-T7Q-K3-V2.1.5" : "R2K-T7Q-K3-V2.1.4"),
                  Camera("192.168.0.92", kSwitchedOff, "R2K-T7Q-K3-V2.1.4", secondVisit ? "off" : "on"),
                  Camera("192.168.0.93", kUntouched, "R2K-T7Q-K3-V2.1.4")})}};
}

// Each stdout line is parsed without exceptions. A line that is not an event object fails the
// expectation but is left out of the result, so the other checks still run.
std::vector<json> EventsOf(const std::string& out)
{
    std::vector<json> events;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        json event = json::parse(line, nullptr, false);
        EXPECT_TRUE(event.is_object() && event.contains("event") && event.contains("time")) << line;
        if (event.is_object())
            events.push_back(std::move(event));
    }
    return events;
}

std::vector<std::string> EventsFor(const std::vector<json>& events, const std::string& mac)
{
    std::vector<std::string> kinds;
    for (const json& event : events) {
        // Events with no channel, or channel 0, are the device's own events; channel events are
        // skipped. The event kinds keep the order the watch printed them in.
        if (event.value("mac", "") == mac && event.value("channel", 0) == 0)
            kinds.push_back(event["event"].get<std::string>());
    }
    return kinds;
}

std::vector<fs::path> SearchLists(const std::string& folder)
{
    std::vector<fs::path> lists;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".csv")
            lists.push_back(entry.path());
    }
    // The list names carry a seconds stamp, so sorting puts the first visit's list first.
    std::sort(lists.begin(), lists.end());
    return lists;
}

TEST(SiteChanges, WatchSaysEachChangeAndDiffComparesTheVisits)
{
    if (!testing::RunningAsRoot())
        GTEST_SKIP() << "the lab needs root to create network namespaces";
    testing::Lab lab;
    lab.StartFleet(Fleet(false));
    const std::string cli = lab.InstallCli();

    // Ctrl+C ends the watch after 12 s; between two intervals the site changes.
    auto watching = std::async(std::launch::async, [&] {
        // timeout sends SIGINT after 12 s, as Ctrl+C would. --preserve-status passes on the tool's
        // own exit status, which must be 0 after an interrupt.
        return lab.RunInHost({"timeout", "--preserve-status", "-s", "INT", "12", cli, "watch", "--wait", "1",
                              "--interval", "1", "--gone-after", "3"});
    });
    // The first visit is watched for several one-second intervals before the site changes.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    lab.StopFleet();
    // .92 stays off from here on, so it goes unheard for the three intervals that --gone-after
    // asks for.
    lab.StartFleet(Fleet(true));
    const testing::CommandResult watched = watching.get();
    EXPECT_EQ(watched.status, 0) << watched.err;
    EXPECT_NE(watched.err.find("Ctrl+C ends"), std::string::npos) << watched.err;

    const std::vector<json> events = EventsOf(watched.out);
    EXPECT_EQ(EventsFor(events, kUpgraded), (std::vector<std::string>{"appeared", "changed"})) << watched.out;
    EXPECT_EQ(EventsFor(events, kSwitchedOff), (std::vector<std::string>{"appeared", "gone"})) << watched.out;
    EXPECT_EQ(EventsFor(events, kUntouched), (std::vector<std::string>{"appeared"})) << watched.out;
    for (const json& event : events) {
        if (event["event"] == "changed") {
            EXPECT_EQ(event["fields"],
                      (json{{"firmware", {{"old", "R2K-T7Q-K3-V2.1.4"}, {"new", "R2K-T7Q-K3-V2.1.5"}}}}));
            EXPECT_EQ(event["address"], "192.168.0.91");
        }
        if (event["event"] == "gone") {
            // --gone-after 3 means "gone" may only come once the device has gone unheard for at
            // least three intervals.
            EXPECT_GE(event["unheard_intervals"].get<int>(), 3);
        }
    }

    // The watch left the first visit's list; a search now leaves the second's.
    std::this_thread::sleep_for(std::chrono::seconds(1)); // a new file name: the stamp counts seconds
    const testing::CommandResult search = lab.RunInHost({cli, "search", "--wait", "1", "--format", "json"});
    ASSERT_EQ(search.status, 0) << search.err;
    const std::vector<fs::path> lists = SearchLists(lab.Folder());
    ASSERT_EQ(lists.size(), 2u);
    const testing::CommandResult diff =
        lab.RunInHost({cli, "diff", lists[0].string(), lists[1].string(), "--format", "json"});
    // Here the lists differ, and diff exits with 1.
    EXPECT_EQ(diff.status, 1) << diff.err;
    const json changes = json::parse(diff.out, nullptr, false);
    ASSERT_TRUE(changes.is_object()) << diff.out;
    // .92 counts as gone and .91 as changed. The untouched .93 is in neither count.
    EXPECT_EQ(changes["summary"], (json{{"new", 0}, {"gone", 1}, {"changed", 1}, {"moved", 0}})) << diff.out;
}

} // namespace
} // namespace quillon
