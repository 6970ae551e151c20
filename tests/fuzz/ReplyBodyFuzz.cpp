// Any body of a status-200 answer as the HTTP client hands it on, and the date page's probe
// deciding its dialect on it.
#include "app/DeviceText.h"
#include "cgi/HttpGet.h"
#include "settings/DateTimeApplier.h"

#include <cstdlib>

namespace {

// The probe is answered with the fuzzed body; every other request succeeds.
class ProbeAnswer final : public quillon::SettingsRequests
{
public:
    explicit ProbeAnswer(quillon::HttpReply probe) : m_probe(std::move(probe)) {}

    quillon::HttpReply Get(const std::string& target) override
    {
        if (target == quillon::kDateProbeTarget)
            return m_probe;
        sent = target;
        return {1, "OK"};
    }
    bool Pause(std::chrono::milliseconds) override { return true; }

    std::string sent;

private:
    quillon::HttpReply m_probe;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    const std::string_view kept(reinterpret_cast<const char*>(data), size);
    const HttpReply reply = ReplyOfBody(kept);
    // The text stops at its first NUL; success means neither refusal word is in it.
    if (reply.body.size() > kept.size() || reply.body.find('\0') != std::string::npos)
        std::abort();
    if (reply.result > 0 && (Contains(reply.body, "ERROR") || Contains(reply.body, "bad account/password")))
        std::abort();
    if (reply.result >= 0 && reply.result != static_cast<int>(size))
        std::abort();

    static const DateTimeSettings dateTime;
    static const MotionSettings motion;
    static const VideoAudioSettings videoAudio = DefaultVideoAudioSettings();
    static const UrlCommandSettings urlCommand;
    const SettingsTask task{"192.168.0.20", "R2K-T7Q-K3-V2.1.4", false,     0, {}, dateTime,
                            motion,         videoAudio,          urlCommand};
    ProbeAnswer requests(reply);
    if (ApplyDateTime(task, requests) != 0)
        std::abort();
    const bool currentDialect = requests.sent.find("?DATE_CONFIG=") != std::string::npos;
    if (currentDialect != (reply.result > 0))
        std::abort();
    return 0;
}
