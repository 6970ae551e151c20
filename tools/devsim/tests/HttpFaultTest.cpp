// The broken web servers devsim plays, seen from a client's socket: each fault's status line,
// framing, bytes and whether the connection is closed or held, whether the command was carried
// out, and that a stuck connection neither blocks other devices nor keeps devsim from stopping.
// Runs devsim in a lab of its own (netlab); needs root.

#include "Md5.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace devsim {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Reads the whole file into a string; a file that cannot be opened gives an empty string, so Log()
// before devsim has written anything returns "".
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A netlab lab with devsim on its LAN side; the test's thread moves into the host side.
class FaultLab
{
public:
    FaultLab()
    {
        char folder[] = "/tmp/devsim-faults-XXXXXX";
        if (!mkdtemp(folder))
            throw std::runtime_error("mkdtemp failed");
        m_folder = folder;
        const std::string command = std::string(DEVSIM_NETLAB) + " create --owner " +
                                    std::to_string(getpid()) + " --host 192.168.0.1/24";
        FILE* out = popen(command.c_str(), "r");
        if (!out)
            throw std::runtime_error("netlab did not start");
        char line[128] = {};
        // Both checks must pass: an exit without failure but with no line leaves no name, and a
        // printed name with a failing exit is refused too.
        const bool named = std::fgets(line, sizeof line, out) != nullptr;
        if (pclose(out) != 0 || !named)
            throw std::runtime_error("netlab create failed");
        m_name = line;
        // Drops the newline that fgets keeps, so the name can be joined into /run/netns paths such
        // as "<name>-h" and "<name>-l".
        m_name.erase(m_name.find_last_not_of("\n") + 1);
        // thread-self rather than self: setns moves only the calling thread, so this saves the
        // namespace of exactly the thread that is about to move.
        m_original = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const int host = open(("/run/netns/" + m_name + "-h").c_str(), O_RDONLY | O_CLOEXEC);
        if (host < 0 || setns(host, CLONE_NEWNET) != 0)
            throw std::runtime_error("cannot enter the lab's host side");
        close(host);
    }

    // Order matters here. devsim is stopped while the lab it runs in still exists, and the thread
    // goes back to its own namespace before the lab is destroyed. The folder with the fleet file
    // and the log goes last. Stop does nothing when a test has already stopped devsim.
    ~FaultLab()
    {
        Stop();
        if (m_original >= 0) {
            setns(m_original, CLONE_NEWNET);
            close(m_original);
        }
        std::system((std::string(DEVSIM_NETLAB) + " destroy " + m_name).c_str());
        std::filesystem::remove_all(m_folder);
    }

