/*
 * Runs the fleet's simulated web servers on libmicrohttpd but keeps the listening sockets itself.
 * Reconcile opens one listener per serving endpoint and closes the rest; it runs at Start and
 * whenever the lifecycle reports a change in serving. AcceptLoop waits on epoll, accepts, and
 * hands each connection either to a garbage-writer thread or to the daemon. The daemon creates a
 * RequestContext through UriLogger, routes through AccessHandler to HandleRequest or
 * ContinueUpload, and frees the context in RequestCompleted, which also starts pending reboots.
 * One eventfd ends every wait, and Stop keeps it open until nothing polls it.
 */
#include "HttpServer.h"

#include "Cgi.h"
#include "ClientWait.h"
#include "Ipv4.h"
#include "StreamedBody.h"
#include "UpdatePages.h"
#include "UploadSession.h"

#include <microhttpd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace devsim {

namespace {

constexpr uint64_t kStopId = 0; // epoll tag of the stop event; listeners count from 1

// One HTTP request from the first line to the end of its answer.
struct RequestContext
{
    std::string uri; // as sent: path and query, nothing decoded
    // Set by HandleRequest, so later calls for this request only drain the body.
    bool answered = false;
    std::optional<std::size_t> rebootDevice; // reboots once the answer is out
    std::unique_ptr<UploadSession> upload;   // a POST whose body is coming in
    // The device the upload belongs to, fixed when the session starts so Finish works on the same
    // device.
    std::size_t uploadDevice = 0;
};

// Decimal only, with no trailing characters: "12" gives 12, while "12 " and "0x10" give nothing,
// as do a null or empty header.
std::optional<std::uint64_t> ContentLength(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long length = std::strtoull(text, &end, 10);
    return *end == '\0' ? std::optional<std::uint64_t>(length) : std::nullopt;
}

// The realm appears in challenges and in digest checks; the final return covers a kind outside the
// switch.
const char* Realm(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Camera:
        return "Network Camera";
    case DeviceKind::Encoder:
        return "Video Server";
    case DeviceKind::Recorder:
        return "Network Video Recorder";
    }
    return "Device";
}

// MUST_COPY makes the daemon keep its own copy of the text, so body may be a temporary; a null
// result means the response could not be built.
MHD_Response* TextResponse(const std::string& body)
{
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (response)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    return response;
}

