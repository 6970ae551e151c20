// The firmware upgrade, configuration backup and restore dialogs: their warnings in order,
// and each task run from the window against a simulated fleet in a private lab.
#include "WindowInLab.h"
#include "app/StringCatalogue.h"
#include "app/gui/MainDialog.h"
#include "cgi/CgiUrl.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "devices/TaskStatus.h"
#include "devices/gui/DeviceGrid.h"
#include "devices/gui/DeviceListModel.h"
#include "firmware/ConfigBackupFile.h"
#include "firmware/UpgradeThreads.h"
#include "firmware/gui/BackupDialog.h"
#include "firmware/gui/FileChoosers.h"
#include "firmware/gui/FirmwareDialog.h"
#include "firmware/gui/PathRow.h"
#include "firmware/gui/RestoreDialog.h"
#include "support/Lab.h"
#include "tasks/TaskFrame.h"
#include "tasks/gui/TaskRunner.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

using namespace quillon;
using nlohmann::json;
using namespace quillon::testing;

namespace {

// Each simulated device is named by an address and MAC pair. Fleet builds the devices from these
// pairs, and the lab tests look rows up by the same pairs, so a change here must keep both sides
// matching.
constexpr int kTaskMs = 60000;

const char* const kCameraA = "192.168.0.21";
const char* const kMacA = "00:1A:2B:00:02:01";
const char* const kCameraB = "192.168.0.22";
const char* const kMacB = "00:1A:2B:00:02:02";
const char* const kEncoder = "192.168.0.30";
const char* const kMacEncoder = "00:1A:2B:00:02:30";

// Builds the lab's fleet. It holds two cameras with the same firmware and profile and one encoder
// named Gate with its own firmware, and each device reboots after 200 ms. Searched expects exactly
// these three top-level rows, plus four channel rows under the encoder.
json Fleet()
{
    // The two cameras differ only in address, MAC and the serial built from the MAC.
    const auto camera = [](const char* address, const char* mac) {
        return json{{"kind", "camera"},    {"address", address},
                    {"mac", mac},          {"firmware", "R2K-480-V3.12.01-K3"},
                    {"model", "IPC-2100"}, {"serial2", std::string("SN-") + mac},
                    {"reboot_ms", 200},    {"profile", "CAM-7"}};
    };
    // This is the shape Lab::StartFleet is given: one "devices" array, with each entry's "kind"
    // picking camera or encoder.
    return {{"devices",
             {camera(kCameraA, kMacA),
              camera(kCameraB, kMacB),
              {{"kind", "encoder"},
               {"address", kEncoder},
               {"mac", kMacEncoder},
               {"firmware", "R5K-110-V1.00-K3"},
               {"model", "VE-4"},
               {"serial2", "ENC"},
               {"name", "Gate"},
               {"multicast", "239.1.0.1"},
               {"reboot_ms", 200},
               {"profile", "ENCPRF-2-X"}}}}};
}

// The tests compare the texts of the boxes raised with these catalogue texts, so a warning is
// checked by its id and not by spelled-out English.
QString Text(int id)
{
    return ToQString(LoadUiString(id));
}

// The parent folders are created first, so nested paths such as images + "new/..." can be written.
// An existing file is truncated and replaced.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads the whole file as raw bytes, CRLF line ends included. A file that cannot be opened yields
// an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every device gets the same address; only the firmware strings vary, and those are all the dialog
// tests need from a scan.
std::vector<ScannedDevice> Devices(std::initializer_list<const char*> firmware)
{
    std::vector<ScannedDevice> devices;
    for (const char* version : firmware)
        devices.push_back({"192.168.0.1", version});
    return devices;
}

// Maps warning ids to texts in the given order, so one list comparison checks both which warnings
// appeared and their sequence.
QStringList Texts(const std::vector<int>& ids)
{
    QStringList texts;
    for (const int id : ids)
        texts << Text(id);
    return texts;
}

} // namespace

