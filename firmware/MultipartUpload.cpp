/*
 * Uploads a file to a device as a multipart form post over a nonblocking TCP socket. SendUpload
 * opens and checks the file, builds an UploadRequest and connects. It then sends, in this order,
 * the head with the file part's head, the file's bytes and the closing parts, and reads the
 * device's first answer. Every wait goes through WaitFor, which polls in slices of at most a
 * second and checks Abandoned between slices. Each phase takes its own deadline from the Clock.
 * The file is closed before the closing parts go out.
 */
#include "firmware/MultipartUpload.h"

#include "app/UniqueFd.h"
#include "devices/ModelRules.h"
#include "devices/TaskStatus.h"
#include "firmware/UploadRequest.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <vector>

namespace quillon {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Waits no longer than this at once, so a closing program is noticed.
constexpr int kPollSliceMs = 1000;

// Clamps the time left to between 0 and kPollSliceMs: 2500 ms left gives 1000, and a passed
// deadline gives 0.
int MillisecondsLeft(SteadyClock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, kPollSliceMs));
}

// Waits until the socket is ready for `events`; false at the deadline or when abandoned.
bool WaitFor(int fd, short events, SteadyClock::time_point deadline, const DeviceAccess& access)
{
    for (;;) {
        if (access.Abandoned())
            return false;
        const int wait = MillisecondsLeft(deadline);
        pollfd entry{fd, events, 0};
        // A wait of 0 makes one last non-blocking check once the deadline has passed.
        const int ready = poll(&entry, 1, wait);
        if (ready > 0)
            return true;
        // EINTR only repeats the loop. Other poll errors end the wait at once.
        if (ready < 0 && errno != EINTR)
            return false;
        if (wait == 0)
            return false;
    }
}

UniqueFd Connect(const std::string& address, std::uint16_t port, Clock& clock, const DeviceAccess& access)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1)
        return {};
    // Nonblocking, so that connecting and sending can be bounded by deadlines and cut short when
    // abandoned.
    UniqueFd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        return {};
    const linger lingering{1, 1};
    const int on = 1;
    setsockopt(fd.Get(), SOL_SOCKET, SO_LINGER, &lingering, sizeof lingering);
    setsockopt(fd.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(clock.TimeoutMs(kUploadConnectMs));
    // EINPROGRESS is the normal reply of a nonblocking connect. The outcome arrives as
    // writability, and SO_ERROR then tells whether it succeeded.
    if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS)
        return {};
    if (!WaitFor(fd.Get(), POLLOUT, deadline, access))
        return {};
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return {};
    return fd;
}

// Sends every byte, waiting while the device reads slowly; false when the connection breaks
// or the device takes nothing for the whole answer time.
bool SendAll(int fd, const char* data, std::size_t size, Clock& clock, const DeviceAccess& access)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a broken connection return EPIPE instead of raising SIGPIPE.
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The deadline restarts at each wait, so only a stall of the whole answer time with no
            // progress fails.
            const auto deadline =
                SteadyClock::now() + std::chrono::milliseconds(clock.TimeoutMs(kUploadAnswerMs));
            if (WaitFor(fd, POLLOUT, deadline, access))
                continue;
        }
        // A send of 0 bytes, a failed wait and any other error all end the sending.
        return false;
    }
    return true;
}

bool SendText(int fd, const std::string& text, Clock& clock, const DeviceAccess& access)
{
    return SendAll(fd, text.data(), text.size(), clock, access);
}

enum class FileSent
{
    Whole,
    ConnectionBroke,
    SizeChanged
};

// A failure to send a chunk: the connection broke, or the file could not be read on.
FileSent Failure(int error)
{
    return error == EPIPE || error == ECONNRESET ? FileSent::ConnectionBroke : FileSent::SizeChanged;
}

