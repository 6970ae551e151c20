// The devices' side of the HTTP CGI, Digest authentication and the address-assignment datagrams,
// without a network: what each request is answered and what it changes.

#include "AssignWire.h"
#include "Cgi.h"
#include "DigestAuth.h"
#include "Fleet.h"
#include "Md5.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace devsim {
namespace {

// ---------------------------------------------------------------------------------------------
// MD5 and Digest

TEST(Md5Test, KnownDigests)
{
    const struct
    {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        // Lengths around the 56- and 64-byte padding boundaries.
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
    };
    // Only the input's size is printed on failure, since most inputs are long runs of one letter.
    for (const auto& c : cases)
        EXPECT_EQ(Md5Hex(c.input), c.digest) << c.input.size() << " bytes";
}

TEST(DigestTest, ParsesQuotedEscapedAndBareValues)
{
    // Mixes a quoted value with an escaped quote, bare values, a comma with no space after it, and
    // a quoted uri holding & and =. The parsed map holds the values unquoted and unescaped.
    auto fields = ParseDigestAuthorization(
        R"(Digest username="a\"b", realm="R", nc=00000001, qop=auth,uri="/x?A&B=1", response="F0")");
    ASSERT_TRUE(fields);
    EXPECT_EQ((*fields)["username"], "a\"b");
    EXPECT_EQ((*fields)["nc"], "00000001");
    EXPECT_EQ((*fields)["qop"], "auth");
    EXPECT_EQ((*fields)["uri"], "/x?A&B=1");

    // Each is refused as a whole: another scheme, an unterminated quote, a repeated key, an empty
    // key, and no space after the scheme name.
    for (const char* bad : {"Basic YWRtaW46eA==", "Digest username=\"open", "Digest nonce=\"a\", nonce=\"b\"",
                            "Digest =x", "Digestusername=\"a\""})
        EXPECT_FALSE(ParseDigestAuthorization(bad)) << bad;
}

// The example exchange of RFC 2617 section 3.5: right credentials with a nonce devsim never issued
// are stale, not refused; one wrong character is refused.
TEST(DigestTest, RfcExampleIsRightButStale)
{
    const std::string header =
        R"(Digest username="Mufasa", realm="testrealm@host.com", nonce="dcd98b7102dd2f0e8b11d0f600bfb0c093", )"
        R"(uri="/dir/index.html", qop=auth, nc=00000001, cnonce="0a4f113b", )"
        R"(response="6629fae49393a05397450978507c4ef1", opaque="5ccc069c403ebaf9f0171e9517f40e41")";
    DigestAuth digest;
    // The same header twice, differing only in the password's case. The two verdicts differ, so
    // the response is judged before the unknown nonce; device 0 of this DigestAuth has been issued
    // no nonce.
    EXPECT_EQ(
        digest.Check(0, header, "GET", "/dir/index.html", "testrealm@host.com", "Mufasa", "Circle Of Life"),
        DigestAuth::Verdict::Stale);
    EXPECT_EQ(
        digest.Check(0, header, "GET", "/dir/index.html", "testrealm@host.com", "Mufasa", "Circle of Life"),
        DigestAuth::Verdict::Refused);
}

// Builds a full Digest header for a GET with qop=auth and cnonce c1. The response is
// MD5(HA1:nonce:nc:c1:auth:HA2), with HA1 from user, realm and password and HA2 from the uri.
// realm defaults to "R", the realm the checks below expect.
std::string Answer(const std::string& nonce, const std::string& nc, const std::string& user,
                   const std::string& password, const std::string& uri, const std::string& realm = "R")
{
    const std::string ha1 = Md5Hex(user + ":" + realm + ":" + password);
    const std::string ha2 = Md5Hex("GET:" + uri);
    return "Digest username=\"" + user + "\", realm=\"" + realm + "\", nonce=\"" + nonce + "\", uri=\"" +
           uri + "\", qop=auth, nc=" + nc + ", cnonce=\"c1\", response=\"" +
           Md5Hex(ha1 + ":" + nonce + ":" + nc + ":c1:auth:" + ha2) + "\", algorithm=MD5";
}

TEST(DigestTest, NoncesBelongToOneDeviceAndCountsOnlyGoUp)
{
    DigestAuth digest;
    const std::string uri = "/cgi-bin/cmd/system?CHANNEL=1&SYSTEM_INFO";
    // Nonces are issued per device index; two calls for device 3 give different nonces.
    const std::string nonce = digest.NewNonce(3);
    EXPECT_NE(nonce, digest.NewNonce(3));
    // Every check expects realm R, user admin and password pw for a GET; only the device, the
    // header and the request's uri vary.
    auto check = [&](std::size_t device, const std::string& header, const std::string& requestUri) {
        return digest.Check(device, header, "GET", requestUri, "R", "admin", "pw");
    };
    using V = DigestAuth::Verdict;
    EXPECT_EQ(check(3, Answer(nonce, "00000001", "admin", "pw", uri), uri), V::Accepted);
    // The same count again with the same nonce is refused, and the next, higher count is accepted
    // again.
    EXPECT_EQ(check(3, Answer(nonce, "00000001", "admin", "pw", uri), uri), V::Refused) << "replay";
    EXPECT_EQ(check(3, Answer(nonce, "00000002", "admin", "pw", uri), uri), V::Accepted);
    // A nonce issued for device 3 is unknown to device 4, so right credentials there are stale,
    // not refused.
    EXPECT_EQ(check(4, Answer(nonce, "00000003", "admin", "pw", uri), uri), V::Stale)
        << "another device's nonce";
    // The count keeps rising from here on, so each refusal comes from the field changed: password,
    // user, realm, then a uri other than the request's.
    EXPECT_EQ(check(3, Answer(nonce, "00000004", "admin", "bad", uri), uri), V::Refused);
    EXPECT_EQ(check(3, Answer(nonce, "00000005", "root", "pw", uri), uri), V::Refused);
    EXPECT_EQ(check(3, Answer(nonce, "00000006", "admin", "pw", uri, "Other"), uri), V::Refused);
    EXPECT_EQ(check(3, Answer(nonce, "00000007", "admin", "pw", uri), "/cgi-bin/cmd/system?SAVE_REBOOT"),
              V::Refused)
        << "credentials for another target";

    // Zero lifetime: after 5 ms the nonce has expired, so even right credentials with count 1 are
    // stale.
    DigestAuth shortLived(std::chrono::seconds(0));
    const std::string old = shortLived.NewNonce(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(
        shortLived.Check(1, Answer(old, "00000001", "admin", "pw", uri), "GET", uri, "R", "admin", "pw"),
        V::Stale);
}

// ---------------------------------------------------------------------------------------------
// The command CGIs

struct CgiDevice
{
    // A fleet parsed from the given entries under shared defaults for firmware and model, with
    // runtime[i] belonging to fleet.devices[i]. Run picks both by index, in the order the entries
    // were given, and returns only the answer's body.
    Fleet fleet;
    std::vector<DeviceRuntime> runtime;

    // devices is the inside of the JSON devices array, e.g. two entries joined by ", ".
    explicit CgiDevice(const std::string& devices)
        : fleet(ParseFleet(
              R"({"defaults": {"firmware": "R2K-T7Q-K3-V2.1.4", "model": "CAM-2000"}, "devices": [)" +
              devices + "]}"))
    {
        for (const Device& device : fleet.devices)
            runtime.emplace_back(device);
    }

    std::string Run(const std::string& cgi, const std::string& query, std::size_t index = 0)
    {
        return RunCgi(fleet.devices[index], runtime[index], cgi, query, Scheduler::Clock::now()).body;
    }
};

// Its cgi map changes the device's keys. null takes DATE_CONFIG away, EXTRA_KEY is added with a
// value holding a space, and the ';' in MOTION_CONFIG makes two entries, answered on two lines.
const char* const kCameraJson =
    R"({"kind": "camera", "address": "10.1.0.10", "mac": "00:1A:2B:00:00:10", "name": "Lobby",
        "multicast": "239.1.0.10", "serial2": "S10", "account": "op", "password": "pw",
        "cgi": {"DATE_CONFIG": null, "EXTRA_KEY": "x y", "MOTION_CONFIG": "1,1,0,0,9,9,70,1,10;2,0,0,0,0,0,70,1,10"}})";
