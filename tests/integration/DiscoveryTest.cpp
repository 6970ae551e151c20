// A search against a simulated fleet in a private lab: cameras in and out of the adapter's
// subnet, broadcast and unicast answers, an encoder, recorders, an address conflict and a
// device whose firmware is not ours.
#include "support/Lab.h"
#include "support/SearchRig.h"

#include "app/StringCatalogue.h"
#include "devices/TaskStatus.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace quillon {
namespace {

using testing::Lab;
using testing::SearchRig;

nlohmann::json MixedFleet()
{
    using nlohmann::json;
    // Every camera shares this firmware, model, serial1 and single multicast address. Callers vary
    // only the address, the MAC and serial2, and entries patch extra keys onto the returned
    // object.
    const auto camera = [](const char* address, const char* mac, const char* serial) {
        return json{{"kind", "camera"},    {"address", address},
                    {"mac", mac},          {"firmware", "R2K-T7Q-K3-V2.1.4"},
                    {"model", "IPC-2100"}, {"serial1", "S"},
                    {"serial2", serial},   {"multicast", "239.0.1.1"}};
    };
    json devices = json::array();
    devices.push_back(camera("192.168.0.101", "00:1A:2B:00:00:01", "CAM-01"));
    // This camera sits outside the adapter's 192.168.0.x subnet and serves HTTP on 8080. The test
    // expects it listed at its own address, with port 8080 recorded for it.
    json otherSubnet = camera("192.168.5.20", "00:1A:2B:00:00:02", "CAM-02");
    otherSubnet["http_port"] = 8080;
    devices.push_back(otherSubnet);
    // The "answer": "unicast" knob tells devsim how this camera replies. The test only checks that
    // its row still shows 192.168.0.103.
    json unicast = camera("192.168.0.103", "00:1A:2B:00:00:03", "CAM-03");
    unicast["answer"] = "unicast";
    devices.push_back(unicast);
    // The encoder has four channels, each with its own multicast address. The test expects one
    // device row with four child rows, and the device row shows the first address.
    devices.push_back({{"kind", "encoder"},
                       {"address", "192.168.0.110"},
                       {"mac", "00:1A:2B:00:00:10"},
                       {"firmware", "R5K-110-K3-V3.0.2"},
                       {"model", "VE-4"},
                       {"serial1", "E"},
                       {"serial2", "ENC-10"},
                       {"channels", 4},
                       {"multicast", json::array({"239.1.0.1", "239.1.0.2", "239.1.0.3", "239.1.0.4"})}});
    devices.push_back({{"kind", "recorder"},
                       {"address", "192.168.0.120"},
                       {"mac", "00:1A:2B:00:00:20"},
                       {"firmware", "XNR-K3-V1.2.0"},
                       {"model", "NR-16"},
                       {"serial", "NR-20"},
                       {"name", "Store"},
                       {"http_port", 81}});
    // This second recorder has a different root ("ENR") and "upgradable": "False". The test
    // expects both recorders to get URL logins, and this one's tick box to be disabled.
    devices.push_back({{"kind", "recorder"},
                       {"address", "192.168.0.121"},
                       {"mac", "00:1A:2B:00:00:21"},
                       {"firmware", "ENR-K3-V1.0.0"},
                       {"model", "NR-8"},
                       {"serial", "NR-21"},
                       {"name", "Office"},
                       {"root", "ENR"},
                       {"upgradable", "False"}});
    devices.push_back(camera("192.168.0.150", "00:1A:2B:00:00:50", "CAM-50"));
    devices.push_back(camera("192.168.0.150", "00:1A:2B:00:00:51", "CAM-51"));
    // This camera's firmware string lacks the "K3" segment that every other entry carries. The
    // tests expect it never to appear in the list.
    json foreign = camera("192.168.0.160", "00:1A:2B:00:00:60", "CAM-60");
    foreign["firmware"] = "R2K-T7Q-V1.0";
    devices.push_back(foreign);
    return {{"devices", devices}};
}

// The nine fleet entries give eight device rows. The encoder's four channel rows bring the full
// row count to 12.
constexpr std::size_t kDeviceRows = 8; // the foreign camera is dropped
constexpr std::size_t kAllRows = kDeviceRows + 4;

class DiscoveryInLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so a skipped test never builds a Lab.
        if (!testing::RunningAsRoot())
            GTEST_SKIP() << "the lab needs root to create network namespaces";
        // English is set before anything runs, so status and header texts can be compared with
        // literal strings.
        SetLanguage(kLanguageEnglish);
        lab = std::make_unique<Lab>();
        lab->StartFleet(MixedFleet());
        lab->EnterHost();
    }
    void TearDown() override { lab.reset(); }

    // Keys the top-level rows by their Serial cell text, with a missing cell mapped to "". A
    // duplicate serial overwrites the earlier entry, so checking that the map has kDeviceRows
    // entries also shows all serials are distinct.
    std::map<std::string, const DeviceRecord*> DevicesBySerial(const DeviceListOwner& owner)
    {
        std::map<std::string, const DeviceRecord*> rows;
        for (const DeviceKey key : owner.List().TopLevelRows())
            rows[owner.List().GetCellText(key, ColumnId::Serial).value_or("")] = owner.List().Find(key);
        return rows;
    }

    std::unique_ptr<Lab> lab;
};