// The dialog tests always run. The lab tests skip themselves unless initTestCase could build the
// lab, which needs root.
class FirmwareDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any test runs, so Text and the dialogs resolve ids in the same language.
        SetLanguage(kLanguageEnglish);
        // Without root, m_lab stays null. The dialog tests do not touch it, and every lab test
        // checks for null and skips.
        if (!testing::RunningAsRoot())
            return; // the dialogs' own tests run without the lab
        m_lab = std::make_unique<Lab>();
        m_lab->StartFleet(Fleet());
        m_lab->EnterHost();
    }
    // Resetting a null pointer does nothing, so this also holds for runs without the lab.
    void cleanupTestCase() { m_lab.reset(); }

    // Each case builds a fresh dialog and drives it through act. It then checks the warnings
    // raised, whether the dialog was accepted, and, for accepted cases, the handover and the
    // remembered folder.
    void FirmwareChoicesWarnInOrder()
    {
        // None of these paths is created on disk, yet the first case still expects good to be
        // accepted. Only its name is judged against the devices' firmware.
        const QString folder = m_files.path() + QStringLiteral("/fw/");
        const QString good = m_files.path() + QStringLiteral("/R2K-480-V3.13.17-K3.upg");
        const QString wrong = m_files.path() + QStringLiteral("/R9K-100-V1.00.upg");
        // Two devices on the same platform with different versions, shared by every case.
        const std::vector<ScannedDevice> r2k480 = Devices({"R2K-480-V3.12.01-K3", "R2K-480-V3.13.17-K3"});
        // warnings lists the expected box texts by id and in order. handover is compared only when
        // accepted is true.
        struct Case
        {
            const char* name;
            UpgradeScan scan;
            std::string remembered;
            std::function<void(FirmwareDialog&)> act;
            std::vector<int> warnings;
            bool accepted;
            UpgradeHandover handover;
        };
        const std::vector<Case> cases{
            {"empty folder, empty file, foreign file, then the platform's file",
             {"R2K-4", "", true, false},
             "",
             [&](FirmwareDialog& d) {
                 // Nothing is remembered, so Apply in the latest mode has an empty folder and
                 // raises the first expected warning.
                 d.ApplyButton()->click();
                 d.SpecificChoice()->click();
                 QCOMPARE(d.Path()->Label()->text(), Text(616));
                 // The specific mode now has an empty file, which raises the second warning.
                 d.ApplyButton()->click();
                 d.Path()->SetPath(wrong);
                 // A file from a different platform prefix raises the third warning.
                 d.ApplyButton()->click();
                 d.Path()->SetPath(good);
                 // The matching file closes the dialog as accepted, so four Applies give three
                 // warnings.
                 d.ApplyButton()->click();
             },
             {547, 548, 553},
             true,
             {UpdateKind::Firmware, ToUtf8(good), ""}},
            {"no shared platform sends the choice back, keeping the remembered folder",
             {"", "", true, false},
             ToUtf8(folder),
             [&](FirmwareDialog& d) {
                 // The remembered folder is pre-filled into the path when the dialog opens.
                 QCOMPARE(d.Path()->Path(), folder);
                 // With an empty platform key the specific mode is refused: one warning, and the
                 // latest mode stays checked with its label.
                 d.SpecificChoice()->click();
                 QVERIFY(d.LatestChoice()->isChecked());
                 QVERIFY(!d.SpecificChoice()->isChecked());
                 QCOMPARE(d.Path()->Label()->text(), Text(615));
                 // Apply in the latest mode hands over the folder and an empty file.
                 d.ApplyButton()->click();
             },
             {551},
             true,
             {UpdateKind::Firmware, "", ToUtf8(folder)}},
            {"ISP image without a shared ISP family",
             {"R2K-4", "", true, false},
             "",
             [&](FirmwareDialog& d) {
                 // Two entries: ISP is allowed and both devices are on one of the ISP platforms
                 // (see IspImageEntryOnlyForOneOfTheIspPlatforms).
                 QCOMPARE(d.UploadTypes()->count(), 2);
                 d.UploadTypes()->setCurrentIndex(1);
                 // The scan's second field is empty here, so no ISP family is shared and the ISP
                 // type list stays hidden even for the ISP entry.
                 QVERIFY(d.IspTypes()->isHidden());
                 d.SpecificChoice()->click();
                 QVERIFY(d.LatestChoice()->isChecked());
                 // Rejected, so the loop checks only the warnings and the result for this case.
                 d.reject();
             },
             {552},
             false,
             {}},
            {"ISP parts: the type list decides the kind and the companion prefix",
             {"R2K-4", "ISP-F-0300-V", true, true},
             "",
             [&](FirmwareDialog& d) {
                 // The ISP type list appears only once the second upload type is chosen, and it
                 // starts at its first entry.
                 QVERIFY(d.IspTypes()->isHidden());
                 d.UploadTypes()->setCurrentIndex(1);
                 QVERIFY(!d.IspTypes()->isHidden());
                 QCOMPARE(d.IspTypes()->currentIndex(), 0);
                 // The third type is the one this case expects to give UpdateKind::IspHardware.
                 // Under it, the F-prefixed image draws the single warning and the H-prefixed
                 // image is accepted.
                 d.IspTypes()->setCurrentIndex(2);
                 d.SpecificChoice()->click();
                 d.Path()->SetPath(QStringLiteral("/isp/ISP-F-0300-V1.01.06.bin"));
                 d.ApplyButton()->click();
                 d.Path()->SetPath(QStringLiteral("/isp/ISP-H-0300-V1.01.06.bin"));
                 d.ApplyButton()->click();
             },
             {553},
             true,
             {UpdateKind::IspHardware, "/isp/ISP-H-0300-V1.01.06.bin", ""}},
        };
        for (const Case& c : cases) {
            // Each case works on its own copy of the remembered folder, so what the dialog writes
            // back can be compared with the case's starting value.
            std::string remembered = c.remembered;
            FirmwareDialog dialog(c.scan, r2k480, remembered);
            dialog.show();
            // Created after show and before act, so it gathers the texts of the boxes raised by
            // the actions only.
            BoxAnswerer answerer;
            c.act(dialog);
            QVERIFY2(answerer.texts == Texts(c.warnings), c.name);
            QVERIFY2((dialog.result() == QDialog::Accepted) == c.accepted, c.name);
            // A rejected dialog has no handover to compare.
            if (!c.accepted)
                continue;
            QVERIFY2(dialog.Handover().kind == c.handover.kind, c.name);
            QVERIFY2(dialog.Handover().file == c.handover.file, c.name);
            QVERIFY2(dialog.Handover().folder == c.handover.folder, c.name);
            // Only an Apply in the latest mode stores the folder.
            QVERIFY2(remembered == (c.handover.folder.empty() ? c.remembered : c.handover.folder), c.name);
        }
    }

    // The ISP entry needs ISP allowed and all devices on one ISP platform. Tracing the table: two
    // R2K-480 or one R2K-261 give 2 entries. ISP not allowed, a mix of 480 and 261, or R2K-4A0
    // (which still starts with the key R2K-4) give 1.
    void IspImageEntryOnlyForOneOfTheIspPlatforms()
    {
        const struct
        {
            std::vector<ScannedDevice> devices;
            bool ispAllowed;
            int entries;
        } cases[] = {
            {Devices({"R2K-480-V3.12.01-K3", "R2K-480-V3.13.17-K3"}), true, 2},
            {Devices({"R2K-261-V1.00-K3"}), true, 2},
            {Devices({"R2K-480-V3.12.01-K3"}), false, 1},
            {Devices({"R2K-480-V3.12.01-K3", "R2K-261-V1.00-K3"}), true, 1},
            {Devices({"R2K-4A0-V3.12.01-K3"}), true, 1},
        };
        for (const auto& c : cases) {
            std::string remembered;
            // Only the key and the ISP flag are set; the other scan fields keep their defaults.
            UpgradeScan scan;
            scan.platformKey = "R2K-4";
            scan.ispAllowed = c.ispAllowed;
            FirmwareDialog dialog(scan, c.devices, remembered);
            QCOMPARE(dialog.UploadTypes()->count(), c.entries);
            // Whatever the count, the first entry is always the same catalogue text.
            QCOMPARE(dialog.UploadTypes()->itemText(0), Text(1207));
        }
    }

    // Pipe-separated label and pattern pairs ending in "||" become Qt's "label (patterns)" form.
    // Semicolons between patterns become spaces, and several filters are joined by ";;".
    void ChooserFiltersInQtForm()
    {
        QCOMPARE(QtFileFilter("Firmware UPG|*.upg||"), QStringLiteral("Firmware UPG (*.upg)"));
        QCOMPARE(QtFileFilter("Config. Restore|*.ini||"), QStringLiteral("Config. Restore (*.ini)"));
        QCOMPARE(QtFileFilter("ISP|*.bin;*.img|All|*.*||"), QStringLiteral("ISP (*.bin *.img);;All (*.*)"));
    }

    void RestoreChoicesWarnInOrder()
    {
        const std::string dir = ToUtf8(m_files.path());
        // The names follow the Conf_<MAC digits>_<channel>_<date>.ini form the backup writes. Only
        // the header line differs between the two files in what the restore checks.
        const std::string fits = dir + "/Conf_001A2B000201_01_20140612.ini";
        const std::string foreign = dir + "/Conf_001A2B000230_00_20140612.ini";
        // Its header platform R2K-480 starts with the scan key R2K-4 and its profile is CAM, which
        // matches the scan. The foreign file's R5K-110 does not match.
        WriteFile(fits, "#INFO,R2K-480,CAM\r\nNAME=a\r\n");
        WriteFile(foreign, "#INFO,R5K-110,CAM\r\nNAME=b\r\n");
        struct Case
        {
            const char* name;
            RestoreScan scan;
            std::string remembered;
            std::function<void(RestoreDialog&)> act;
            std::vector<int> warnings;
            bool accepted;
            UpgradeHandover handover;
        };
        const std::vector<Case> cases{
            {"empty folder, empty file, foreign header, then a fitting file",
             {"R2K-4", "CAM", true},
             "",
             [&](RestoreDialog& d) {
                 // Same sequence as the firmware dialog: empty folder, switch to the file mode
                 // with its label, empty file, foreign header, then the fitting file.
                 d.ApplyButton()->click();
                 d.FileChoice()->click();
                 QCOMPARE(d.Path()->Label()->text(), Text(621));
                 d.ApplyButton()->click();
                 d.Path()->SetPath(ToQString(foreign));
                 d.ApplyButton()->click();
                 d.Path()->SetPath(ToQString(fits));
                 d.ApplyButton()->click();
             },
             {547, 548, 553},
             true,
             {UpdateKind::ConfigSet, fits, ""}},
            {"no shared platform sends the choice back, keeping the path",
             {"", "CAM", true},
             "/backups/",
             [&](RestoreDialog& d) {
                 // With no platform key the file mode is refused, and the folder mode keeps the
                 // remembered "/backups/".
                 d.FileChoice()->click();
                 QVERIFY(d.FolderChoice()->isChecked());
                 QVERIFY(!d.FileChoice()->isChecked());
                 QCOMPARE(d.Path()->Path(), QStringLiteral("/backups/"));
                 d.ApplyButton()->click();
             },
             {551},
             true,
             {UpdateKind::ConfigSet, "", "/backups/"}},
            {"devices without one profile refuse every profiled file",
             {"R2K-4", "", false},
             "",
             [&](RestoreDialog& d) {
                 // The scan's third field is false here, so even the fitting file, whose header
                 // names a profile, draws a warning and the dialog is then cancelled.
                 d.FileChoice()->click();
                 d.Path()->SetPath(ToQString(fits));
                 d.ApplyButton()->click();
                 d.reject();
             },
             {553},
             false,
             {}},
        };
        for (const Case& c : cases) {
            std::string remembered = c.remembered;
            RestoreDialog dialog(c.scan, remembered);
            dialog.show();
            // The dialog pre-fills the remembered path whichever mode it last ended in.
            QCOMPARE(dialog.Path()->Path(), ToQString(c.remembered));
            BoxAnswerer answerer;
            c.act(dialog);
            QVERIFY2(answerer.texts == Texts(c.warnings), c.name);
            QVERIFY2((dialog.result() == QDialog::Accepted) == c.accepted, c.name);
            if (!c.accepted) {
                // A cancelled restore must leave the remembered path untouched.
                QVERIFY2(remembered == c.remembered, c.name);
                continue;
            }
            QVERIFY2(dialog.Handover().kind == c.handover.kind, c.name);
            QVERIFY2(dialog.Handover().file == c.handover.file, c.name);
            QVERIFY2(dialog.Handover().folder == c.handover.folder, c.name);
            // Either mode remembers its path; the next opening shows it in the folder mode.
            const std::string path = c.handover.file.empty() ? c.handover.folder : c.handover.file;
            QVERIFY2(remembered == path, c.name);
            RestoreDialog again(c.scan, remembered);
            QVERIFY(again.FolderChoice()->isChecked());
            QCOMPARE(again.Path()->Path(), ToQString(path));
        }
    }

    // An empty path draws one warning on Apply. The chooser's answer, or its cancel, then decides
    // the path field.
    void BackupBrowseGivesTheFolderWithItsSlash()
    {
        BackupDialog dialog;
        dialog.show();
        QVERIFY(dialog.Path()->Path().isEmpty());
        BoxAnswerer answerer;
        dialog.ApplyButton()->click();
        QCOMPARE(answerer.texts, Texts({547}));

        // The folder chooser, driven as a user would: the folder chosen, then a cancel.
        const QString chosen = m_files.path();
        // Browse opens a modal file dialog with its own event loop, so click would not return. A
        // timer polling every 20 ms finds that dialog as the active modal widget, stops itself so
        // it answers once, picks the folder and closes it.
        const auto choose = [&](bool accept) {
            QTimer driver;
            driver.setInterval(20);
            QObject::connect(&driver, &QTimer::timeout, [&] {
                auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!files)
                    return;
                driver.stop();
                files->setDirectory(chosen);
                QDialog& box = *files; // its accept, as the Choose button calls it
                accept ? box.accept() : box.reject();
            });
            driver.start();
            dialog.Path()->Browse()->click();
        };
        choose(true);
        // The chosen folder comes back with a slash appended.
        QCOMPARE(dialog.Path()->Path(), chosen + QLatin1Char('/'));
        choose(false);
        // A cancelled chooser clears the path rather than keeping the earlier choice.
        QVERIFY(dialog.Path()->Path().isEmpty());
        dialog.Path()->SetPath(chosen + QLatin1Char('/'));
        dialog.ApplyButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Folder gives the accepted path as UTF-8 with its slash.
        QCOMPARE(dialog.Folder(), ToUtf8(chosen + QLatin1Char('/')));
    }

    // The lab tests: each task from its button in the window.
    void UpgradeInLatestModeUpdatesTheFirmwareCell()
    {
        // m_lab is null when initTestCase found no root.
        if (!m_lab)
            QSKIP("the lab needs root");
        WindowInLab window;
        QVERIFY(Searched(window));
        const std::string images = ToUtf8(m_files.path()) + "/images/";
        // A newer 200 KiB image in a subfolder and an older one at the top. The firmware cell must
        // end at the newer version, so the latest mode has to look into subfolders and prefer it.
        WriteFile(images + "new/R2K-480-V3.13.17-K3.upg", std::string(200 * 1024, 'u'));
        WriteFile(images + "R2K-480-V3.12.99-K3.upg", "older");
        const DeviceKey a = Tick(window, kCameraA, kMacA);
        const DeviceKey b = Tick(window, kCameraB, kMacB);
        BoxAnswerer answerer;
        QVERIFY(DriveTaskDialog<FirmwareDialog>(window, TaskCommand::FirmwareUpgrade, [&](FirmwareDialog& d) {
            d.Path()->SetPath(ToQString(images));
            d.ApplyButton()->click();
        })); // returns when the task has ended
        // No warning, but the wait box with the catalogue text was shown while the task ran.
        QVERIFY(answerer.texts.isEmpty());
        QVERIFY(answerer.waits.contains(Text(559)));
        using namespace TaskStatus;
        // Every ticked camera must report these statuses in this order, and nothing else.
        const std::vector<int> confirmed{Upgrading, Uploading, Rebooting, Success};
        QCOMPARE(window.history[a], confirmed);
        QCOMPARE(window.history[b], confirmed);
        for (const DeviceKey key : {a, b}) {
            QCOMPARE(window.List().GetCellText(key, ColumnId::Firmware).value_or(""),
                     std::string("R2K-480-V3.13.17-K3"));
            QVERIFY(RowShows(window, key, QStringLiteral("R2K-480-V3.13.17-K3")));
            QVERIFY(RowShows(window, key, Text(Success)));
        }
        // Apply in the latest mode stores the folder in the session's firmware settings.
        QCOMPARE(window.session.Settings().firmware.path, images);
        // Once the task has ended, no upgrade thread is left and the runner is idle.
        QVERIFY(UpgradeThreads().AllEnded());
        QVERIFY(!window.Dialog().Runner().Running());
    }

    void BackupThenRestoreInFolderMode()
    {
        if (!m_lab)
            QSKIP("the lab needs root");
        WindowInLab window;
        QVERIFY(Searched(window));
        const std::string backups = ToUtf8(m_files.path()) + "/backups/";
        // Made beforehand, so the dialog is given an existing folder.
        std::filesystem::create_directories(backups);
        const DeviceKey camera = Tick(window, kCameraA, kMacA);
        const DeviceKey encoder = Tick(window, kEncoder, kMacEncoder);
        BoxAnswerer answerer;
        QVERIFY(DriveTaskDialog<BackupDialog>(window, TaskCommand::ConfigBackup, [&](BackupDialog& d) {
            d.Path()->SetPath(ToQString(backups));
            d.ApplyButton()->click();
        }));
        using namespace TaskStatus;
        // Every row of the backup shows its own outcome, the channels' rows too.
        QCOMPARE(window.history[camera], std::vector<int>{Success});
        QCOMPARE(window.history[encoder], std::vector<int>{Success});
        // Only the encoder is ticked, yet each of its four channel rows also records Success.
        for (const DeviceKey channel : window.List().ChildrenOf(encoder))
            QCOMPARE(window.history[channel], std::vector<int>{Success});
        const std::string date = BackupDate(std::time(nullptr));
        // The camera writes channel 01. The encoder writes 00 for itself and 01 to 04 for its
        // channels, five files in all.
        const std::string cameraFile = backups + "Conf_001A2B000201_01_" + date + ".ini";
        const std::string encoderFile = backups + "Conf_001A2B000230_00_" + date + ".ini";
        for (const char* channel : {"01", "02", "03", "04"})
            QVERIFY(std::filesystem::exists(backups + "Conf_001A2B000230_" + channel + "_" + date + ".ini"));
        // 19 and 22 are the lengths of the expected header lines, CRLF included. The last field is
        // the part of each Fleet profile before its first dash: CAM-7 gives CAM and ENCPRF-2-X
        // gives ENCPRF.
        QCOMPARE(ReadFile(cameraFile).substr(0, 19), std::string("#INFO,R2K-480,CAM\r\n"));
        QCOMPARE(ReadFile(encoderFile).substr(0, 22), std::string("#INFO,R5K-110,ENCPRF\r\n"));

        // What comes back is the backup's content, marked so it shows it came from the file.
        WriteFile(cameraFile, ReadFile(cameraFile) + "RESTORED=camera\r\n");
        WriteFile(encoderFile, ReadFile(encoderFile) + "RESTORED=encoder\r\n");
        // Cleared so the restore's statuses are not appended to the backup's.
        window.history.clear();
        const std::string firmwareBefore = window.List().GetCellText(camera, ColumnId::Firmware).value_or("");
        QVERIFY(DriveTaskDialog<RestoreDialog>(window, TaskCommand::ConfigRestore, [&](RestoreDialog& d) {
            // The restore dialog opens in the folder mode, so the folder alone picks each device's
            // file.
            QVERIFY(d.FolderChoice()->isChecked());
            d.Path()->SetPath(ToQString(backups));
            d.ApplyButton()->click();
        }));
        QVERIFY(answerer.texts.isEmpty());
        const std::vector<int> restored{Upgrading, Uploading, Rebooting, Success};
        QCOMPARE(window.history[camera], restored);
        QCOMPARE(window.history[encoder], restored);
        QCOMPARE(window.session.Settings().restore.path, backups);
        const auto configuration = [&](const char* address, int channel) {
            return HttpGet(window.session.Access(), address,
                           ConfigGetUrl(window.session.Credentials(), channel), 8192, 5000)
                .body;
        };
        // Channel 1 for the camera and 0 for the encoder match the channel numbers in the two
        // files that were marked.
        QVERIFY(configuration(kCameraA, 1).find("RESTORED=camera") != std::string::npos);
        QVERIFY(configuration(kEncoder, 0).find("RESTORED=encoder") != std::string::npos);
        // A restore leaves the firmware cell alone.
        QCOMPARE(window.List().GetCellText(camera, ColumnId::Firmware).value_or(""), firmwareBefore);
    }

    void EscapeDoesNothingAndTheCloseBoxCancels()
    {
        if (!m_lab)
            QSKIP("the lab needs root");
        WindowInLab window;
        QVERIFY(Searched(window));
        const DeviceKey camera = Tick(window, kCameraB, kMacB);
        // The same keys and close are tried on each of the three task dialogs.
        for (const int command :
             {TaskCommand::FirmwareUpgrade, TaskCommand::ConfigBackup, TaskCommand::ConfigRestore}) {
            // Taken per command, so only a job started by this dialog would change the count.
            const std::size_t jobs = UpgradeThreads().Count();
            BoxAnswerer answerer;
            bool stayed = false;
            const auto act = [&](SkinDialog& d) {
                // Escape goes first to the focused widget and then to the dialog itself, followed
                // by Return. The dialog must still be the visible modal widget after all three.
                QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &d;
                QTest::keyClick(focus, Qt::Key_Escape);
                QTest::keyClick(&d, Qt::Key_Escape);
                QTest::keyClick(&d, Qt::Key_Return);
                // Measured before close, which is the one action here expected to end the dialog.
                stayed = d.isVisible() && QApplication::activeModalWidget() == &d;
                d.close(); // the close box
            };
            QVERIFY(DriveTaskDialog<SkinDialog>(window, command, act));
            QVERIFY2(stayed, qPrintable(QString::number(command)));
            QVERIFY(answerer.texts.isEmpty());
            // No wait box, no new job, no status and an idle runner: the cancel started no task at
            // all.
            QVERIFY(!answerer.waits.contains(Text(559)));
            QCOMPARE(UpgradeThreads().Count(), jobs);
            QVERIFY(window.history[camera].empty());
            QCOMPARE(window.List().Find(camera)->statusId, 0);
            QVERIFY(!window.Dialog().Runner().Running());
        }
    }

