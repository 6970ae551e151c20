#pragma once
// The one CGI request to a device: an HTTP GET with the device's port and the user's
// credentials, answering Basic or Digest as the device asks, that hands back the start of
// the body and one result code.
#include "app/Clock.h"
#include "cgi/HttpPortTable.h"
#include "cgi/UserCredentials.h"

#include <atomic>
#include <string>
#include <string_view>

namespace quillon {

namespace HttpResult {
// Greater than 0: success, the number of body bytes kept.
constexpr int EmptyBody = 0;        // status 200 without a body
constexpr int TransportFailed = -1; // no connection, time-out, any transport failure
constexpr int ErrorReply = -2;      // status 200 and "ERROR" in the body
constexpr int Refused = -3;         // a status other than 200, or "bad account/password" in the body
} // namespace HttpResult

// What every request needs besides its own arguments.
struct DeviceAccess
{
    const HttpPortTable& ports;
    const UserCredentials& credentials;
    // Set when the program is closing: requests under way end at once as transport failures.
    const std::atomic<bool>* abandon = nullptr;
    // Set when one worker's job is called off (a device refused it): the same, for that worker.
    const std::atomic<bool>* cancel = nullptr;

    bool Abandoned() const { return IsSet(abandon) || IsSet(cancel); }
    // A clock wait that ends early, returning false, once the access is abandoned.
    bool Wait(Clock& clock, std::chrono::milliseconds duration) const
    {
        return cancel ? WaitUnlessStopped(clock, duration, abandon, cancel) : clock.Wait(duration, abandon);
    }
};

struct HttpReply
{
    int result = HttpResult::TransportFailed;
    // The body's first bufferSize - 1 bytes up to any NUL, kept unless the status was not 200.
    std::string body;
    // The body went on beyond what was kept: a caller that must have all of it fails.
    bool cut = false;
};

// The reply of a status-200 answer from the body bytes kept.
HttpReply ReplyOfBody(std::string_view kept);

// Time-outs apply to connecting and to each wait for data, and the whole exchange ends as a
// transport failure after twice the time-out, so a device that trickles its answer holds no
// worker longer than one that stays silent. An address that is no dotted quad is a transport
// failure. Safe to call from many threads at once.
HttpReply HttpGet(const DeviceAccess& access, const std::string& address, const std::string& path,
                  std::size_t bufferSize, long timeoutMs, bool useDefaultCredentials = false);

// The time-outs the callers use.
constexpr long kCgiTimeoutMs = 90000;
constexpr long kPollTimeoutMs = 5000;
constexpr std::size_t kReplyBufferSize = 2048;

} // namespace quillon
