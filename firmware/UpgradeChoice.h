#pragma once
// The choices of the upgrade task and the checks its Apply makes, for the dialog and the
// command-line tool alike: what may be uploaded to the ticked devices, and from where.
#include "cgi/CgiUrl.h"
#include "firmware/UpgradeScan.h"

#include <string>
#include <vector>

namespace quillon {

namespace UpgradeWarning {
constexpr int SelectFolder = 547;
constexpr int SelectFile = 548;
constexpr int NotSamePlatform = 551;
constexpr int NotSameIsp = 552;
constexpr int IncorrectFileType = 553;
} // namespace UpgradeWarning

struct UpgradeChoice
{
    int uploadType = 0; // 0: camera/encoder firmware; 1: ISP image
    int ispType = -1;   // -1 while the ISP type list is hidden; else ISP firmware, resource, hardware
    bool latest = true; // the newest fitting file of a folder tree, or one specific file
    std::string path;   // the folder (latest) or the file (specific)
};

struct UpgradeHandover
{
    UpdateKind kind = UpdateKind::Firmware;
    std::string file;
    std::string folder;
};

// The ISP Image entry is offered to the platforms R2K-480 and R2K-261: every ticked device's
// firmware version begins with the same one of them (its first seven characters), while ISP
// uploads are allowed.
bool IspImageOffered(const UpgradeScan& scan, const std::vector<ScannedDevice>& devices);

// The ISP type list shows for an ISP upload to devices whose ISP parts come separately.
bool IspTypeListShown(const UpgradeScan& scan, int uploadType);

// Choosing one specific file: 0, or the warning that sends the choice back to the latest mode.
int SpecificChoiceWarning(const UpgradeScan& scan, int uploadType);

// Apply: 0 with the handover filled (and, in the latest mode, the folder remembered), or the
// warning that keeps the choice open.
int ApplyUpgradeChoice(const UpgradeScan& scan, const UpgradeChoice& choice, std::string& rememberedFolder,
                       UpgradeHandover& handover);

} // namespace quillon