TEST_F(DiscoveryInLab, BasicSearchListsTheFleet)
{
    SearchRig rig(lab->Folder());
    rig.search.StartSearch(false, lab->AdapterAddress());
    // Waits for two things: all 12 rows, and exactly two blocked records. Counting rows alone
    // could pass before the conflicting pair has been marked.
    const auto complete = [&] {
        const DeviceList& list = rig.owner.List();
        std::size_t blocked = 0;
        for (const auto& [key, record] : list.Rows())
            blocked += record.blocked;
        return list.Rows().size() == kAllRows && blocked == 2;
    };
    ASSERT_TRUE(rig.ServeUntil(complete, std::chrono::seconds(5)))
        << rig.owner.List().Rows().size() << " rows";
    // Nothing more arrives: the foreign camera stays out.
    rig.ServeUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(rig.owner.List().Rows().size(), kAllRows);
    // DeviceCount counts device rows only, 8, while Rows() also holds the four channel rows, 12.
    EXPECT_EQ(rig.owner.DeviceCount(), static_cast<int>(kDeviceRows));

    const DeviceList& list = rig.owner.List();
    auto rows = DevicesBySerial(rig.owner);
    ASSERT_EQ(rows.size(), kDeviceRows);
    // cells[0] holds the address that was shown.
    EXPECT_EQ(rows["CAM-02"]->cells[0], "192.168.5.20");  // another subnet, by broadcast
    EXPECT_EQ(rows["CAM-03"]->cells[0], "192.168.0.103"); // by unicast
    EXPECT_EQ(rig.ports.Get("192.168.5.20"), 8080);
    EXPECT_EQ(rig.ports.Get("192.168.0.120"), 81);
    // Entry .101 sets no http_port, and PortOf gives 80 for it. Get is used only for the addresses
    // given explicit ports.
    EXPECT_EQ(rig.ports.PortOf("192.168.0.101"), 80);

    // The serial column orders the list.
    std::vector<std::string> serials;
    for (const DeviceKey key : list.TopLevelRows())
        serials.push_back(list.GetCellText(key, ColumnId::Serial).value_or(""));
    EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));

    // One device row for the encoder, its four channels under it, channel 1's multicast shown.
    const DeviceRecord& encoder = *rows["ENC-10"];
    ASSERT_EQ(encoder.children.size(), 4u);
    // CellIndexOf maps a column to its index in a device row's cells. On the device row the
    // multicast shown is channel 1's 239.1.0.1.
    EXPECT_EQ(encoder.cells[CellIndexOf(ColumnId::Multicast, false)], "239.1.0.1");
    for (std::size_t i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(list.CellText(encoder.children[i], 0), n + " - 192.168.0.110");
        EXPECT_EQ(list.GetCellText(encoder.children[i], ColumnId::Multicast), "239.1.0." + n);
    }

    // Recorders: both roots understood, web login by URL, the non-upgradable one not tickable.
    EXPECT_TRUE(rows["NR-20"]->checkBoxEnabled);
    EXPECT_FALSE(rows["NR-21"]->checkBoxEnabled);
    // UrlLogins is keyed by address, so each recorder must appear exactly once.
    EXPECT_EQ(rig.owner.UrlLogins().count("192.168.0.120"), 1u);
    EXPECT_EQ(rig.owner.UrlLogins().count("192.168.0.121"), 1u);

    // Two devices on one address: both listed, both blocked with the conflict status.
    for (const char* serial : {"CAM-50", "CAM-51"}) {
        EXPECT_TRUE(rows[serial]->blocked) << serial;
        EXPECT_EQ(rows[serial]->statusId, TaskStatus::AddressConflict) << serial;
        // FindRow takes both the address and the MAC, because the address alone is shared by the
        // conflicting pair.
        const DeviceKey key =
            rig.owner.FindRow(rows[serial]->cells[0], rows[serial]->cells[CellIndexOf(ColumnId::Mac, false)]);
        EXPECT_EQ(rig.owner.List().GetCellText(key, ColumnId::Status),
                  "The device IP address is conflict with another devices");
    }
    EXPECT_FALSE(rows["CAM-01"]->blocked);

    // The search left its list: a header and one line per device row, in UTF-16.
    rig.search.Export().Flush();
    std::ifstream csv(rig.search.Export().FilePath(), std::ios::binary);
    std::stringstream bytes;
    bytes << csv.rdbuf();
    std::string text;
    // Keeps the first byte of each two-byte unit, which is enough for the ASCII text compared
    // below. The i + 1 < size bound skips a trailing odd byte.
    for (std::size_t i = 0; i + 1 < bytes.str().size(); i += 2)
        text += bytes.str()[i];
    // Nine newlines means a header plus one line per device row; the four channel rows are not
    // written.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(kDeviceRows + 1));
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "IP Address,Serial No.,MAC Address,FW Version,Model,Multicast IP");
    // The values appear in the header's column order, with the camera's single multicast address
    // last.
    EXPECT_NE(text.find("192.168.5.20,CAM-02,00:1A:2B:00:00:02,R2K-T7Q-K3-V2.1.4,IPC-2100,239.0.1.1\n"),
              std::string::npos);
}

