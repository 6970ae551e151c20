// Search lists read back and compared: the CSV lists the program leaves in both modes and the
// JSON of search --format json, hand-made for moves, channels and a changed firmware.
#include "cli/SiteDiff.h"
#include "cli/CliSession.h"
#include "cli/CommandLine.h"
#include "cli/SiteList.h"

#include "TempFolder.h"

#include "app/CsvField.h"
#include "app/Utf16Text.h"
#include "tasks/SearchExport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace quillon::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class SiteListFiles : public ::testing::Test
{
protected:
    // A file as the program writes it: CSV lines in UTF-16 little endian, JSON as it is.
    std::string Write(const std::string& name, const std::string& text, bool utf16)
    {
        // Every file of one test lands in the same temporary folder, so names must differ within a
        // test or a later Write replaces an earlier file.
        const fs::path path = folder / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the path is returned; binary mode keeps the bytes as given, with no newline translation.
        std::ofstream(path, std::ios::binary) << (utf16 ? Utf16LittleEndian(text) : text);
        return path.string();
    }

    // quillon-cli's exit status and standard output for a command line.
    std::pair<int, std::string> Run(std::vector<std::string> arguments)
    {
        // The program name goes first, as in main's argv, so RunCommandLine finds its real
        // arguments from index 1 on.
        arguments.insert(arguments.begin(), "quillon-cli");
        // The pointers point into the strings of arguments, which stay alive and unchanged until
        // RunCommandLine returns.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        std::ostringstream out;
        // Everything the command prints to std::cout goes into out; the old buffer is put back
        // right after the call so that later output of the test program reaches the console again.
        std::streambuf* const saved = std::cout.rdbuf(out.rdbuf());
        const int status = RunCommandLine(static_cast<int>(argv.size()), argv.data());
        std::cout.rdbuf(saved);
        return {status, out.str()};
    }

    // temp is declared before folder, and members are initialised in declaration order, so temp
    // exists when folder reads its path.
    TempFolder temp{"quillon-diff"};
    const fs::path folder = temp.Path();
};

// Raw header lines for the tests that write list files by hand, bypassing SearchExport; the
// advanced one adds Camera Name after the serial number.
const std::string kBasicHeader = "IP Address,Serial No.,MAC Address,FW Version,Model,Multicast IP\n";
const std::string kAdvancedHeader =
    "IP Address,Serial No.,Camera Name,MAC Address,FW Version,Model,Multicast IP\n";

