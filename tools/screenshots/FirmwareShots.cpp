/*
 * Saves pictures of the firmware, backup and restore dialogs over the given window, in the current
 * language. There are two firmware dialogs: a plain one, and one for a scan with ISP parts,
 * switched to the second upload type with a specific file chosen. The backup dialog is shown with
 * a folder path. The restore dialog is saved twice, before and after choosing a file.
 */
#include "FirmwareShots.h"

#include "Shots.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "firmware/gui/BackupDialog.h"
#include "firmware/gui/FirmwareDialog.h"
#include "firmware/gui/PathRow.h"
#include "firmware/gui/RestoreDialog.h"

namespace quillon {

void ShowFirmwareDialogs(Shots& shots, QWidget& window, const QString& suffix)
{
    const auto name = [&](const char* base) {
        return QString::fromLatin1(base) + suffix + QStringLiteral(".png");
    };
    // The same remembered folder string is handed to both firmware dialogs.
    std::string remembered = "/srv/firmware/cameras/";

    UpgradeScan scan;
    scan.platformKey = "R2K-T";
    FirmwareDialog firmware(scan, {{"192.168.0.20", "R2K-T7Q-K3-V2.1.4"}}, remembered, &window);
    shots.SaveOver(window, firmware, name("firmware-"));

    // Devices of an ISP platform whose ISP parts come separately: both lists, one file.
    UpgradeScan isp;
    isp.platformKey = "R2K-4";
    isp.ispKey = "ISP-F-0300-V";
    isp.ispParts = true;
    FirmwareDialog ispFirmware(isp, {{"192.168.0.21", "R2K-480-V3.12.01-K3"}}, remembered, &window);
    // Index 1 of the upload types together with the specific choice shows the ISP entries with a
    // chosen file, matching the path set next.
    ispFirmware.UploadTypes()->setCurrentIndex(1);
    ispFirmware.SpecificChoice()->click();
    ispFirmware.Path()->SetPath(QStringLiteral("/srv/firmware/isp/ISP-F-0300-V1.01.06.bin"));
    shots.SaveOver(window, ispFirmware, name("firmware-isp-"));

    BackupDialog backup(&window);
    backup.Path()->SetPath(QStringLiteral("/srv/backups/"));
    shots.SaveOver(window, backup, name("backup-"));

    std::string restorePath = "/srv/backups/";
    RestoreDialog restore(RestoreScan{"R2K-T", "CAM", true}, restorePath, &window);
    shots.SaveOver(window, restore, name("restore-"));
    // The first restore picture shows the dialog as opened. This one shows it after picking a file
    // and filling in its path.
    restore.FileChoice()->click();
    restore.Path()->SetPath(QStringLiteral("/srv/backups/Conf_001A2B000020_01_20260612.ini"));
    shots.SaveOver(window, restore, name("restore-file-"));
}

} // namespace quillon
