// What quillon-cli prints, without a lab: the device list as table, CSV and JSON, and the plan
// of an address change's dry run.
#include "cli/ListOutput.h"
#include "cli/PlanOutput.h"

#include "ListObserver.h"

#include "address/AddressValidation.h"

#include "app/StringCatalogue.h"
#include "devices/TaskStatus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quillon::cli {
namespace {

using nlohmann::json;

DeviceInfo Report(const std::string& address, const std::string& mac, const std::string& serial,
                  const std::string& firmware = "R2K-T7Q-K3-V2.1.4", int channel = 0)
{
    DeviceInfo info;
    info[DeviceInfo::Address] = address;
    info[DeviceInfo::Mac] = mac;
    info[DeviceInfo::Serial] = serial;
    info[DeviceInfo::Firmware] = firmware;
    info[DeviceInfo::Model] = "IPC, outdoor"; // a comma: quoted in CSV
    if (channel) {
        info[DeviceInfo::ChannelLabel] = std::to_string(channel) + " - " + address;
        info[DeviceInfo::ChannelMacLabel] = std::to_string(channel) + " - " + mac;
    }
    return info;
}

// SetUp builds a list of three devices: a camera, an encoder, and a device reported with an
// address conflict. The encoder's channel reports for 2 and then 1 arrive after its own report,
// and the camera is set to Success and ticked.
class OutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        // The list starts in the mode that the JSON later reports as "basic". MergeDeviceInfo
        // returns each row's key, which later calls use to tick rows and set their statuses.
        owner.BeginSearch(false);
        camera = owner.MergeDeviceInfo(Report("192.168.0.30", "00:1A:2B:00:00:30", "B-CAM"), 0);
        encoder =
            owner.MergeDeviceInfo(Report("192.168.0.40", "00:1A:2B:00:00:40", "A-ENC", "R5K-110-K3"), 0);
        // The same serial and MAC with a channel become channel rows under the encoder, not new
        // devices, as the two channels in the JSON show.
        owner.MergeDeviceInfo(Report("192.168.0.40", "00:1A:2B:00:00:40", "A-ENC", "R5K-110-K3", 2), 0);
        owner.MergeDeviceInfo(Report("192.168.0.40", "00:1A:2B:00:00:40", "A-ENC", "R5K-110-K3", 1), 0);
        // The conflict status passed at merge time is what makes this row blocked in every output.
        conflict = owner.MergeDeviceInfo(Report("192.168.0.151", "00:1A:2B:00:01:51", "C-CAM"),
                                         TaskStatus::AddressConflict);
        owner.SetStatus(camera, TaskStatus::Success);
        owner.SetTicked(camera, true);
    }
    // Tests switch the language, so TearDown puts English back for the tests that follow.
    void TearDown() override { SetLanguage(kLanguageEnglish); }

    std::string Print(OutputFormat format)
    {
        std::ostringstream out;
        // The adapter text passed here is what the JSON reports as "adapter".
        PrintDeviceList(out, owner, "192.168.0.1", format);
        return out.str();
    }

    DeviceListOwner owner;
    DeviceKey camera = 0, encoder = 0, conflict = 0;
};

TEST_F(OutputTest, JsonIsTheStableShapeInListOrderWithEnglishStatuses)
{
    SetLanguage(1028); // the statuses of scripts stay English whatever the language
    const json document = json::parse(Print(OutputFormat::Json));
    EXPECT_EQ(document["mode"], "basic");
    EXPECT_EQ(document["adapter"], "192.168.0.1");
    const json& devices = document["devices"];
    // Only top-level devices are counted here; the encoder's two channel rows sit under its
    // "channels".
    ASSERT_EQ(devices.size(), 3u);
    // Ordered by serial number, as the list is.
    EXPECT_EQ(devices[0]["serial"], "A-ENC");
    EXPECT_EQ(devices[1]["serial"], "B-CAM");
    EXPECT_EQ(devices[2]["serial"], "C-CAM");
    const json& cameraRow = devices[1];
    EXPECT_EQ(cameraRow["key"], camera);
    EXPECT_EQ(cameraRow["status_id"], TaskStatus::Success);
    EXPECT_EQ(cameraRow["status"], "Success");
    EXPECT_EQ(cameraRow["ticked"], true);
    EXPECT_EQ(cameraRow["camera_name"], ""); // no such column in Basic Search: the empty text
    EXPECT_FALSE(cameraRow.contains("channel"));
    const json& channels = devices[0]["channels"];
    ASSERT_EQ(channels.size(), 2u);
    // Channel rows of equal serial numbers keep their arrival order in Basic Search.
    EXPECT_EQ(channels[0]["channel"], 2);
    EXPECT_EQ(channels[1]["address"], "1 - 192.168.0.40");
    // A channel row carries an empty channels array of its own.
    EXPECT_TRUE(channels[0]["channels"].empty());
    EXPECT_EQ(devices[2]["blocked"], true);
    EXPECT_EQ(devices[2]["status"], "The device IP address is conflict with another devices");
    // Every field is present in every row, even those left empty in this mode.
    for (const char* field : {"key", "address", "serial", "camera_name", "mac", "firmware", "model",
                              "multicast", "status_id", "status", "blocked", "ticked", "details", "channels"})
        EXPECT_TRUE(cameraRow.contains(field)) << field;
}

