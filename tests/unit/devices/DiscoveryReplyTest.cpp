/*
 * Checks how a 268-byte discovery datagram becomes a DiscoveryReply, how DeviceInfoOf turns that
 * reply into indexed strings, which firmware texts are accepted, and how the XML-like recorder
 * reply is read. ReplyBuilder lays out bytes at fixed offsets. Camera fills every field with
 * readable values, so each test only overwrites the fields it cares about. ParseRecorderReply
 * returns an optional that is empty when no root element is found.
 */
#include "devices/DiscoveryReply.h"

#include <cstring>
#include <gtest/gtest.h>

namespace quillon {
namespace {

// Builds a 268-byte answer field by field; a text is written as given, without an added NUL,
// so a test can fill a field to its end.
class ReplyBuilder
{
public:
    // Zeroing makes every field a test leaves unwritten read as empty, since a text stops at its
    // first NUL.
    ReplyBuilder() { m_bytes.fill(0); }
    ReplyBuilder& Text(std::size_t offset, std::string_view text)
    {
        // There is no bounds check, so offset plus text size must stay within the 268 bytes, as
        // every call here does.
        std::memcpy(m_bytes.data() + offset, text.data(), text.size());
        return *this;
    }
    ReplyBuilder& Byte(std::size_t offset, std::uint8_t value)
    {
        m_bytes[offset] = value;
        return *this;
    }
    const DiscoveryReplyBytes& Bytes() const { return m_bytes; }

private:
    DiscoveryReplyBytes m_bytes;
};

ReplyBuilder Camera()
{
    ReplyBuilder b;
    // Field offsets used throughout: serial 1 at 36, address at 44, multicast at 76, MAC at 92,
    // firmware at 128, port at 160, serial 2 at 192, channel at 218 and model at 240.
    b.Text(36, "S1").Text(44, "192.168.0.100").Text(76, "239.0.0.1").Text(92, "00:11:22:33:44:55");
    // The port is two bytes, low byte first: 0x90 + 0x1F × 256 = 8080.
    b.Text(128, "R2K-T7Q-K3-V1").Byte(160, 0x90).Byte(161, 0x1F).Text(192, "SERIAL2").Text(240, "IPC-1");
    return b;
}

TEST(DiscoveryReply, ReadsEveryField)
{
    // Camera leaves the channel byte at 0; this test sets it to 3 to see it read back.
    const DiscoveryReply reply = ParseDiscoveryReply(Camera().Byte(218, 3).Bytes());
    EXPECT_EQ(reply.serial1, "S1");
    EXPECT_EQ(reply.address, "192.168.0.100");
    EXPECT_EQ(reply.multicast, "239.0.0.1");
    EXPECT_EQ(reply.mac, "00:11:22:33:44:55");
    EXPECT_EQ(reply.firmware, "R2K-T7Q-K3-V1");
    EXPECT_EQ(reply.httpPort, 8080);
    EXPECT_EQ(reply.serial2, "SERIAL2");
    EXPECT_EQ(reply.channel, 3);
    EXPECT_EQ(reply.model, "IPC-1");
}

TEST(DiscoveryReply, UnterminatedTextsStopAtTheNextField)
{
    ReplyBuilder b;
    b.Text(36, std::string(8, 'A'));  // serial 1 fills its field
    b.Text(44, std::string(32, '1')); // address runs into the multicast field
    b.Text(76, "239.1.1.1");
    b.Text(128, std::string(32, 'F')); // firmware runs into the port
    // A non-zero byte right after the firmware field, so a read past its 32 bytes would show up in
    // the result.
    b.Byte(160, 80);
    b.Text(192, std::string(26, 'S')); // serial 2 runs into the channel byte
    // Likewise a non-zero channel byte right after the 26 bytes of serial 2.
    b.Byte(218, 2);
    b.Text(240, std::string(28, 'M')); // model runs to the datagram's end
    const DiscoveryReply reply = ParseDiscoveryReply(b.Bytes());
    // Each expected length equals its field's width (8, 32, 32, 26 and 28), so any read past a
    // field's end would lengthen these strings.
    EXPECT_EQ(reply.serial1, std::string(8, 'A'));
    EXPECT_EQ(reply.address, std::string(32, '1'));
    EXPECT_EQ(reply.multicast, "239.1.1.1");
    EXPECT_EQ(reply.firmware, std::string(32, 'F'));
    EXPECT_EQ(reply.serial2, std::string(26, 'S'));
    EXPECT_EQ(reply.channel, 2);
    EXPECT_EQ(reply.model, std::string(28, 'M'));
}

TEST(DiscoveryReply, AddressEndsAtALineFeedAndOddBytesAreKept)
{
    ReplyBuilder b = Camera();
    // The text after the line feed lies in the same field, yet the address must stop at the '\n'.
    b.Text(44, "10.0.0.5\nrest of line");
    // A single byte above 0x7F, which is not valid UTF-8 on its own.
    b.Text(240, "Kamera\xE9");
    const DiscoveryReply reply = ParseDiscoveryReply(b.Bytes());
    EXPECT_EQ(reply.address, "10.0.0.5");
    EXPECT_EQ(reply.model, "Kamera\xC3\xA9"); // not UTF-8: read as Latin-1, nothing lost
}

TEST(DiscoveryReply, DeviceInfoSerialRuleAndChannelLabels)
{
    struct Case
    {
        const char* firmware;
        const char* serial1;
        const char* serial2;
        const char* serial;
    };
    // In each row the firmware picks the rule, and serial is the expected DeviceInfo::Serial.
    const Case cases[] = {
        {"R2K-T7Q-K3", "AB", "AB123", "AB123"}, // no "-ZQ": serial text 2
        {"R2K-T7Q-K3", "AB", "XY", "XY"},
        {"R2K-K3-ZQ", "AB", "AB123", "AB123"}, // "-ZQ": text 2 extends text 1
        {"R2K-K3-ZQ", "AB", "XAB", "AB"},      // "-ZQ": otherwise text 1
        {"R2K-K3-ZQ", "", "XY", "XY"},         // an empty text 1 begins every text
    };
    for (const Case& c : cases) {
        ReplyBuilder b = Camera();
        // Camera already wrote longer texts here, and Text adds no NUL, so each field is zeroed
        // first. Otherwise "R2K-K3-ZQ" written over "R2K-T7Q-K3-V1" would read "R2K-K3-ZQ3-V1".
        b.Text(128, std::string(32, '\0')).Text(128, c.firmware);
        b.Text(36, std::string(8, '\0')).Text(36, c.serial1);
        b.Text(192, std::string(26, '\0')).Text(192, c.serial2);
        // The firmware goes into the failure message so a failing row can be told apart.
        EXPECT_EQ(DeviceInfoOf(ParseDiscoveryReply(b.Bytes()))[DeviceInfo::Serial], c.serial) << c.firmware;
    }

    // A zero channel byte gives no channel label.
    const DeviceInfo single = DeviceInfoOf(ParseDiscoveryReply(Camera().Bytes()));
    EXPECT_TRUE(single[DeviceInfo::ChannelLabel].empty());
    const DeviceInfo channel = DeviceInfoOf(ParseDiscoveryReply(Camera().Byte(218, 3).Bytes()));
    // A non-zero channel is joined as "channel - text", with the address for ChannelLabel and with
    // the MAC for ChannelMacLabel.
    EXPECT_EQ(channel[DeviceInfo::ChannelLabel], "3 - 192.168.0.100");
    EXPECT_EQ(channel[DeviceInfo::ChannelMacLabel], "3 - 00:11:22:33:44:55");
    EXPECT_EQ(channel[DeviceInfo::Multicast], "239.0.0.1");
    // The datagram fills no camera name; in these tests only the recorder reply's SysName does.
    EXPECT_TRUE(channel[DeviceInfo::CameraName].empty());
}

TEST(DiscoveryReply, AcceptedFirmware)
{
    // Matching is case-sensitive, since "R2K-k3" is refused, and an empty text is refused.
    const std::pair<const char*, bool> cases[] = {
        {"R2K-T7Q-K3-V1", true},
        {"NR-K3", true},
        {"R2K-T7Q R2K-140 R2K-260", true},
        {"R2K-260/R2K-T7Q/R2K-140-V2", true},
        {"R2K-T7Q R2K-140", false},
        {"R2K-T7Q", false},
        {"R2K-k3", false},
        {"", false},
    };
    for (const auto& [firmware, accepted] : cases)
        EXPECT_EQ(IsAcceptedFirmware(firmware), accepted) << firmware;
}

TEST(RecorderReply, ReadsElementsInsideTheRoot)
{
    // The leading "junk" before the root is skipped, and HttpPort stays text in httpPort while the
    // other elements go into info.
    const auto reply = ParseRecorderReply("junk<XNR><IP>192.168.0.20</IP><MAC>00:aa</MAC><Model>NR16</Model>"
                                          "<HttpPort>8080</HttpPort><SysName>Store</SysName>"
                                          "<Firmware>NR-K3-V1</Firmware><Serial>N1</Serial>"
                                          "<Upgradable>True</Upgradable></XNR>");
    // ASSERT stops here if no root was found, since reply-> below would read an empty optional.
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->info[DeviceInfo::Address], "192.168.0.20");
    EXPECT_EQ(reply->info[DeviceInfo::Mac], "00:aa");
    EXPECT_EQ(reply->info[DeviceInfo::Model], "NR16");
    EXPECT_EQ(reply->httpPort, "8080");
    // SysName is stored under CameraName.
    EXPECT_EQ(reply->info[DeviceInfo::CameraName], "Store");
    EXPECT_EQ(reply->info[DeviceInfo::Firmware], "NR-K3-V1");
    EXPECT_EQ(reply->info[DeviceInfo::Serial], "N1");
    EXPECT_EQ(reply->info[DeviceInfo::Upgradable], "True");
}

TEST(RecorderReply, RootAndElementRules)
{
    struct Case
    {
        const char* text;
        bool hasRoot;
        const char* ip;
        const char* serial;
    };
    // Each row gives whether a root is found and, if so, the IP and Serial read inside it, with ""
    // for not found. Either XNR or ENR serves as the root, the root needs its start tag before its
    // end tag, and elements outside it are ignored.
    const Case cases[] = {
        {"<ENR><IP>1.2.3.4</IP><Serial>S</Serial></ENR>", true, "1.2.3.4", "S"},
        {"<XNR><IP>1.2.3.4</IP></XNR><Serial>S</Serial>", true, "1.2.3.4", ""}, // after the root's end
        {"<Serial>S</Serial><XNR><IP>1.2.3.4</IP></XNR>", true, "1.2.3.4",
         ""},                                                            // before the root: not found from it
        {"</XNR><XNR><IP>1.2.3.4</IP>", false, "", ""},                  // end tag before start tag
        {"<XNR><IP>1.2.3.4</IP>", false, "", ""},                        // unterminated root
        {"</XNR><XNR><ENR><IP>5.6.7.8</IP></ENR>", true, "5.6.7.8", ""}, // XNR out of order, ENR taken
        {"<XNR></IP>1.2.3.4<IP></XNR>", true, "", ""},                   // element tags reversed
        {"<XNR><IP>1.2<b>3</IP></XNR>", true, "1.2", ""},                // value ends at the next '<'
        {"<XNR><IP></IP></XNR>", true, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto reply = ParseRecorderReply(c.text);
        // ASSERT ends the test at the first row whose root result differs.
        ASSERT_EQ(reply.has_value(), c.hasRoot) << c.text;
        if (reply) {
            EXPECT_EQ(reply->info[DeviceInfo::Address], c.ip) << c.text;
            EXPECT_EQ(reply->info[DeviceInfo::Serial], c.serial) << c.text;
        }
    }
}

} // namespace
} // namespace quillon
