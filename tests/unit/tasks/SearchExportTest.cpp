/*
 * Tests SearchExport, which writes one CSV file per search stamp into a set folder. The text is
 * UTF-16 little endian without a byte order mark, with one header per StartSearch whose columns
 * depend on the mode: advanced mode adds Camera Name. Fields that would break a line are quoted,
 * and device texts that start like a formula get an apostrophe. Lines are queued by
 * ExportDeviceLine and reach disk on Flush or when the exporter ends, by replacing the file whole.
 */
#include "tasks/SearchExport.h"

#include "TempFolder.h"

#include "app/Utf16Text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace quillon {
namespace {

DeviceInfo Device(const std::string& address, const std::string& name)
{
    DeviceInfo info;
    info[DeviceInfo::Address] = address;
    info[DeviceInfo::Serial] = "SN1";
    info[DeviceInfo::CameraName] = name;
    info[DeviceInfo::Mac] = "00:11:22:33:44:55";
    info[DeviceInfo::Firmware] = "R2K-K3";
    info[DeviceInfo::Model] = "IPC";
    info[DeviceInfo::Multicast] = "239.0.0.1";
    return info;
}

class SearchExportTest : public ::testing::Test
{
protected:
    void SetUp() override { exporter.SetFolder(folder.string() + "/"); }

