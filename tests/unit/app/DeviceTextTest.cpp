#include "app/DeviceText.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(DeviceText, KeepsUtf8AndReadsOtherBytesAsLatin1)
{
    EXPECT_EQ(DeviceText("Caf\xC3\xA9"), "Caf\xC3\xA9");
    EXPECT_EQ(DeviceText("Caf\xE9"), "Caf\xC3\xA9");                   // Latin-1 e-acute
    EXPECT_EQ(DeviceText("\xC3"), "\xC3\x83");                         // a cut sequence is Latin-1 too
    EXPECT_EQ(DeviceText("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80"); // an encoded surrogate is not UTF-8
}

TEST(DeviceText, ComparesInUtf16Order)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"", "", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},                       // a prefix is the smaller
        {"B", "a", -1},                          // case-sensitive, code unit order
        {"\xEF\xBD\x81", "\xF0\x9F\x98\x80", 1}, // U+FF41 sorts after a surrogate pair in UTF-16
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", -1},
        {"\xC3\xA9", "z", 1},
    };
    for (const Case& c : cases) {
        const int result = CompareUtf16(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(DeviceText, CutsAndCountsUtf16Units)
{
    EXPECT_EQ(Utf16Length("a\xC3\xA9\xF0\x9F\x98\x80"), 4u);
    EXPECT_EQ(CutToUtf16Units("a\xC3\xA9\xF0\x9F\x98\x80", 3), "a\xC3\xA9"); // never half a pair
    EXPECT_EQ(CutToUtf16Units("abc", 10), "abc");
}

TEST(DeviceText, LeadingIntegerFollowsAtoi)
{
    EXPECT_EQ(LeadingInteger("  42abc"), 42);
    EXPECT_EQ(LeadingInteger("-7"), -7);
    EXPECT_EQ(LeadingInteger("+8080"), 8080);
    EXPECT_EQ(LeadingInteger("x1"), 0);
    EXPECT_EQ(LeadingInteger(""), 0);
    EXPECT_EQ(LeadingInteger("3 - 10.0.0.1"), 3);
}

TEST(DeviceText, CTextStopsAtNulOrLimit)
{
    const unsigned char bytes[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(CText(bytes, 4), "ab");
    EXPECT_EQ(CText(bytes, 1), "a");
}

} // namespace
} // namespace quillon