    // Writes the fleet as JSON and forks a child that joins the lab's LAN-side namespace, sends
    // its stdout and stderr to the log and execs devsim with a ready file; the parent then waits
    // for that file. argv is built before fork, so the child only opens, joins, duplicates and
    // execs. Its strings live in args, which outlives execv.
    void Start(const nlohmann::json& fleet)
    {
        const std::string fleetPath = m_folder + "/fleet.json";
        const std::string readyPath = m_folder + "/ready";
        std::ofstream(fleetPath) << fleet.dump();
        const std::string lan = "/run/netns/" + m_name + "-l";
        const std::string log = LogPath();
        std::vector<std::string> args = {DEVSIM_BINARY,  "--fleet", fleetPath,
                                         "--ready-file", readyPath, "--verbose"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        m_devsim = fork();
        if (m_devsim == 0) {
            const int ns = open(lan.c_str(), O_RDONLY | O_CLOEXEC);
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // _exit rather than exit, so the forked copy of the test process runs no atexit
            // handlers or test framework teardown.
            if (ns < 0 || out < 0 || setns(ns, CLONE_NEWNET) != 0)
                _exit(126);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Polls every 10 ms for up to 20 s. A child that has already exited ends the wait at once
        // instead of after the full limit, and the error message carries the log written so far.
        const auto deadline = Clock::now() + 20s;
        while (!std::filesystem::exists(readyPath)) {
            if (Clock::now() > deadline || waitpid(m_devsim, nullptr, WNOHANG) == m_devsim)
                throw std::runtime_error("devsim did not get ready: " + Log());
            std::this_thread::sleep_for(10ms);
        }
    }

    // Sends SIGTERM; the exit status, or nullopt when devsim had not ended within the limit
    // (it is then killed).
    std::optional<int> Stop(std::chrono::milliseconds limit = 10s)
    {
        // With no child, or after an earlier Stop, there is nothing to signal, so nullopt also
        // comes from a second call.
        if (m_devsim <= 0)
            return std::nullopt;
        kill(m_devsim, SIGTERM);
        const auto deadline = Clock::now() + limit;
        int status = 0;
        // Polls rather than blocking so the limit holds. With a 5 s limit, a devsim still running
        // after 5 s is killed with SIGKILL and then reaped by the blocking waitpid, so no zombie
        // is left.
        while (waitpid(m_devsim, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(m_devsim, SIGKILL);
                waitpid(m_devsim, &status, 0);
                m_devsim = -1;
                return std::nullopt;
            }
            std::this_thread::sleep_for(10ms);
        }
        m_devsim = -1;
        // A normal exit gives its exit code; a death by signal is reported as 128 plus the signal
        // number, e.g. 143 for SIGTERM.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Rereads the whole log at each call, so a caller polling for a line sees everything written
    // so far.
    std::string Log() const { return ReadFile(LogPath()); }

private:
    std::string LogPath() const { return m_folder + "/devsim.log"; }

    std::string m_folder;
    std::string m_name;
    int m_original = -1;
    pid_t m_devsim = -1;
};

// One client connection, read with a deadline: what arrived and whether the device closed it.
class Connection
{
public:
    // Blocking TCP connect to port 80 of the given address, from the namespace the thread is in
    // now. A failure throws with the errno text, which the test framework reports as a failed
    // test.
    explicit Connection(const std::string& address)
    {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(80);
        inet_pton(AF_INET, address.c_str(), &peer.sin_addr);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0)
            throw std::runtime_error("connect to " + address + ": " + std::strerror(errno));
    }
    // Closing here is how the client hangs up, e.g. after an endless body has been read far
    // enough.
    ~Connection() { close(m_fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends one GET with a Host header and, unless authorization is empty, an Authorization
    // header; calls that name none send the default Basic header. A short send is a fatal
    // assertion in a void helper, so it fails the test but only returns from Get.
    void Get(const std::string& target, const std::string& authorization = "Basic YWRtaW46NzM5MTU0")
    {
        std::string request = "GET " + target + " HTTP/1.1\r\nHost: device\r\n";
        if (!authorization.empty())
            request += "Authorization: " + authorization + "\r\n";
        request += "\r\n";
        ASSERT_EQ(send(m_fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
    }

    // Reads until the device closes, `until` holds, or the window ends.
    void Read(std::chrono::milliseconds window,
              const std::function<bool(const std::string&)>& until = nullptr)
    {
        const auto deadline = Clock::now() + window;
        // until is tested before any wait, so bytes already held from an earlier call can end the
        // read at once; m_received only grows across calls.
        while (!m_closed && !(until && until(m_received))) {
            // Rounded up: a wait cut to whole milliseconds would end the window up to one early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return;
            pollfd fd{m_fd, POLLIN, 0};
            // A timeout or an interrupted poll just goes round again. The next pass recomputes the
            // time left and returns once it reaches zero.
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[16384];
            const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
            // recv gives 0 at end of stream and -1 on a reset. Both mark the connection closed,
            // which ends this and every later Read at once.
            if (n <= 0)
                m_closed = true; // end of stream or reset
            else
                m_received.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // A whole answer with a Content-Length (or the close) has arrived.
    void ReadAnswer(std::chrono::milliseconds window = 10s)
    {
        // True once the head has ended, names a Content-Length inside the head, and the body has
        // that many bytes. For example, a head ending at offset 100 with "Content-Length: 19"
        // needs 123 bytes in all. A chunked answer, or one with no HTTP, never satisfies it, so
        // Read runs until the close or the window.
        Read(window, [](const std::string& bytes) {
            const std::size_t end = bytes.find("\r\n\r\n");
            if (end == std::string::npos)
                return false;
            const std::size_t length = bytes.find("Content-Length: ");
            return length < end && bytes.size() >= end + 4 + std::stoul(bytes.substr(length + 16));
        });
    }

    const std::string& Received() const { return m_received; }
    bool Closed() const { return m_closed; }

private:
    int m_fd = -1;
    std::string m_received;
    bool m_closed = false;
};

struct Answer
{
    int status = 0; // 0: no HTTP status line
    std::map<std::string, std::string> headers;
    std::string body; // the bytes after the head, as they came (chunked framing included)
};

// Status is the three digits after "HTTP/1.1 ". Input that does not start so, or has no blank line
// yet, is left at status 0 with no headers or body. Header names keep their case and are matched
// exactly. A repeated header keeps its last value. Values start two characters past the colon, so
// one space after the colon is assumed.
Answer Parse(const std::string& bytes)
{
    Answer answer;
    const std::size_t end = bytes.find("\r\n\r\n");
    if (bytes.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos)
        return answer;
    answer.status = std::stoi(bytes.substr(9, 3));
    std::istringstream head(bytes.substr(0, end));
    std::string line;
    // Skips the status line, which was read above.
    std::getline(head, line);
    while (std::getline(head, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos)
            answer.headers[line.substr(0, colon)] = line.substr(colon + 2);
    }
    answer.body = bytes.substr(end + 4);
    return answer;
}

// The data of a chunked body, as far as whole chunks have arrived, and the largest chunk.
struct Dechunked
{
    std::string data;
    std::size_t largestChunk = 0;
    bool ended = false; // the zero-length last chunk came
};

// Walks size line, data and CRLF in turn, and stops without error at the first incomplete piece,
// so a body cut mid-chunk yields the whole chunks before it. For example,
// "7\r\nVIDEO_F\r\n0\r\n\r\n" adds 7 bytes, moves at to 12, then reads size 0 and sets ended.
Dechunked Dechunk(const std::string& body)
{
    Dechunked result;
    std::size_t at = 0;
    for (;;) {
        const std::size_t lineEnd = body.find("\r\n", at);
        if (lineEnd == std::string::npos)
            return result;
        const std::size_t size = std::stoul(body.substr(at, lineEnd - at), nullptr, 16);
        if (size == 0) {
            result.ended = true;
            return result;
        }
        // The chunk's data and its two trailing bytes must both have come; those two bytes are
        // skipped without being checked.
        if (body.size() < lineEnd + 2 + size + 2)
            return result;
        result.data += body.substr(lineEnd + 2, size);
        result.largestChunk = std::max(result.largestChunk, size);
        at = lineEnd + 2 + size + 2;
    }
}

nlohmann::json Camera(int host, const std::string& http, const std::string& faultOn = "")
{
    nlohmann::json camera = {{"kind", "camera"},
                             {"address", "192.168.0." + std::to_string(host)},
                             {"mac", "00:1A:2B:00:00:" + std::to_string(host)},
                             {"firmware", "R2K-T7Q-K3-V2.1.4"},
                             {"netmask", "255.255.255.0"},
                             {"http", http}};
    if (!faultOn.empty())
        camera["http_fault_on"] = faultOn;
    return camera;
}

// The setting every faulty exchange sends; http_fault_on limits the fault to it, so the check
// that follows (a query of the same key) is answered as by a sound device.
const std::string kSetting = "/cgi-bin/cmd/system?VIDEO_FPS_NUM=15";
// The same key without a value, which asks rather than sets.
const std::string kQuery = "/cgi-bin/cmd/system?VIDEO_FPS_NUM";

// Asks on a new connection, so the answer cannot mix with bytes still held by a faulty one. It
// returns the body whatever the status, after recording a failure if the status was not 200.
std::string FpsNow(const std::string& address)
{
    Connection check(address);
    check.Get(kQuery);
    check.ReadAnswer();
    const Answer answer = Parse(check.Received());
    EXPECT_EQ(answer.status, 200) << address << ": the other target is answered as by a sound device";
    return answer.body;
}

class HttpFaultTest : public testing::Test
{
protected:
    // The lab is built only after the root check, so a skipped test never runs netlab; GTEST_SKIP
    // in SetUp also keeps the test body from running. m_lab's destructor tears the lab down with
    // the fixture.
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root for its network lab";
        m_lab.emplace();
    }

    std::optional<FaultLab> m_lab;
};

enum class Framing
{
    Length,      // Content-Length of the body that came
    HalfLength,  // Content-Length of the whole answer, half of it came
    TwiceLength, // Content-Length twice the body that came
    Chunked,     // Transfer-Encoding: chunked
    None         // no HTTP at all
};

struct FaultCase
{
    const char* http;
    int status;
    Framing framing;
    bool closed;     // the device closed the connection within the window (after a whole answer, too)
    bool carriedOut; // the setting took effect
};

TEST_F(HttpFaultTest, EachFaultAsTheClientSeesIt)
{
    // The order fixes the addresses: cases[i] is devices[i + 1] at 192.168.0.(21 + i), after the
    // sound camera at .20. So endless, cases[4], is devices[5] at .25, as the log check at the end
    // expects.
    const FaultCase cases[] = {
        {"close_mid_answer", 200, Framing::HalfLength, true, false},
        {"server_error", 500, Framing::Length, true, false},
        {"wrong_length", 200, Framing::TwiceLength, false, true},
        {"chunked", 200, Framing::Chunked, true, true},
        {"endless", 200, Framing::Chunked, false, true},
        {"trickle", 200, Framing::Length, false, true},
        {"garbage", 0, Framing::None, true, false},
    };
    nlohmann::json devices = nlohmann::json::array({Camera(20, "on")});
    for (std::size_t i = 0; i < std::size(cases); ++i)
        devices.push_back(Camera(21 + static_cast<int>(i), cases[i].http,
                                 std::string(cases[i].http) == "garbage" ? "" : "FPS_NUM=15"));
    m_lab->Start({{"devices", devices}});

    // The sound camera's answer to the same setting is the reference body. It is 19 bytes, which
    // the cases below halve, double and compare against.
    Connection sound("192.168.0.20");
    sound.Get(kSetting);
    sound.ReadAnswer();
    const std::string realBody = Parse(sound.Received()).body;
    ASSERT_EQ(realBody, "VIDEO_FPS_NUM='15'\n");

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const FaultCase& c = cases[i];
        SCOPED_TRACE(c.http);
        const std::string address = "192.168.0." + std::to_string(21 + i);
        Connection client(address);
        client.Get(kSetting);
        const auto started = Clock::now();
        const bool endless = std::string(c.http) == "endless";
        // An endless body is read until well past the real answer, then the client hangs up.
        client.Read(2s, endless ? std::function<bool(const std::string&)>(
                                      [](const std::string& bytes) { return bytes.size() > 64 * 1024; })
                                : nullptr);
        // With no predicate, the other cases read until the device closes or the full 2 s pass.
        // That is what lets Closed() and the elapsed time tell the faults apart.
        const auto elapsed = Clock::now() - started;
        const Answer answer = Parse(client.Received());
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(client.Closed(), c.closed) << client.Received();
        const auto length = answer.headers.find("Content-Length");
        const auto encoding = answer.headers.find("Transfer-Encoding");
        switch (c.framing) {
        case Framing::Length:
            ASSERT_NE(length, answer.headers.end());
            if (std::string(c.http) == "trickle") {
                // trickle's header announces the whole real body, 19 bytes, though only its first
                // bytes can have come.
                EXPECT_EQ(length->second, std::to_string(realBody.size()));
                // One byte a second: within two seconds a few at most, and at least the first.
                EXPECT_GE(answer.body.size(), 1u);
                EXPECT_LT(answer.body.size(), 5u);
                EXPECT_EQ(answer.body, realBody.substr(0, answer.body.size()));
            } else {
                // Only server_error reaches this branch: its body is a fixed text and its
                // Content-Length matches that text exactly.
                EXPECT_EQ(answer.body, "500 Internal Server Error\n");
                EXPECT_EQ(length->second, std::to_string(answer.body.size()));
            }
            break;
        case Framing::HalfLength:
            ASSERT_NE(length, answer.headers.end());
            EXPECT_EQ(length->second, std::to_string(realBody.size()));
            // Half of 19 is 9 by integer division, so exactly the first 9 bytes must have come
            // before the close.
            EXPECT_EQ(answer.body, realBody.substr(0, realBody.size() / 2));
            break;
        case Framing::TwiceLength:
            ASSERT_NE(length, answer.headers.end());
            // 38 bytes announced for the 19 sent, so the client keeps waiting for bytes that never
            // come.
            EXPECT_EQ(length->second, std::to_string(2 * realBody.size()));
            EXPECT_EQ(answer.body, realBody) << "the real body, then nothing";
            EXPECT_GE(elapsed, 2s) << "held open, silent, for the whole window";
            break;
        case Framing::Chunked: {
            ASSERT_NE(encoding, answer.headers.end());
            EXPECT_EQ(encoding->second, "chunked");
            EXPECT_EQ(length, answer.headers.end());
            const Dechunked body = Dechunk(answer.body);
            if (endless) {
                EXPECT_FALSE(body.ended);
                // At least 21 bytes past the real body guarantee two whole 10-byte filler pieces
                // to compare. The last piece may be cut by the 64 KiB read limit, so the loop
                // compares whole pieces only.
                ASSERT_GT(body.data.size(), realBody.size() + 20);
                EXPECT_EQ(body.data.substr(0, realBody.size()), realBody);
                const std::string filler = body.data.substr(realBody.size());
                for (std::size_t at = 0; at + 10 <= filler.size(); at += 10)
                    ASSERT_EQ(filler.substr(at, 10), "# padding\n") << "at " << at;
            } else {
                EXPECT_TRUE(body.ended);
                EXPECT_EQ(body.data, realBody);
                // No chunk larger than 7 bytes, with the data equal to the 19-byte body, means at
                // least three chunks.
                EXPECT_LE(body.largestChunk, 7u);
                EXPECT_GT(Dechunk(answer.body).data.size(), 7u) << "more than one chunk";
            }
            break;
        }
        case Framing::None:
            // Between 64 and 512 bytes, and not starting with "HTTP/"; rfind at position 0 tests
            // that prefix.
            EXPECT_GE(client.Received().size(), 64u);
            EXPECT_LE(client.Received().size(), 512u);
            EXPECT_NE(client.Received().rfind("HTTP/", 0), 0u);
            break;
        }
        if (std::string(c.http) != "garbage") {
            // A carried-out setting reads back 15. Otherwise the value stays at 30, the one the
            // untouched camera reports in the stuck-connection test.
            EXPECT_EQ(FpsNow(address), c.carriedOut ? "VIDEO_FPS_NUM='15'\n" : "VIDEO_FPS_NUM='30'\n");
        }
    }

    // The endless body's bytes are logged once its connection has ended.
    const auto deadline = Clock::now() + 5s;
    std::string log;
    // Polls every 50 ms for up to 5 s. If the line never comes, the loop falls through to the
    // assertion below, which prints the whole log.
    while ((log = m_lab->Log()).find("endless: body ended after") == std::string::npos &&
           Clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    const std::size_t line = log.find("devices[5] 192.168.0.25:80 endless: body ended after ");
    ASSERT_NE(line, std::string::npos) << log;
    // 53 is the length of the searched text, so stoull reads the byte count right after it. That
    // count must exceed the 64 KiB the client read before hanging up.
    EXPECT_GT(std::stoull(log.substr(line + 53)), 64u * 1024);
}

TEST_F(HttpFaultTest, AuthenticationLoopsWithRightCredentials)
{
    nlohmann::json basic = Camera(30, "auth_loop");
    nlohmann::json digest = Camera(31, "auth_loop");
    digest["auth"] = "digest";
    m_lab->Start({{"devices", {basic, digest}}});

    // Sends the query with the given Authorization, or none when empty, expects 401 and returns
    // the challenge. operator[] yields "" when no WWW-Authenticate came, which then fails the
    // comparisons.
    auto challengeOf = [](Connection& client, const std::string& authorization) {
        client.Get(kQuery, authorization);
        client.ReadAnswer();
        Answer answer = Parse(client.Received());
        EXPECT_EQ(answer.status, 401);
        return answer.headers["WWW-Authenticate"];
    };
    {
        Connection first("192.168.0.30");
        EXPECT_EQ(challengeOf(first, ""), "Basic realm=\"Network Camera\"");
        Connection second("192.168.0.30");
        // Basic: the right credentials get the same challenge as none at all.
        EXPECT_EQ(challengeOf(second, "Basic YWRtaW46NzM5MTU0"), "Basic realm=\"Network Camera\"");
    }

    Connection first("192.168.0.31");
    const std::string challenge = challengeOf(first, "");
    const std::size_t at = challenge.find("nonce=\"");
    ASSERT_NE(at, std::string::npos) << challenge;
    // The nonce is the text between the quotes after nonce=, e.g. nonce="ab1" gives ab1.
    const std::string nonce = challenge.substr(at + 7, challenge.find('"', at + 7) - at - 7);
    const std::string realm = "Network Camera";
    // The Digest response for qop=auth: MD5 over HA1, the nonce, count 00000001, cnonce c1, "auth"
    // and HA2. The count, cnonce, qop and uri must match the header sent below field by field.
    const std::string response = Md5Hex(Md5Hex("admin:" + realm + ":739154") + ":" + nonce +
                                        ":00000001:c1:auth:" + Md5Hex("GET:" + kQuery));
    Connection second("192.168.0.31");
    const std::string again = challengeOf(
        second, "Digest username=\"admin\", realm=\"" + realm + "\", nonce=\"" + nonce + "\", uri=\"" +
                    kQuery + "\", qop=auth, nc=00000001, cnonce=\"c1\", response=\"" + response + "\"");
    // Right credentials still get a new Digest challenge, with no stale flag and a nonce other
    // than the one just answered.
    EXPECT_NE(again.find("Digest "), std::string::npos);
    EXPECT_EQ(again.find("stale"), std::string::npos);
    EXPECT_EQ(again.find(nonce), std::string::npos) << "a fresh nonce";
}

TEST_F(HttpFaultTest, FaultOnlyOnTheTargetNamed)
{
    // The fault is limited to SYSTEM_LOG on .40; .41 is a sound camera with the same defaults, for
    // comparison.
    m_lab->Start({{"devices", {Camera(40, "server_error", "SYSTEM_LOG"), Camera(41, "on")}}});
    Connection faulty("192.168.0.40");
    faulty.Get("/cgi-bin/cmd/system?SYSTEM_LOG");
    faulty.ReadAnswer();
    EXPECT_EQ(Parse(faulty.Received()).status, 500);
    // A new connection to the faulty camera, since a server_error answer ends with the close, as
    // the fault test expects.
    Connection other("192.168.0.40");
    other.Get("/cgi-bin/cmd/system?OEM_INFO");
    other.ReadAnswer();
    Connection sound("192.168.0.41");
    sound.Get("/cgi-bin/cmd/system?OEM_INFO");
    sound.ReadAnswer();
    const Answer answer = Parse(other.Received());
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("OEM_MODEL_DESC="), std::string::npos);
    // The bodies are expected to be equal, so OEM_INFO's answer must not differ between these two
    // cameras.
    EXPECT_EQ(answer.body, Parse(sound.Received()).body);
}

TEST_F(HttpFaultTest, StuckConnectionsBlockNeitherOtherDevicesNorTheStop)
{
    // Three stuck kinds beside one sound camera at .50.
    m_lab->Start(
        {{"devices",
          {Camera(50, "on"), Camera(51, "endless"), Camera(52, "trickle"), Camera(53, "wrong_length")}}});
    Connection endless("192.168.0.51");
    Connection trickle("192.168.0.52");
    Connection wrongLength("192.168.0.53");
    endless.Get(kQuery);
    trickle.Get("/cgi-bin/cmd/system?SYSTEM_INFO");
    wrongLength.Get(kQuery);
    // An endless body is not read on: its connection stays stuck with full buffers.
    endless.Read(5s, [](const std::string& bytes) { return bytes.size() > 4096; });
    // trickle is read only to the end of its head while its body keeps trickling. wrongLength is
    // read until its whole real body, then waits for the announced rest.
    trickle.Read(5s, [](const std::string& bytes) { return bytes.find("\r\n\r\n") != std::string::npos; });
    wrongLength.Read(5s, [](const std::string& bytes) { return bytes.find("'30'\n") != std::string::npos; });
    ASSERT_GT(endless.Received().size(), 4096u);
    ASSERT_EQ(Parse(trickle.Received()).status, 200);
    ASSERT_EQ(Parse(wrongLength.Received()).status, 200);

    // Meanwhile the device beside them answers whole.
    EXPECT_EQ(FpsNow("192.168.0.50"), "VIDEO_FPS_NUM='30'\n");
    // All three must still be held open while the sound camera answers.
    ASSERT_FALSE(endless.Closed() || trickle.Closed() || wrongLength.Closed());

    // devsim must end within 5 s of SIGTERM with exit status 0, even with these three connections
    // held.
    const auto stopped = m_lab->Stop(5s);
    ASSERT_TRUE(stopped) << "devsim did not end within 5 s of SIGTERM";
    EXPECT_EQ(*stopped, 0);
    // Once devsim has ended, the two held connections must see the close within 2 s.
    trickle.Read(2s);
    wrongLength.Read(2s);
    EXPECT_TRUE(trickle.Closed());
    EXPECT_TRUE(wrongLength.Closed());
}

} // namespace
} // namespace devsim