    // The file is read in binary mode so the raw UTF-16 bytes are compared exactly.
    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    TempFolder temp{"quillon-export"};
    // This member is initialised from temp, which works because members are initialised in
    // declaration order and temp comes first.
    const std::filesystem::path folder = temp.Path();
    SearchExport exporter; // last: its writer ends before the folder goes
};

TEST_F(SearchExportTest, OneHeaderPerSearchInUtf16WithoutByteOrderMark)
{
    exporter.StartSearch(1402652701); // 13 June 2014, 09:45:01 UTC
    const std::string stamped = exporter.FilePath();
    EXPECT_EQ(exporter.SearchStamp().size(), 12u);
    EXPECT_EQ(stamped, folder.string() + "/Quillon_" + exporter.SearchStamp() + ".csv");
    // In basic mode (false) there is no Camera Name column, so "Gate" and "Door" never reach the
    // file.
    exporter.ExportDeviceLine(Device("10.0.0.1", "Gate"), false);
    exporter.ExportDeviceLine(Device("10.0.0.2", "Door"), false);
    exporter.Flush();
    const std::string expected = "IP Address,Serial No.,MAC Address,FW Version,Model,Multicast IP\n"
                                 "10.0.0.1,SN1,00:11:22:33:44:55,R2K-K3,IPC,239.0.0.1\n"
                                 "10.0.0.2,SN1,00:11:22:33:44:55,R2K-K3,IPC,239.0.0.1\n";
    EXPECT_EQ(Read(stamped), Utf16LittleEndian(expected));
    // Each ASCII character is followed by a zero byte, and the file starts with the header itself,
    // not with a byte order mark.
    EXPECT_EQ(Read(stamped).substr(0, 4), std::string("I\0P\0", 4));

    // A search started within the same second appends to the same file with a second header.
    exporter.StartSearch(1402652701);
    exporter.ExportDeviceLine(Device("10.0.0.3", "Yard"), true);
    exporter.Flush();
    const std::string advanced =
        "IP Address,Serial No.,Camera Name,MAC Address,FW Version,Model,Multicast IP\n"
        "10.0.0.3,SN1,Yard,00:11:22:33:44:55,R2K-K3,IPC,239.0.0.1\n";
    EXPECT_EQ(Read(stamped), Utf16LittleEndian(expected + advanced));
}

TEST_F(SearchExportTest, FieldsThatWouldBreakTheLineAreQuoted)
{
    // A comma, a quote or a line break makes the field quoted, with inner quotes doubled. UTF-8
    // text such as "Café" passes through unchanged.
    const std::pair<const char*, const char*> names[] = {
        {"Gate, north", "\"Gate, north\""}, {"The \"big\" one", "\"The \"\"big\"\" one\""},
        {"two\nlines", "\"two\nlines\""},   {"plain", "plain"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
    };
    for (const auto& [name, field] : names)
        EXPECT_EQ(SearchExport::DeviceLine(Device("10.0.0.1", name), true),
                  std::string("10.0.0.1,SN1,") + field + ",00:11:22:33:44:55,R2K-K3,IPC,239.0.0.1\n");
}

TEST_F(SearchExportTest, DeviceTextsThatStartLikeAFormulaAreShownAsText)
{
    // {device text, field as written}
    const std::pair<const char*, const char*> texts[] = {
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+31 20", "'+31 20"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"=1,2", "\"'=1,2\""},
        {"a=b", "a=b"},
        {" =x", " =x"},
        {"'=x", "'=x"},
        {"", ""},
        {"R2K-K3", "R2K-K3"},
    };
    for (const auto& [text, field] : texts) {
        // Every field of a device line comes from the device, in both search modes.
        for (const DeviceInfo::Field column :
             {DeviceInfo::Address, DeviceInfo::Serial, DeviceInfo::CameraName, DeviceInfo::Mac,
              DeviceInfo::Firmware, DeviceInfo::Model, DeviceInfo::Multicast}) {
            DeviceInfo info;
            info[column] = text;
            const std::string advanced = SearchExport::DeviceLine(info, true);
            EXPECT_NE(advanced.find(field), std::string::npos) << text << " in column " << column;
            // All other fields are empty, so an advanced line is 6 commas, the field and a
            // newline. A basic line has one column fewer, hence 5 commas.
            EXPECT_EQ(advanced.size(), 6 + std::string(field).size() + 1) << text << " in column " << column;
            if (column != DeviceInfo::CameraName) {
                const std::string basic = SearchExport::DeviceLine(info, false);
                EXPECT_EQ(basic.size(), 5 + std::string(field).size() + 1) << text << " in column " << column;
            }
        }
    }
    // The header is ours, never a device's.
    EXPECT_EQ(SearchExport::HeaderLine(false),
              "IP Address,Serial No.,MAC Address,FW Version,Model,Multicast IP\n");
    // On disk only the apostrophe is added.
    exporter.StartSearch(1402652701);
    // The name starts with =, so it gets an apostrophe. Its own apostrophes, pipe and spaces do
    // not call for quotes.
    exporter.ExportDeviceLine(Device("10.0.0.1", "=cmd|' /C calc'!A0"), true);
    exporter.Flush();
    EXPECT_EQ(Read(exporter.FilePath()),
              Utf16LittleEndian(SearchExport::HeaderLine(true) +
                                "10.0.0.1,SN1,'=cmd|' /C calc'!A0,00:11:22:33:44:55,R2K-K3,IPC,239.0.0.1\n"));
}

TEST_F(SearchExportTest, AnAppendReplacesTheFileWholeAndKeepsItsOldBytesAndMode)
{
    exporter.StartSearch(1402652701);
    // Bytes that are not ours (edited in a spreadsheet, say) stay exactly as they were.
    const std::string foreign("\xFF\xFEx\0\r\0\n\0odd", 11);
    {
        std::ofstream out(exporter.FilePath(), std::ios::binary);
        out << foreign;
    }
    // An unusual mode is set so the check below can show that the replaced file keeps it.
    std::filesystem::permissions(exporter.FilePath(), std::filesystem::perms(0600));
    exporter.ExportDeviceLine(Device("10.0.0.1", "Gate"), false);
    exporter.ExportDeviceLine(Device("10.0.0.2", "Door"), false);
    exporter.Flush();
    EXPECT_EQ(Read(exporter.FilePath()),
              foreign + Utf16LittleEndian(SearchExport::HeaderLine(false) +
                                          SearchExport::DeviceLine(Device("10.0.0.1", "Gate"), false) +
                                          SearchExport::DeviceLine(Device("10.0.0.2", "Door"), false)));
    EXPECT_EQ(std::filesystem::status(exporter.FilePath()).permissions(), std::filesystem::perms(0600));
    // No temporary file is left beside it.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(SearchExportTest, UnwritableFolderLosesLinesSilentlyAndKeepsTheHeaderPending)
{
    // A file stands where the folder would be made.
    std::ofstream(folder / "blocked") << "x";
    exporter.SetFolder(folder.string() + "/blocked/searches/");
    exporter.StartSearch(1402652701);
    exporter.ExportDeviceLine(Device("10.0.0.1", "Gate"), false);
    exporter.Flush();
    // The folder cannot be made, so the Gate line is dropped without an error.
    EXPECT_FALSE(std::filesystem::exists(exporter.FilePath()));
    std::filesystem::remove(folder / "blocked");
    exporter.ExportDeviceLine(Device("10.0.0.2", "Door"), false);
    exporter.Flush();
    // Once the folder can be made, the next Flush writes the header that was still pending,
    // followed by the Door line. The 20 bytes are the 10 characters of "IP Address" in UTF-16.
    EXPECT_EQ(Read(exporter.FilePath()).substr(0, 20), Utf16LittleEndian("IP Address"));
}

TEST_F(SearchExportTest, ABurstOfLinesEndsInOrderAfterOneHeader)
{
    exporter.StartSearch(1402652701);
    std::string expected = SearchExport::HeaderLine(true);
    for (int i = 0; i < 500; ++i) {
        const DeviceInfo device =
            Device("10.0." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1),
                   "Camera " + std::to_string(i));
        exporter.ExportDeviceLine(device, true);
        expected += SearchExport::DeviceLine(device, true);
    }
    exporter.Flush();
    EXPECT_EQ(Read(exporter.FilePath()), Utf16LittleEndian(expected));
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(SearchExportTest, LinesQueuedBeforeANewSearchOrTheEndLandInTheirOwnSearchsFile)
{
    std::string firstPath, secondPath, first, second;
    {
        SearchExport local;
        local.SetFolder(folder.string() + "/");
        local.StartSearch(1402652701);
        firstPath = local.FilePath();
        first = SearchExport::HeaderLine(false);
        for (int i = 1; i <= 200; ++i) {
            local.ExportDeviceLine(Device("10.0.1." + std::to_string(i), "Gate"), false);
            first += SearchExport::DeviceLine(Device("10.0.1." + std::to_string(i), "Gate"), false);
        }
        // No Flush: the new search's lines go to its own file with its mode's header, and
        // what is still queued when the exporter ends is written before it is gone.
        local.StartSearch(1402652702);
        secondPath = local.FilePath();
        second = SearchExport::HeaderLine(true);
        for (int i = 1; i <= 200; ++i) {
            local.ExportDeviceLine(Device("10.0.2." + std::to_string(i), "Door"), true);
            second += SearchExport::DeviceLine(Device("10.0.2." + std::to_string(i), "Door"), true);
        }
        // A search within the same second: the same file, its own header.
        local.StartSearch(1402652702);
        second += SearchExport::HeaderLine(false);
        for (int i = 1; i <= 200; ++i) {
            local.ExportDeviceLine(Device("10.0.3." + std::to_string(i), "Yard"), false);
            second += SearchExport::DeviceLine(Device("10.0.3." + std::to_string(i), "Yard"), false);
        }
    }
    // Stamps one second apart give two different files.
    ASSERT_NE(firstPath, secondPath);
    EXPECT_EQ(Read(firstPath), Utf16LittleEndian(first));
    EXPECT_EQ(Read(secondPath), Utf16LittleEndian(second));
}

} // namespace
} // namespace quillon