// The queued response holds its own reference, so this one is dropped at once; MHD_NO makes the
// daemon close the connection.
MHD_Result Send(MHD_Connection* connection, unsigned status, const std::string& body)
{
    MHD_Response* response = TextResponse(body);
    if (!response)
        return MHD_NO;
    const MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

// The daemon calls this once when the headers are in, then once for each piece of body, then once
// with size zero. An upload in progress goes to ContinueUpload, an answered request has its body
// drained, and a first call goes to HandleRequest.
MHD_Result AccessHandler(void* cls, MHD_Connection* connection, const char* /*url*/, const char* method,
                         const char* /*version*/, const char* uploadData, size_t* uploadDataSize,
                         void** context)
{
    auto* request = static_cast<RequestContext*>(*context);
    if (request && request->upload)
        return static_cast<HttpServer*>(cls)->ContinueUpload(connection, request, uploadData, uploadDataSize)
                   ? MHD_YES
                   : MHD_NO;
    if (request && request->answered) {
        *uploadDataSize = 0; // a body after the answer is read and dropped
        return MHD_YES;
    }
    return static_cast<HttpServer*>(cls)->HandleRequest(connection, method, context) ? MHD_YES : MHD_NO;
}

// Called with the raw request target before anything is decoded; its result becomes the
// request's context.
void* UriLogger(void* /*cls*/, const char* uri, MHD_Connection* /*connection*/)
{
    // The daemon stores this pointer as *context for each later callback of the request;
    // RequestDone frees it.
    auto* request = new RequestContext;
    request->uri = uri ? uri : "";
    return request;
}

void RequestCompleted(void* cls, MHD_Connection* /*connection*/, void** context,
                      MHD_RequestTerminationCode /*why*/)
{
    // This runs however the request ends, including when the client drops it, so reboots and frees
    // are never skipped.
    static_cast<HttpServer*>(cls)->RequestDone(*context);
    *context = nullptr;
}

// The faults whose 200 answer leaves through a StreamedBody.
bool StreamsItsBody(HttpMode mode)
{
    switch (mode) {
    case HttpMode::CloseMidAnswer:
    case HttpMode::Trickle:
    case HttpMode::Endless:
    case HttpMode::WrongLength:
    case HttpMode::Chunked:
        return true;
    default:
        return false;
    }
}

// Used for the StreamedBody label; modes that never stream all read "on".
const char* HttpModeName(HttpMode mode)
{
    switch (mode) {
    case HttpMode::CloseMidAnswer:
        return "close_mid_answer";
    case HttpMode::Trickle:
        return "trickle";
    case HttpMode::Endless:
        return "endless";
    case HttpMode::WrongLength:
        return "wrong_length";
    case HttpMode::Chunked:
        return "chunked";
    default:
        return "on";
    }
}

// The socket is non-blocking so AcceptLoop can drain it until EAGAIN; on any failure it sets
// error, closes what it opened and returns -1.
int OpenListener(Endpoint endpoint, std::string& error)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    // REUSEADDR: a device back from a reboot binds again while old connections linger in
    // TIME_WAIT. FREEBIND: the address may be added a moment after the socket is opened.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    setsockopt(fd, IPPROTO_IP, IP_FREEBIND, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(endpoint.second);
    local.sin_addr.s_addr = htonl(endpoint.first);
    // Ports and addresses arrive in host order and are converted above; 4096 is the queue length
    // for connections not yet accepted.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || listen(fd, 4096) != 0) {
        error = std::string("bind/listen: ") + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

HttpServer::HttpServer(FleetState& state, Lifecycle& lifecycle, bool verbose)
    : m_state(state), m_lifecycle(lifecycle), m_verbose(verbose)
{
    // Before Start this is harmless, because Reconcile returns at once while there is no daemon.
    m_lifecycle.SetServingChanged([this] { Reconcile(); });
}

HttpServer::~HttpServer()
{
    m_lifecycle.SetServingChanged(nullptr); // waits for a call in progress
    // The callback is unregistered first, so no new Reconcile can begin during teardown.
    Stop();
}

void HttpServer::Start()
{
    // The stop event exists before anything that polls it: the accept loop, garbage writers and
    // connection waits.
    m_stopEvent = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (m_stopEvent < 0 || m_epoll < 0)
        throw std::runtime_error(std::string("eventfd/epoll: ") + std::strerror(errno));
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kStopId;
    // Tag 0 lets AcceptLoop tell the stop event from a listener.
    if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_stopEvent, &event) != 0)
        throw std::runtime_error(std::string("epoll_ctl: ") + std::strerror(errno));

    // Thread per connection with poll(): a silent device holds one thread, and descriptors above
    // FD_SETSIZE (a thousand devices) still work.
    m_daemon =
        MHD_start_daemon(MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL_INTERNAL_THREAD |
                             MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ITC | (m_verbose ? MHD_USE_ERROR_LOG : 0),
                         0, nullptr, nullptr, &AccessHandler, this, MHD_OPTION_URI_LOG_CALLBACK, &UriLogger,
                         this, MHD_OPTION_NOTIFY_COMPLETED, &RequestCompleted, this,
                         MHD_OPTION_CONNECTION_LIMIT, 65536u, MHD_OPTION_CONNECTION_TIMEOUT, 120u,
                         MHD_OPTION_THREAD_STACK_SIZE, static_cast<size_t>(256 * 1024), MHD_OPTION_END);
    // With no listening socket of its own, the daemon only gets connections through
    // MHD_add_connection, so listeners can come and go per device.
    if (!m_daemon)
        throw std::runtime_error("the HTTP daemon did not start");

    // Any bind failure aborts startup with the first message, before the accept thread exists.
    const std::vector<std::string> errors = Reconcile();
    if (!errors.empty())
        throw std::runtime_error(errors.front());
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

