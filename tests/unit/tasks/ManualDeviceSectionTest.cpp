/*
 * Tests how hand-added devices are stored in [MANUAL_IP]. Each device becomes a numbered group of
 * IP_, MAC_ and HTTP_ keys in the order of its address text, with the port taken from a separate
 * HttpPortTable. Reading stops at the first incomplete or missing group and adds to the tables it
 * is given. Get returns the port as stored, while PortOf returns the TCP port, taking 0 as 80 and
 * keeping only the low 16 bits.
 */
#include "tasks/ManualDeviceSection.h"

#include "app/IniFile.h"
#include "cgi/HttpPortTable.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

TEST(ManualDeviceSection, WritesOneGroupPerDeviceInAddressOrder)
{
    const ManualDeviceTable devices{{"10.1.2.3", "00:11:22:33:44:55"}, {"10.0.0.9", "00:AA:BB:CC:DD:EE"}};
    HttpPortTable ports;
    ports.Set("10.1.2.3", 8080); // 10.0.0.9 has no port of its own
    IniFile file;
    WriteManualDevices(file, devices, ports);
    // Numbers start at 01 with two digits. A device with no entry in the port table is written
    // with HTTP 0.
    EXPECT_EQ(file.Text(), "[MANUAL_IP]\r\n"
                           "IP_01=10.0.0.9\r\n"
                           "MAC_01=00:AA:BB:CC:DD:EE\r\n"
                           "HTTP_01=0\r\n"
                           "IP_02=10.1.2.3\r\n"
                           "MAC_02=00:11:22:33:44:55\r\n"
                           "HTTP_02=8080\r\n");

    ManualDeviceTable read;
    HttpPortTable readPorts;
    ReadManualDevices(file, read, readPorts);
    EXPECT_EQ(read, devices);
    EXPECT_EQ(readPorts.Get("10.1.2.3"), 8080);
    // The stored 0 comes back as 0 from Get, and PortOf turns it into 80.
    EXPECT_EQ(readPorts.Get("10.0.0.9"), 0);
    EXPECT_EQ(readPorts.PortOf("10.0.0.9"), 80);
}

TEST(ManualDeviceSection, NumbersPastNinetyNineWithMoreDigits)
{
    ManualDeviceTable devices;
    HttpPortTable ports;
    for (int i = 1; i <= 100; ++i) {
        // "10.0.1.nnn" sorts in numeric order, so device i gets number i
        const std::string address = "10.0.1." + std::to_string(100 + i);
        devices[address] = "MAC-" + std::to_string(i);
        ports.Set(address, 1000 + i);
    }
    IniFile file;
    WriteManualDevices(file, devices, ports);
    EXPECT_EQ(file.Find("MANUAL_IP", "IP_09"), "10.0.1.109");
    EXPECT_EQ(file.Find("MANUAL_IP", "IP_99"), "10.0.1.199");
    // Numbers past 99 simply grow a digit, while numbers below 10 keep the leading zero, so no
    // "IP_9" key exists.
    EXPECT_EQ(file.Find("MANUAL_IP", "IP_100"), "10.0.1.200");
    EXPECT_EQ(file.Find("MANUAL_IP", "MAC_100"), "MAC-100");
    EXPECT_EQ(file.Find("MANUAL_IP", "HTTP_100"), "1100");
    EXPECT_FALSE(file.Find("MANUAL_IP", "IP_9"));

    ManualDeviceTable read;
    HttpPortTable readPorts;
    ReadManualDevices(file, read, readPorts);
    EXPECT_EQ(read, devices);
    EXPECT_EQ(readPorts.Get("10.0.1.200"), 1100);
}

TEST(ManualDeviceSection, LeavesOutEntriesThatCannotBeReadBackWithoutAGap)
{
    const ManualDeviceTable devices{
        {"10.0.0.1", "MAC-1"}, {"10.0.0.2", ""}, {"", "MAC-X"}, {"10.0.0.3", "MAC-3"}};
    IniFile file;
    WriteManualDevices(file, devices, HttpPortTable());
    EXPECT_EQ(file.Find("MANUAL_IP", "IP_01"), "10.0.0.1");
    EXPECT_EQ(file.Find("MANUAL_IP", "IP_02"), "10.0.0.3");
    EXPECT_FALSE(file.Find("MANUAL_IP", "IP_03"));
    EXPECT_FALSE(file.Find("MANUAL_IP", "MAC_03"));

    ManualDeviceTable read;
    HttpPortTable ports;
    ReadManualDevices(file, read, ports);
    EXPECT_EQ(read, (ManualDeviceTable{{"10.0.0.1", "MAC-1"}, {"10.0.0.3", "MAC-3"}}));
}

