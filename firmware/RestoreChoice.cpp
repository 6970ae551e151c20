/*
 * Works out which platform and profile the devices for a configuration restore share, and checks
 * an Apply against the result. ScanForRestore fills a RestoreScan first. FileChoiceWarning and
 * ApplyRestoreChoice only read that scan.
 */
#include "firmware/RestoreChoice.h"

#include "app/DeviceText.h"
#include "app/FieldText.h"
#include "cgi/HttpGet.h"
#include "firmware/ConfigFileHeader.h"
#include "firmware/DeviceProfile.h"

namespace quillon {
namespace {

constexpr std::size_t kRememberedChars = 256;

} // namespace

RestoreScan ScanForRestore(const std::vector<ScannedDevice>& devices, const DeviceAccess& access,
                           Clock& clock)
{
    RestoreScan scan;
    bool platformCommon = true;
    for (const ScannedDevice& device : devices) {
        // After the first device that fails SharesPlatform, no later device is checked against the
        // key.
        if (platformCommon)
            platformCommon = SharesPlatform(scan.platformKey, device.firmware);
        // Once the profiles disagree, the remaining devices are not queried.
        if (!scan.profilesKnown)
            continue;
        const std::string profile = QueryProfile(access, device.address, kReplyBufferSize, clock);
        if (scan.commonProfile.empty())
            scan.commonProfile = profile;
        // The first answer sets the common profile. Any empty or different answer clears it for
        // good: "A", "A", "B" ends with profilesKnown false and no profile.
        if (profile.empty() || profile != scan.commonProfile) {
            scan.profilesKnown = false;
            scan.commonProfile.clear();
        }
    }
    return scan;
}

int FileChoiceWarning(const RestoreScan& scan)
{
    return scan.platformKey.empty() ? UpgradeWarning::NotSamePlatform : 0;
}

int ApplyRestoreChoice(const RestoreScan& scan, bool folderMode, const std::string& path,
                       std::string& rememberedPath, UpgradeHandover& handover)
{
    if (path.empty())
        return folderMode ? UpgradeWarning::SelectFolder : UpgradeWarning::SelectFile;
    handover = {UpdateKind::ConfigSet, "", ""};
    if (folderMode) {
        handover.folder = path;
    } else {
        const ConfigFileHeader header = ReadConfigFileHeader(path);
        // Only the first five UTF-16 units of the header's platform are compared with the key.
        if (CutToUtf16Units(header.platform, 5) != scan.platformKey || header.profile != scan.commonProfile)
            return UpgradeWarning::IncorrectFileType;
        handover.file = path;
    }
    // The path is remembered only when the choice is accepted.
    rememberedPath = FieldText(path, kRememberedChars);
    return 0;
}

} // namespace quillon
