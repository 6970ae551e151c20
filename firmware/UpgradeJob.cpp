/*
 * Runs one device's upgrade or configuration restore from the first version query to a confirmed
 * reboot. RunUpgradeJob drives it. UpgradeStep reads the device's version, may turn an ISP job
 * into an image job, searches the folder for the file, applies the ISP step rule, reads the
 * device's upload form and posts the file. ReportOf passes upload progress to the shared
 * StatusSink. After a successful post, RunUpgradeJob waits for the reboot and polls ConfirmUpgrade
 * until the device answers. The job's version, kind and file are rewritten along the way.
 */
#include "firmware/UpgradeJob.h"

#include "devices/ModelRules.h"
#include "devices/TaskStatus.h"
#include "firmware/FileSelection.h"
#include "firmware/MultipartUpload.h"
#include "firmware/UploadForm.h"

#include <optional>

namespace quillon {
namespace {

// The last seven characters, or all of a shorter text; seven is the width of a version such as
// "1.01.06".
std::string_view LastSeven(std::string_view text)
{
    return text.size() <= 7 ? text : text.substr(text.size() - 7);
}

// The text before its last '-'; empty without one.
std::string_view BeforeLastHyphen(std::string_view text)
{
    const std::size_t hyphen = text.rfind('-');
    return hyphen == std::string_view::npos ? std::string_view() : text.substr(0, hyphen);
}

// An ISP firmware, resource or hardware job for a board that takes whole ISP images
// becomes an image job; its version then reads as the image files are named.
void ApplyKindChange(UpgradeJob& job, std::string& ruleText, const UpgradeContext& context)
{
    // By now job.version holds what the device reports, so an ISP firmware job tests that. The
    // other ISP kinds ask for the ISP firmware version instead, and keep the FW Version cell text
    // in ruleText when the query gets no answer.
    if (job.kind == UpdateKind::IspFirmware) {
        ruleText = job.version;
    } else if (job.kind == UpdateKind::IspDevice || job.kind == UpdateKind::IspHardware) {
        if (const auto firmware =
                QueryDeviceVersion(context.access, job.address, UpdateKind::IspFirmware, context.clock))
            ruleText = firmware->asFileName;
    } else {
        return;
    }
    // Only a version that passes IspImageCapable changes the job; otherwise kind and version stay
    // as they were, and ruleText still goes to CheckUpgradeRule.
    if (IspImageCapable(ruleText)) {
        job.kind = UpdateKind::IspImage;
        job.version = IspCompanionName(static_cast<int>(UpdateKind::IspImage), ruleText);
    }
}

// Progress goes out at each whole percent, not at each chunk.
UploadReport ReportOf(const UpgradeJob& job, const UpgradeContext& context)
{
    UploadReport report;
    // Both callbacks hold references to job and context, which outlive the SendUpload call that
    // uses them.
    report.sending = [&job, &context] { context.status.SetStatus(job.key, TaskStatus::Uploading); };
    report.progress = [&job, &context, shown = std::optional<std::uint64_t>()](std::uint64_t sent,
                                                                               std::uint64_t total) mutable {
        // A zero total counts as 100 percent. Example: 512 of 2048 bytes gives 25, and later
        // chunks still at 25 are dropped. The empty optional makes the first call always report.
        const std::uint64_t percent = total ? sent * 100 / total : 100;
        if (shown == percent)
            return;
        shown = percent;
        context.status.UploadProgress(job.key, sent, total);
    };
    return report;
}

int UpgradeStep(UpgradeJob& job, const UpgradeContext& context)
{
    // The page path comes from the kind the job started with, before ApplyKindChange may turn it
    // into an image job.
    const std::string pagePath = UpdateUrl(context.access.credentials, static_cast<int>(job.kind));
    std::string ruleText = job.version;
    const auto version = QueryDeviceVersion(context.access, job.address, job.kind, context.clock);
    // Without a version reply the job ends before any file is searched or sent.
    if (!version)
        return TaskStatus::UpgradeFail;
    job.version = version->asFileName;
    ApplyKindChange(job, ruleText, context);
    // In the latest mode the folder search replaces the file, using the kind and version as
    // ApplyKindChange left them.
    if (!job.folder.empty())
        job.file = FindLatestFile(job.folder, BuildFilePattern(job.kind, job.version, job.mac));
    int result = CheckUpgradeRule(job.kind, ruleText, FileNamePart(job.file, false));
    if (result != TaskStatus::Success)
        return result;
    // Without a file there is nothing to post: no need to read the form first.
    if (job.file.empty())
        return job.kind == UpdateKind::ConfigSet ? TaskStatus::NoConfigurationFile
                                                 : TaskStatus::NoUpgradeFile;
    UploadForm form;
    result = ReadUploadForm(context.access, job.address, pagePath, form, context.clock);
    if (result != TaskStatus::Success)
        return result;
    return SendUpload(context.access, job.address, job.kind, job.file, pagePath, form, context.clock,
                      ReportOf(job, context));
}

} // namespace

std::vector<UpgradeJob> MakeUpgradeJobs(const DeviceList& list, UpdateKind kind, const std::string& file,
                                        const std::string& folder)
{
    std::vector<UpgradeJob> jobs;
    // Jobs follow the list's ticked order, and a missing cell becomes an empty string. Every job
    // shares the same kind, file and folder.
    for (const DeviceKey key : list.TickedDevices()) {
        jobs.push_back({key, kind, list.GetCellText(key, ColumnId::Address).value_or(""),
                        list.GetCellText(key, ColumnId::Mac).value_or(""),
                        list.GetCellText(key, ColumnId::Firmware).value_or(""), file, folder});
    }
    return jobs;
}

int CheckUpgradeRule(UpdateKind kind, const std::string& deviceText, const std::string& fileName)
{
    if (kind != UpdateKind::IspFirmware && kind != UpdateKind::IspHardware)
        return TaskStatus::Success;
    // Only texts of at least ten characters with "0300" at characters 7 to 10 are checked; every
    // other device passes.
    if (deviceText.size() < 10 || std::string_view(deviceText).substr(6, 4) != "0300")
        return TaskStatus::Success;
    const std::string_view device = LastSeven(deviceText);
    const std::string_view file = LastSeven(fileName);
    // Versions compare as text, which orders these same-width values. Example: a device ending
    // "1.01.03" with a file ending "1.01.07" conflicts. A device "1.01.05" with a file "1.01.06"
    // passes, since the file is not above 1.01.06 and the device is not below 1.01.04.
    const bool skipsStep =
        (device < "1.01.06" && file > "1.01.06") || (device < "1.01.04" && file > "1.01.04");
    return skipsStep ? TaskStatus::ConflictUpgradeRule : TaskStatus::Success;
}

bool ReportsFileVersion(std::string_view reported, std::string_view fileName)
{
    // The text after the last '-' may differ here; two texts without any '-' both reduce to empty
    // and match.
    if (reported.find("R2K-480") != std::string_view::npos)
        return BeforeLastHyphen(reported) == BeforeLastHyphen(fileName);
    return reported == fileName;
}

int ConfirmUpgrade(const UpgradeJob& job, const UpgradeContext& context)
{
    const auto version = QueryDeviceVersion(context.access, job.address, job.kind, context.clock);
    // No answer yields 0, which makes RunUpgradeJob try again.
    if (!version)
        return 0;
    // A configuration restore skips the comparison and is confirmed by any answer.
    if (!ReportsFileVersion(version->asFileName, FileNamePart(job.file, false)) &&
        job.kind != UpdateKind::ConfigSet)
        return TaskStatus::UpgradeFail;
    if (job.kind == UpdateKind::Firmware)
        context.status.SetFirmwareCell(job.key, version->reported);
    return TaskStatus::Success;
}

void RunUpgradeJob(UpgradeJob job, const UpgradeContext& context)
{
    context.status.SetStatus(job.key, TaskStatus::Upgrading);
    const int result = UpgradeStep(job, context);
    if (result != TaskStatus::Success) {
        context.status.SetStatus(job.key, result);
        return;
    }
    // One 30-second wait, then up to 40 attempts 5 seconds apart: about 230 seconds of waiting,
    // plus query time, before the job fails.
    context.status.SetStatus(job.key, TaskStatus::Rebooting);
    int confirmed = 0;
    if (context.access.Wait(context.clock, kUpgradeRebootWait)) {
        // The loop stops at the first nonzero result or when a Wait returns false; the pause also
        // follows a successful attempt.
        for (int attempt = 0; attempt < kUpgradeConfirmations && confirmed == 0; ++attempt) {
            confirmed = ConfirmUpgrade(job, context);
            if (!context.access.Wait(context.clock, kUpgradeConfirmPause))
                break;
        }
    }
    // A device that never answered ends as UpgradeFail.
    context.status.SetStatus(job.key, confirmed == 0 ? TaskStatus::UpgradeFail : confirmed);
}

} // namespace quillon