std::vector<std::string> HttpServer::Reconcile()
{
    // Whole reconciliations are serialised, and m_stopping is read under the same lock, so none
    // opens a listener once Stop has begun.
    std::lock_guard reconcile(m_reconcileMutex);
    std::vector<std::string> errors;
    if (m_stopping || !m_daemon)
        return errors;
    std::vector<Endpoint> wanted;
    {
        std::lock_guard lock(m_state.mutex);
        // The wanted set is copied and the fleet lock released before any socket work.
        wanted = m_state.ServingEndpoints();
    }

    std::lock_guard listen(m_listenMutex);
    for (auto it = m_listeners.begin(); it != m_listeners.end();) {
        // The first pass closes listeners no longer wanted; the second opens the missing ones.
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        // Closing the listening socket refuses new connections (and those not yet accepted).
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->second.fd, nullptr);
        close(it->second.fd);
        // With its id gone, an event already returned for this fd is skipped in AcceptLoop.
        m_fdById.erase(it->second.id);
        if (m_verbose)
            std::fprintf(stderr, "devsim: http %s:%u closed\n", FormatIpv4(it->first.first).c_str(),
                         it->first.second);
        it = m_listeners.erase(it);
    }
    // A failing endpoint is logged and reported, and the rest still open; it stays out of
    // m_listeners, so the next Reconcile tries it again.
    for (const Endpoint& endpoint : wanted) {
        if (m_listeners.count(endpoint))
            continue;
        std::string error;
        const int fd = OpenListener(endpoint, error);
        if (fd >= 0) {
            // Ids only grow, so a stale epoll event cannot match a newer listener.
            const uint64_t id = m_nextId++;
            epoll_event event{};
            event.events = EPOLLIN;
            event.data.u64 = id;
            if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) == 0) {
                m_listeners[endpoint] = {fd, id};
                m_fdById[id] = fd;
                if (m_verbose)
                    std::fprintf(stderr, "devsim: http %s:%u listening\n", FormatIpv4(endpoint.first).c_str(),
                                 endpoint.second);
                continue;
            }
            error = std::string("epoll_ctl: ") + std::strerror(errno);
            close(fd);
        }
        errors.push_back("HTTP " + FormatIpv4(endpoint.first) + ":" + std::to_string(endpoint.second) + ": " +
                         error);
        std::fprintf(stderr, "devsim: %s\n", errors.back().c_str());
    }
    return errors;
}

void HttpServer::AcceptLoop()
{
    epoll_event events[64];
    std::vector<std::pair<int, sockaddr_in>> accepted;
    for (;;) {
        // There is no timeout: only the stop event or a listener wakes it.
        const int n = epoll_wait(m_epoll, events, 64, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "devsim: epoll_wait: %s\n", std::strerror(errno));
            return;
        }
        accepted.clear();
        {
            // Held while accepting, so a listener is never closed under our feet.
            std::lock_guard listen(m_listenMutex);
            for (int i = 0; i < n; ++i) {
                // The eventfd is not read here, so its count stays set for the other waiters that
                // poll it.
                if (events[i].data.u64 == kStopId)
                    return;
                auto it = m_fdById.find(events[i].data.u64);
                if (it == m_fdById.end())
                    continue; // closed since
                // At most 64 accepts per ready listener per wake, so one busy endpoint cannot
                // starve the others; level-triggered epoll reports what is left next time.
                for (int k = 0; k < 64; ++k) {
                    sockaddr_in peer{};
                    socklen_t length = sizeof peer;
                    const int fd = accept4(it->second, reinterpret_cast<sockaddr*>(&peer), &length,
                                           SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd < 0) {
                        // EAGAIN, an aborted handshake or an interrupt ends the batch quietly;
                        // other errors are logged.
                        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED &&
                            errno != EINTR)
                            std::fprintf(stderr, "devsim: accept: %s\n", std::strerror(errno));
                        break;
                    }
                    accepted.emplace_back(fd, peer);
                }
            }
        }
        // This runs after m_listenMutex is released, so Reconcile is not held up while connections
        // are dispatched.
        for (auto& [fd, peer] : accepted)
            if (!HandOffToGarbageWriter(fd) &&
                MHD_add_connection(m_daemon, fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) !=
                    MHD_YES)
                std::fprintf(stderr, "devsim: the HTTP daemon refused a connection: %s\n",
                             std::strerror(errno));
    }
}