const char* const kEncoderJson =
    R"({"kind": "encoder", "address": "10.1.0.20", "mac": "00:1A:2B:00:00:20", "firmware": "R5K-110-K3-V3.0.2",
        "name": ["A", "B", "C", "D"], "multicast": "239.2.0.1"})";

TEST(CgiTest, AnswersOfQueriesAndRefusals)
{
    CgiDevice devices(std::string(kCameraJson) + ", " + kEncoderJson);
    // Most values come quoted, multicast addresses bare, and a refused request gives one ERROR
    // line instead of any answer. Command words are case-sensitive, CHANNEL is taken only as the
    // first word, and CHANNEL=004 reads as channel 4.
    const struct
    {
        std::size_t device;
        const char* cgi;
        const char* query;
        const char* answer; // exact, or the start when it ends with "..."
    } cases[] = {
        {0, "encoder", "VIDEO_CAMERA_NAME", "VIDEO_CAMERA_NAME='Lobby'\n"},
        {0, "encoder", "CHANNEL=1&VIDEO_CAMERA_NAME", "VIDEO_CAMERA_NAME='Lobby'\n"},
        {0, "system", "V2_MULTICAST_IP&OEM_INFO",
         "V2_MULTICAST_IP=239.1.0.10\nOEM_MODEL_DESC=CAM-2000\nOEM_SERIAL_NUM=S10\n"},
        {0, "system", "EXTRA_KEY", "EXTRA_KEY='x y'\n"},
        {0, "encoder", "MOTION_CONFIG",
         "MOTION_CONFIG='1,1,0,0,9,9,70,1,10'\nMOTION_CONFIG='2,0,0,0,0,0,70,1,10'\n"},
        {0, "system", "DATE_CONFIG", "ERROR: unknown command DATE_CONFIG\n"}, // taken away by the fleet
        {0, "system", "DATE_TYPE", "DATE_TYPE='2'\n"},
        {0, "encoder", "MOTION_CONFIG=3,1,0,0,9,9,70,1,10", "ERROR: MOTION_CONFIG has no entry 3\n"},
        {0, "system", "CHANNEL=2&SYSTEM_INFO", "ERROR: no channel 2\n"},
        {0, "system", "CHANNEL=x&SYSTEM_INFO", "ERROR: malformed channel prefix\n"},
        {0, "system", "CHANNEL=&SYSTEM_INFO", "ERROR: malformed channel prefix\n"},
        {0, "system", "CHANNEL=1", "ERROR: no command\n"},
        {0, "system", "", "ERROR: no command\n"},
        {0, "system", "OEM_INFO&&OEM_INFO", "ERROR: empty command word\n"},
        {0, "system", "OEM_INFO&", "ERROR: empty command word\n"},
        {0, "system", "SYSTEM_INFO=1", "ERROR: SYSTEM_INFO takes no value\n"},
        {0, "encoder", "CONFIG_RESET", "ERROR: CONFIG_RESET is a command of the system CGI\n"},
        {0, "system", "VIDEO_FPS_CAP=5", "ERROR: VIDEO_FPS_CAP cannot be set\n"},
        {0, "system", "PORT_HTTP", "PORT_HTTP='80'\n"},
        {0, "system", "system_info", "ERROR: unknown command system_info\n"},
        {0, "system", "CHANNEL=1&CHANNEL=1&SYSTEM_INFO", "ERROR: unknown command CHANNEL\n"},
        {1, "encoder", "VIDEO_CAMERA_NAME", "VIDEO_CAMERA_NAME='A'\n"}, // no prefix: channel 1
        {1, "encoder", "CHANNEL=4&VIDEO_CAMERA_NAME&V2_MULTICAST_IP",
         "VIDEO_CAMERA_NAME='D'\nV2_MULTICAST_IP=239.2.0.4\n"},
        {1, "encoder", "CHANNEL=004&VIDEO_CAMERA_NAME", "VIDEO_CAMERA_NAME='D'\n"},
        {1, "encoder", "CHANNEL=5&VIDEO_CAMERA_NAME", "ERROR: no channel 5\n"},
        {1, "encoder", "CHANNEL=0&VIDEO_CAMERA_NAME", "ERROR: no channel 0\n"},
        {1, "system", "CHANNEL=3&SYSTEM_INFO", "Model Name = CAM-2000\nMAC Address = 00:1A:2B:00:00:20\n..."},
    };
    for (const auto& c : cases) {
        const std::string answer = devices.Run(c.cgi, c.query, c.device);
        std::string want = c.answer;
        // An expected answer ending in "..." is compared only up to those dots; the SYSTEM_INFO
        // case, for example, checks just its first two lines.
        if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0)
            EXPECT_EQ(answer.substr(0, want.size() - 3), want.substr(0, want.size() - 3)) << c.query;
        else
            EXPECT_EQ(answer, want) << c.query;
    }
}

