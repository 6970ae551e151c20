/*
 * Checks the address-assignment datagram against a hand-laid byte image: fixed offsets for each
 * field, NUL padding after shorter texts, refusal of texts that leave no room for a NUL, and a
 * 64-character credentials field filled from a Base64 encoding that may be cut. The Base64 encoder
 * is also checked on its own. Sample gives the fields of that image, and each test changes one or
 * two of them.
 */
#include "address/AddressAssignRequest.h"
#include "app/Base64.h"

#include <gtest/gtest.h>
#include <string>

namespace quillon {
namespace {

using namespace std::string_literals;

// Writes two lower-case hex digits per byte, high half first, which is the form kSampleHex is
// written in.
std::string Hex(const AssignRequestBytes& bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// Returns the raw bytes of one field as a string, NULs included, so the padding is compared too;
// offset plus size must lie within the datagram.
std::string Field(const AssignRequestBytes& bytes, std::size_t offset, std::size_t size)
{
    return std::string(bytes.begin() + offset, bytes.begin() + offset + size);
}

AssignRequestFields Sample()
{
    AssignRequestFields fields;
    fields.mac = "00:1A:2B:3C:4D:5E";
    fields.credentials = {"admin", "739154"};
    fields.mode = AssignMode::Static;
    fields.address = "192.168.0.100";
    fields.netmask = "255.255.255.0";
    fields.gateway = "192.168.0.254";
    return fields;
}

// Laid out by hand, one line per 32 bytes: magic, type 1, length 212, MAC at 12, account at
// 44, Base64 of "admin:739154" at 76, mode 2 at 140, the three texts at 144, 160 and 176.
constexpr const char* kSampleHex = "5a594c6f01000000d400000030303a31413a32423a33433a34443a3545000000"
                                   "00000000000000000000000061646d696e000000000000000000000000000000"
                                   "00000000000000000000000059575274615734364e7a4d354d54553000000000"
                                   "0000000000000000000000000000000000000000000000000000000000000000"
                                   "000000000000000000000000020000003139322e3136382e302e313030000000"
                                   "3235352e3235352e3235352e300000003139322e3136382e302e323534000000"
                                   "0000000000000000000000000000000000000000000000000000000000000000";

TEST(Base64, Rfc4648TestVectorsAndTheWholeAlphabet)
{
    // The inputs cover every length modulo three, so both padding forms and the unpadded form
    // appear, plus an empty input. The two-NUL entry is built with an explicit length because a
    // plain literal would stop at the first NUL and give an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
        {std::string("\0\0", 2), "AAA="},
        {"admin:739154", "YWRtaW46NzM5MTU0"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Base64Encode(bytes), text) << bytes;
}

TEST(AddressAssignRequest, BytesMatchTheHandLaidOutDatagram)
{
    const auto bytes = BuildAddressAssignRequest(Sample());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Hex(*bytes), kSampleHex);
}

TEST(AddressAssignRequest, DhcpChangesOnlyTheModeAndStillCarriesTheAddresses)
{
    AssignRequestFields fields = Sample();
    fields.mode = AssignMode::Dhcp;
    const auto bytes = BuildAddressAssignRequest(fields);
    ASSERT_TRUE(bytes);
    std::string expected = kSampleHex;
    // The mode is the single byte at offset 140, and each byte is two hex digits, so only
    // characters 280 and 281 change, from the static mode to the DHCP one.
    expected.replace(140 * 2, 2, "01");
    EXPECT_EQ(Hex(*bytes), expected);
}

TEST(AddressAssignRequest, ShorterTextsLeaveNoBytesOfLongerOnes)
{
    AssignRequestFields fields = Sample();
    fields.address = "10.0.0.1";
    fields.mac = "AA";
    const auto bytes = BuildAddressAssignRequest(fields);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Field(*bytes, 144, 16), std::string("10.0.0.1") + std::string(8, '\0'));
    EXPECT_EQ(Field(*bytes, 12, 32), std::string("AA") + std::string(30, '\0'));
}

TEST(AddressAssignRequest, AccountOf31BytesKeepsItsNulAndLongerTextsAreRefused)
{
    AssignRequestFields fields = Sample();
    fields.credentials.account = std::string(31, 'a');
    auto bytes = BuildAddressAssignRequest(fields);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Field(*bytes, 44, 32), std::string(31, 'a') + '\0');
    EXPECT_EQ(Field(*bytes, 76, 4), "YWFh"); // the credentials follow at once

    // Each case spoils one field; the lambdas capture nothing, so they convert to plain function
    // pointers.
    struct Case
    {
        const char* what;
        void (*spoil)(AssignRequestFields&);
    };
    // Each text is one byte past what its field can hold with a NUL: 32 bytes for the 32-byte
    // account and MAC fields, and 16 characters, such as "192.168.000.1000", for the 16-byte
    // address fields.
    const Case cases[] = {
        {"account", [](AssignRequestFields& f) { f.credentials.account = std::string(32, 'a'); }},
        {"MAC address", [](AssignRequestFields& f) { f.mac = std::string(32, 'm'); }},
        {"address", [](AssignRequestFields& f) { f.address = "192.168.000.1000"; }},
        {"netmask", [](AssignRequestFields& f) { f.netmask = "0255.255.255.000"; }},
        {"gateway", [](AssignRequestFields& f) { f.gateway = "192.168.000.0254"; }},
    };
    for (const Case& c : cases) {
        AssignRequestFields spoilt = Sample();
        c.spoil(spoilt);
        // UnfitRequestText names the spoilt field, and the builder refuses the same fields with an
        // empty result.
        EXPECT_EQ(UnfitRequestText(spoilt), c.what);
        EXPECT_FALSE(BuildAddressAssignRequest(spoilt)) << c.what;
    }
    // 31 bytes of MAC and 15 of each address text still fit.
    fields = Sample();
    fields.mac = std::string(31, 'm');
    fields.address = fields.netmask = fields.gateway = "255.255.255.255";
    bytes = BuildAddressAssignRequest(fields);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Field(*bytes, 12, 32), std::string(31, 'm') + '\0');
    EXPECT_EQ(Field(*bytes, 176, 16), "255.255.255.255"s + '\0');
}

// The credentials field is 64 bytes with no room kept for a NUL. 48 input bytes encode to exactly
// 64 characters, while 49 encode to 68, of which the last four are dropped, so both datagrams
// carry the same field.
TEST(AddressAssignRequest, CredentialsOfExactly64CharactersHaveNoNulAndLongerOnesAreCut)
{
    AssignRequestFields fields = Sample();
    fields.credentials.password = std::string(42, 'p'); // "admin:" + 42 bytes = 48 bytes = 64 characters
    auto bytes = BuildAddressAssignRequest(fields);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Field(*bytes, 76, 64), "YWRtaW46cHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBw");
    EXPECT_EQ(Field(*bytes, 140, 4), std::string("\x02\0\0\0", 4)); // the mode follows, no NUL between

    fields.credentials.password = std::string(43, 'p'); // 68 characters, "...cHBwcA==" cut to 64
    bytes = BuildAddressAssignRequest(fields);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Field(*bytes, 76, 64), "YWRtaW46cHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBw");
    EXPECT_EQ(Field(*bytes, 140, 4), std::string("\x02\0\0\0", 4));
}

} // namespace
} // namespace quillon
