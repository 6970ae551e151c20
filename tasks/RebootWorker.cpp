#include "tasks/RebootWorker.h"

#include "tasks/TaskStatus.h"

namespace quillon {
namespace {

constexpr const char* kPollPath = "/cgi-bin/cmd/system?SYSTEM_INFO";
constexpr std::chrono::milliseconds kRestartWait(30000);
constexpr std::chrono::milliseconds kPollPause(5000);
constexpr int kPolls = 10;

// A device keeps its own password across a save & reboot, so a poll refused with the
// default credentials is asked again at once with the user's.
bool AnswersPoll(const std::string& address, const DeviceAccess& access, Clock& clock)
{
    const long timeout = clock.TimeoutMs(kPollTimeoutMs);
    HttpReply reply = HttpGet(access, address, kPollPath, kReplyBufferSize, timeout, true);
    if (reply.result == HttpResult::Refused)
        reply = HttpGet(access, address, kPollPath, kReplyBufferSize, timeout, false);
    return reply.result > 0;
}

} // namespace

RebootTask MakeRebootTask(RebootVariant variant, DeviceKey key, const std::string& address)
{
    if (variant == RebootVariant::Reset)
        return {key, address, "/cgi-bin/cmd/system?CONFIG_RESET", TaskStatus::ResetSuccess, TaskStatus::ResetFailed};
    return {key, address, "/cgi-bin/cmd/system?SAVE_REBOOT", TaskStatus::SaveRebootSuccess,
            TaskStatus::SaveRebootFailed};
}

RebootTexts TextsOf(RebootVariant variant)
{
    return variant == RebootVariant::Reset ? RebootTexts{555, 562, 560} : RebootTexts{556, 563, 556};
}

void RebootWorker(const RebootTask& task, const DeviceAccess& access, StatusSink& status, Clock& clock)
{
    status.SetStatus(task.key, TaskStatus::Processing);
    const HttpReply command =
        HttpGet(access, task.address, task.path, kReplyBufferSize, clock.TimeoutMs(kCgiTimeoutMs));
    if (command.result <= 0) {
        status.SetStatus(task.key, task.failureStatus);
        return;
    }
    status.SetStatus(task.key, TaskStatus::Rebooting);
    bool back = false;
    if (clock.Wait(kRestartWait, access.abandon)) {
        for (int poll = 0; poll < kPolls && !back; ++poll) {
            back = AnswersPoll(task.address, access, clock);
            if (!back && poll + 1 < kPolls && !clock.Wait(kPollPause, access.abandon))
                break;
        }
    }
    status.SetStatus(task.key, back ? task.successStatus : task.failureStatus);
}

} // namespace quillon
