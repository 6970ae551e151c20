/*
 * Checks the upgrade dialog's choices against an UpgradeScan and, on Apply, fills the handover.
 * Latest mode hands over a folder and remembers it. File mode hands over a file whose base name
 * must start with the expected platform name.
 */
#include "firmware/UpgradeChoice.h"

#include "app/DeviceText.h"
#include "app/FieldText.h"
#include "devices/ModelRules.h"

namespace quillon {
namespace {

// The remembered folder is one text area of 256 characters.
constexpr std::size_t kRememberedChars = 256;

} // namespace

bool IspImageOffered(const UpgradeScan& scan, const std::vector<ScannedDevice>& devices)
{
    if (!scan.ispAllowed || devices.empty())
        return false;
    // The ISP image is offered only when every device has the same first seven units of firmware,
    // and those units are one of the two listed platform names.
    const std::string platform = CutToUtf16Units(devices.front().firmware, 7);
    if (platform != "R2K-480" && platform != "R2K-261")
        return false;
    for (const ScannedDevice& device : devices) {
        if (CutToUtf16Units(device.firmware, 7) != platform)
            return false;
    }
    return true;
}

bool IspTypeListShown(const UpgradeScan& scan, int uploadType)
{
    return uploadType != 0 && scan.ispParts;
}

int SpecificChoiceWarning(const UpgradeScan& scan, int uploadType)
{
    if (scan.platformKey.empty())
        return UpgradeWarning::NotSamePlatform;
    if (uploadType == 1 && scan.ispKey.empty())
        return UpgradeWarning::NotSameIsp;
    return 0;
}

int ApplyUpgradeChoice(const UpgradeScan& scan, const UpgradeChoice& choice, std::string& rememberedFolder,
                       UpgradeHandover& handover)
{
    // A plain sum: uploadType 1 with ispType 2 gives kind 4.
    const int kind = choice.uploadType + choice.ispType + 1;
    if (choice.path.empty())
        return choice.latest ? UpgradeWarning::SelectFolder : UpgradeWarning::SelectFile;
    handover = {static_cast<UpdateKind>(kind), "", ""};
    if (choice.latest) {
        handover.folder = choice.path;
        // Only latest mode remembers its path here; an accepted single file is not remembered.
        rememberedFolder = FieldText(choice.path, kRememberedChars);
        return 0;
    }
    const std::string expected =
        SharedPlatformName(kind == 0 ? scan.platformKey : IspCompanionName(kind, scan.ispKey));
    // Compares the start of the base name only. A name shorter than the expected text never
    // matches.
    if (FileNamePart(choice.path, false).compare(0, expected.size(), expected) != 0)
        return UpgradeWarning::IncorrectFileType;
    handover.file = choice.path;
    return 0;
}

} // namespace quillon