TEST(CgiTest, SettingsLandWhereTheKeyLivesAndRefusedRequestsChangeNothing)
{
    CgiDevice devices(kEncoderJson);
    // The steps run in order on the one encoder, each seeing what earlier steps changed. Channel
    // 2's name and rate do not reach channel 3, which keeps C and 30. Both refused requests leave
    // channel 2 at 15. A value set and asked in one request reads back the new value.
    const struct
    {
        const char* cgi;
        const char* query;
        const char* answer;
    } steps[] = {
        {"encoder", "CHANNEL=2&VIDEO_CAMERA_NAME=Hall&VIDEO_FPS_NUM=15",
         "VIDEO_CAMERA_NAME='Hall'\nVIDEO_FPS_NUM='15'\n"},
        {"encoder", "CHANNEL=3&VIDEO_CAMERA_NAME&VIDEO_FPS_NUM",
         "VIDEO_CAMERA_NAME='C'\nVIDEO_FPS_NUM='30'\n"},
        {"encoder", "CHANNEL=2&VIDEO_FPS_NUM", "VIDEO_FPS_NUM='15'\n"},
        // A device-wide key set through one channel is the same on every channel.
        {"system", "CHANNEL=3&DATE_MANUAL_ZONE=+05:30", "DATE_MANUAL_ZONE='+05:30'\n"},
        {"system", "CHANNEL=1&DATE_MANUAL_ZONE", "DATE_MANUAL_ZONE='+05:30'\n"},
        {"system", "DATE_MANUAL_ZONE", "DATE_MANUAL_ZONE='+05:30'\n"},
        // One bad word and nothing of the request is done.
        {"encoder", "CHANNEL=2&VIDEO_FPS_NUM=5&NOPE=1", "ERROR: unknown command NOPE\n"},
        {"encoder", "CHANNEL=2&VIDEO_FPS_NUM=5&VIDEO_FPS_CAP=1", "ERROR: VIDEO_FPS_CAP cannot be set\n"},
        {"encoder", "CHANNEL=2&VIDEO_FPS_NUM", "VIDEO_FPS_NUM='15'\n"},
        // Values are kept as sent, empty ones too.
        {"encoder", "CHANNEL=1&VIDEO_CAMERA_NAME=", "VIDEO_CAMERA_NAME=''\n"},
        {"encoder", "CHANNEL=1&V2_MULTICAST_IP=239.9.9.9&V2_MULTICAST_IP",
         "V2_MULTICAST_IP=239.9.9.9\nV2_MULTICAST_IP=239.9.9.9\n"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(devices.Run(step.cgi, step.query), step.answer) << step.query;
}

TEST(CgiTest, ResetRestoresFactorySettingsAndCredentialsButNotTheNetwork)
{
    CgiDevice devices(kCameraJson);
    Device& device = devices.fleet.devices[0];
    // Changes the name and the motion config first, so the reset has something to undo.
    devices.Run("encoder", "VIDEO_CAMERA_NAME=Changed&MOTION_CONFIG=2,1,1,1,5,5,70,1,10");
    // The address is changed directly, and the reset must keep it.
    device.address = 0x0a010063; // as an address assignment would have moved it

    const CgiResult reset =
        RunCgi(device, devices.runtime[0], "system", "CONFIG_RESET", Scheduler::Clock::now());
    EXPECT_EQ(reset.body, "CONFIG_RESET='OK'\n");
    EXPECT_EQ(reset.after, CgiAfter::Reboot);
    // Credentials go back to the factory account and password, not to the fleet's op account.
    EXPECT_EQ(device.account, "admin");
    EXPECT_EQ(device.password, "739154");
    EXPECT_EQ(device.address, 0x0a010063u);
    // Settings go back to the fleet's values, cgi map included, so DATE_CONFIG stays taken away.
    EXPECT_EQ(devices.Run("encoder", "VIDEO_CAMERA_NAME&MOTION_CONFIG"),
              "VIDEO_CAMERA_NAME='Lobby'\nMOTION_CONFIG='1,1,0,0,9,9,70,1,10'\nMOTION_CONFIG='2,0,0,0,0,0,70,"
              "1,10'\n");
    EXPECT_EQ(devices.Run("system", "DATE_CONFIG"), "ERROR: unknown command DATE_CONFIG\n");

    const CgiResult reboot =
        RunCgi(device, devices.runtime[0], "system", "SAVE_REBOOT", Scheduler::Clock::now());
    EXPECT_EQ(reboot.body, "SAVE_REBOOT='OK'\n");
    EXPECT_EQ(reboot.after, CgiAfter::Reboot);
    // With a bad word in the request nothing is done, so no reboot follows.
    EXPECT_EQ(RunCgi(device, devices.runtime[0], "system", "SAVE_REBOOT&NOPE", Scheduler::Clock::now()).after,
              CgiAfter::Nothing);
}

TEST(CgiTest, SystemInfoListsTheMakersKeysOnlyForZqFirmwareAndPadsToTheSizeAsked)
{
    // Device 0 has firmware ending in ZQ and one extra system_info line. Device 1 takes the
    // default firmware and an empty profile, with padding at the start.
    CgiDevice devices(
        R"({"kind": "camera", "address": "10.1.0.10", "mac": "00:1A:2B:00:00:10", "firmware": "A1-V1.2-ZQ",
            "unit_type": "X9", "production_id": "P7", "profile": "ABC-123", "gateway": "10.1.0.1",
            "system_info": ["STREAMING MODE = EPTZ Stream"], "system_info_size": 3000},
           {"kind": "camera", "address": "10.1.0.11", "mac": "00:1A:2B:00:00:11", "profile": "",
            "system_info_size": 2500, "system_info_pad": "start"})");
    // 3000 bytes as asked: the lines in fixed order, the extra line, then a Reserved line whose
    // padding fills to the size and ends in a newline. Camera Name is empty because no name is
    // set, and Up Time is zero for a runtime just built.
    const std::string zq = devices.Run("system", "SYSTEM_INFO", 0);
    EXPECT_EQ(zq.size(), 3000u);
    EXPECT_EQ(
        zq.rfind("Model Name = CAM-2000\nMAC Address = 00:1A:2B:00:00:10\nIP Address = 10.1.0.10\n"
                 "Subnet Mask = 255.255.255.0\nGateway = 10.1.0.1\nHTTP Port = 80\n"
                 "Firmware Version = A1-V1.2-ZQ\nUnit Type = X9\nProduction ID = P7\nProfile ID = ABC-123\n"
                 "Camera Name = \nUp Time = 0 days 00:00:00\nSTREAMING MODE = EPTZ Stream\nReserved = ",
                 0),
        0u)
        << zq.substr(0, 400);
    EXPECT_EQ(zq.back(), '\n');
    EXPECT_EQ(zq.find("ERROR"), std::string::npos);

    const std::string plain = devices.Run("system", "SYSTEM_INFO", 1);
    EXPECT_EQ(plain.size(), 2500u);
    // Without ZQ firmware the maker's keys are left out, even though profile is given, as an empty
    // value.
    EXPECT_EQ(plain.find("Unit Type"), std::string::npos);
    EXPECT_EQ(plain.find("Profile ID"), std::string::npos);
    // Padding first pushes the real lines past the tool's 2047-byte cut.
    EXPECT_GT(plain.find("MAC Address = 00:1A:2B:00:00:11\n"), 2047u);
    EXPECT_EQ(plain.rfind("Reserved = ", 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// Address assignment datagrams

std::vector<uint8_t> Request(const std::string& credentials)
{
    // A 224-byte request as the parser takes it. The magic is at 0, type 1 at byte 4, and 212 at
    // byte 8, which is 12 less than the size. NUL-padded text fields follow: MAC at 12, account at
    // 44, credentials at 76 up to 140, mode 2 at byte 140, address at 144, netmask at 160 and
    // gateway at 176.
    std::vector<uint8_t> bytes(224, 0);
    std::memcpy(bytes.data(), "ZYLo", 4);
    bytes[4] = 1;
    bytes[8] = 212;
    std::memcpy(bytes.data() + 12, "00:1A:2B:00:00:10", 17);
    std::memcpy(bytes.data() + 44, "admin", 5);
    // At most 64 bytes are copied, so a 64-byte text fills its field with no NUL after it.
    std::memcpy(bytes.data() + 76, credentials.data(), std::min<std::size_t>(credentials.size(), 64));
    bytes[140] = 2;
    std::memcpy(bytes.data() + 144, "10.1.0.99", 9);
    std::memcpy(bytes.data() + 160, "255.255.255.0", 13);
    std::memcpy(bytes.data() + 176, "10.1.0.1", 8);
    return bytes;
}

TEST(AssignWireTest, Base64)
{
    // The standard padding cases for inputs of 0 to 6 bytes, plus one account:password pair.
    const char* cases[][2] = {{"", ""},
                              {"f", "Zg=="},
                              {"fo", "Zm8="},
                              {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="},
                              {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"},
                              {"admin:739154", "YWRenS22MvG4ZQU1"}};
    for (const auto& c : cases)
        EXPECT_EQ(Base64(c[0]), c[1]) << c[0];
}

TEST(AssignWireTest, OnlyExactRequestsAreTaken)
{
    const auto good = Request(Base64("admin:739154"));
    const auto request = ParseAssignRequest(good.data(), good.size());
    ASSERT_TRUE(request);
    EXPECT_EQ(request->mac, "00:1A:2B:00:00:10");
    EXPECT_EQ(request->account, "admin");
    EXPECT_EQ(request->credentials, "YWRenS22MvG4ZQU1");
    EXPECT_EQ(request->mode, 2u);
    EXPECT_EQ(request->address, "10.1.0.99");
    EXPECT_EQ(request->netmask, "255.255.255.0");
    EXPECT_EQ(request->gateway, "10.1.0.1");

    // A 64-character credentials text has no NUL; it is read to the end of its field.
    const auto full = Request(std::string(64, 'Q'));
    EXPECT_EQ(ParseAssignRequest(full.data(), full.size())->credentials, std::string(64, 'Q'));

    // Changes one byte of an otherwise good request and reports whether it still parses.
    auto broken = [&](std::size_t offset, uint8_t value) {
        auto copy = good;
        copy[offset] = value;
        return ParseAssignRequest(copy.data(), copy.size()).has_value();
    };
    EXPECT_FALSE(broken(0, 'z')) << "magic";
    // Type 2 is the reply's type, and 216 the reply's byte 8, so a reply is not taken as a
    // request.
    EXPECT_FALSE(broken(4, 2)) << "type";
    EXPECT_FALSE(broken(8, 216)) << "length";
    auto longer = good;
    longer.resize(228);
    // The size must be exactly 224; four bytes more or one fewer is refused.
    EXPECT_FALSE(ParseAssignRequest(longer.data(), longer.size()));
    EXPECT_FALSE(ParseAssignRequest(good.data(), 223));
}

TEST(AssignWireTest, ReplyKeepsTheLayoutWithTypeMacAndResult)
{
    const auto good = Request(Base64("admin:739154"));
    const auto request = *ParseAssignRequest(good.data(), good.size());
    const AssignReply reply = BuildAssignReply(request, "00:1a:2b:00:00:10", AssignResult::BadCredentials);
    // The expected reply is the request with type 2, and with 216 at byte 8 for its 228 bytes. The
    // MAC field holds the device's MAC as passed, lower case here, and the credentials field is
    // zeroed. Four bytes are appended, 1,0,0,0 for this result.
    std::vector<uint8_t> expected = good;
    expected[4] = 2;
    expected[8] = 216;
    std::memcpy(expected.data() + 12, "00:1a:2b:00:00:10", 17);
    std::fill(expected.begin() + 76, expected.begin() + 140, 0);
    expected.insert(expected.end(), {1, 0, 0, 0});
    EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.end()), expected);
}

} // namespace
} // namespace devsim
