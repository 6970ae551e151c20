/*
 * Checks HTTP Digest credentials for many simulated devices in one process. NewNonce hands out
 * random nonces and records each with its device and issue time. Check parses the header,
 * recomputes the expected MD5 response and only then looks the nonce up, so a wrong password is
 * Refused while right credentials on an unknown nonce are Stale. Nonces sit in a map for lookup
 * and in a deque in issue order, so Prune can drop the oldest first.
 */
#include "DigestAuth.h"

#include "Md5.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/random.h>

namespace devsim {

namespace {

// Prune trims to below this before each insertion, so at most this many nonces are remembered,
// whatever their age.
constexpr std::size_t kMaxNonces = 200000; // a bound on memory whatever the request rate
constexpr const char* kOpaque = "5ccc069c403ebaf9f0171e9517f40e41";

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool IsTokenChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// An 8-digit hex nonce count.
std::optional<uint32_t> NonceCount(const std::string& text)
{
    // Exactly eight hex digits are required: "0000000a" gives 10, while "a" or "0000000g" give
    // nothing.
    if (text.size() != 8)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        value =
            value << 4 | static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                   ? c - '0'
                                                   : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return value;
}

} // namespace

std::optional<std::map<std::string, std::string>> ParseDigestAuthorization(std::string_view header)
{
    constexpr std::string_view kScheme = "digest";
    if (header.size() <= kScheme.size() || Lower(header.substr(0, kScheme.size())) != kScheme ||
        (header[kScheme.size()] != ' ' && header[kScheme.size()] != '\t'))
        return std::nullopt;
    std::map<std::string, std::string> fields;
    std::size_t i = kScheme.size();
    const auto skip = [&](std::string_view set) {
        while (i < header.size() && set.find(header[i]) != std::string_view::npos)
            ++i;
    };
    for (;;) {
        skip(" \t,");
        if (i >= header.size())
            break;
        const std::size_t keyStart = i;
        while (i < header.size() && IsTokenChar(header[i]))
            ++i;
        // A parameter name must be at least one letter, digit, '-' or '_'; anything else where a
        // name is due rejects the whole header.
        if (i == keyStart)
            return std::nullopt;
        const std::string key = Lower(header.substr(keyStart, i - keyStart));
        skip(" \t");
        if (i >= header.size() || header[i] != '=')
            return std::nullopt;
        ++i;
        skip(" \t");
        std::string value;
        if (i < header.size() && header[i] == '"') {
            ++i;
            for (;;) {
                if (i >= header.size())
                    return std::nullopt; // unterminated
                const char c = header[i++];
                if (c == '"')
                    break;
                // A backslash takes the next character as it is; a backslash as the last byte is
                // kept, and then the missing closing quote rejects the header.
                if (c == '\\' && i < header.size())
                    value += header[i++];
                else
                    value += c;
            }
        } else {
            // An unquoted value runs to the next comma, space or tab, so 'nc=00000001, qop=auth'
            // yields nc "00000001" and qop "auth".
            while (i < header.size() && header[i] != ',' && header[i] != ' ' && header[i] != '\t')
                value += header[i++];
        }
        if (!fields.emplace(key, value).second)
            return std::nullopt; // a parameter given twice
    }
    return fields;
}

DigestAuth::DigestAuth(std::chrono::seconds lifetime) : m_lifetime(lifetime) {}

std::string DigestAuth::NewNonce(std::size_t device)
{
    unsigned char random[16];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        throw std::runtime_error(std::string("getrandom: ") + std::strerror(errno));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string nonce;
    for (unsigned char byte : random) {
        nonce += kHex[byte >> 4];
        nonce += kHex[byte & 15];
    }
    const auto now = Clock::now();
    std::lock_guard lock(m_mutex);
    Prune(now);
    m_issued[nonce] = {device, now, 0};
    m_order.emplace_back(now, nonce);
    return nonce;
}

void DigestAuth::Prune(Clock::time_point now)
{
    // Entries are in creation order, so expired ones are all at the front; the loop stops at the
    // first young entry once the size is under the limit.
    while (!m_order.empty() && (now - m_order.front().first > m_lifetime || m_order.size() >= kMaxNonces)) {
        m_issued.erase(m_order.front().second);
        m_order.pop_front();
    }
}

DigestAuth::Verdict DigestAuth::Check(std::size_t device, std::string_view authorization,
                                      std::string_view method, std::string_view uri, std::string_view realm,
                                      const std::string& account, const std::string& password)
{
    const auto fields = ParseDigestAuthorization(authorization);
    if (!fields)
        return Verdict::Refused;
    auto get = [&fields](const char* key) -> std::string {
        auto it = fields->find(key);
        return it == fields->end() ? std::string() : it->second;
    };
    const std::string nonce = get("nonce");
    const std::string qop = get("qop");
    const std::string algorithm = get("algorithm");
    // The uri parameter must equal the request target exactly; a missing algorithm is taken as
    // MD5.
    if (get("username") != account || get("realm") != realm || get("uri") != uri || nonce.empty() ||
        (!algorithm.empty() && Lower(algorithm) != "md5"))
        return Verdict::Refused;

    const std::string ha1 = Md5Hex(account + ":" + std::string(realm) + ":" + password);
    const std::string ha2 = Md5Hex(std::string(method) + ":" + std::string(uri));
    std::string expected;
    std::optional<uint32_t> count;
    // Without qop the response is MD5(HA1:nonce:HA2) and no count is tracked; with qop auth, nc
    // and cnonce are both mixed in, nc as the text the client sent.
    if (qop.empty()) {
        expected = Md5Hex(ha1 + ":" + nonce + ":" + ha2);
    } else if (qop == "auth") {
        count = NonceCount(get("nc"));
        const std::string cnonce = get("cnonce");
        if (!count || cnonce.empty())
            return Verdict::Refused;
        expected = Md5Hex(ha1 + ":" + nonce + ":" + get("nc") + ":" + cnonce + ":auth:" + ha2);
    } else {
        return Verdict::Refused;
    }
    if (Lower(get("response")) != expected)
        return Verdict::Refused;

    // Credentials are settled before the nonce is looked up, so only a correct response can earn
    // Stale.
    std::lock_guard lock(m_mutex);
    Prune(Clock::now());
    auto it = m_issued.find(nonce);
    // A nonce issued to another device, expired or pruned counts as unknown, which tells the
    // client to retry with a fresh challenge.
    if (it == m_issued.end() || it->second.device != device)
        return Verdict::Stale;
    if (count) {
        // Counts must strictly increase per nonce: repeating or lowering nc refuses the request
        // without touching the recorded count.
        if (*count <= it->second.lastCount)
            return Verdict::Refused; // a replayed request
        it->second.lastCount = *count;
    }
    return Verdict::Accepted;
}

std::string DigestAuth::Challenge(std::string_view realm, std::string_view nonce, bool stale)
{
    std::string text = "Digest realm=\"" + std::string(realm) + "\", qop=\"auth\", nonce=\"" +
                       std::string(nonce) + "\", opaque=\"" + kOpaque + "\", algorithm=MD5";
    // stale=true tells the client its credentials were right and only the nonce needs renewing.
    if (stale)
        text += ", stale=true";
    return text;
}

} // namespace devsim