private:
    // Waits for the fleet to be found, the encoder's channel rows too.
    static bool Searched(WindowInLab& window)
    {
        return QTest::qWaitFor(
            [&] {
                const DeviceKey encoder = window.Owner().FindRow(kEncoder, kMacEncoder);
                // An unfound row gives a false key, so the wait keeps polling until the encoder
                // and all four of its channels are listed.
                return window.Model().rowCount() == 3 && encoder &&
                       window.List().ChildrenOf(encoder).size() == 4;
            },
            kSearchMs);
    }

    static DeviceKey Tick(WindowInLab& window, const char* address, const char* mac)
    {
        // Ticking goes through the owner, as a task button reads it. The key is returned for
        // history and cell lookups.
        const DeviceKey key = window.Owner().FindRow(address, mac);
        window.Owner().SetTicked(key, true);
        return key;
    }

    static bool RowShows(WindowInLab& window, DeviceKey key, const QString& text)
    {
        // Checks every column of the row for exact equality with the text.
        for (int column = 0; column < window.Model().columnCount(); ++column)
            if (window.Model().IndexOf(key, column).data().toString() == text)
                return true;
        return false;
    }

    // One temporary folder serves every test in the class and is removed with the test object.
    QTemporaryDir m_files;
    // Null unless initTestCase ran as root.
    std::unique_ptr<Lab> m_lab;
};

QTEST_MAIN(FirmwareDialogsTest)
#include "FirmwareDialogsTest.moc"
