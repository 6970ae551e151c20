// Devices asked over HTTP in a lab: the result codes of every kind of answer, Basic and
// Digest authentication, the information query of Advanced Search, and devices added by
// hand with the command-line tool.
#include "support/Lab.h"
#include "support/SearchRig.h"

#include "app/IniFile.h"
#include "app/StringCatalogue.h"
#include "cgi/DeviceInfoQuery.h"
#include "cgi/HttpGet.h"
#include "devices/TaskStatus.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace quillon {
namespace {

using nlohmann::json;
using testing::Lab;
using testing::SearchRig;

// Builds the fleet entry of one camera, deriving its name ("Cam " + serial) and OEM serial ("OEM-"
// + serial) from the serial, so each device's answers can be told apart. The information query
// test expects the record's Model and Serial to come from the OEM fields, for example "OEM-2100"
// and "OEM-BASIC" for 192.168.0.101.
json Camera(const char* address, const char* mac, const char* serial)
{
    return {{"kind", "camera"},
            {"address", address},
            {"mac", mac},
            {"firmware", "R2K-T7Q-K3-V2.1.4"},
            {"model", "IPC-2100"},
            {"serial1", "S"},
            {"serial2", serial},
            {"name", std::string("Cam ") + serial},
            {"multicast", "239.0.1.1"},
            {"oem_model", "OEM-2100"},
            {"oem_serial", std::string("OEM-") + serial}};
}

// Devices that answer discovery, and (discovery off) devices beyond a router.
json Fleet()
{
    // The first three devices answer discovery. The Digest camera's password is "s3cret", so
    // requests made with the empty starting credentials are refused until the test sets
    // admin/s3cret.
    json devices = json::array();
    devices.push_back(Camera("192.168.0.101", "00:1A:2B:00:01:01", "BASIC"));
    json digest = Camera("192.168.0.102", "00:1A:2B:00:01:02", "DIGEST");
    digest["auth"] = "digest";
    digest["password"] = "s3cret";
    devices.push_back(digest);
    json encoder = {{"kind", "encoder"},
                    {"address", "192.168.0.110"},
                    {"mac", "00:1A:2B:00:01:10"},
                    {"firmware", "R5K-110-K3-V3.0.2"},
                    {"model", "VE-4"},
                    {"serial2", "ENC"},
                    {"name", "Gate"},
                    {"multicast", "239.1.0.1"}};
    devices.push_back(encoder);
    // Each faulty device starts as a plain camera with discovery off, so it is reached only by
    // address. update() merges the knobs last, so a knob can override any camera key, as http_port
    // does for FAR.
    const auto fault = [&](const char* address, const char* mac, const char* serial, json knobs) {
        json device = Camera(address, mac, serial);
        device["discovery"] = false;
        device.update(knobs);
        devices.push_back(device);
    };
    fault("192.168.0.121", "00:1A:2B:00:01:21", "ERROR", {{"http", "error"}});
    fault("192.168.0.122", "00:1A:2B:00:01:22", "BADACC", {{"http", "bad_account"}});
    fault("192.168.0.123", "00:1A:2B:00:01:23", "EMPTY", {{"http", "empty"}});
    fault("192.168.0.124", "00:1A:2B:00:01:24", "NOTFOUND", {{"http", "not_found"}});
    fault("192.168.0.125", "00:1A:2B:00:01:25", "SILENT", {{"http", "silent"}});
    fault("192.168.0.126", "00:1A:2B:00:01:26", "OFF", {{"http", "off"}});
    // A body of 3000 bytes overfills the reply buffer while one of 2047 fits exactly. The test
    // expects a result of 2047 from both and a cut flag only for the larger.
    fault("192.168.0.127", "00:1A:2B:00:01:27", "BIG", {{"system_info_size", 3000}});
    fault("192.168.0.128", "00:1A:2B:00:01:28", "EXACT", {{"system_info_size", 2047}});
    fault("192.168.0.129", "00:1A:2B:00:01:29", "TRICKLE", {{"http", "trickle"}});
    // FAR serves on 8080, which the first test enters in its port table. Without that entry a
    // request goes to port 80 and fails, as FARENC on 8081 shows.
    fault("10.20.0.5", "00:1A:2B:00:02:05", "FAR", {{"http_port", 8080}});
    // A copy of the discovering encoder moved beyond the router on port 8081. It is reached only
    // when the command-line tool adds it with that port.
    json farEncoder = encoder;
    farEncoder.update({{"address", "10.20.0.9"},
                       {"mac", "00:1A:2B:00:02:09"},
                       {"serial2", "FARENC"},
                       {"discovery", false},
                       {"http_port", 8081}});
    devices.push_back(farEncoder);
    fault("10.20.0.6", "00:1A:2B:00:02:06", "MOVED", json::object());
    return {{"devices", devices}};
}

class DeviceAccessInLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tests skip without root instead of failing. English is set so status texts can be
        // compared with English strings.
        if (!testing::RunningAsRoot())
            GTEST_SKIP() << "the lab needs root to create network namespaces";
        SetLanguage(kLanguageEnglish);
        lab = std::make_unique<Lab>(std::vector<std::string>{"192.168.0.1/24", "10.20.0.1/24"});
        lab->StartFleet(Fleet());
        // The test process enters the host side so direct HttpGet and search calls reach the lab.
        // The command-line test leaves it again and runs the tool through RunInHost.
        lab->EnterHost();
    }
    void TearDown() override { lab.reset(); }

    std::unique_ptr<Lab> lab;
};

