/*
 * Tests the fleet parser against broken and valid fleet files. A table of broken fleets runs
 * through one parameterised test: each must throw FleetError whose message contains every listed
 * fragment, so the test checks that messages name the device, the field and the offending value.
 * The fixed tests parse small valid fleets and check how defaults reach each kind, how encoder
 * channels and multicast addresses are derived, which addresses go on the interface, how reply
 * overrides are kept and what the service fields fall back to. All fleets are built as JSON text
 * with the helpers at the top.
 */
#include "Fleet.h"
#include "DiscoveryWire.h"
#include "Ipv4.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace devsim {
namespace {

// Left without its closing brace so a case can append more members or just "}".
const char* const kCamera =
    R"({"kind": "camera", "address": "10.1.0.10", "mac": "00:1A:2B:3C:4D:5E", "firmware": "R2K-T7Q-K3-V2.1.4")";

// Wraps device objects, written as comma-separated JSON text, in a top-level object with
// "defaults" and "devices".
std::string FleetWith(const std::string& devices, const std::string& defaults = "{}")
{
    return R"({"defaults": )" + defaults + R"(, "devices": [)" + devices + "]}";
}

// The camera above with some members added or replaced, e.g. CameraWith("\"model\": \"A\"").
std::string CameraWith(const std::string& members)
{
    // update replaces members of the same name, and dump writes keys in sorted order as compact
    // JSON. Parsing also merges repeated keys, so the duplicate-key case below is written as raw
    // text instead.
    nlohmann::json camera = nlohmann::json::parse(std::string(kCamera) + "}");
    camera.update(nlohmann::json::parse("{" + members + "}"));
    return camera.dump();
}

// One broken fleet: a label used for printing and the test's name, the JSON text, and message
// fragments.
struct BadFleet
{
    const char* what;
    std::string json;
    std::vector<std::string> expected; // every one must appear in the message
};

// gtest calls this to print a parameter, so failures show the short label rather than the whole
// JSON.
void PrintTo(const BadFleet& bad, std::ostream* out)
{
    *out << bad.what;
}

class BadFleetTest : public testing::TestWithParam<BadFleet>
{
};

// Any exception other than FleetError escapes the try and fails the test. Fragments are searched
// independently, so their order in the message is not checked.
TEST_P(BadFleetTest, MessageNamesThePlace)
{
    const BadFleet& bad = GetParam();
    try {
        ParseFleet(bad.json);
        FAIL() << "accepted: " << bad.json;
    } catch (const FleetError& error) {
        const std::string message = error.what();
        for (const std::string& part : bad.expected)
            EXPECT_NE(message.find(part), std::string::npos)
                << "message: " << message << "\nmissing: " << part;
    }
}

// Like kCamera these stay open: the encoder still needs "firmware" and "}", the recorder only "}"
// or more members.
const std::string kEncoder = R"({"kind": "encoder", "address": "10.1.0.20", "mac": "00:1A:2B:3C:4D:60", )";
const std::string kRecorder = R"({"kind": "recorder", "address": "10.1.0.30", "mac": "00:1A:2B:3C:4D:70", )"
                              R"("firmware": "NR-K3-V1.2.0")";

INSTANTIATE_TEST_SUITE_P(
    Fleet, BadFleetTest,
    testing::Values(
        BadFleet{"not json", "{\"devices\": [", {"not valid JSON", "line 1"}},
        BadFleet{"top level not an object", "[]", {"expected an object"}},
        BadFleet{"no devices", R"({"defaults": {}})", {"\"devices\" is required"}},
        BadFleet{"empty devices", R"({"devices": []})", {"\"devices\"", "non-empty array"}},
        BadFleet{"unknown top-level field",
                 R"({"devices": [], "spread": 3})",
                 {"unknown top-level field \"spread\""}},
        BadFleet{"bad spread mode",
                 FleetWith(CameraWith("\"model\": \"A\"")).insert(1, "\"answer_spread\": \"wave\", "),
                 {"answer_spread", "\"wave\""}},
        BadFleet{"device not an object",
                 FleetWith(std::string(kCamera) + "}, 7"),
                 {"devices[1]", "expected an object"}},
        BadFleet{"typo in a field name",
                 FleetWith(CameraWith("\"adress\": \"10.1.0.11\"")),
                 {"devices[0]", "unknown field \"adress\""}},
        BadFleet{"typo in defaults",
                 FleetWith(kCamera + std::string("}"), R"({"http_prot": 81})"),
                 {"defaults", "unknown field \"http_prot\""}},
        BadFleet{"duplicate key",
                 FleetWith(std::string(kCamera) + ", \"model\": \"A\", \"model\": \"B\"}"),
                 {"\"model\"", "twice"}},
        BadFleet{"missing kind",
                 FleetWith(R"({"address": "10.1.0.10", "mac": "00:1A:2B:3C:4D:5E"})"),
                 {"devices[0]", "\"kind\" is required"}},
        BadFleet{"bad kind",
                 FleetWith(R"({"kind": "nvr", "address": "10.1.0.10"})"),
                 {"devices[0]", "\"kind\"", "\"camera\" or \"encoder\" or \"recorder\"", "\"nvr\""}},
        BadFleet{"missing address",
                 FleetWith(R"({"kind": "camera", "mac": "00:1A:2B:3C:4D:5E"})"),
                 {"devices[0]", "\"address\" is required"}},
        BadFleet{"bad address",
                 FleetWith(std::string(kCamera) + "}, " + CameraWith("\"address\": \"10.1.0.300\"")),
                 {"devices[1]", "field \"address\"", "10.1.0.300"}},
        BadFleet{"address not a string",
                 FleetWith(CameraWith("\"address\": 167837706")),
                 {"field \"address\"", "expected a string", "number"}},
        BadFleet{"loopback address",
                 FleetWith(CameraWith("\"address\": \"127.0.0.5\"")),
                 {"field \"address\"", "not a unicast host address"}},
        BadFleet{"subnet broadcast address",
                 FleetWith(CameraWith("\"address\": \"10.1.0.255\"")),
                 {"field \"address\"", "broadcast address"}},
        BadFleet{"netmask with holes",
                 FleetWith(CameraWith("\"netmask\": \"255.0.255.0\"")),
                 {"field \"netmask\"", "not a netmask"}},
        BadFleet{"bad netmask from defaults",
                 FleetWith(kCamera + std::string("}"), R"({"netmask": "255.255.0.255"})"),
                 {"devices[0]", "field \"netmask\" (from \"defaults\")", "not a netmask"}},
        BadFleet{"shared address, different netmask",
                 FleetWith(std::string(kCamera) + "}, " + CameraWith("\"netmask\": \"255.255.0.0\"")),
                 {"devices[1]", "\"netmask\"", "devices[0]", "same netmask"}},
        BadFleet{"missing mac",
                 FleetWith(R"({"kind": "camera", "address": "10.1.0.10", "firmware": "X-K3"})"),
                 {"devices[0]", "\"mac\" is required"}},
        BadFleet{
            "short mac", FleetWith(CameraWith("\"mac\": \"00:1A:2B\"")), {"field \"mac\"", "six hex pairs"}},
        BadFleet{"missing firmware",
                 FleetWith(R"({"kind": "camera", "address": "10.1.0.10", "mac": "00:1A:2B:3C:4D:5E"})"),
                 {"devices[0]", "\"firmware\" is required"}},
        BadFleet{"firmware too long for its field",
                 FleetWith(CameraWith("\"firmware\": \"R2K-T7Q-K3-V2.1.4-0123456789ABCDEF\"")),
                 {"field \"firmware\"", "34 bytes", "room for 31"}},
        BadFleet{"serial1 too long",
                 FleetWith(CameraWith("\"serial1\": \"ABCDEFGH\"")),
                 {"field \"serial1\"", "room for 7"}},
        BadFleet{"model too long",
                 FleetWith(CameraWith("\"model\": \"0123456789012345678901234567\"")),
                 {"field \"model\"", "room for 27"}},
        BadFleet{"encoder field on a camera",
                 FleetWith(CameraWith("\"channels\": 4")),
                 {"devices[0]", "\"channels\" does not apply to a camera", "encoder"}},
        BadFleet{"recorder field on a camera",
                 FleetWith(CameraWith("\"root\": \"ENR\"")),
                 {"\"root\" does not apply to a camera"}},
        BadFleet{"camera field on a recorder",
                 FleetWith(kRecorder + std::string(", \"serial1\": \"A\"}")),
                 {"\"serial1\" does not apply to a recorder"}},
        BadFleet{"encoder without channel count",
                 FleetWith(kEncoder + std::string(R"("firmware": "X-K3-V1"})")),
                 {"devices[0]", "\"channels\" is required"}},
        BadFleet{"channels out of range",
                 FleetWith(kEncoder + std::string(R"("firmware": "R5K-110-K3", "channels": 256})")),
                 {"field \"channels\"", "256", "1..255"}},
        BadFleet{
            "multicast list of the wrong length",
            FleetWith(kEncoder +
                      std::string(R"("firmware": "R5K-110-K3", "multicast": ["239.0.0.1", "239.0.0.2"]})")),
            {"field \"multicast\"", "2 entries", "4 channels"}},
        BadFleet{
            "multicast list with a bad entry",
            FleetWith(
                kEncoder +
                std::string(
                    R"("firmware": "R5K-110-K3", "multicast": ["239.0.0.1", "x", "239.0.0.3", "239.0.0.4"]})")),
            {"field \"multicast\"", "\"x\""}},
        BadFleet{
            "multicast base that overflows",
            FleetWith(kEncoder + std::string(R"("firmware": "R5K-110-K3", "multicast": "255.255.255.254"})")),
            {"field \"multicast\"", "cannot be counted up"}},
        BadFleet{"camera with a multicast list",
                 FleetWith(CameraWith("\"multicast\": [\"239.0.0.1\"]")),
                 {"field \"multicast\"", "expected a string"}},
        BadFleet{"http port out of range",
                 FleetWith(CameraWith("\"http_port\": 70000")),
                 {"field \"http_port\"", "0..65535"}},
        BadFleet{"http port as text",
                 FleetWith(CameraWith("\"http_port\": \"8080\"")),
                 {"field \"http_port\"", "expected an integer"}},
        BadFleet{"bad answer mode",
                 FleetWith(CameraWith("\"answer\": \"multicast\"")),
                 {"field \"answer\"", "\"broadcast\" or \"unicast\""}},
        BadFleet{"negative delay",
                 FleetWith(CameraWith("\"answer_delay_ms\": -1")),
                 {"field \"answer_delay_ms\"", "out of range"}},
        BadFleet{"discovery as text",
                 FleetWith(CameraWith("\"discovery\": \"no\"")),
                 {"field \"discovery\"", "true or false"}},
        BadFleet{"bad auth",
                 FleetWith(CameraWith("\"auth\": \"ntlm\"")),
                 {"field \"auth\"", "\"basic\" or \"digest\""}},
        BadFleet{"bad recorder root",
                 FleetWith(kRecorder + std::string(", \"root\": \"NVR\"}")),
                 {"field \"root\"", "\"XNR\" or \"ENR\""}},
        BadFleet{"bad upgradable",
                 FleetWith(kRecorder + std::string(", \"upgradable\": \"yes\"}")),
                 {"field \"upgradable\"", "\"True\" or \"False\""}},
        BadFleet{"recorder answer too long",
                 FleetWith(kRecorder + ", \"name\": \"" + std::string(500, 'N') + "\"}"),
                 {"devices[0]", "recorder's answer would be", "511"}},
        BadFleet{"override of an unknown answer field",
                 FleetWith(CameraWith(R"("reply_overrides": {"ip": "1"})")),
                 {"field \"reply_overrides\"", "unknown answer field \"ip\""}},
        BadFleet{"override past the end of the answer",
                 FleetWith(CameraWith(R"("reply_overrides": {"model": ")" + std::string(29, 'M') + "\"}")),
                 {"field \"reply_overrides\"", "\"model\"", "29 bytes"}},
        BadFleet{"override with bad hex",
                 FleetWith(CameraWith(R"("reply_overrides": {"mac": {"hex": "4g"}})")),
                 {"field \"reply_overrides\"", "hex digit"}},
        BadFleet{"recorder override of a single element",
                 FleetWith(kRecorder + std::string(R"(, "reply_overrides": {"firmware": "x"}})")),
                 {"field \"reply_overrides\"", "only key is \"text\""}},
        BadFleet{"bad http mode",
                 FleetWith(CameraWith("\"http\": \"slow\"")),
                 {"field \"http\"", "\"silent\"", "\"slow\""}},
        BadFleet{"http fault limited to targets on a device without a web server",
                 FleetWith(CameraWith(R"("http": "off", "http_fault_on": "SYSTEM_INFO")")),
                 {"devices[0]", "field \"http_fault_on\"", "\"off\"", "\"SYSTEM_INFO\""}},
        BadFleet{"http fault limited to targets on a device answering garbage",
                 FleetWith(std::string(kCamera) + "}, " +
                           CameraWith(R"("address": "10.1.0.11", "http": "garbage", "http_fault_on": "X")")),
                 {"devices[1]", "field \"http_fault_on\"", "\"garbage\"", "before a request is read"}},
        BadFleet{"http fault limited to targets from defaults",
                 FleetWith(CameraWith(R"("http": "garbage")"), R"({"http_fault_on": "SAVE_REBOOT"})"),
                 {"devices[0]", "field \"http_fault_on\" (from \"defaults\")", "\"garbage\""}},
        BadFleet{"http fault target not a string",
                 FleetWith(CameraWith(R"("http": "trickle", "http_fault_on": 5)")),
                 {"field \"http_fault_on\"", "expected a string"}},
        BadFleet{"power as a boolean",
                 FleetWith(CameraWith("\"power\": false")),
                 {"field \"power\"", "expected a string"}},
        BadFleet{"cgi key in lower case",
                 FleetWith(CameraWith(R"("cgi": {"video": "1"})")),
                 {"field \"cgi\"", "\"video\"", "upper-case"}},
        BadFleet{"cgi null for a key no device has",
                 FleetWith(CameraWith(R"("cgi": {"FOO": null})")),
                 {"field \"cgi\"", "\"FOO\"", "built-in"}},
        BadFleet{"cgi key that is a command",
                 FleetWith(CameraWith(R"("cgi": {"SAVE_REBOOT": "1"})")),
                 {"field \"cgi\"", "\"SAVE_REBOOT\"", "command word"}},
        BadFleet{"cgi value with a line break",
                 FleetWith(CameraWith(R"("cgi": {"FOO": "a\nb"})")),
                 {"field \"cgi\"", "line break"}},
        BadFleet{"cgi value that is not text",
                 FleetWith(CameraWith(R"("cgi": {"FOO": true})")),
                 {"field \"cgi\"", "a string, a number or null"}},
        BadFleet{"name with a line break",
                 FleetWith(CameraWith(R"("name": "Lobby\nMAC Address = x")")),
                 {"field \"name\"", "line break"}},
        BadFleet{"encoder names of the wrong count",
                 FleetWith(kEncoder + std::string(R"("firmware": "R5K-110-K3", "name": ["a", "b"]})")),
                 {"field \"name\"", "array of 4"}},
        BadFleet{"camera with a list of names",
                 FleetWith(CameraWith(R"("name": ["a"])")),
                 {"field \"name\"", "expected a string"}},
        BadFleet{"system_info not a list",
                 FleetWith(CameraWith(R"("system_info": "Platform = T")")),
                 {"field \"system_info\"", "array of lines"}},
        BadFleet{"system_info_size too large",
                 FleetWith(CameraWith(R"("system_info_size": 2000000)")),
                 {"field \"system_info_size\"", "out of range"}},
        BadFleet{"bad system_info_pad",
                 FleetWith(CameraWith(R"("system_info_pad": "middle")")),
                 {"field \"system_info_pad\"", "\"end\" or \"start\""}},
        BadFleet{"dhcp address that is a broadcast address",
                 FleetWith(CameraWith(R"("dhcp_address": "10.1.0.255")")),
                 {"field \"dhcp_address\"", "broadcast address"}},
        BadFleet{"dhcp netmask without a dhcp address",
                 FleetWith(CameraWith(R"("dhcp_netmask": "255.255.0.0")")),
                 {"devices[0]", "DHCP netmask needs", "dhcp_address"}},
        BadFleet{"bad gateway",
                 FleetWith(CameraWith(R"("gateway": "10.1.0")")),
                 {"field \"gateway\"", "\"10.1.0\""}},
        BadFleet{"negative reboot time",
                 FleetWith(CameraWith(R"("reboot_ms": -5)")),
                 {"field \"reboot_ms\"", "out of range"}}),
    [](const testing::TestParamInfo<BadFleet>& info) {
        // gtest accepts only letters, digits and underscores in a test name, so "not json" becomes
        // "not_json"; labels must stay unique after this.
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Every device gives none of these members itself, so each value below comes from defaults or
// built-in defaults.
TEST(FleetTest, DefaultsApplyWhereTheyFitTheKind)
{
    // "channels", "root" and "serial1" in defaults describe only some kinds; the others ignore them.
    const Fleet fleet = ParseFleet(
        FleetWith(std::string(kCamera) + "}, " + kEncoder +
                      R"("firmware": "R5K-110-K3-V3.0.2", "multicast": "239.1.0.7"}, )" + kRecorder + "}",
                  R"({"channels": 8, "root": "ENR", "serial1": "S1", "http_port": 8080, "answer": "unicast",
            "netmask": "255.255.0.0", "answer_delay_ms": 30})"));
    // ASSERT stops the test here so the three indexes below are never out of range.
    ASSERT_EQ(fleet.devices.size(), 3u);
    const Device& camera = fleet.devices[0];
    const Device& encoder = fleet.devices[1];
    const Device& recorder = fleet.devices[2];

    EXPECT_EQ(camera.kind, DeviceKind::Camera);
    // The default of 8 channels applies only to the encoder; a camera keeps 0.
    EXPECT_EQ(camera.channels, 0);
    EXPECT_EQ(camera.serial1, "S1");
    EXPECT_EQ(camera.httpPort, 8080);
    EXPECT_EQ(camera.prefixLength, 16);
    EXPECT_EQ(camera.answer, AnswerMode::Unicast);
    EXPECT_EQ(camera.answerDelayMs, 30u);
    // Neither account nor password is given anywhere in this fleet, so these are built-in values.
    EXPECT_EQ(camera.account, "admin");
    EXPECT_EQ(camera.password, "739154");
    // A camera holds one multicast entry, empty when none is given.
    EXPECT_EQ(camera.multicast, std::vector<std::string>{""});

    EXPECT_EQ(encoder.channels, 8);
    EXPECT_EQ(encoder.multicast,
              (std::vector<std::string>{"239.1.0.7", "239.1.0.8", "239.1.0.9", "239.1.0.10", "239.1.0.11",
                                        "239.1.0.12", "239.1.0.13", "239.1.0.14"}));

    EXPECT_EQ(recorder.root, "ENR");
    // Not given for the recorder, so this is its default.
    EXPECT_EQ(recorder.upgradable, "True");
    EXPECT_EQ(recorder.httpPort, 8080);
}

// Without "channels" the count follows the firmware's first four characters: R5K gives 4, R9K 8,
// RHK 16.
TEST(FleetTest, EncoderChannelsFollowTheFirmwarePlatformWhenNotGiven)
{
    const struct
    {
        const char* firmware;
        int channels;
    } cases[] = {{"R5K-110-K3-V3.0.2", 4}, {"R9K-200-K3-V1.0", 8}, {"RHK-300-K3-V1.0", 16}};
    for (const auto& c : cases) {
        const Fleet fleet =
            ParseFleet(FleetWith(kEncoder + std::string(R"("firmware": ")") + c.firmware + "\"}"));
        EXPECT_EQ(fleet.devices[0].channels, c.channels) << c.firmware;
        // The multicast list is sized to the derived channel count as well.
        EXPECT_EQ(fleet.devices[0].multicast.size(), static_cast<std::size_t>(c.channels)) << c.firmware;
    }
}

TEST(FleetTest, SharedAddressGoesOnTheInterfaceOnce)
{
    const Fleet fleet =
        ParseFleet(FleetWith(std::string(kCamera) + "}, " + CameraWith("\"mac\": \"00:1A:2B:3C:4D:99\"") +
                             ", " + CameraWith("\"address\": \"192.168.77.5\"")));
    const auto addresses = DistinctAddresses(fleet);
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(FormatIpv4(addresses[0].address), "10.1.0.10");
    EXPECT_EQ(FormatIpv4(addresses[1].address), "192.168.77.5");
}

// Override bytes are kept as given, a line break in a string and hex decoded to raw bytes alike.
TEST(FleetTest, OverridesKeepTheirBytesAndOffsetOrder)
{
    const Fleet fleet = ParseFleet(FleetWith(CameraWith(
        R"("reply_overrides": {"model": "M", "address": "10.1.0.10\ngarbage", "mac": {"hex": "00ff0a"}})")));
    const auto& overrides = fleet.devices[0].replyOverrides;
    ASSERT_EQ(overrides.size(), 3u);
    EXPECT_EQ(overrides[0].field, "address");
    EXPECT_EQ(overrides[0].bytes, "10.1.0.10\ngarbage");
    EXPECT_EQ(overrides[1].field, "mac");
    // The explicit length 3 is needed because the bytes start with a zero, which would end a plain
    // C string at once.
    EXPECT_EQ(overrides[1].bytes, std::string("\x00\xff\x0a", 3));
    EXPECT_EQ(overrides[2].field, "model");
}

// Four devices: a plain camera with only model and serial2, a camera setting every service field
// and switched off, an encoder named once, and a recorder with a serial.
TEST(FleetTest, DeviceServiceFieldsAndTheirDefaults)
{
    const Fleet fleet = ParseFleet(FleetWith(
        std::string(kCamera) + R"(, "model": "M1", "serial2": "S2"}, )" +
        CameraWith(R"("address": "10.1.0.11", "power": "off", "http": "endless", "http_delay_ms": 250,
                     "http_fault_on": "SYSTEM_INFO",
                     "unit_type": "U", "production_id": "P", "oem_model": "OM", "oem_serial": "OS",
                     "reboot_ms": 0, "reboot_never_returns": true, "assign_delay_ms": 20,
                     "dhcp_address": "10.2.0.9", "dhcp_netmask": "255.255.0.0", "gateway": "10.1.0.1",
                     "cgi": {"VIDEO_GOP": 60, "ZOOM": "2x"})") +
        ", " + kEncoder + R"("firmware": "R5K-110-K3", "name": "Gate"}, )" + kRecorder + R"(, "serial": "N1"})"));
    const Device& plain = fleet.devices[0];
    EXPECT_TRUE(plain.poweredOn);
    EXPECT_EQ(plain.http, HttpMode::On);
    EXPECT_EQ(plain.httpFaultOn, "");
    // Without their own values, unit_type and oem_model fall back to the model, production_id and
    // oem_serial to serial2.
    EXPECT_EQ(plain.unitType, "M1");
    EXPECT_EQ(plain.productionId, "S2");
    EXPECT_EQ(plain.oemModel, "M1");
    EXPECT_EQ(plain.oemSerial, "S2");
    // Built-in timings when nothing is given: 3000 ms to reboot and 1000 ms to assign an address.
    EXPECT_EQ(plain.rebootMs, 3000u);
    EXPECT_EQ(plain.assignDelayMs, 1000u);
    EXPECT_FALSE(plain.dhcpAddress);
    EXPECT_EQ(plain.gateway, 0u);

    const Device& special = fleet.devices[1];
    EXPECT_FALSE(special.poweredOn);
    EXPECT_EQ(special.http, HttpMode::Endless);
    EXPECT_EQ(special.httpFaultOn, "SYSTEM_INFO");
    EXPECT_EQ(special.httpDelayMs, 250u);
    EXPECT_EQ(special.unitType, "U");
    EXPECT_EQ(special.oemSerial, "OS");
    EXPECT_TRUE(special.rebootNeverReturns);
    EXPECT_EQ(special.rebootMs, 0u);
    EXPECT_EQ(special.assignDelayMs, 20u);
    EXPECT_EQ(FormatIpv4(*special.dhcpAddress), "10.2.0.9");
    EXPECT_EQ(FormatIpv4(special.dhcpNetmask), "255.255.0.0");
    EXPECT_EQ(FormatIpv4(special.gateway), "10.1.0.1");
    ASSERT_EQ(special.cgi.size(), 2u);
    EXPECT_EQ(special.cgi[0].key, "VIDEO_GOP");
    // A number in "cgi" is kept as its text, 60 becoming "60".
    EXPECT_EQ(special.cgi[0].value, "60");

    // An R5K encoder has 4 channels, so the single name is copied to each of them.
    EXPECT_EQ(fleet.devices[2].channelNames, std::vector<std::string>(4, "Gate"));
    // A recorder's "serial" becomes its production id.
    EXPECT_EQ(fleet.devices[3].productionId, "N1");

    // A switched-off device's address is not put on the interface.
    const auto addresses = DistinctAddresses(fleet);
    ASSERT_EQ(addresses.size(), 3u);
    for (const InterfaceAddress& address : addresses)
        EXPECT_NE(FormatIpv4(address.address), "10.1.0.11");
}

// A path that cannot be opened must still raise FleetError, and the message must name the path;
// FAIL catches a load that returns normally.
TEST(FleetTest, FileErrorsNameTheFile)
{
    try {
        LoadFleet("/nonexistent/fleet.json");
        FAIL();
    } catch (const FleetError& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/fleet.json"), std::string::npos)
            << error.what();
    }
}

} // namespace
} // namespace devsim
