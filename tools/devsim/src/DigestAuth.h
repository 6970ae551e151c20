#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace devsim {

// The parameters of an "Authorization: Digest ..." header, keys in lower case, quotes and
// backslash escapes removed. Nothing when the header is not a Digest one or cannot be read.
std::optional<std::map<std::string, std::string>> ParseDigestAuthorization(std::string_view header);

// HTTP Digest authentication (RFC 2617, MD5, qop "auth" or none) for a fleet of devices served by
// one process. Every challenge gets a nonce of its own, remembered with the device that issued it,
// so devices never share nonces however many are asked at once (libmicrohttpd's own nonces are
// derived from the second, the URI and the realm, so many devices of one daemon would hand out the
// same nonce and then refuse each other's nonce counts as replays). Thread-safe.
class DigestAuth
{
public:
    enum class Verdict
    {
        Accepted,
        Refused,
        Stale // right credentials with a nonce that is unknown, expired or another device's
    };

    using Clock = std::chrono::steady_clock;

    explicit DigestAuth(std::chrono::seconds lifetime = std::chrono::seconds(300));

    // A fresh nonce for a challenge of this device.
    std::string NewNonce(std::size_t device);

    Verdict Check(std::size_t device, std::string_view authorization, std::string_view method,
                  std::string_view uri, std::string_view realm, const std::string& account,
                  const std::string& password);

    // The WWW-Authenticate value of a challenge.
    static std::string Challenge(std::string_view realm, std::string_view nonce, bool stale);

private:
    struct Issued
    {
        std::size_t device;
        Clock::time_point created;
        uint32_t lastCount; // highest nonce count seen; a count not above it is a replay
    };

    void Prune(Clock::time_point now); // with m_mutex held

    std::chrono::seconds m_lifetime;
    std::mutex m_mutex;
    std::unordered_map<std::string, Issued> m_issued;
    std::deque<std::pair<Clock::time_point, std::string>> m_order; // oldest first
};

} // namespace devsim
