// Advanced Search asks several devices at once, yet the list must end exactly as when they are
// asked one after another: the same rows in the same order with the same keys, and the same
// address-conflict marks, also for answers that conflict with answers not yet listed.
#include "support/Lab.h"
#include "support/SearchRig.h"

#include "app/StringCatalogue.h"
#include "devices/TaskStatus.h"

#include <gtest/gtest.h>
#include <regex>

namespace quillon {
namespace {

using nlohmann::json;
using testing::Lab;
using testing::SearchRig;

json Camera(const std::string& address, const std::string& mac, const std::string& serial, json knobs = {})
{
    json device = {{"kind", "camera"},
                   {"address", address},
                   {"mac", mac},
                   {"firmware", "R2K-T7Q-K3-V2.1.4"},
                   {"model", "IPC-2100"},
                   {"serial2", serial},
                   {"name", "Cam " + serial},
                   {"multicast", "239.0.1.1"}};
    if (!knobs.is_null())
        device.update(knobs);
    return device;
}

json Fleet()
{
    json devices = json::array();
    // Answers first and takes long to ask, so the answers after it wait behind it unlisted.
    devices.push_back(Camera("192.168.0.70", "00:1A:2B:00:07:00", "SLOW", {{"http_delay_ms", 40}}));
    // A recorder, then a camera on its address: the camera conflicts with a recorder that is
    // not listed yet when the camera's answer is taken, and must not be asked. The answers
    // are far enough apart to keep their order on a loaded machine.
    devices.push_back({{"kind", "recorder"},
                       {"address", "192.168.0.71"},
                       {"mac", "00:1A:2B:00:07:01"},
                       {"firmware", "NR-8-K3-V1.0"},
                       {"model", "NVR-8"},
                       {"serial", "REC"},
                       {"name", "Recorder"},
                       {"answer_delay_ms", 40}});
    devices.push_back(Camera("192.168.0.71", "00:1A:2B:00:07:02", "BEHIND-REC", {{"answer_delay_ms", 250}}));
    // Two cameras on one address: the first is asked, the second is not; both end marked.
    devices.push_back(Camera("192.168.0.72", "00:1A:2B:00:07:03", "FIRST", {{"answer_delay_ms", 300}}));
    devices.push_back(Camera("192.168.0.72", "00:1A:2B:00:07:04", "SECOND", {{"answer_delay_ms", 350}}));
    devices.push_back({{"kind", "encoder"},
                       {"address", "192.168.0.73"},
                       {"mac", "00:1A:2B:00:07:05"},
                       {"firmware", "R5K-110-K3-V3.0.2"},
                       {"model", "VE-4"},
                       {"serial2", "ENC"},
                       {"name", json::array({"Gate", "Yard", "Hall", "Dock"})},
                       {"multicast", "239.1.0.1"},
                       {"answer_delay_ms", 200},
                       {"http_delay_ms", 2}});
    for (int i = 0; i < 12; ++i) {
        char mac[32];
        std::snprintf(mac, sizeof mac, "00:1A:2B:00:08:%02d", i);
        // Serials out of answer order, some shared, so rows are placed among each other.
        devices.push_back(Camera("192.168.0." + std::to_string(80 + i), mac,
                                 "CAM-" + std::to_string((i * 5) % 7),
                                 {{"answer_delay_ms", 240 + 10 * i}, {"http_delay_ms", 2 + i % 3}}));
    }
    return {{"devices", devices}};
}

// Everything a viewer of the list can tell, row by row in display order.
std::vector<std::string> Dump(const DeviceList& list)
{
    std::vector<std::string> lines;
    for (const DeviceKey key : list.DisplayOrder()) {
        const DeviceRecord& record = *list.Find(key);
        std::string line = std::to_string(key) + " parent " + std::to_string(record.parent);
        for (int cell = 0; cell < 9; ++cell)
            line += " | " + list.CellText(key, cell).value_or("-");
        line += " | status " + std::to_string(record.statusId) + (record.blocked ? " blocked" : "") +
                (record.checkBoxEnabled ? "" : " no-check") + " | " + record.detailsTip;
        lines.push_back(line);
    }
    return lines;
}

int RequestsTo(const std::string& log, const std::string& address)
{
    const std::regex request("http devices\\[\\d+\\] " +
                             std::regex_replace(address, std::regex("\\."), "\\.") + ":");
    return static_cast<int>(
        std::distance(std::sregex_iterator(log.begin(), log.end(), request), std::sregex_iterator()));
}

TEST(SearchOrderInLab, ParallelQueriesEndAsOneAtATime)
{
    if (!testing::RunningAsRoot())
        GTEST_SKIP() << "the lab needs root to create network namespaces";
    SetLanguage(kLanguageEnglish);
    Lab lab;
    const json fleet = Fleet();
    lab.StartFleet(fleet, true);
    lab.EnterHost();
    const std::size_t rows = fleet["devices"].size() + 4; // the encoder's four channel rows

    std::map<int, std::vector<std::string>> dumps;
    for (const int parallel : {1, 8}) {
        SCOPED_TRACE(parallel);
        SearchRig rig(lab.Folder(), parallel);
        rig.search.StartSearch(true, lab.AdapterAddress());
        ASSERT_TRUE(
            rig.ServeUntil([&] { return rig.owner.List().Rows().size() == rows && !rig.finder.Busy(); },
                           std::chrono::seconds(30)))
            << rig.owner.List().Rows().size() << " rows";
        const DeviceList& list = rig.owner.List();
        for (const auto& [key, record] : list.Rows()) {
            const std::string address = list.CellText(key, 0).value_or("");
            const bool conflicting = address == "192.168.0.71" || address == "192.168.0.72";
            EXPECT_EQ(record.blocked, conflicting) << address;
            EXPECT_EQ(record.statusId, conflicting ? TaskStatus::AddressConflict : 0) << address;
        }
        dumps[parallel] = Dump(list);
    }
    EXPECT_EQ(dumps[8], dumps[1]);
    // Neither search asked the camera behind the recorder or the second camera on one address;
    // the first camera on .72 was asked (seven requests, each after an authentication challenge).
    const std::string log = lab.FleetLog();
    EXPECT_EQ(RequestsTo(log, "192.168.0.71"), 0);
    EXPECT_EQ(RequestsTo(log, "192.168.0.72"), 2 * 2 * 7);
}

} // namespace
} // namespace quillon