TEST(ManualDeviceSection, ReadsHandEditedFiles)
{
    struct Case
    {
        const char* name;
        std::string lines;
        ManualDeviceTable devices;
        int port; // of the first device, as stored
        int tcpPort;
    };
    const std::string first = "IP_01=10.0.0.1\nMAC_01=M1\n";
    // Worked values: "000080801" is read from its first 7 characters, "0000808", giving 808. For
    // -3 the low 16 bits give 65533, and 70000 minus 65536 gives 4464. A port without a number is
    // stored as 0, which PortOf turns into 80. The address is cut to 15 characters and the MAC to
    // 31.
    const Case cases[] = {
        {"stops at a gap",
         first + "HTTP_01=81\nIP_03=10.0.0.3\nMAC_03=M3\nHTTP_03=83\n",
         {{"10.0.0.1", "M1"}},
         81,
         81},
        {"missing port ends the list",
         first + "IP_02=10.0.0.2\nMAC_02=M2\nHTTP_01=81\n",
         {{"10.0.0.1", "M1"}},
         81,
         81},
        {"empty MAC ends the list", "IP_01=10.0.0.1\nMAC_01=\nHTTP_01=80\n", {}, 0, 0},
        {"blank address ends the list", "IP_01=   \nMAC_01=M1\nHTTP_01=80\n", {}, 0, 0},
        {"port without a number", first + "HTTP_01=abc\n", {{"10.0.0.1", "M1"}}, 0, 80},
        {"port with trailing text", first + "HTTP_01=12abc\n", {{"10.0.0.1", "M1"}}, 12, 12},
        // Outside the TCP range the low 16 bits count, as for every port the table holds.
        {"negative port", first + "HTTP_01=-3\n", {{"10.0.0.1", "M1"}}, -3, 65533},
        {"port beyond TCP", first + "HTTP_01=70000\n", {{"10.0.0.1", "M1"}}, 70000, 4464},
        {"highest port", first + "HTTP_01=65535\n", {{"10.0.0.1", "M1"}}, 65535, 65535},
        {"port read from 7 characters", first + "HTTP_01=000080801\n", {{"10.0.0.1", "M1"}}, 808, 808},
        {"long address and MAC are cut",
         "IP_01=192.168.100.200:80\nMAC_01=" + std::string(40, 'M') + "\nHTTP_01=80\n",
         {{"192.168.100.200", std::string(31, 'M')}},
         80,
         80},
        // A resolver reads 010 as octal 8: the device is kept as the dotted quad meant.
        {"leading zeros", "IP_01=010.001.002.003\nMAC_01=M1\nHTTP_01=80\n", {{"10.1.2.3", "M1"}}, 80, 80},
    };
    for (const Case& c : cases) {
        ManualDeviceTable devices;
        HttpPortTable ports;
        ReadManualDevices(IniFile::Parse("[MANUAL_IP]\n" + c.lines), devices, ports);
        EXPECT_EQ(devices, c.devices) << c.name;
        if (c.devices.empty())
            continue;
        const std::string& address = c.devices.begin()->first;
        EXPECT_EQ(ports.Get(address), c.port) << c.name;
        EXPECT_EQ(ports.PortOf(address), c.tcpPort) << c.name;
        // What was read is written back.
        IniFile written;
        WriteManualDevices(written, devices, ports);
        // The fallback 12345 shows up if the key is missing. The port written back is the stored
        // value, not the TCP one, so -3 and 70000 survive a round trip.
        EXPECT_EQ(written.GetInt(kManualDeviceSection, "HTTP_01", 12345), c.port) << c.name;
    }
}

TEST(ManualDeviceSection, AddsToWhatTheTablesHold)
{
    ManualDeviceTable devices{{"10.9.9.9", "M9"}};
    HttpPortTable ports;
    ports.Set("10.0.0.1", 8000);
    ReadManualDevices(IniFile::Parse("[MANUAL_IP]\nIP_01=10.0.0.1\nMAC_01=M1\nHTTP_01=81\n"), devices, ports);
    EXPECT_EQ(devices, (ManualDeviceTable{{"10.0.0.1", "M1"}, {"10.9.9.9", "M9"}}));
    EXPECT_EQ(ports.Get("10.0.0.1"), 81);
}

} // namespace
} // namespace quillon
