// A search while the segment throws everything at the discovery ports: junk of every length,
// forged answers of random bytes, copies of the real answers and a flood of forged devices.
// The real devices are listed with their own data, the list stays within its cap and says
// so once when it fills, and the search ends as usual. discovery_bench --flood runs the full
// sizes and measures the memory.
#include "support/Lab.h"
#include "support/SearchRig.h"

#include "app/StringCatalogue.h"

#include <future>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace quillon {
namespace {

using testing::Lab;
using testing::SearchRig;

// channels is 0 for a camera. Otherwise it is the number of channel rows the encoder must have,
// each expected at multicast 239.1.0.<channel>.
struct RealDevice
{
    const char* address;
    const char* mac;
    const char* serial;
    const char* firmware;
    const char* model;
    const char* multicast;
    int channels;
};

constexpr RealDevice kCameras[] = {
    {"192.168.0.101", "00:1A:2B:00:00:01", "CAM-01", "R2K-T7Q-K3-V2.1.4", "IPC-2100", "239.0.1.1", 0},
    {"192.168.5.20", "00:1A:2B:00:00:02", "CAM-02", "R2K-T7Q-K3-V2.1.4", "IPC-2100", "239.0.1.2", 0},
    {"192.168.0.110", "00:1A:2B:00:00:10", "ENC-10", "R5K-110-K3-V3.0.2", "VE-4", "239.1.0.1", 4},
};
// The recorder's empty multicast is never compared.
constexpr RealDevice kRecorder = {
    "192.168.0.120", "00:1A:2B:00:00:20", "NR-20", "XNR-K3-V1.2.0", "NR-16", "", 0};

// The kind follows the channel count. The recorder is described with a single serial key and a
// name, unlike the cameras' serial1/serial2.
nlohmann::json SmallFleet()
{
    using nlohmann::json;
    json devices = json::array();
    for (const RealDevice& device : kCameras) {
        json entry = {{"kind", device.channels ? "encoder" : "camera"},
                      {"address", device.address},
                      {"mac", device.mac},
                      {"firmware", device.firmware},
                      {"model", device.model},
                      {"serial1", "S"},
                      {"serial2", device.serial},
                      {"multicast", device.multicast}};
        if (device.channels)
            entry["channels"] = device.channels;
        devices.push_back(entry);
    }
    // devices[1] is CAM-02, so its answers carry port 8080. ExpectRealDevicesRight checks that the
    // search stored this port in its port table.
    devices[1]["http_port"] = 8080;
    devices.push_back({{"kind", "recorder"},
                       {"address", kRecorder.address},
                       {"mac", kRecorder.mac},
                       {"firmware", kRecorder.firmware},
                       {"model", kRecorder.model},
                       {"serial", kRecorder.serial},
                       {"name", "Store"}});
    return {{"devices", devices}};
}

// The most rows the list ever held, and its list-full notices.
class ListWatch final : public DeviceListObserver
{
public:
    // m_owner is declared before m_subscription, so the owner is bound before the subscription is
    // made with it.
    explicit ListWatch(DeviceListOwner& owner) : m_owner(owner), m_subscription(owner.Subscribe(*this)) {}

    void RowsInserted(DeviceKey, int, int) override
    {
        // Measured at each insert, so a peak is kept even if rows are later removed.
        mostRows = std::max(mostRows, m_owner.List().Rows().size());
        mostDevices = std::max(mostDevices, m_owner.List().TopLevelRows().size());
    }
    void ListFull() override { ++fullNotices; }

