#pragma once
// Dlg_Firmware: what to upload to the ticked devices (their firmware, or an ISP image or
// part where the scan allows it) and from where (the newest fitting file of a folder tree,
// or one file). The choices and Apply's checks are the upgrade core's; this dialog shows
// them, and its warnings, in the order the core gives.
#include "controls/SkinDialog.h"
#include "firmware/UpgradeChoice.h"
#include "firmware/UpgradeScan.h"

#include <string>
#include <vector>

class QLabel;

namespace quillon {

class PathRow;
class SkinButton;
class SkinComboBox;

class FirmwareDialog final : public SkinDialog
{
    Q_OBJECT
public:
    // rememberedFolder: the FW_DATA area of the main window, read at opening and updated by
    // an Apply in the latest mode.
    FirmwareDialog(const UpgradeScan& scan, const std::vector<ScannedDevice>& devices,
                   std::string& rememberedFolder, QWidget* parent = nullptr);

    // After OK: the upload kind and the file or folder for the jobs.
    const UpgradeHandover& Handover() const { return m_handover; }

    SkinComboBox* UploadTypes() const { return m_uploadTypes; }
    SkinComboBox* IspTypes() const { return m_ispTypes; }
    SkinButton* LatestChoice() const { return m_latest; }
    SkinButton* SpecificChoice() const { return m_specific; }
    PathRow* Path() const { return m_path; }
    SkinButton* ApplyButton() const { return m_apply; }

private:
    void ApplyUploadTypeRule();
    void LatestChosen();
    void SpecificChosen();
    void SelectLatest();
    void Browse();
    void Apply();
    void LayOut();

    const UpgradeScan m_scan;
    std::string& m_remembered;
    UpgradeHandover m_handover;
    QLabel* m_uploadTypeLabel;
    SkinComboBox* m_uploadTypes;
    QLabel* m_ispTypeLabel;
    SkinComboBox* m_ispTypes;
    SkinButton* m_latest;
    SkinButton* m_specific;
    PathRow* m_path;
    SkinButton* m_apply;
};

} // namespace quillon
