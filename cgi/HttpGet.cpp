#include "cgi/HttpGet.h"

#include "app/DeviceText.h"
#include "app/Ipv4Text.h"

#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;

void InitialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The transfer's state as the callbacks see it.
struct Transfer
{
    CURL* curl = nullptr;
    std::size_t limit = 0; // bytes to keep: the buffer less its terminator
    std::string body;
    bool cut = false;
    std::size_t discarded = 0;
    long idleLimitMs = 0;
    const DeviceAccess* access = nullptr;
    Clock::time_point lastData = Clock::now();
    curl_off_t lastReceived = 0;
};

// A challenge's body is read past so that the request can be repeated with credentials;
// a refusal that goes on beyond this is not read to its end.
constexpr std::size_t kDiscardLimit = 64 * 1024;

std::size_t KeepBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        // The body of a refusal is not kept (nor that of an authentication challenge).
        transfer.discarded += bytes;
        return transfer.discarded <= kDiscardLimit ? bytes : 0;
    }
    const std::size_t room = transfer.limit - transfer.body.size();
    transfer.body.append(data, std::min(room, bytes));
    if (bytes <= room)
        return bytes;
    // One read of the buffer's size: the rest of a longer body is not read.
    transfer.cut = true;
    return 0;
}

// The receive time-out: a transfer that gets no data for the time-out ends.
int WatchIdle(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.access->Abandoned())
        return 1;
    const Clock::time_point now = Clock::now();
    if (received != transfer.lastReceived) {
        transfer.lastReceived = received;
        transfer.lastData = now;
        return 0;
    }
    return now - transfer.lastData > std::chrono::milliseconds(transfer.idleLimitMs) ? 1 : 0;
}

// The URL curl takes for the request. Digest authentication signs the URL's path, so it is
// the target itself wherever curl accepts it as a URL; the request line carries the target
// unchanged in any case.
std::string UrlFor(const std::string& origin, const std::string& path)
{
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    const bool accepted =
        url && curl_url_set(url.get(), CURLUPART_URL, (origin + path).c_str(), 0) == CURLUE_OK;
    return accepted ? origin + path : origin + "/";
}

} // namespace

HttpReply ReplyOfBody(std::string_view kept)
{
    HttpReply reply;
    reply.result = static_cast<int>(kept.size());
    // The device's text ends at its first NUL; the words are looked for in that text only.
    reply.body = std::string(kept.substr(0, kept.find('\0')));
    if (Contains(reply.body, "ERROR"))
        reply.result = HttpResult::ErrorReply;
    if (Contains(reply.body, "bad account/password"))
        reply.result = HttpResult::Refused;
    return reply;
}

HttpReply HttpGet(const DeviceAccess& access, const std::string& address, const std::string& path,
                  std::size_t bufferSize, long timeoutMs, bool useDefaultCredentials)
{
    InitialiseCurlOnce();
    HttpReply reply;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl || bufferSize == 0 || access.Abandoned())
        return reply;

    const auto [account, password] =
        useDefaultCredentials ? std::pair<std::string, std::string>(UserCredentials::kDefaultAccount,
                                                                    UserCredentials::kDefaultPassword)
                              : access.credentials.Get();
    Transfer transfer;
    transfer.curl = curl.get();
    transfer.limit = bufferSize - 1;
    transfer.idleLimitMs = timeoutMs;
    transfer.access = &access;

    // Each part of the address is decimal, whatever a resolver would make of leading zeros or
    // of a text that is no dotted quad: such a text reaches no host at all.
    const std::optional<std::string> host = CanonicalAddress(address);
    if (!host)
        return reply;
    const std::string origin = "http://" + *host + ":" + std::to_string(access.ports.PortOf(address));
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(nullptr, "Pragma: no-cache"), &curl_slist_free_all);
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, UrlFor(origin, path).c_str());
    // The target goes out exactly as composed: nothing in it is escaped or checked.
    curl_easy_setopt(handle, CURLOPT_REQUEST_TARGET, path.c_str());
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
    curl_easy_setopt(handle, CURLOPT_USERNAME, account.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(handle, CURLOPT_USERAGENT, "Quillon");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 2 * timeoutMs);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &KeepBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &WatchIdle);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    // A status other than 200 is a refusal whatever became of its body, which is never read.
    if (status != 0 && status != 200) {
        reply.result = HttpResult::Refused;
        return reply;
    }
    const bool transferred = code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.cut);
    if (!transferred || status != 200)
        return reply;
    reply = ReplyOfBody(transfer.body);
    reply.cut = transfer.cut;
    return reply;
}

} // namespace quillon