// The file's content, exactly `size` bytes of it: a file that has shrunk or grown since its
// size was taken is not sent to its end.
FileSent SendFile(int socketFd, int fileFd, std::uint64_t size, Clock& clock, const DeviceAccess& access,
                  const UploadReport& report)
{
    // The kernel moves the file to the socket chunk by chunk (sendfile), so no upload holds a
    // buffer of its own; only a file that sendfile cannot read goes through one.
    std::vector<char> buffer;
    std::uint64_t sent = 0;
    while (sent < size) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kUploadChunkBytes, size - sent));
        ssize_t got;
        // An empty buffer means sendfile mode. Once the buffer is sized, every chunk goes through
        // read and SendAll.
        if (buffer.empty()) {
            // With a null offset, sendfile advances the file position, so a switch to read
            // continues where sendfile stopped.
            got = sendfile(socketFd, fileFd, nullptr, want);
        } else if ((got = read(fileFd, buffer.data(), want)) > 0 &&
                   !SendAll(socketFd, buffer.data(), static_cast<std::size_t>(got), clock, access)) {
            return FileSent::ConnectionBroke;
        }
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // A full socket send buffer: wait for room and retry the same chunk.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                const auto deadline =
                    SteadyClock::now() + std::chrono::milliseconds(clock.TimeoutMs(kUploadAnswerMs));
                if (WaitFor(socketFd, POLLOUT, deadline, access))
                    continue;
                return FileSent::ConnectionBroke;
            }
            // When sendfile refuses this pair of descriptors, the code switches once to buffered
            // mode and retries the chunk.
            if (buffer.empty() && (errno == EINVAL || errno == ENOSYS)) {
                buffer.resize(kUploadChunkBytes);
                continue;
            }
            return Failure(errno);
        }
        // The file ended before `size` bytes, so it has shrunk.
        if (got == 0)
            return FileSent::SizeChanged;
        sent += static_cast<std::uint64_t>(got);
        if (report.progress)
            report.progress(sent, size);
    }
    char extra;
    ssize_t more;
    // A one-byte read past `size`: 0 means the file ended exactly there, a byte means it grew, and
    // a read error also counts as a change.
    while ((more = read(fileFd, &extra, 1)) < 0 && errno == EINTR) {
    }
    return more == 0 ? FileSent::Whole : FileSent::SizeChanged;
}

bool HoldsErrorWord(std::string_view answer)
{
    // Matches "ERROR" and the like through its prefix, but not mixed forms such as "eRR".
    return answer.find("ERR") != std::string_view::npos || answer.find("err") != std::string_view::npos ||
           answer.find("Err") != std::string_view::npos;
}

// The device's first answer decides; none when it does not come in time.
std::optional<int> AwaitAnswer(int fd, Clock& clock, const DeviceAccess& access)
{
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(clock.TimeoutMs(kUploadAnswerMs));
    // Only the first chunk received, up to 511 bytes, is examined for an error word.
    char answer[511];
    while (WaitFor(fd, POLLIN, deadline, access)) {
        const ssize_t got = recv(fd, answer, sizeof answer, 0);
        if (got > 0)
            return HoldsErrorWord(std::string_view(answer, static_cast<std::size_t>(got)))
                       ? TaskStatus::FileUploadFail
                       : TaskStatus::Success;
        if (got == 0)
            return TaskStatus::FileUploadFail; // closed without a word: the upload was not taken
        // EAGAIN after a wake-up loops back into WaitFor with the same deadline.
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)
            return TaskStatus::FileUploadFail;
    }
    return std::nullopt;
}

} // namespace

int SendUpload(const DeviceAccess& access, const std::string& address, UpdateKind kind,
               const std::string& file, const std::string& pagePath, const UploadForm& form, Clock& clock,
               const UploadReport& report)
{
    const int noFile =
        kind == UpdateKind::ConfigSet ? TaskStatus::NoConfigurationFile : TaskStatus::NoUpgradeFile;
    // An empty name gives an invalid descriptor without calling open.
    UniqueFd fileFd(file.empty() ? -1 : open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    // Directories and other non-regular files count as no file.
    if (!fileFd.Valid() || fstat(fileFd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return noFile;

    UploadRequest request;
    request.targetPath = form.targetPath;
    request.referer = pagePath;
    request.host = address;
    request.fileField = form.fileField;
    request.fileName = FileNamePart(file, true);
    request.submitField = form.submitField;
    // The size is taken once here; SendFile sends exactly this many bytes, and a change shows up
    // as 527.
    request.fileSize = static_cast<std::uint64_t>(info.st_size);

    const UniqueFd connection = Connect(address, access.ports.PortOf(address), clock, access);
    if (!connection.Valid())
        return TaskStatus::ConnectionFail;
    // Called only once a connection exists, so a failed connect never shows as uploading.
    if (report.sending)
        report.sending();
    if (!SendText(connection.Get(), request.Head() + request.FilePartHead(), clock, access))
        return TaskStatus::FileUploadFail;
    switch (SendFile(connection.Get(), fileFd.Get(), request.fileSize, clock, access, report)) {
    case FileSent::ConnectionBroke:
        return TaskStatus::FileUploadFail;
    case FileSent::SizeChanged:
        return TaskStatus::UpgradeFail;
    case FileSent::Whole:
        break;
    }
    // Closes the file before the wait of up to 600 s for the answer.
    fileFd.Reset();
    if (!SendText(connection.Get(), UploadRequest::FilePartEnd() + request.SubmitPartAndEnd(), clock, access))
        return TaskStatus::FileUploadFail;
    // No answer before the deadline, or an abandoned wait, gives Timeout.
    return AwaitAnswer(connection.Get(), clock, access).value_or(TaskStatus::Timeout);
}

} // namespace quillon
