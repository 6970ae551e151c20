/*
 * Checks the rules applied around an upgrade: the forced ISP steps for board 0300, whether a
 * device's reported version confirms the file it was given, how scanned devices share a platform
 * key, when the ISP image entry is offered, and how a choice is checked and handed over.
 * ApplyUpgradeChoice reads an UpgradeScan and a choice and returns 0 or an UpgradeWarning code. On
 * success it fills UpgradeHandover and may update the remembered folder.
 */
#include "devices/TaskStatus.h"
#include "firmware/UpgradeChoice.h"
#include "firmware/UpgradeJob.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(UpgradeRules, Board0300MustTakeTheForcedStepsFirst)
{
    struct Case
    {
        UpdateKind kind;
        const char* device;
        const char* file;
        int result;
    };
    using namespace TaskStatus;
    // Board 0300 hardware at V1.01.05 may only go to V1.01.06, and firmware at V1.01.03 only to
    // V1.01.04; any other target gives ConflictUpgradeRule. Firmware already at V1.01.06, other
    // boards, images, the C-form device text and the plain Firmware kind are not restricted.
    const Case cases[] = {
        {UpdateKind::IspHardware, "ISP-H-0300-V1.01.05", "ISP-H-0300-V1.01.07", ConflictUpgradeRule},
        {UpdateKind::IspHardware, "ISP-H-0300-V1.01.05", "ISP-H-0300-V1.01.06", Success},
        {UpdateKind::IspFirmware, "ISP-F-0300-V1.01.03", "ISP-F-0300-V1.01.05", ConflictUpgradeRule},
        {UpdateKind::IspFirmware, "ISP-F-0300-V1.01.03", "ISP-F-0300-V1.01.04", Success},
        {UpdateKind::IspFirmware, "ISP-F-0300-V1.01.06", "ISP-F-0300-V1.09.00", Success},
        {UpdateKind::IspFirmware, "ISP-F-0211-V1.00.00", "ISP-F-0211-V1.09.00", Success}, // another board
        {UpdateKind::IspImage, "ISP-F-0300-V1.01.03", "ISP-U-0300-V1.09.00", Success}, // no rule for images
        {UpdateKind::IspDevice, "C0300-V1.01.03", "C0300-V1.09.00", Success},
        {UpdateKind::Firmware, "ISP-F-0300-V1.01.03", "ISP-F-0300-V1.09.00", Success},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckUpgradeRule(c.kind, c.device, c.file), c.result) << c.device << " " << c.file;
}