bool HttpServer::HandOffToGarbageWriter(int fd)
{
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // The local address the client reached identifies the device through HttpOwner.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
        return false;
    const Endpoint endpoint{ntohl(local.sin_addr.s_addr), ntohs(local.sin_port)};
    std::size_t index;
    {
        std::lock_guard lock(m_state.mutex);
        const auto owner = m_state.HttpOwner(endpoint);
        // Returning false sends the connection to the daemon, where HandleRequest refuses it if no
        // device owns the endpoint.
        if (!owner || m_state.fleet.devices[*owner].http != HttpMode::Garbage)
            return false;
        index = *owner;
    }
    {
        std::lock_guard lock(m_garbageMutex);
        // The count rises before the thread exists, so Stop, which waits for zero, cannot close
        // the stop event while this writer still polls it.
        ++m_garbageWriters;
    }
    auto done = [this] {
        std::lock_guard lock(m_garbageMutex);
        --m_garbageWriters;
        m_garbageDone.notify_all();
    };
    try {
        std::thread([this, fd, index, endpoint, done] {
            WriteGarbage(fd, index, endpoint);
            done();
        }).detach();
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "devsim: no thread for a garbage answer: %s\n", error.what());
        close(fd);
        done();
    }
    return true;
}

void HttpServer::WriteGarbage(int fd, std::size_t index, Endpoint endpoint)
{
    // thread_local gives each writer thread its own generator, so no lock is needed.
    thread_local std::mt19937 random{std::random_device{}()};
    std::string bytes(std::uniform_int_distribution<std::size_t>(64, 512)(random), '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    if (bytes[0] == 'H')
        bytes[0] = 'h'; // never the start of a status line
    // A fresh connection's send buffer takes a few hundred bytes whole; the socket is non-blocking.
    const ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    // Half-closing marks the end of the answer while the client may still send.
    shutdown(fd, SHUT_WR);
    // Closing with the request unread would reset the connection, and the client could lose the
    // bytes: read and drop what it sends, for a moment, until it closes or devsim stops.
    constexpr int kLingerMs = 2000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLingerMs);
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // ceil rounds up, so 0.4 ms left becomes a 1 ms wait rather than a zero-timeout poll that
        // spins.
        if (left.count() <= 0)
            break;
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_stopEvent, POLLIN, 0}};
        const int n = poll(fds, 2, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        // The linger ends on timeout, on a poll error, or on stop.
        if (n <= 0 || fds[1].revents)
            break;
        char drop[4096];
        const ssize_t got = recv(fd, drop, sizeof drop, 0);
        // It also ends when the client closes (0) or on a hard error; EAGAIN and EINTR go back to
        // polling.
        if (got <= 0 && !(got < 0 && (errno == EAGAIN || errno == EINTR)))
            break;
    }
    close(fd);
    if (m_verbose)
        std::fprintf(stderr, "devsim: http devices[%zu] %s:%u garbage, %zd bytes, closed\n", index,
                     FormatIpv4(endpoint.first).c_str(), endpoint.second, sent);
}