TEST_F(OutputTest, CsvHasOneLinePerRowInDisplayOrderAndQuotesWhatWouldBreakIt)
{
    std::istringstream lines(Print(OutputFormat::Csv));
    std::vector<std::string> read;
    for (std::string line; std::getline(lines, line);)
        read.push_back(line);
    // A header plus five rows: the encoder, its channels 2 and 1, the camera, and the conflicting
    // device. Channel rows are flattened and carry their parent's key and their channel number.
    ASSERT_EQ(read.size(), 1u + 5u);
    EXPECT_EQ(read[0],
              "key,parent_key,channel,address,serial,camera_name,mac,firmware,model,multicast,status_id,"
              "status,blocked,ticked");
    EXPECT_EQ(read[1].substr(0, read[1].find(',')), std::to_string(encoder));
    EXPECT_NE(read[2].find("," + std::to_string(encoder) + ",2,2 - 192.168.0.40,"), std::string::npos)
        << read[2];
    EXPECT_NE(read[4].find(",\"IPC, outdoor\","), std::string::npos) << read[4];
    // The last four columns are status_id 508 (TaskStatus::Success), status, blocked 0 and ticked
    // 1.
    EXPECT_TRUE(read[4].ends_with(",508,Success,0,1")) << read[4];
}

TEST_F(OutputTest, TableShowsTheGridsColumnsInTheCurrentLanguage)
{
    SetLanguage(1028);
    const std::string table = Print(OutputFormat::Table);
    EXPECT_NE(table.find(LoadUiString(ColumnId::Serial)), std::string::npos) << table;
    // The table indents channel rows by five spaces, marks blocked rows with "*", and ends with
    // text 569 followed by the count of top-level devices, here 3.
    EXPECT_NE(table.find("\n     1 - 192.168.0.40"), std::string::npos) << table; // channel rows indented
    EXPECT_NE(table.find("\n*  192.168.0.151"), std::string::npos) << table;      // blocked rows marked
    EXPECT_NE(table.find(LoadUiString(TaskStatus::Success)), std::string::npos) << table;
    EXPECT_TRUE(table.ends_with(LoadUiString(569) + " 3  (* blocked)\n")) << table;
}

TEST_F(OutputTest, DryRunPlanFollowsTheAllocationAndChangesNothing)
{
    // Two ticked devices: the camera, ticked in SetUp, and the encoder.
    owner.SetTicked(encoder, true);
    std::vector<int> statuses;
    // Records any status change on the list, so the test can show that a dry run sets none.
    const testing::ListObserver watch(owner, [&](DeviceKey, int status) { statuses.push_back(status); });
    AddressChange change(nullptr);
    // This sender fails the test if it is ever called, so Prepare and Plan must not send anything.
    change.SetSender([](const AssignmentBatch&) {
        ADD_FAILURE() << "a dry run sent datagrams";
        return std::vector<std::string>();
    });
    AddressChangeFields fields;
    fields.adapterText = "192.168.0.1";
    fields.dynamic = false;
    fields.start = 0xC0A80096; // .150; .151 is listed, so the second device gets .152
    // Prepare returns 0 when it accepts the fields, and Plan then holds one entry per ticked
    // device.
    ASSERT_EQ(change.Prepare(owner, fields, {"admin", "739154"}), 0);

    std::ostringstream json;
    PrintAddressPlan(json, change.Plan(), OutputFormat::Json);
    const auto plan = nlohmann::json::parse(json.str());
    // The plan's netmask and gateway are filled in even though the fields set neither.
    EXPECT_EQ(plan["mode"], "static");
    EXPECT_EQ(plan["sent"], false);
    ASSERT_EQ(plan["devices"].size(), 2u);
    // In ticked (key) order: the camera was listed first.
    EXPECT_EQ(plan["devices"][0], (nlohmann::json{{"mac", "00:1A:2B:00:00:30"},
                                                  {"address", "192.168.0.30"},
                                                  {"new_address", "192.168.0.150"},
                                                  {"netmask", "255.255.255.0"},
                                                  {"gateway", "192.168.0.254"}}));
    EXPECT_EQ(plan["devices"][1]["new_address"], "192.168.0.152");

    std::ostringstream csv;
    PrintAddressPlan(csv, change.Plan(), OutputFormat::Csv);
    EXPECT_EQ(csv.str(), "mac,address,new_address,netmask,gateway\n"
                         "00:1A:2B:00:00:30,192.168.0.30,192.168.0.150,255.255.255.0,192.168.0.254\n"
                         "00:1A:2B:00:00:40,192.168.0.40,192.168.0.152,255.255.255.0,192.168.0.254\n");

    // Prepare is called again with the same fields but dynamic set to true, and the plan is
    // rebuilt.
    fields.dynamic = true;
    ASSERT_EQ(change.Prepare(owner, fields, {"admin", "739154"}), 0);
    std::ostringstream table;
    PrintAddressPlan(table, change.Plan(), OutputFormat::Table);
    // In dynamic mode the New address column reads DHCP, and the netmask and gateway columns are
    // left empty.
    EXPECT_EQ(table.str(), "MAC                Address       New address  Netmask  Gateway\n"
                           "00:1A:2B:00:00:30  192.168.0.30  DHCP\n"
                           "00:1A:2B:00:00:40  192.168.0.40  DHCP\n"
                           "2 devices; dry run, nothing was sent\n");

    // The checks of a real change refuse as they would: too few addresses left in the subnet.
    fields.dynamic = false;
    fields.start = 0xC0A800FE; // .254 is the gateway, .255 the last host
    // A refused Prepare returns the warning instead of 0.
    EXPECT_EQ(change.Prepare(owner, fields, {"admin", "739154"}), AddressWarning::NotEnoughAddresses);
    // Neither the accepted nor the refused Prepare changed a status or blocked a row in the list.
    EXPECT_TRUE(statuses.empty());
    EXPECT_FALSE(owner.List().Find(camera)->blocked);
}

} // namespace
} // namespace quillon::cli
