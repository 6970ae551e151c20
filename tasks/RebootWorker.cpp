/*
 * Builds the reset or save & reboot task and runs it. The worker posts Processing and sends the
 * command once. On success it posts Rebooting and polls SYSTEM_INFO with kRebootPolls until the
 * device answers. It ends in the task's success status or its failure status.
 */
#include "tasks/RebootWorker.h"

#include "devices/TaskStatus.h"
#include "tasks/SystemInfoPoll.h"

namespace quillon {
namespace {

// A device keeps its own password across a save & reboot, so a poll refused with the
// default credentials is asked again at once with the user's.
constexpr SystemInfoPolls kRebootPolls{std::chrono::milliseconds(30000), 10, std::chrono::milliseconds(5000),
                                       kPollTimeoutMs, true};

} // namespace

RebootTask MakeRebootTask(RebootVariant variant, DeviceKey key, const std::string& address)
{
    if (variant == RebootVariant::Reset)
        return {key, address, "/cgi-bin/cmd/system?CONFIG_RESET", TaskStatus::ResetSuccess,
                TaskStatus::ResetFailed};
    return {key, address, "/cgi-bin/cmd/system?SAVE_REBOOT", TaskStatus::SaveRebootSuccess,
            TaskStatus::SaveRebootFailed};
}

RebootTexts TextsOf(RebootVariant variant)
{
    // Reset shows 560 while its workers run; save & reboot reuses its question id 556 as the wait
    // text, as WaitTextOf does.
    return variant == RebootVariant::Reset ? RebootTexts{555, 562, 560} : RebootTexts{556, 563, 556};
}

void RebootWorker(const RebootTask& task, const DeviceAccess& access, StatusSink& status, Clock& clock)
{
    status.SetStatus(task.key, TaskStatus::Processing);
    const HttpReply command =
        HttpGet(access, task.address, task.path, kReplyBufferSize, clock.TimeoutMs(kCgiTimeoutMs));
    // A reply result of zero or less counts as a failed command, and no wait follows.
    if (command.result <= 0) {
        status.SetStatus(task.key, task.failureStatus);
        return;
    }
    status.SetStatus(task.key, TaskStatus::Rebooting);
    // An abandoned or cancelled wait gives no value and is reported as failure.
    const bool back = WaitUntilAnswering(task.address, kRebootPolls, access, clock).value_or(false);
    status.SetStatus(task.key, back ? task.successStatus : task.failureStatus);
}

} // namespace quillon