int HttpServer::HandleRequest(MHD_Connection* connection, const char* method, void** context)
{
    auto* request = static_cast<RequestContext*>(*context);
    if (!request) // not seen by the URI logger: should not happen, but never answer blind
        return MHD_NO;
    // It is marked before any early return, so later calls drain the body instead of running the
    // request again.
    request->answered = true;

    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (!info)
        return MHD_NO;
    const int fd = info->connect_fd;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // The endpoint the connection arrived on picks the device; a non-IPv4 socket is refused.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
        return MHD_NO;
    const Endpoint endpoint{ntohl(local.sin_addr.s_addr), ntohs(local.sin_port)};

    std::size_t index;
    HttpMode mode;
    uint32_t delayMs;
    AuthScheme auth;
    std::string account, password;
    const char* realm;
    {
        std::lock_guard lock(m_state.mutex);
        const auto owner = m_state.HttpOwner(endpoint);
        if (!owner)
            return MHD_NO; // went down between the connection and the request
        // With http_fault_on set to "encoder", /cgi-bin/cmd/encoder?x meets the fault, while
        // /cgi-bin/cmd/system runs as mode On.
        index = *owner;
        const Device& device = m_state.fleet.devices[index];
        // With http_fault_on, a request for another target meets the device as it is.
        mode = device.httpFaultOn.empty() || request->uri.find(device.httpFaultOn) != std::string::npos
                   ? device.http
                   : HttpMode::On;
        delayMs = device.httpDelayMs;
        auth = device.auth;
        account = device.account;
        password = device.password;
        realm = Realm(device.kind);
    }

    auto log = [&](unsigned status, std::size_t bytes) {
        if (m_verbose)
            std::fprintf(stderr, "devsim: http devices[%zu] %s:%u %s %s -> %u (%zu bytes)\n", index,
                         FormatIpv4(endpoint.first).c_str(), endpoint.second, method, request->uri.c_str(),
                         status, bytes);
    };

    if (mode == HttpMode::Silent) {
        // With no timeout (-1), the thread waits while the client stays connected, then closes
        // with no answer; status 0 is logged.
        WaitWhileConnected(fd, m_stopEvent, -1);
        log(0, 0);
        return MHD_NO;
    }
    // The delay is spent watching the connection; if the client leaves or devsim stops first, the
    // request is dropped.
    if (delayMs > 0 && !WaitWhileConnected(fd, m_stopEvent, static_cast<int>(delayMs)))
        return MHD_NO;
    // NotFound answers before authentication, for any method and path.
    if (mode == HttpMode::NotFound) {
        log(404, 0);
        return Send(connection, MHD_HTTP_NOT_FOUND, "404 Not Found\n");
    }
    if (std::strcmp(method, MHD_HTTP_METHOD_POST) == 0) {
        // An upload through the upgrade form: its body streams into the session.
        const char* type = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_TYPE);
        const char* length =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
        std::lock_guard lock(m_state.mutex);
        // Ownership is checked again after the delay, because the device may have gone down, or
        // lost the endpoint to an earlier device, meanwhile.
        if (m_state.HttpOwner(endpoint) != index)
            return MHD_NO;
        request->upload = std::make_unique<UploadSession>(m_state.fleet.devices[index], m_state.runtime[index],
                                                          request->uri, type ? type : "", ContentLength(length));
        request->uploadDevice = index;
        // MHD_YES with nothing queued lets the daemon deliver the body through ContinueUpload.
        return MHD_YES;
    }
    // Any method but GET or POST gets 405, still before authentication.
    if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0) {
        log(405, 0);
        return Send(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "405 Method Not Allowed\n");
    }

    bool authorised = false;
    bool stale = false;
    if (mode == HttpMode::AuthLoop) {
        // Credentials are not even looked at: every request gets a fresh challenge.
    } else if (auth == AuthScheme::Basic) {
        // Basic needs both a name and a password, each matching exactly.
        char* sentPassword = nullptr;
        char* user = MHD_basic_auth_get_username_password(connection, &sentPassword);
        authorised = user && sentPassword && account == user && password == sentPassword;
        MHD_free(user);
        MHD_free(sentPassword);
    } else {
        const char* header =
            MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_AUTHORIZATION);
        // Any other scheme is checked as Digest; a missing Authorization header counts as refused.
        const auto verdict =
            header ? m_digest.Check(index, header, method, request->uri, realm, account, password)
                   : DigestAuth::Verdict::Refused;
        authorised = verdict == DigestAuth::Verdict::Accepted;
        stale = verdict == DigestAuth::Verdict::Stale;
    }
    // A failed check answers 401 with a challenge in the device's scheme; under AuthLoop, every
    // request ends here.
    if (!authorised) {
        log(401, 0);
        MHD_Response* response = TextResponse("401 Unauthorized\n");
        if (!response)
            return MHD_NO;
        MHD_Result result;
        if (auth == AuthScheme::Basic) {
            result = MHD_queue_basic_auth_fail_response(connection, realm, response);
        } else {
            MHD_add_response_header(response, MHD_HTTP_HEADER_WWW_AUTHENTICATE,
                                    DigestAuth::Challenge(realm, m_digest.NewNonce(index), stale).c_str());
            result = MHD_queue_response(connection, MHD_HTTP_UNAUTHORIZED, response);
        }
        MHD_destroy_response(response);
        return result;
    }

    // These faults answer fixed text after a successful login, whatever the path; the logged
    // counts are the text lengths, such as 6 for "ERROR\n".
    switch (mode) {
    case HttpMode::Error:
        log(200, 6);
        return Send(connection, MHD_HTTP_OK, "ERROR\n");
    case HttpMode::BadAccount:
        log(200, 21);
        return Send(connection, MHD_HTTP_OK, "bad account/password\n");
    case HttpMode::Empty:
        log(200, 0);
        return Send(connection, MHD_HTTP_OK, "");
    case HttpMode::ServerError:
        log(500, 26);
        return Send(connection, MHD_HTTP_INTERNAL_SERVER_ERROR, "500 Internal Server Error\n");
    default:
        break;
    }

    const std::string& uri = request->uri;
    const std::size_t question = uri.find('?');
    const std::string path = uri.substr(0, question);
    // The URI splits at the first '?': "/cgi-bin/cmd/system?a=1" gives the path
    // "/cgi-bin/cmd/system" and the query "a=1"; without a '?', the query is empty.
    const std::string query = question == std::string::npos ? "" : uri.substr(question + 1);
    const char* cgi = path == "/cgi-bin/cmd/system"    ? "system"
                      : path == "/cgi-bin/cmd/encoder" ? "encoder"
                                                       : nullptr;
    const bool update = path == "/cgi-bin/update";
    if (!cgi && !update) {
        log(404, 0);
        return Send(connection, MHD_HTTP_NOT_FOUND, "404 Not Found\n");
    }

    // An answer cut in half is a broken one, so the command is not carried out: it runs on a copy
    // of the device, for the text alone.
    const bool carriedOut = mode != HttpMode::CloseMidAnswer;
    CgiResult result;
    {
        std::lock_guard lock(m_state.mutex);
        if (m_state.HttpOwner(endpoint) != index)
            return MHD_NO; // went down while this answer was delayed
        std::optional<Device> deviceCopy;
        std::optional<DeviceRuntime> runtimeCopy;
        // The copies are dropped at the end of this block, so nothing run on them reaches the
        // fleet.
        if (!carriedOut) {
            deviceCopy.emplace(m_state.fleet.devices[index]);
            runtimeCopy.emplace(m_state.runtime[index]);
        }
        Device& device = carriedOut ? m_state.fleet.devices[index] : *deviceCopy;
        DeviceRuntime& runtime = carriedOut ? m_state.runtime[index] : *runtimeCopy;
        result = update ? AnswerUpdatePage(device, runtime, query)
                        : RunCgi(device, runtime, cgi, query, Scheduler::Clock::now());
    }
    // The reboot waits for RequestDone, so the answer leaves first.
    if (carriedOut && result.after == CgiAfter::Reboot)
        request->rebootDevice = index;
    if (carriedOut && result.after == CgiAfter::StopServing)
        Reconcile(); // closes the device's listening socket before the client has the answer
    log(200, result.body.size());
    // Streaming faults hand the body to a StreamedBody that watches the socket and the stop event;
    // every other mode sends it whole.
    if (!StreamsItsBody(mode))
        return Send(connection, MHD_HTTP_OK, result.body);

    char label[96];
    // The label is for StreamedBody's log and is cut at 95 characters.
    std::snprintf(label, sizeof label, "devices[%zu] %s:%u %s", index, FormatIpv4(endpoint.first).c_str(),
                  endpoint.second, HttpModeName(mode));
    MHD_Response* response = StreamedBody::CreateResponse(
        std::make_unique<StreamedBody>(mode, std::move(result.body), fd, m_stopEvent, label, m_verbose));
    if (!response)
        return MHD_NO;
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    MHD_destroy_response(response);
    return queued;
}

