/*
 * Polls a restarting device. After firstWait, Answers sends SYSTEM_INFO up to polls times, with a
 * pause between polls. It stops at the first answer, or with no result when the access is
 * abandoned or a wait fails.
 */
#include "tasks/SystemInfoPoll.h"

namespace quillon {
namespace {

bool Answers(const std::string& address, const SystemInfoPolls& polls, const DeviceAccess& access,
             Clock& clock)
{
    const long timeout = clock.TimeoutMs(polls.timeoutMs);
    HttpReply reply =
        HttpGet(access, address, kSystemInfoPath, kReplyBufferSize, timeout, polls.defaultCredentialsFirst);
    // Refused with the default credentials, the same poll is asked again at once with the user's,
    // with the same time-out.
    if (polls.defaultCredentialsFirst && reply.result == HttpResult::Refused)
        reply = HttpGet(access, address, kSystemInfoPath, kReplyBufferSize, timeout, false);
    return reply.result > 0;
}

} // namespace

std::optional<bool> WaitUntilAnswering(const std::string& address, const SystemInfoPolls& polls,
                                       const DeviceAccess& access, Clock& clock)
{
    if (!access.Wait(clock, polls.firstWait))
        return std::nullopt;
    for (int poll = 1; poll <= polls.polls; ++poll) {
        const bool answered = Answers(address, polls, access, clock);
        // Checked after each poll, before the answer is used, so a closing program gets no result.
        if (access.Abandoned())
            return std::nullopt;
        if (answered)
            return true;
        // No pause after the last poll: it could not change the outcome.
        if (poll < polls.polls && !access.Wait(clock, polls.pause))
            return std::nullopt;
    }
    return false;
}

} // namespace quillon