TEST_F(DeviceAccessInLab, ResultCodesOfEveryKindOfAnswer)
{
    HttpPortTable ports;
    ports.Set("10.20.0.5", 8080);
    UserCredentials credentials;
    const DeviceAccess access{ports, credentials};
    const std::string info = "/cgi-bin/cmd/system?SYSTEM_INFO";
    struct Case
    {
        const char* address;
        long timeoutMs;
        // Success returns the body length, as 2047 for a 2047-byte body shows. Any positive
        // expected value therefore means "some length" and is not compared exactly.
        int result; // > 0 written as 1
        const char* bodyHolds;
    };
    const Case cases[] = {
        {"192.168.0.101", 5000, 1, "MAC Address = 00:1A:2B:00:01:01"},
        {"192.168.0.102", 5000, HttpResult::Refused, nullptr}, // Digest with the wrong password: 401
        {"192.168.0.121", 5000, HttpResult::ErrorReply, "ERROR"},
        {"192.168.0.122", 5000, HttpResult::Refused, "bad account/password"},
        {"192.168.0.123", 5000, HttpResult::EmptyBody, nullptr},
        {"192.168.0.124", 5000, HttpResult::Refused, nullptr},
        {"192.168.0.125", 1500, HttpResult::TransportFailed, nullptr}, // accepts, never answers
        {"192.168.0.126", 5000, HttpResult::TransportFailed, nullptr}, // no web server
        {"10.20.0.5", 5000, 1, "MAC Address = 00:1A:2B:00:02:05"},     // port 8080 from the table
        {"10.20.0.9", 5000, HttpResult::TransportFailed, nullptr}, // no port entry: port 80, nothing there
    };
    for (const Case& c : cases) {
        const HttpReply reply = HttpGet(access, c.address, info, kReplyBufferSize, c.timeoutMs);
        EXPECT_EQ(c.result > 0 ? reply.result > 0 : reply.result == c.result, true)
            << c.address << " gave " << reply.result;
        // Where a case names text, the body must contain it, even for ErrorReply and Refused
        // answers. A failure case naming none must leave the body empty.
        if (c.bodyHolds) {
            EXPECT_NE(reply.body.find(c.bodyHolds), std::string::npos) << c.address << ": " << reply.body;
        } else if (c.result <= 0) {
            EXPECT_TRUE(reply.body.empty()) << c.address << ": " << reply.body;
        }
    }

    // A body that fills the buffer exactly is whole; one byte more and it is cut.
    const HttpReply big = HttpGet(access, "192.168.0.127", info, kReplyBufferSize, 5000);
    // The cut body keeps exactly the 2047 bytes that fit, and result reports those bytes, not the
    // 3000 that were sent.
    EXPECT_EQ(big.result, 2047);
    EXPECT_EQ(big.body.size(), 2047u);
    EXPECT_TRUE(big.cut);
    const HttpReply exact = HttpGet(access, "192.168.0.128", info, kReplyBufferSize, 5000);
    EXPECT_EQ(exact.result, 2047);
    EXPECT_FALSE(exact.cut);

    // A byte a second never lets the receive time-out run out; the whole exchange's limit of
    // twice the time-out ends it instead of the answer's hundreds of seconds.
    const auto began = std::chrono::steady_clock::now();
    // With 1500 ms the exchange limit is 3000 ms. The 10-second bound leaves room on a loaded
    // machine while staying far below the trickle's full length.
    EXPECT_EQ(HttpGet(access, "192.168.0.129", info, kReplyBufferSize, 1500).result,
              HttpResult::TransportFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));

    credentials.Set("admin", "s3cret"); // the next request takes the edit
    // The Digest camera now accepts the edited password. The Basic camera refuses the same
    // credentials, and the trailing true makes the request use default credentials, which it
    // accepts.
    EXPECT_GT(HttpGet(access, "192.168.0.102", info, kReplyBufferSize, 5000).result, 0);
    EXPECT_EQ(HttpGet(access, "192.168.0.101", info, kReplyBufferSize, 5000).result, HttpResult::Refused);
    EXPECT_GT(HttpGet(access, "192.168.0.101", info, kReplyBufferSize, 5000, true).result,
              0); // default credentials
}

