#include "cgi/CgiUrl.h"
#include "cgi/DeviceInfoQuery.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(CgiUrl, CommandTargets)
{
    struct Case
    {
        int channel;
        const char* cgi;
        const char* commands;
        const char* target;
    };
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

TEST(CgiUrl, UpdateTargetsCarryTheUsersCredentialsAsTheyAre)
{
    UserCredentials credentials;
    credentials.Set("admin", "pw");
    EXPECT_EQ(UpdateUrl(credentials, 0), "/cgi-bin/update?USER=admin&PWD=pw&FIRMWARE");
    EXPECT_EQ(UpdateUrl(credentials, 1), "/cgi-bin/update?USER=admin&PWD=pw&ISP_IMAGE");
    EXPECT_EQ(UpdateUrl(credentials, 5), "/cgi-bin/update?USER=admin&PWD=pw&CONFIG_SET");
    EXPECT_EQ(UpdateUrl(credentials, 7), "/cgi-bin/update?USER=admin&PWD=pw&");
    EXPECT_EQ(UpdateUrl(credentials, -1), "/cgi-bin/update?USER=admin&PWD=pw&");
    EXPECT_EQ(ConfigGetUrl(credentials, 0), "/cgi-bin/update?USER=admin&PWD=pw&CONFIG_GET");
    EXPECT_EQ(ConfigGetUrl(credentials, 1), "/cgi-bin/update?USER=admin&PWD=pw&CHANNEL=1&CONFIG_GET");
    EXPECT_EQ(ConfigGetUrl(credentials, -1), "/cgi-bin/update?USER=admin&PWD=pw&CHANNEL=-1&CONFIG_GET");
    credentials.Set("", "a&b=c");
    EXPECT_EQ(UpdateUrl(credentials, 6), "/cgi-bin/update?USER=&PWD=a&b=c&CONFIG_GET");
}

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
    EXPECT_EQ(ExtractReplyValue("K=" + std::string(3000, 'x'), "K=")->size(), 2047u);
}

} // namespace
} // namespace quillon