TEST_F(DiscoveryInLab, SecondSearchStartsFromAnEmptyList)
{
    SearchRig rig(lab->Folder());
    rig.search.StartSearch(false, lab->AdapterAddress());
    ASSERT_TRUE(
        rig.ServeUntil([&] { return rig.owner.List().Rows().size() == kAllRows; }, std::chrono::seconds(5)));
    // This key, taken from the first search, is checked after the second search.
    const DeviceKey firstSearchKey = rig.owner.List().TopLevelRows().front();

    // Starting again empties the list at once, before any answer is served.
    rig.search.StartSearch(false, lab->AdapterAddress());
    EXPECT_TRUE(rig.owner.List().Rows().empty());
    EXPECT_EQ(rig.owner.DeviceCount(), 0);
    ASSERT_TRUE(
        rig.ServeUntil([&] { return rig.owner.List().Rows().size() == kAllRows; }, std::chrono::seconds(5)));
    rig.ServeUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(rig.owner.List().Rows().size(), kAllRows);
    EXPECT_EQ(rig.owner.DeviceCount(), static_cast<int>(kDeviceRows));
    // A row from the earlier search can no longer be looked up by its key.
    EXPECT_FALSE(rig.owner.List().Find(firstSearchKey));
    EXPECT_EQ(DevicesBySerial(rig.owner).size(), kDeviceRows);
}

// Datagrams of the wrong length are dropped whole, a recorder text too long for the receive
// buffer too; an address-assignment reply is handed over as it is and marks its device.
TEST_F(DiscoveryInLab, DatagramsAreTakenByTheirLengthOnly)
{
    SearchRig rig(lab->Folder());
    rig.search.StartSearch(false, lab->AdapterAddress());
    ASSERT_TRUE(
        rig.ServeUntil([&] { return rig.owner.List().Rows().size() == kAllRows; }, std::chrono::seconds(5)));
    // A key of 0 means CAM-01 was not found. The ASSERT_NE below stops the test in that case.
    DeviceKey camera = 0;
    for (const DeviceKey key : rig.owner.List().TopLevelRows()) {
        if (rig.owner.List().GetCellText(key, ColumnId::Serial) == "CAM-01")
            camera = key;
    }
    ASSERT_NE(camera, 0u);
    // Ticking CAM-01 sets up the camera that the 228-byte reply, carrying CAM-01's MAC at offset
    // 12, should mark.
    rig.owner.SetTicked(camera, true);

    // From a LAN address to the adapter's ports: the answers of a device that is not listed
    // yet, at 267 and 269 bytes, an oversized recorder text whose first 511 bytes would be
    // complete, and a 228-byte reply for the ticked camera.
    const char* sender = R"(
import socket, struct
def reply(address, serial):
    b = bytearray(268)
    for offset, text in ((44, address), (92, "00:1A:2B:00:00:99"), (128, "R2K-T7Q-K3-V9"), (192, serial)):
        b[offset:offset + len(text)] = text.encode()
    return bytes(b)
def send(port, data):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("192.168.0.101", 0))
    s.sendto(data, ("192.168.0.1", port))