int HttpServer::ContinueUpload(MHD_Connection* connection, void* context, const char* data, size_t* size)
{
    auto* request = static_cast<RequestContext*>(context);
    // Setting *size to 0 marks the piece consumed; the daemon calls again with more, or with 0
    // once the body is complete.
    if (*size > 0) {
        request->upload->Feed(std::string_view(data, *size));
        *size = 0;
        return MHD_YES;
    }
    const std::size_t index = request->uploadDevice;
    UploadAnswer answer;
    {
        std::lock_guard lock(m_state.mutex);
        // Finish runs under the fleet lock against the device recorded when the upload began.
        answer = request->upload->Finish(m_state.fleet.devices[index], m_state.runtime[index]);
    }
    // The summary is printed whether or not verbose is set.
    std::fprintf(stderr, "devsim: upload devices[%zu] %s\n", index, request->upload->Summary().c_str());
    // With the session gone, any later call takes the answered branch of AccessHandler, since
    // HandleRequest set answered.
    request->upload.reset();
    // A silent answer holds the connection until the client leaves or devsim stops, then closes
    // without a response.
    if (answer.silent) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info)
            WaitWhileConnected(info->connect_fd, m_stopEvent, -1);
        return MHD_NO;
    }
    if (answer.reboot)
        request->rebootDevice = index;
    return Send(connection, MHD_HTTP_OK, answer.body);
}

