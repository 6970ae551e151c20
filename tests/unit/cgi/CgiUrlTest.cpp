/*
 * Checks the request targets built for a device's CGI commands, firmware updates and configuration
 * reads, and how ExtractReplyValue reads the key and value lines of a reply. The command cases
 * show that channels 0 and -1 add no CHANNEL parameter, and that the cgi name and the command text
 * go out unchanged. The update cases show that the account and password are percent-encoded only
 * where a byte would end a parameter, start a fragment or break the line. The reply cases pin
 * where a value starts and stops and which values count as none.
 */
#include "cgi/CgiUrl.h"
#include "cgi/DeviceInfoQuery.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// The cgi name and the command text are pasted in as they are given, with no escaping, unlike the
// credentials further down.
TEST(CgiUrl, CommandTargets)
{
    struct Case
    {
        int channel;
        const char* cgi;
        const char* commands;
        const char* target;
    };
    // Channel 3 puts "CHANNEL=3&" before the commands. Channel 16 with "A&B=1" shows that an '&'
    // inside the commands survives.
    const Case cases[] = {
        {0, "system", "SYSTEM_INFO", "/cgi-bin/cmd/system?SYSTEM_INFO"},
        {-1, "system", "SYSTEM_INFO", "/cgi-bin/cmd/system?SYSTEM_INFO"}, // the whole device, like 0
        {3, "encoder", "VIDEO_CAMERA_NAME", "/cgi-bin/cmd/encoder?CHANNEL=3&VIDEO_CAMERA_NAME"},
        {16, "system", "A&B=1", "/cgi-bin/cmd/system?CHANNEL=16&A&B=1"},
        {1, "my cgi", "X Y", "/cgi-bin/cmd/my cgi?CHANNEL=1&X Y"}, // sent as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(CgiCommandUrl(c.channel, c.cgi, c.commands), c.target);
}

// The second argument picks the command word that ends the target: 0, 1 and 5 each give their own
// word, while 7 and -1 give nothing after the last '&'.
TEST(CgiUrl, UpdateTargetsCarryTheUsersCredentials)
{
    UserCredentials credentials;
    credentials.Set("admin", "pw");
    EXPECT_EQ(UpdateUrl(credentials, 0), "/cgi-bin/update?USER=admin&PWD=pw&FIRMWARE");
    EXPECT_EQ(UpdateUrl(credentials, 1), "/cgi-bin/update?USER=admin&PWD=pw&ISP_IMAGE");
    EXPECT_EQ(UpdateUrl(credentials, 5), "/cgi-bin/update?USER=admin&PWD=pw&CONFIG_SET");
    EXPECT_EQ(UpdateUrl(credentials, 7), "/cgi-bin/update?USER=admin&PWD=pw&");
    EXPECT_EQ(UpdateUrl(credentials, -1), "/cgi-bin/update?USER=admin&PWD=pw&");
    // ConfigGetUrl adds CHANNEL for any nonzero channel, -1 included, and puts it after the
    // credentials, unlike CgiCommandUrl.
    EXPECT_EQ(ConfigGetUrl(credentials, 0), "/cgi-bin/update?USER=admin&PWD=pw&CONFIG_GET");
    EXPECT_EQ(ConfigGetUrl(credentials, 1), "/cgi-bin/update?USER=admin&PWD=pw&CHANNEL=1&CONFIG_GET");
    EXPECT_EQ(ConfigGetUrl(credentials, -1), "/cgi-bin/update?USER=admin&PWD=pw&CHANNEL=-1&CONFIG_GET");
}

// '&' becomes %26, '#' becomes %23, space %20, '%' %25 and '+' %2B, and CR, LF, tab and DEL become
// %0D, %0A, %09 and %7F. '=', '!', '*' and UTF-8 bytes pass through unchanged.
TEST(CgiUrl, UserTextCannotChangeTheTargetsStructure)
{
    struct Case
    {
        const char* account;
        const char* password;
        const char* target;
    };
    const Case cases[] = {
        // Ordinary values stay byte for byte, UTF-8 and '=' included.
        {"admin", "p=1!*", "/cgi-bin/update?USER=admin&PWD=p=1!*&FIRMWARE"},
        {"\xE7\xAE\xA1\xE7\x90\x86", "pw", "/cgi-bin/update?USER=\xE7\xAE\xA1\xE7\x90\x86&PWD=pw&FIRMWARE"},
        {"", "a&b=c", "/cgi-bin/update?USER=&PWD=a%26b=c&FIRMWARE"},       // no third parameter
        {"admin", "x#y", "/cgi-bin/update?USER=admin&PWD=x%23y&FIRMWARE"}, // no fragment
        {"my admin", "100%+", "/cgi-bin/update?USER=my%20admin&PWD=100%25%2B&FIRMWARE"},
        {"a\r\nb", "\t\x7F", "/cgi-bin/update?USER=a%0D%0Ab&PWD=%09%7F&FIRMWARE"},
    };
    UserCredentials credentials;
    // One credentials object is reused, and each Set replaces both the account and the password,
    // as the targets show.
    for (const Case& c : cases) {
        credentials.Set(c.account, c.password);
        EXPECT_EQ(UpdateUrl(credentials, 0), c.target) << c.account << " / " << c.password;
    }
    credentials.Set("a b", "c#d");
    // ConfigGetUrl encodes the credentials the same way as UpdateUrl.
    EXPECT_EQ(ConfigGetUrl(credentials, 2), "/cgi-bin/update?USER=a%20b&PWD=c%23d&CHANNEL=2&CONFIG_GET");
}

// The key is found as a literal, case-sensitive substring, and the value runs to the next line
// feed or the end of the text. Apostrophes are dropped wherever they occur ("'a'b'" gives "ab"),
// and a value that ends up empty is reported as no value.
TEST(ExtractReplyValue, KeysValuesAndApostrophes)
{
    const std::string text = "MAC Address = 00:11:22:33:44:55\n"
                             "Firmware Version = A1-V1.2-ZQ\n"
                             "Unit Type = X9\n"
                             "VIDEO_CAMERA_NAME='Lobby'\n"
                             "Empty Key = \n"
                             "CR=value\r\n"
                             "Apos='a'b'\n"
                             "Only=''\n"
                             "Last=tail";
    struct Case
    {
        const char* key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"MAC Address = ", "00:11:22:33:44:55"},
        {"Firmware Version = ", "A1-V1.2-ZQ"},
        {"Unit Type =", " X9"}, // the key without its blank leaves the value's blank
        {"VIDEO_CAMERA_NAME=", "Lobby"},
        {"Empty Key = ", std::nullopt}, // nothing before the line feed
        {"CR=", "value\r"},             // a carriage return stays
        {"Apos=", "ab"},
        {"Only=", std::nullopt}, // only apostrophes: empty
        {"Last=", "tail"},       // up to the end of the text
        {"Missing=", std::nullopt},
        {"mac address = ", std::nullopt}, // case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractReplyValue(text, c.key), c.value) << c.key;
    // A long value is cut to 2047 bytes: 3000 'x' characters come back as 2047.
    EXPECT_EQ(ExtractReplyValue("K=" + std::string(3000, 'x'), "K=")->size(), 2047u);
}

} // namespace
} // namespace quillon
