#include "devices/WebLogin.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(WebLogin, UrlLoginCarriesTheCredentialsToken)
{
    struct Case
    {
        const char* account;
        const char* password;
        const char* expected;
    };
    const Case cases[] = {
        {"admin", "739154", "http://10.0.0.5:8080/index.html#name=\"admin\"&authenticate=\"YWRtaW46NzM5MTU0\""},
        // The account and the colon alone: six bytes, eight characters, no padding.
        {"admin", "", "http://10.0.0.5:8080/index.html#name=\"admin\"&authenticate=\"YWRtaW46\""},
        // Bytes above 0x7F are encoded as unsigned values ("é" is C3 A9 in UTF-8).
        {"op", "\xC3\xA9", "http://10.0.0.5:8080/index.html#name=\"op\"&authenticate=\"b3A6w6k=\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlLoginAddress("10.0.0.5", 8080, c.account, c.password), c.expected) << c.password;
}

TEST(WebLogin, FormPagePostsTheLoginAndCannotBeRewrittenByItsValues)
{
    const std::string page = FormLoginPage("192.168.0.20", 80, "ad\"min", "<pw>&'x");
    EXPECT_NE(page.find("action=\"http://192.168.0.20:80/cgi-bin/videoconfiguration.cgi\""), std::string::npos);
    EXPECT_NE(page.find("method=\"POST\" enctype=\"multipart/form-data\""), std::string::npos);
    EXPECT_NE(page.find("name=\"LOGIN_ACCOUNT\" value=\"ad&quot;min\""), std::string::npos);
    EXPECT_NE(page.find("name=\"LOGIN_PASSWORD\" value=\"&lt;pw&gt;&amp;&#39;x\""), std::string::npos);
    EXPECT_NE(page.find("document.frmConfig2.submit()"), std::string::npos);
    EXPECT_EQ(page.find("<pw>"), std::string::npos);
}

} // namespace
} // namespace quillon