TEST_F(DeviceAccessInLab, InformationQueryFillsTheRecordPerChannel)
{
    // The port table is empty, so every query below uses port 80.
    HttpPortTable ports;
    UserCredentials credentials;
    const DeviceAccess access{ports, credentials};

    DeviceInfo camera;
    camera[DeviceInfo::Firmware] = "R2K-T7Q-K3-V2.1.4";
    // Firmware is filled in before the query as its input. The second argument is the channel: 0
    // for a camera, -1 for a whole encoder, n for its nth channel. A result of 0 means no report
    // flags were raised.
    EXPECT_EQ(QueryDeviceInfo(access, 0, "192.168.0.101", camera), 0u);
    EXPECT_EQ(camera[DeviceInfo::Address], "192.168.0.101");
    EXPECT_EQ(camera[DeviceInfo::Mac], "00:1A:2B:00:01:01");
    EXPECT_EQ(camera[DeviceInfo::CameraName], "Cam BASIC");
    EXPECT_EQ(camera[DeviceInfo::Model], "OEM-2100");
    EXPECT_EQ(camera[DeviceInfo::Serial], "OEM-BASIC");
    EXPECT_EQ(camera[DeviceInfo::Multicast], "239.0.1.1");
    EXPECT_FALSE(camera[DeviceInfo::Details].empty());
    EXPECT_EQ(camera[DeviceInfo::Details].find('\''), std::string::npos);
    EXPECT_TRUE(camera[DeviceInfo::ChannelLabel].empty());

    DeviceInfo whole;
    whole[DeviceInfo::Firmware] = "R5K-110-K3-V3.0.2";
    // The whole device gets no channel label and no camera name. Its ChannelMacLabel joins the
    // channel number -1 and the device MAC with " - ".
    EXPECT_EQ(QueryDeviceInfo(access, -1, "192.168.0.110", whole), 0u);
    EXPECT_TRUE(whole[DeviceInfo::ChannelLabel].empty());
    EXPECT_EQ(whole[DeviceInfo::ChannelMacLabel], "-1 - 00:1A:2B:00:01:10");
    EXPECT_TRUE(whole[DeviceInfo::CameraName].empty()); // no camera name query for the whole device

    DeviceInfo channel;
    channel[DeviceInfo::Firmware] = "R5K-110-K3-V3.0.2";
    EXPECT_EQ(QueryDeviceInfo(access, 3, "192.168.0.110", channel), 0u);
    EXPECT_EQ(channel[DeviceInfo::ChannelLabel], "3 - 192.168.0.110");
    EXPECT_EQ(channel[DeviceInfo::CameraName], "Gate");
    EXPECT_EQ(channel[DeviceInfo::Multicast], "239.1.0.3");

    struct Failure
    {
        const char* address;
        std::uint32_t flags;
    };
    // Each failure raises one flag. Digest with empty credentials gives AuthRefused, an error
    // reply gives ErrorReply, and no web server gives Unreachable. The Firmware given as input is
    // cleared in every case.
    for (const Failure& f :
         {Failure{"192.168.0.102", ReportFlag::AuthRefused}, Failure{"192.168.0.121", ReportFlag::ErrorReply},
          Failure{"192.168.0.126", ReportFlag::Unreachable}}) {
        DeviceInfo info;
        info[DeviceInfo::Firmware] = "R5K-110-K3";
        EXPECT_EQ(QueryDeviceInfo(access, 2, f.address, info), f.flags) << f.address;
        EXPECT_TRUE(info[DeviceInfo::Firmware].empty()) << f.address; // a failed channel loses its firmware
    }
}