TEST(UpgradeRules, TheReportedVersionMustBeTheFiles)
{
    struct Case
    {
        const char* reported;
        const char* file;
        bool confirmed;
    };
    // Comparison is exact and case-sensitive, except for R2K-480 texts, which drop the part after
    // their last '-'; two empty texts match.
    const Case cases[] = {
        {"R9K-110-V2.00-K3", "R9K-110-V2.00-K3", true},
        {"R9K-110-V2.00-K3", "R9K-110-V2.01-K3", false},
        {"R9K-110-V2.00-K3", "r9k-110-V2.00-K3", false},
        // An R2K-480 is compared without what follows its last '-'.
        {"R2K-480-V3.13.17-K3", "R2K-480-V3.13.17-K5", true},
        {"R2K-480-V3.13.17-K3", "R2K-480-V3.13.18-K3", false},
        {"R2K-480", "R2K-481", true}, // no '-' after the platform: both cut to "R2K"
        {"ISP-U-0211-V1.02.00", "ISP-U-0211-V1.02.00", true},
        {"", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportsFileVersion(c.reported, c.file), c.confirmed) << c.reported << " " << c.file;
}

// Every device gets the same address, since only the firmware matters to the functions under test.
std::vector<ScannedDevice> Devices(std::initializer_list<const char*> firmwares)
{
    std::vector<ScannedDevice> devices;
    for (const char* firmware : firmwares)
        devices.push_back({"192.168.0.2", firmware});
    return devices;
}

TEST(UpgradeChoice, ThePlatformKeyAndTheIspImageEntry)
{
    // Two R2K-480 firmwares that differ only in version share the key.
    const auto same = Devices({"R2K-480-V3.13.17-K3", "R2K-480-V3.12.01-K3"});
    std::string key;
    for (const ScannedDevice& device : same)
        EXPECT_TRUE(SharesPlatform(key, device.firmware));
    // The key is the first five characters, as in the firmware file pattern.
    EXPECT_EQ(key, "R2K-4");
    key.clear();
    EXPECT_TRUE(SharesPlatform(key, "R2K-480"));
    // A failed check also leaves the key empty, so the next device starts over.
    EXPECT_FALSE(SharesPlatform(key, "")); // an empty cell breaks it
    EXPECT_EQ(key, "");

    UpgradeScan scan;
    scan.platformKey = "R2K-4";
    // A same-model pair and a single R2K-261 are offered the ISP image entry; the R2K-480 and
    // R2K-481 pair and the R2K-T7Q are not.
    EXPECT_TRUE(IspImageOffered(scan, same));
    EXPECT_TRUE(IspImageOffered(scan, Devices({"R2K-261-V1"})));
    EXPECT_FALSE(IspImageOffered(scan, Devices({"R2K-480-V1", "R2K-481-V1"})));
    EXPECT_FALSE(IspImageOffered(scan, Devices({"R2K-T7Q-K3"})));
    // Clearing ispAllowed withdraws the offer, even for the pair accepted above.
    scan.ispAllowed = false;
    EXPECT_FALSE(IspImageOffered(scan, same));
}

TEST(UpgradeChoice, ApplyChecks)
{
    UpgradeScan scan;
    scan.platformKey = "R2K-4";
    std::string remembered = "/before/";
    UpgradeHandover handover;
    using namespace UpgradeWarning;

    // The choice reads as entry, ISP type, folder mode and path. An empty path asks for a folder
    // or a file depending on the mode, and a file whose name does not begin with the platform key
    // is refused.
    EXPECT_EQ(ApplyUpgradeChoice(scan, {0, -1, true, ""}, remembered, handover), SelectFolder);
    EXPECT_EQ(ApplyUpgradeChoice(scan, {0, -1, false, ""}, remembered, handover), SelectFile);
    EXPECT_EQ(ApplyUpgradeChoice(scan, {0, -1, false, "/fw/R9K-100-V1.00.upg"}, remembered, handover),
              IncorrectFileType);
    // A refused choice leaves remembered as it was.
    EXPECT_EQ(remembered, "/before/");
    ASSERT_EQ(ApplyUpgradeChoice(scan, {0, -1, false, "/fw/R2K-480-V3.13.17-K3.upg"}, remembered, handover),
              0);
    EXPECT_EQ(handover.file, "/fw/R2K-480-V3.13.17-K3.upg");
    EXPECT_EQ(handover.kind, UpdateKind::Firmware);
    EXPECT_EQ(remembered, "/before/"); // the specific mode remembers nothing

    ASSERT_EQ(ApplyUpgradeChoice(scan, {0, -1, true, "/images/"}, remembered, handover), 0);
    EXPECT_EQ(handover.folder, "/images/");
    EXPECT_EQ(remembered, "/images/");
    // A remembered folder is cut to 255 characters, so 300 become 255.
    ASSERT_EQ(ApplyUpgradeChoice(scan, {0, -1, true, std::string(300, 'a')}, remembered, handover), 0);
    EXPECT_EQ(remembered.size(), 255u);

    // ISP kinds: the entry plus the ISP type; the expected prefix is the ISP family's companion.
    scan.ispKey = "ISP-F-0211-V";
    // With ISP type 2 an ISP-H file is accepted as IspHardware, and type 1 refuses the same file.
    // With no ISP type, an ISP-U file is taken as IspImage.
    ASSERT_EQ(ApplyUpgradeChoice(scan, {1, 2, false, "/i/ISP-H-0211-V1.bin"}, remembered, handover), 0);
    EXPECT_EQ(handover.kind, UpdateKind::IspHardware);
    EXPECT_EQ(ApplyUpgradeChoice(scan, {1, 1, false, "/i/ISP-H-0211-V1.bin"}, remembered, handover),
              IncorrectFileType);
    ASSERT_EQ(ApplyUpgradeChoice(scan, {1, -1, false, "/i/ISP-U-0211-V1.bin"}, remembered, handover), 0);
    EXPECT_EQ(handover.kind, UpdateKind::IspImage);

    // The ISP entry needs an ISP key and the firmware entry needs a platform key; each missing key
    // gives its own warning.
    EXPECT_EQ(SpecificChoiceWarning(scan, 1), 0);
    scan.ispKey.clear();
    EXPECT_EQ(SpecificChoiceWarning(scan, 1), NotSameIsp);
    EXPECT_EQ(SpecificChoiceWarning(scan, 0), 0);
    scan.platformKey.clear();
    EXPECT_EQ(SpecificChoiceWarning(scan, 0), NotSamePlatform);
}

} // namespace
} // namespace quillon