    std::size_t mostRows = 0;
    std::size_t mostDevices = 0;
    int fullNotices = 0;

private:
    DeviceListOwner& m_owner;
    DeviceListSubscription m_subscription;
};

class DiscoveryUnderFlood : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!testing::RunningAsRoot())
            GTEST_SKIP() << "the lab needs root to create network namespaces";
        SetLanguage(kLanguageEnglish);
        lab = std::make_unique<Lab>();
        lab->StartFleet(SmallFleet());
        lab->EnterHost();
    }
    void TearDown() override { lab.reset(); }

    // Runs the flooder in the LAN namespace on its own thread.
    std::future<testing::CommandResult> Flood(std::vector<std::string> arguments)
    {
        // QUILLON_DISCOVERY_FLOOD is the flooder's path. It is aimed at the adapter address, and
        // given the lab folder's fleet.json and the caller's arguments.
        std::vector<std::string> argv = {QUILLON_DISCOVERY_FLOOD, "--to", lab->AdapterAddress(), "--fleet",
                                         lab->Folder() + "fleet.json"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // Runs on its own thread so the test thread can keep serving the search while the flood is
        // sent. argv is captured by value so the thread owns its copy.
        return std::async(std::launch::async, [this, argv] { return lab->RunInLan(argv); });
    }

    // Serves the search until the flooder has ended and every answer is handled.
    static bool ServeUntilSettled(SearchRig& rig, std::future<testing::CommandResult>& flood,
                                  std::chrono::seconds limit)
    {
        return rig.ServeUntil(
            [&] {
                // wait_for(0) only polls the future. Both the flooder's end and an idle finder are
                // needed, or answers still queued would be missed.
                return flood.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                       !rig.finder.Busy();
            },
            limit);
    }

    static bool RealDevicesListed(const DeviceListOwner& owner)
    {
        for (const RealDevice& device : kCameras) {
            const DeviceKey key = owner.FindRow(device.address, device.mac);
            // A key of 0 means no row. An encoder counts only once all its channel rows are
            // present.
            if (key == 0 ||
                owner.List().Find(key)->children.size() != static_cast<std::size_t>(device.channels))
                return false;
        }
        return owner.FindRow(kRecorder.address, kRecorder.mac) != 0;
    }

    static void ExpectRealDevicesRight(SearchRig& rig)
    {
        const DeviceListOwner& owner = rig.owner;
        const DeviceList& list = owner.List();
        for (const RealDevice& device : kCameras) {
            SCOPED_TRACE(device.serial);
            const DeviceKey key = owner.FindRow(device.address, device.mac);
            ASSERT_NE(key, 0u);
            const DeviceRecord& row = *list.Find(key);
            EXPECT_EQ(list.GetCellText(key, ColumnId::Serial), device.serial);
            EXPECT_EQ(list.GetCellText(key, ColumnId::Mac), device.mac);
            EXPECT_EQ(list.GetCellText(key, ColumnId::Firmware), device.firmware);
            EXPECT_EQ(list.GetCellText(key, ColumnId::Model), device.model);
            EXPECT_EQ(list.GetCellText(key, ColumnId::Multicast), device.multicast);
            EXPECT_FALSE(row.blocked);
            // Status 0 and not blocked: the flood must not have marked a real device.
            EXPECT_EQ(row.statusId, 0);
            ASSERT_EQ(row.children.size(), static_cast<std::size_t>(device.channels));
            for (int channel = 1; channel <= device.channels; ++channel) {
                const DeviceKey child = row.children[static_cast<std::size_t>(channel - 1)];
                // Column 0 of each channel row holds "<channel> - <address>".
                EXPECT_EQ(list.CellText(child, 0), std::to_string(channel) + " - " + device.address);
                EXPECT_EQ(list.GetCellText(child, ColumnId::Multicast), "239.1.0." + std::to_string(channel));
            }
        }
        const DeviceKey recorder = owner.FindRow(kRecorder.address, kRecorder.mac);
        ASSERT_NE(recorder, 0u);
        EXPECT_EQ(list.GetCellText(recorder, ColumnId::Serial), kRecorder.serial);
        EXPECT_EQ(list.GetCellText(recorder, ColumnId::Model), kRecorder.model);
        EXPECT_TRUE(list.Find(recorder)->checkBoxEnabled); // a real answer says "True"
        EXPECT_EQ(rig.ports.Get("192.168.5.20"), 8080);
        // The recorder must appear exactly once in the owner's URL logins.
        EXPECT_EQ(owner.UrlLogins().count(kRecorder.address), 1u);
    }

    static std::size_t RowsOfModel(const DeviceListOwner& owner, const std::string& model)
    {
        std::size_t rows = 0;
        for (const DeviceKey key : owner.List().TopLevelRows())
            rows += owner.List().GetCellText(key, ColumnId::Model) == model;
        return rows;
    }

    std::unique_ptr<Lab> lab;
};