void HttpServer::RequestDone(void* context)
{
    auto* request = static_cast<RequestContext*>(context);
    if (!request)
        return;
    // A device that took a reboot command reboots even when the client did not wait for the answer.
    if (request->rebootDevice)
        m_lifecycle.Reboot(*request->rebootDevice);
    delete request;
}

void HttpServer::Stop()
{
    {
        std::lock_guard reconcile(m_reconcileMutex);
        // Setting this under m_reconcileMutex lets a running Reconcile finish first; later ones
        // return at once.
        m_stopping = true;
    }
    if (m_stopEvent >= 0) {
        const uint64_t one = 1;
        // The eventfd is written once and not read here, so every poll on it keeps returning.
        if (write(m_stopEvent, &one, sizeof one) < 0 && errno != EAGAIN)
            std::fprintf(stderr, "devsim: eventfd: %s\n", std::strerror(errno));
    }
    // The accept thread is joined before the listeners close, so it never accepts on a closed
    // descriptor.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    {
        // The stop event ends their lingering; they still read it, so it stays open until then.
        std::unique_lock lock(m_garbageMutex);
        m_garbageDone.wait(lock, [this] { return m_garbageWriters == 0; });
    }
    {
        std::lock_guard listen(m_listenMutex);
        for (auto& [endpoint, listener] : m_listeners)
            close(listener.fd);
        m_listeners.clear();
        m_fdById.clear();
    }
    if (m_daemon) {
        MHD_stop_daemon(m_daemon); // joins the connection threads; the stop event ended their waits
        m_daemon = nullptr;
    }
    // Both descriptors close only after the daemon has joined the connection threads that poll the
    // stop event.
    if (m_epoll >= 0)
        close(m_epoll);
    if (m_stopEvent >= 0)
        close(m_stopEvent);
    // Resetting to -1 means a second Stop, such as the destructor's after an explicit call, closes
    // nothing twice.
    m_epoll = m_stopEvent = -1;
}

} // namespace devsim