TEST_F(DeviceAccessInLab, AdvancedSearchListsWhatTheDevicesSay)
{
    SearchRig rig(lab->Folder());
    // The first argument true asks for Advanced Search, which queries each found device for
    // information.
    rig.search.StartSearch(true, lab->AdapterAddress());
    // 3 + 4 counts the three discovering devices plus the encoder's four channel rows. Waiting
    // also for the finder to go idle ensures the queries have finished.
    const auto complete = [&] { return rig.owner.List().Rows().size() == 3 + 4 && !rig.finder.Busy(); };
    ASSERT_TRUE(rig.ServeUntil(complete, std::chrono::seconds(20))) << rig.owner.List().Rows().size();
    std::map<std::string, const DeviceRecord*> rows;
    const DeviceList& list = rig.owner.List();
    for (const DeviceKey key : list.TopLevelRows())
        rows[*list.GetCellText(key, ColumnId::Address)] = list.Find(key);

    const DeviceRecord& basic = *rows.at("192.168.0.101");
    EXPECT_EQ(basic.cells[CellIndexOf(ColumnId::CameraName, true)], "Cam BASIC");
    EXPECT_EQ(basic.cells[CellIndexOf(ColumnId::Model, true)], "OEM-2100");
    EXPECT_EQ(basic.cells[CellIndexOf(ColumnId::Serial, true)], "OEM-BASIC");
    EXPECT_TRUE(basic.hasDetails);
    EXPECT_FALSE(basic.detailsTip.empty());

    // The wrong password: the answer's data, status 538, not blocked.
    const DeviceRecord& refused = *rows.at("192.168.0.102");
    EXPECT_EQ(refused.statusId, TaskStatus::InfoAuthenticationFailed);
    const DeviceKey refusedKey =
        rig.owner.FindRow("192.168.0.102", refused.cells[CellIndexOf(ColumnId::Mac, true)]);
    EXPECT_EQ(rig.owner.List().GetCellText(refusedKey, ColumnId::Status),
              "Fail in authentication for querying device information");
    // The refused device keeps the model from its discovery answer, IPC-2100. The successful query
    // gave OEM-2100 instead.
    EXPECT_EQ(refused.cells[CellIndexOf(ColumnId::Model, true)], "IPC-2100");
    EXPECT_FALSE(refused.blocked);

    const DeviceRecord& encoder = *rows.at("192.168.0.110");
    ASSERT_EQ(encoder.children.size(), 4u);
    EXPECT_EQ(list.GetCellText(encoder.children[1], ColumnId::CameraName), "Gate");
    // children[1] is channel 2, so its multicast ends in .2.
    EXPECT_EQ(list.GetCellText(encoder.children[1], ColumnId::Multicast), "239.1.0.2");
    EXPECT_TRUE(list.Find(encoder.children[1])->hasDetails);
}

json RunCli(const Lab& lab, const std::string& cli, std::vector<std::string> arguments, int expectedStatus)
{
    // The tool path goes first and a one-second wait with JSON output last. Empty standard output
    // yields a null json.
    arguments.insert(arguments.begin(), cli);
    arguments.insert(arguments.end(), {"--wait", "1", "--format", "json"});
    const testing::CommandResult result = lab.RunInHost(arguments);
    EXPECT_EQ(result.status, expectedStatus) << result.err;
    return result.out.empty() ? json() : json::parse(result.out);
}

// Linear search by address. It returns a pointer into document, so the document must outlive its
// use, or nullptr when no row has that address.
const json* RowOf(const json& document, const std::string& address)
{
    for (const json& row : document["devices"]) {
        if (row["address"] == address)
            return &row;
    }
    return nullptr;
}

