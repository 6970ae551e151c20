/*
 * Checks the text rules that read firmware and ISP version strings: channel count from the
 * platform prefix, the shared R9K name, ISP board and version checks, ISP companion names and
 * file-name extraction from a path. Each rule is a free function of strings and numbers, checked
 * against tables.
 */
#include "devices/ModelRules.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(ModelRules, ChannelCountReadsOnlyThePlatform)
{
    // Only a leading "R5K-", "R9K-" or "RHK-" counts, case-sensitively; a prefix without its '-',
    // or one found later in the text, gives 0.
    const std::pair<const char*, int> cases[] = {
        {"R5K-110-K3-V2.0", 4}, {"R9K-200-V1.0-ZQ", 8}, {"RHK-300", 16}, {"R9K", 0},
        {"r9k-200", 0},         {"X-R5K-", 0},          {"", 0},         {"R2K-T7Q-K3", 0},
    };
    for (const auto& [firmware, channels] : cases)
        EXPECT_EQ(ChannelCount(firmware), channels) << firmware;
}

TEST(ModelRules, SharedPlatformNameReplacesEveryFourAndSixteenChannelName)
{
    // R5K and RHK become R9K wherever they are followed by '-'; in "RHKR5K" neither is, so nothing
    // changes.
    EXPECT_EQ(SharedPlatformName("R5K-110"), "R9K-110");
    EXPECT_EQ(SharedPlatformName("RHK-1_R5K-2_R9K-3"), "R9K-1_R9K-2_R9K-3");
    EXPECT_EQ(SharedPlatformName("RHKR5K"), "RHKR5K");
}

TEST(ModelRules, IspRules)
{
    struct Case
    {
        const char* isp;
        bool listed;
        bool imageCapable;
    };
    // Board 0300 becomes image-capable from V1.01.06 and board 0100 is not; the only listed codes
    // are 0211, 0221, 0321 and 0521.
    const Case cases[] = {
        {"ISP-F-0300-V1.01.05", false, false},
        {"ISP-F-0300-V1.01.06", false, true},
        {"ISP-F-0300-V1.02.00", false, true},
        {"ISP-F-0100-V2.00.00", false, false},
        {"ISP-F-0211-V1.00.00", true, true},
        {"ISP-F-0221-V1.00.00", true, true},
        {"ISP-F-0321-V1.00.00", true, true},
        {"ISP-F-0521-V1.00.00", true, true},
        {"ISP-F-0520-V1.00.00", false, true},
        {"ISP", false, true}, // too short for any field: no rule matches
        {"", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IspListedCode(c.isp), c.listed) << c.isp;
        EXPECT_EQ(IspImageCapable(c.isp), c.imageCapable) << c.isp;
    }
}

TEST(ModelRules, IspCompanionNames)
{
    EXPECT_EQ(IspCompanionName(1, "ISP-F-0211-V1.01.06"), "ISP-U-0211-V1.01.06");
    EXPECT_EQ(IspCompanionName(4, "ISP-F-0211-V1.01.06"), "ISP-H-0211-V1.01.06");
    // Type 3 replaces "ISP-F-" with "C", type 1 puts U and type 4 puts H in place of F, each at
    // every occurrence; type 0 leaves the text alone.
    EXPECT_EQ(IspCompanionName(3, "ISP-F-0211-V1.01.06"), "C0211-V1.01.06");
    EXPECT_EQ(IspCompanionName(3, "ISP-F-1_ISP-F-2"), "C1_C2");
    EXPECT_EQ(IspCompanionName(0, "ISP-F-0211"), "ISP-F-0211");
    EXPECT_EQ(IspCompanionName(1, "ISP-"), "ISP-"); // four characters or fewer stay
    EXPECT_EQ(IspCompanionName(4, "ISP-F"), "ISP-H");
}

TEST(ModelRules, FileNamePart)
{
    EXPECT_EQ(FileNamePart("/fw/R9K-100-V4.bin", true), "R9K-100-V4.bin");
    EXPECT_EQ(FileNamePart("/fw/R9K-100-V4.bin", false), "R9K-100-V4");
    EXPECT_EQ(FileNamePart("/a.b/firmware", false), "");
    EXPECT_EQ(FileNamePart("/a.b/firmware", true), "firmware");
    // Without the extension, only the text after the last '.' goes, so "a.tar.gz" keeps "a.tar".
    EXPECT_EQ(FileNamePart("plain.upg", false), "plain");
    EXPECT_EQ(FileNamePart("a.tar.gz", false), "a.tar");
}

} // namespace
} // namespace quillon