recorder = ("<XNR><IP>192.168.0.98</IP><MAC>00:1A:2B:00:00:98</MAC><Model>M</Model><HttpPort>80</HttpPort>"
            "<SysName>S</SysName><Firmware>NR-K3</Firmware><Serial>LONG</Serial></XNR>").encode()
send(6005, reply("192.168.0.99", "SHORT")[:267])
send(6005, reply("192.168.0.99", "LONG") + b"x")
send(2900, recorder + b" " * (600 - len(recorder)))
assign = bytearray(228)
assign[0:4] = b"ZYLo"
assign[4:8] = struct.pack("<I", 2)
assign[12:29] = b"00:1A:2B:00:00:01"
send(6005, bytes(assign))
)";
    // The script sends from CAM-01's LAN address. It sends the 268-byte answer layout cut to 267
    // bytes and grown to 269, a recorder text padded to 600 bytes, and the 228-byte reply. The
    // ASSERT_EQ on its exit status ensures every datagram was sent.
    const testing::CommandResult sent = lab->RunInLan({"/usr/bin/python3", "-c", sender});
    ASSERT_EQ(sent.status, 0) << sent.err;
    ASSERT_TRUE(
        rig.ServeUntil([&] { return rig.owner.List().Find(camera)->blocked; }, std::chrono::seconds(3)));
    rig.ServeUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(rig.owner.List().Rows().size(), kAllRows);
    EXPECT_EQ(rig.owner.FindRow("192.168.0.99", "00:1A:2B:00:00:99"), 0u);
    EXPECT_EQ(rig.owner.FindRow("192.168.0.98", "00:1A:2B:00:00:98"), 0u);
}

TEST_F(DiscoveryInLab, NothingIsHeardFromAnAdapterThatIsNotThere)
{
    SearchRig rig(lab->Folder());
    rig.search.StartSearch(false, "192.168.0.99");
    rig.ServeUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(rig.owner.List().Rows().empty());
}

TEST_F(DiscoveryInLab, CommandLineSearchPrintsTheList)
{
    // The lab leaves the host namespace, and each command line is then run inside it through
    // RunInHost.
    lab->LeaveHost();
    const auto json = lab->RunInHost({QUILLON_CLI, "search", "--wait", "1.5", "--format", "json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["mode"], "basic");
    EXPECT_EQ(document["adapter"], "192.168.0.1");
    ASSERT_EQ(document["devices"].size(), kDeviceRows);
    std::size_t blocked = 0;
    for (const auto& row : document["devices"]) {
        blocked += row["blocked"].get<bool>();
        if (row["serial"] == "ENC-10") {
            ASSERT_EQ(row["channels"].size(), 4u);
            // The channels array is zero-based, so index 2 is channel 3, with its multicast
            // 239.1.0.3.
            EXPECT_EQ(row["channels"][2]["channel"], 3);
            EXPECT_EQ(row["channels"][2]["multicast"], "239.1.0.3");
            EXPECT_EQ(row["multicast"], "239.1.0.1");
        }
        if (row["blocked"].get<bool>()) {
            EXPECT_EQ(row["status_id"], 517);
            EXPECT_EQ(row["status"], "The device IP address is conflict with another devices");
        }
    }
    EXPECT_EQ(blocked, 2u);

    const auto table = lab->RunInHost({QUILLON_CLI, "search", "--wait", "1"});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("IP Address"), std::string::npos);
    // The text table lists channel rows beneath their device, indented by two spaces.
    EXPECT_NE(table.out.find("  1 - 192.168.0.110"), std::string::npos);
    EXPECT_NE(table.out.find("Total: 8"), std::string::npos);

    const auto csv = lab->RunInHost({QUILLON_CLI, "search", "--wait", "1", "--format", "csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The command line's CSV has 13 lines, a header plus all 12 rows including channels. The
    // search's own export has only 9.
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), static_cast<long>(kAllRows + 1));

    const auto wrongAdapter = lab->RunInHost({QUILLON_CLI, "search", "--adapter", "10.9.9.9"});
    // An unknown adapter exits with status 2 and a single-line error that names the available
    // adapter 192.168.0.1.
    EXPECT_EQ(wrongAdapter.status, 2);
    EXPECT_NE(wrongAdapter.err.find("192.168.0.1"), std::string::npos) << wrongAdapter.err;
    EXPECT_EQ(std::count(wrongAdapter.err.begin(), wrongAdapter.err.end(), '\n'), 1);
}

} // namespace
} // namespace quillon