TEST_F(DeviceAccessInLab, DevicesAddedByHandAreRememberedAndQueriedAtEverySearch)
{
    lab->LeaveHost();
    // The tool runs in the host namespace through RunInHost after the test process leaves it.
    const std::string cli = lab->InstallCli();

    // A successful add takes the MAC from the device's answer and stores IP, MAC and HTTP port in
    // MANUAL_IP under the number 01.
    json added = RunCli(*lab, cli, {"add", "10.20.0.5", "8080"}, 0);
    const json* far = RowOf(added, "10.20.0.5");
    ASSERT_TRUE(far);
    EXPECT_EQ((*far)["status"], "Success");
    EXPECT_EQ((*far)["mac"], "00:1A:2B:00:02:05");
    IniFile settings = IniFile::Load(lab->SettingsFile());
    EXPECT_EQ(settings.Find("MANUAL_IP", "IP_01"), "10.20.0.5");
    EXPECT_EQ(settings.Find("MANUAL_IP", "MAC_01"), "00:1A:2B:00:02:05");
    EXPECT_EQ(settings.Find("MANUAL_IP", "HTTP_01"), "8080");

    // Leading zeros: each part is decimal (a resolver would read 010 as 8 and ask another host),
    // and the device is kept under its plain dotted quad.
    json zeros = RunCli(*lab, cli, {"add", "010.020.000.009", "8081"}, 0);
    ASSERT_TRUE(RowOf(zeros, "10.20.0.9"));
    EXPECT_EQ((*RowOf(zeros, "10.20.0.9"))["status"], "Success");
    EXPECT_EQ(IniFile::Load(lab->SettingsFile()).Find("MANUAL_IP", "IP_02"), "10.20.0.9");
    // A device that does not answer is shown as failed and not remembered.
    json failed = RunCli(*lab, cli, {"add", "10.20.0.77", "80"}, 1);
    ASSERT_TRUE(RowOf(failed, "10.20.0.77"));
    EXPECT_EQ((*RowOf(failed, "10.20.0.77"))["status"], "Failed");
    // Bad input: one line, nothing asked.
    const testing::CommandResult refused = lab->RunInHost({cli, "add", "10.1.2.255", "80", "--wait", "0"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("not an unicast IP address"), std::string::npos) << refused.err;

    // A remembered address now held by another device: its remembered MAC, status 541.
    settings = IniFile::Load(lab->SettingsFile());
    settings.WriteString("MANUAL_IP", "IP_03", "10.20.0.6");
    settings.WriteString("MANUAL_IP", "MAC_03", "00:1A:2B:99:99:99");
    settings.WriteString("MANUAL_IP", "HTTP_03", "80");
    ASSERT_TRUE(settings.SaveAtomically(lab->SettingsFile()));

    json listed = RunCli(*lab, cli, {"search"}, 0);
    ASSERT_TRUE(RowOf(listed, "10.20.0.5"));
    EXPECT_EQ((*RowOf(listed, "10.20.0.5"))["status_id"], TaskStatus::ManualAdded);
    const json* farEncoder = RowOf(listed, "10.20.0.9");
    ASSERT_TRUE(farEncoder);
    EXPECT_EQ((*farEncoder)["status_id"], TaskStatus::ManualAdded);
    ASSERT_EQ((*farEncoder)["channels"].size(), 4u);
    // The fourth channel row of the remembered encoder is labelled with its channel number and
    // address.
    EXPECT_EQ((*farEncoder)["channels"][3]["address"], "4 - 10.20.0.9");
    const json* moved = RowOf(listed, "10.20.0.6");
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)["status_id"], TaskStatus::ManualFailed);
    EXPECT_EQ((*moved)["mac"], "00:1A:2B:99:99:99");
    EXPECT_TRUE((*moved)["blocked"].get<bool>());

    // Removing entry 01 renumbers the rest: the old 03 becomes 01, the old 02 keeps its place, and
    // no 03 is left.
    json removed = RunCli(*lab, cli, {"remove", "10.20.0.5"}, 0);
    EXPECT_FALSE(RowOf(removed, "10.20.0.5"));
    settings = IniFile::Load(lab->SettingsFile());
    EXPECT_EQ(settings.Find("MANUAL_IP", "IP_01"), "10.20.0.6"); // what is left, numbered from 01 again
    EXPECT_EQ(settings.Find("MANUAL_IP", "IP_02"), "10.20.0.9");
    EXPECT_FALSE(settings.Find("MANUAL_IP", "IP_03"));
}

} // namespace
} // namespace quillon