TEST_F(SiteListFiles, ReadsTheListsTheProgramWrites)
{
    // A basic CSV list as SearchExport writes it, with a quoted model, a CJK name and a name
    // that the export kept from a spreadsheet's formula.
    DeviceInfo gate;
    gate[DeviceInfo::Address] = "192.168.0.10";
    gate[DeviceInfo::Serial] = "SN10";
    // A leading '=', embedded quotes and CJK characters must all survive CSV quoting and the
    // UTF-16 round trip unchanged.
    gate[DeviceInfo::CameraName] = "=門口 \"east\"";
    gate[DeviceInfo::Mac] = "00:1A:2B:00:00:10";
    gate[DeviceInfo::Firmware] = "R2K-T7Q-K3-V2.1.4";
    gate[DeviceInfo::Model] = "IPC, outdoor";
    // Both calls are given true, so the header and the row carry the Camera Name column; the file
    // is written as UTF-16.
    const std::string advanced =
        Write("Quillon_261213094501.csv",
              SearchExport::HeaderLine(true) + SearchExport::DeviceLine(gate, true), true);
    const SiteList site = ReadSiteList(advanced);
    ASSERT_EQ(site.rows.size(), 1u);
    EXPECT_TRUE(site.advanced);
    // A CSV list holds no channel rows, so channelsRecorded stays false; DiffSites relies on this
    // flag.
    EXPECT_FALSE(site.channelsRecorded);
    EXPECT_EQ(site.rows[0].cameraName, "=門口 \"east\"");
    EXPECT_EQ(site.rows[0].model, "IPC, outdoor");
    EXPECT_EQ(site.rows[0].mac, "00:1A:2B:00:00:10");
    // The file holds no time, yet the expected year, hour and second match the name's digits 26,
    // 09 and 01.
    ASSERT_TRUE(site.searchedAt.has_value());
    std::tm local{};
    // The check is made in local time, so it holds in any time zone only if the name's time is
    // read as local time.
    localtime_r(&*site.searchedAt, &local);
    EXPECT_EQ(local.tm_year + 1900, 2026);
    EXPECT_EQ(local.tm_hour, 9);
    EXPECT_EQ(local.tm_sec, 1);

    // The JSON list: channel rows under their device, with its MAC and their number.
    const std::string jsonList =
        Write("list.json",
              json{{"mode", "basic"},
                   {"adapter", "192.168.0.1"},
                   {"devices",
                    json::array({json{{"address", "192.168.0.30"},
                                      {"mac", "00:1A:2B:00:00:30"},
                                      {"firmware", "R5K-110-K3-V3.0.2"},
                                      {"status", "Success"},
                                      {"blocked", true},
                                      {"channels", json::array({json{{"channel", 2},
                                                                     {"address", "2 - 192.168.0.30"},
                                                                     {"mac", "2 - 00:1A:2B:00:00:30"},
                                                                     {"multicast", "239.192.1.2"}}})}}})}}
                  .dump(),
              false);
    // One device with one channel gives two rows: the device first, then its channel.
    const SiteList fromJson = ReadSiteList(jsonList);
    EXPECT_EQ(fromJson.adapter, "192.168.0.1");
    ASSERT_EQ(fromJson.rows.size(), 2u);
    EXPECT_TRUE(fromJson.rows[0].blocked);
    EXPECT_EQ(fromJson.rows[0].status, "Success");
    // The channel row carries the device's MAC and address, without the "2 - " prefixes of the
    // JSON texts.
    EXPECT_EQ(fromJson.rows[1].channel, 2);
    EXPECT_EQ(fromJson.rows[1].mac, "00:1A:2B:00:00:30");
    EXPECT_EQ(fromJson.rows[1].address, "192.168.0.30");

    // What is not a search list is refused with the file's name.
    for (const auto& [name, text, utf16] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"other.csv", "a,b,c\n", true},
             {"short.csv", kBasicHeader + "192.168.0.1,SN\n", true},
             {"utf8.csv", kBasicHeader, false},
             {"object.json", "{\"list\": []}", false},
             {"broken.json", "{\"devices\": [", false}}) {
        const std::string path = Write(name, text, utf16);
        try {
            ReadSiteList(path);
            ADD_FAILURE() << name << " was read";
        } catch (const UsageError& error) {
            // The message must contain the whole path as given, not just the file name.
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

// The model is always "IPC", so a model change never shows; channel 0 stands for the device row
// itself.
SiteRow Row(const std::string& mac, const std::string& address, const std::string& firmware, int channel = 0)
{
    SiteRow row;
    row.mac = mac;
    row.address = address;
    row.firmware = firmware;
    row.model = "IPC";
    row.channel = channel;
    return row;
}

TEST(SiteDiff, NewGoneChangedAndMovedByMacAndChannel)
{
    SiteList before;
    // E has its device row and channels 1 and 2, so rows are told apart by MAC and channel
    // together.
    before.rows = {Row("A", "10.0.0.1", "V1"), Row("B", "10.0.0.2", "V1"),    Row("C", "10.0.0.3", "V1"),
                   Row("E", "10.0.0.5", "V1"), Row("E", "10.0.0.5", "V1", 1), Row("E", "10.0.0.5", "V1", 2),
                   Row("G", "10.0.0.7", "V1")};
    SiteList after;
    after.rows = {Row("A", "10.0.0.2", "V1"), // took B's old address: a move
                  Row("B", "10.0.0.9", "V1"), // a free address: a change
                  Row("C", "10.0.0.3", "V2"), // new firmware
                  Row("E", "10.0.0.5", "V1"), Row("E", "10.0.0.5", "V1", 2), Row("E", "10.0.0.5", "V1", 3),
                  Row("F", "10.0.0.6", "V1")}; // G is gone, F is new, E lost channel 1 and got 3
    const std::vector<SiteChange> changes = DiffSites(before, after);
    std::vector<std::string> said;
    for (const SiteChange& change : changes) {
        std::string line =
            std::string(KindName(change.kind)) + " " + change.mac + "/" + std::to_string(change.channel);
        for (const FieldChange& field : change.fields)
            line += " " + field.field + ":" + field.before + ">" + field.after;
        if (!change.movedOnto.empty())
            line += " onto " + change.movedOnto;
        said.push_back(line);
    }
    EXPECT_EQ(said, (std::vector<std::string>{
                        "moved A/0 address:10.0.0.1>10.0.0.2 onto B", "changed B/0 address:10.0.0.2>10.0.0.9",
                        "changed C/0 firmware:V1>V2", "new E/3", "new F/0", "gone E/1", "gone G/0"}));

    // The same list twice: nothing. A CSV list on one side: channel rows are not compared; names only
    // when both asked for them.
    EXPECT_TRUE(DiffSites(after, after).empty());
    // With channelsRecorded false on one side, E/3 and E/1 are no longer reported, and every
    // change is about a device row.
    SiteList csv = after;
    csv.channelsRecorded = false;
    for (const SiteChange& change : DiffSites(before, csv))
        EXPECT_EQ(change.channel, 0) << change.mac;
    SiteList named = before;
    named.advanced = true;
    named.rows[0].cameraName = "Gate";
    // Only named is advanced, so the camera name it adds is not compared.
    EXPECT_TRUE(DiffSites(before, named).empty());
    SiteList renamed = named;
    renamed.rows[0].cameraName = "Door";
    ASSERT_EQ(DiffSites(named, renamed).size(), 1u);
    // Both sides are advanced, so the rename is the only change, and its one field is called
    // "name".
    EXPECT_EQ(DiffSites(named, renamed)[0].fields[0].field, "name");
}

TEST_F(SiteListFiles, DiffExitsOneOnChangesInEveryFormat)
{
    // The old list is basic with two devices; the new one is advanced and holds only ..10, now at
    // ..11's old address and on a newer firmware.
    const std::string old = Write("Quillon_261201080000.csv",
                                  kBasicHeader + "192.168.0.10,SN10,00:1A:2B:00:00:10,R2K-V2.1.4,IPC,\n"
                                                 "192.168.0.11,SN11,00:1A:2B:00:00:11,R2K-V2.1.4,IPC,\n",
                                  true);
    const std::string now =
        Write("Quillon_261213080000.csv",
              kAdvancedHeader + "192.168.0.11,SN10,Gate,00:1A:2B:00:00:10,R2K-V2.1.5,IPC,\n", true);
    // Two identical lists give exit status 0 and a single line.
    const auto [same, sameOut] = Run({"diff", old, old});
    EXPECT_EQ(same, 0);
    EXPECT_EQ(sameOut, "No changes.\n");

    const auto [status, table] = Run({"diff", old, now});
    // Status 1 means changes were found, apart from 0 for none and 2 for a refused run.
    EXPECT_EQ(status, 1);
    // The "-" in the channel column stands for channel 0, which the CSV form leaves empty. The
    // address move names the MAC that held the address before, and the camera name "Gate" is not
    // compared because the old list is basic.
    EXPECT_NE(
        table.find("moved   00:1A:2B:00:00:10  -        192.168.0.11  address 192.168.0.10 -> 192.168.0.11 "
                   "(held by 00:1A:2B:00:00:11 before); firmware R2K-V2.1.4 -> R2K-V2.1.5"),
        std::string::npos)
        << table;
    EXPECT_NE(table.find("0 new, 1 gone, 0 changed, 1 moved."), std::string::npos) << table;

    // CSV gives one line per changed field, so the moved device takes two lines, and only the
    // address line carries moved_onto; a gone device gives one line with its old address.
    const auto [csvStatus, csv] = Run({"diff", old, now, "--format", "csv"});
    EXPECT_EQ(csvStatus, 1);
    EXPECT_EQ(csv,
              "change,mac,channel,address,field,old,new,moved_onto\n"
              "moved,00:1A:2B:00:00:10,,192.168.0.11,address,192.168.0.10,192.168.0.11,00:1A:2B:00:00:11\n"
              "moved,00:1A:2B:00:00:10,,192.168.0.11,firmware,R2K-V2.1.4,R2K-V2.1.5,\n"
              "gone,00:1A:2B:00:00:11,,192.168.0.11,,,,\n");

    const auto [jsonStatus, jsonText] = Run({"diff", old, now, "--format", "json"});
    EXPECT_EQ(jsonStatus, 1);
    const json document = json::parse(jsonText);
    EXPECT_EQ(document["old"], old);
    EXPECT_EQ(document["summary"], (json{{"new", 0}, {"gone", 1}, {"changed", 0}, {"moved", 1}}));
    // In JSON, fields are an object keyed by field name, each holding its old and new value.
    EXPECT_EQ(document["changes"][0]["fields"]["firmware"],
              (json{{"old", "R2K-V2.1.4"}, {"new", "R2K-V2.1.5"}}));
    EXPECT_EQ(document["changes"][0]["moved_onto"], "00:1A:2B:00:00:11");
    // A gone device has no after side, so "after" is null.
    EXPECT_TRUE(document["changes"][1]["after"].is_null());

    // A file that cannot be read is a refused run with status 2, distinct from the 1 that means
    // changes.
    EXPECT_EQ(Run({"diff", old, (folder / "missing.csv").string()}).first, 2);
}

} // namespace
} // namespace quillon::cli