TEST_F(DiscoveryUnderFlood, RealDevicesAreListedRightWhateverArrives)
{
    constexpr int kForgedMacs = 5000;
    SearchRig rig(lab->Folder());
    ListWatch watch(rig.owner);
    // The search starts first so the flood arrives while it listens. The flood is junk packets,
    // forged random answers, copies of real answers, and 5000 forged MACs at 6000 a second.
    rig.search.StartSearch(false, lab->AdapterAddress());
    auto flood = Flood({"--junk", "3000", "--forged", "2000", "--duplicates", "2000", "--macs",
                        std::to_string(kForgedMacs), "--rate", "6000"});
    ASSERT_TRUE(ServeUntilSettled(rig, flood, std::chrono::seconds(40))) << "the search did not settle";
    const testing::CommandResult sent = flood.get();
    ASSERT_EQ(sent.status, 0) << sent.out << sent.err;
    // Prints the flooder's own output.
    std::printf("%s", sent.out.c_str());

    ExpectRealDevicesRight(rig);
    // Every forged device is a row of its own, exactly once, however often the real ones answered.
    EXPECT_EQ(RowsOfModel(rig.owner, "FLOOD"), static_cast<std::size_t>(kForgedMacs));
    EXPECT_LE(watch.mostDevices, DeviceListOwner::kMaxDeviceRows);
    EXPECT_LE(watch.mostRows, DeviceListOwner::kMaxRows);
    EXPECT_EQ(watch.fullNotices, 0);

    // The search ends as usual, and the next one starts from an empty list with the real devices.
    rig.search.StartSearch(false, lab->AdapterAddress());
    EXPECT_TRUE(rig.ServeUntil([&] { return RealDevicesListed(rig.owner); }, std::chrono::seconds(5)));
    EXPECT_EQ(RowsOfModel(rig.owner, "FLOOD"), 0u);
    rig.Stop();
}

TEST_F(DiscoveryUnderFlood, ListStopsAtItsCapAndSaysSoOnce)
{
    constexpr std::size_t kCap = DeviceListOwner::kMaxDeviceRows;
    SearchRig rig(lab->Folder());
    ListWatch watch(rig.owner);
    rig.search.StartSearch(false, lab->AdapterAddress());
    // The real devices are listed before the flood, so the cap, once filled by forged MACs (cap +
    // 500), must keep them. Exactly one notice must come however many answers arrive after the
    // list is full.
    ASSERT_TRUE(rig.ServeUntil([&] { return RealDevicesListed(rig.owner); }, std::chrono::seconds(5)));
    auto flood = Flood({"--macs", std::to_string(kCap + 500), "--duplicates", "500", "--rate", "20000"});
    ASSERT_TRUE(ServeUntilSettled(rig, flood, std::chrono::seconds(60))) << "the search did not settle";
    const testing::CommandResult sent = flood.get();
    ASSERT_EQ(sent.status, 0) << sent.out << sent.err;

    EXPECT_EQ(rig.owner.List().TopLevelRows().size(), kCap);
    // DeviceCount is an int, so the cap is cast to compare.
    EXPECT_EQ(rig.owner.DeviceCount(), static_cast<int>(kCap));
    EXPECT_EQ(watch.mostDevices, kCap);
    EXPECT_EQ(watch.fullNotices, 1);
    ExpectRealDevicesRight(rig);
    rig.Stop();
}

TEST_F(DiscoveryUnderFlood, CommandLineSearchSaysOnceThatTheListIsFull)
{
    constexpr std::size_t kCap = DeviceListOwner::kMaxDeviceRows;
    lab->LeaveHost();
    const std::string cli = lab->InstallCli();
    // The search runs on its own thread for 4 seconds while this thread waits one second for it to
    // listen and then floods with cap + 300 devices.
    auto search = std::async(std::launch::async, [&] {
        return lab->RunInHost({cli, "search", "--wait", "4", "--format", "json"});
    });
    // Once the search listens: more forged devices than the list holds.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    auto flood = Flood({"--macs", std::to_string(kCap + 300), "--rate", "20000"});
    const testing::CommandResult sent = flood.get();
    ASSERT_EQ(sent.status, 0) << sent.out << sent.err;
    const testing::CommandResult listed = search.get();
    ASSERT_EQ(listed.status, 0) << listed.err;

    const std::string message = "quillon-cli: " + DeviceListOwner::ListFullMessage() + "\n";
    std::size_t told = 0;
    // Each match is searched again from at + 1, so every occurrence of the notice line on standard
    // error is counted. Exactly one is expected.
    for (std::size_t at = listed.err.find(message); at != std::string::npos;
         at = listed.err.find(message, at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << listed.err;
    const nlohmann::json document = nlohmann::json::parse(listed.out);
    // The JSON list holds exactly the cap, and the real devices' serials are still among its rows.
    EXPECT_EQ(document["devices"].size(), kCap);
    std::set<std::string> serials;
    for (const auto& row : document["devices"])
        serials.insert(row["serial"].get<std::string>());
    for (const RealDevice& device : kCameras)
        EXPECT_EQ(serials.count(device.serial), 1u) << device.serial;
    EXPECT_EQ(serials.count(kRecorder.serial), 1u);
}

} // namespace
} // namespace quillon
