#pragma once
// The requests of one settings worker to its device. The appliers speak only through this,
// so the exact targets they send can be checked without a device.
#include "app/Clock.h"
#include "cgi/HttpGet.h"

#include <chrono>
#include <string>

namespace quillon {

class SettingsRequests
{
public:
    virtual ~SettingsRequests() = default;
    // One CGI request to the task's device: a 2048-byte reply, 90 s time-out, the user's credentials.
    virtual HttpReply Get(const std::string& target) = 0;
    // The pause before a capability query is asked again; false when the program is closing.
    virtual bool Pause(std::chrono::milliseconds duration) = 0;
};

// The product's requests: HttpGet to the device's address, waits on the clock.
class DeviceSettingsRequests final : public SettingsRequests
{
public:
    DeviceSettingsRequests(const DeviceAccess& access, Clock& clock, std::string address)
        : m_access(access), m_clock(clock), m_address(std::move(address))
    {
    }

    HttpReply Get(const std::string& target) override
    {
        return HttpGet(m_access, m_address, target, kReplyBufferSize, m_clock.TimeoutMs(kCgiTimeoutMs));
    }
    bool Pause(std::chrono::milliseconds duration) override { return m_access.Wait(m_clock, duration); }

private:
    const DeviceAccess& m_access;
    Clock& m_clock;
    std::string m_address;
};

} // namespace quillon
