// The upload's bytes on a real connection: a loopback server plays the device, reads the
// request as the Content-Length says and answers (or not) as the case needs.
#include "devices/TaskStatus.h"
#include "firmware/MultipartUpload.h"
#include "firmware/UploadRequest.h"

#include <arpa/inet.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quillon {
namespace {

namespace fs = std::filesystem;

// Every wait a thousand times shorter: the 600 s answer limit becomes 0.6 s.
class FastClock final : public Clock
{
public:
    // Halves nothing but the length: the wait is divided by 1000 and handed to a real clock
    // together with the abandon flag, so whatever that clock returns for an abandoned wait reaches
    // the caller unchanged.
    bool Wait(std::chrono::milliseconds duration, const std::atomic<bool>* abandon) override
    {
        return m_real.Wait(duration / 1000, abandon);
    }
    // Integer division, so any limit under 1000 ms becomes 0 and 600000 ms becomes 600 ms.
    long TimeoutMs(long ms) const override { return ms / 1000; }

private:
    RealClock m_real;
};

TEST(UploadRequest, BytesOfTheExample)
{
    UploadRequest request;
    request.targetPath = "/cgi-bin/upgrade.cgi";
    request.referer = "/cgi-bin/update?USER=admin&PWD=739154&FIRMWARE";
    request.host = "192.168.0.20";
    request.fileField = "file1";
    request.fileName = "x.upg";
    request.submitField = "submit";
    request.fileSize = 1000;
    // The length adds up the body part by part: a file part head of 146 fixed bytes plus "file1"
    // (5) and "x.upg" (5), the 1000 file bytes, the 2-byte line end after them, then a submit part
    // of 142 fixed bytes plus "submit" (6) and one trailing NUL, which gives 156 + 1000 + 2 + 149
    // = 1307.
    EXPECT_EQ(request.ContentLength(), 146u + 5 + 5 + 1000 + 2 + 142 + 6 + 1);
    EXPECT_EQ(request.FilePartHead().size(), 146u + 5 + 5);
    EXPECT_EQ(request.SubmitPartAndEnd().size(), 142u + 6 + 1);
    // The head is not part of Content-Length; its own announced length, 1307, is the sum checked
    // above.
    EXPECT_EQ(request.Head(),
              "POST /cgi-bin/upgrade.cgi HTTP/1.1\r\nAccept: .\r\n"
              "Referer: /cgi-bin/update?USER=admin&PWD=739154&FIRMWARE\r\nAccept-Language: en-us\r\n"
              "Content-Type: multipart/form-data; boundary=---------------------------7d72d818540206\r\n"
              "User-Agent: ZYLO\r\nHost: 192.168.0.20\r\nContent-Length: 1307\r\nConnection: Keep-Alive\r\n"
              "Cache-Control: no-cache\r\n\r\n");
    EXPECT_EQ(
        request.FilePartHead(),
        "-----------------------------7d72d818540206\r\nContent-Disposition: form-data; name=\"file1\"; "
        "filename=\"x.upg\"\r\nContent-Type: application/x-gzip-compressed\r\n\r\n");
    // The body ends in a NUL byte that counts toward Content-Length; it is appended as a char
    // because a string built from a literal stops at the first NUL.
    EXPECT_EQ(
        request.SubmitPartAndEnd(),
        std::string("-----------------------------7d72d818540206\r\nContent-Disposition: form-data; "
                    "name=\"submit\"\r\n\r\nApply\r\n-----------------------------7d72d818540206--\r\n") +
            '\0');
}

// The target path is "/cgi-bin/" with the form's action joined on unchanged, so a leading slash in
// the action yields a double slash and a form without an action leaves only the prefix.
TEST(UploadForm, FieldsFromThePage)
{
    const UploadForm form = ParseUploadForm(
        "<form action=\"upgrade.cgi\" method=post><input type=\"FILE\" size=40 name=\"file1\">"
        "<input type=\"submit\" name=\"submit\" value=\"Apply\"></form>");
    EXPECT_EQ(form.targetPath, "/cgi-bin/upgrade.cgi");
    EXPECT_EQ(form.fileField, "file1");
    EXPECT_EQ(form.submitField, "submit");
    EXPECT_EQ(ParseUploadForm("<form action=\"/x.cgi\">").targetPath, "/cgi-bin//x.cgi");
    EXPECT_EQ(ParseUploadForm("<form>").targetPath, "/cgi-bin/");
    // A lower-case file type is not the form's file field.
    EXPECT_EQ(ParseUploadForm("<input type=\"file\" name=\"f\"><input type=\"submit\" name=\"s\">").fileField,
              "");
    // Only the first 2047 bytes of the page count.
    EXPECT_EQ(ParseUploadForm(std::string(2040, ' ') + "<input type=\"FILE\" name=\"f\">").fileField, "");
}

// What the fake device does once it has read the whole announced body: answer with success text,
// answer with error text, keep the connection open without a word, or close it without answering.
enum class Device
{
    Accepts,
    AnswersError,
    NeverAnswers,
    ClosesSilently
};

// One connection on 127.0.0.1: reads the head and the body it announces, then answers.
class FakeDevice
{
public:
    // The address is value-initialised, so its port is 0 and bind takes a free port, which
    // getsockname then reads back; listen comes before the thread starts, so a client that
    // connects before accept runs waits in the backlog of 1.
    explicit FakeDevice(Device behaviour) : m_behaviour(behaviour)
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        socklen_t length = sizeof local;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
        listen(m_listener, 1);
        // Started last, because Serve uses the listener and the state set up above.
        m_thread = std::thread([this] { Serve(); });
    }
    // m_done is set first so a NeverAnswers loop stops, and shutdown is meant to release a Serve
    // still blocked in accept when no client ever connected, so join returns; the listener is
    // closed only after the thread has ended.
    ~FakeDevice()
    {
        m_done = true;
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    std::uint16_t Port() const { return m_port; }
    // Everything the device received, once the upload has ended.
    const std::string& Received() const { return m_received; }

private:
    // Serves exactly one connection and reads until it holds the head plus the number of body
    // bytes the head announces, or until the peer closes or recv fails.
    void Serve()
    {
        const int fd = accept(m_listener, nullptr, nullptr);
        // No client came, for instance when the test never connects: nothing is received and the
        // destructor can join.
        if (fd < 0)
            return;
        char buffer[65536];
        // npos stands for "length not known yet"; the received size cannot equal it, so the loop
        // keeps reading until the head is complete.
        std::size_t expected = std::string::npos;
        while (m_received.size() != expected) {
            const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            m_received.append(buffer, static_cast<std::size_t>(got));
            const std::size_t end = m_received.find("\r\n\r\n");
            const std::size_t length = m_received.find("Content-Length: ");
            if (expected == std::string::npos && end != std::string::npos && length != std::string::npos)
                expected = end + 4 + std::stoul(m_received.substr(length + 16));
        }
        // Any answer is sent only after the full body arrived, so the client always finishes
        // sending first. 54 and 42 are the literals' lengths without their NUL, and MSG_NOSIGNAL
        // keeps a client that has already gone from raising SIGPIPE.
        if (m_behaviour == Device::Accepts)
            send(fd, "HTTP/1.1 200 OK\r\n\r\nUpgrade started, failed parts: none", 54, MSG_NOSIGNAL);
        else if (m_behaviour == Device::AnswersError)
            send(fd, "HTTP/1.1 200 OK\r\n\r\nUpload Error: bad image", 42, MSG_NOSIGNAL);
        else if (m_behaviour == Device::NeverAnswers)
            while (!m_done && recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) != 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        close(fd);
    }

    Device m_behaviour;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
    // Atomic because the destructor writes it on the test thread while Serve reads it.
    std::atomic<bool> m_done{false};
    std::string m_received;
};

// Each test gets a 300000-byte upload file in the temp folder, named with the process id so that
// test processes running at the same time do not share it; TearDown deletes it.
class Upload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = (fs::temp_directory_path() / ("quillon-upload-" + std::to_string(getpid()) + ".upg")).string();
        content.resize(300000);
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 7 + i / 251);
        // Binary mode keeps the stream from translating any newline bytes.
        std::ofstream(file, std::ios::binary) << content;
    }
    void TearDown() override { fs::remove(file); }

    int Send(std::uint16_t port, const std::string& path, UpdateKind kind = UpdateKind::Firmware)
    {
        ports.Set("127.0.0.1", port);
        UploadReport report;
        report.sending = [this] { ++sendingCalls; };
        report.progress = [this](std::uint64_t sent, std::uint64_t total) {
            progress.emplace_back(sent, total);
        };
        return SendUpload(access, "127.0.0.1", kind, path, "/cgi-bin/update?USER=admin&PWD=739154&FIRMWARE",
                          UploadForm{"/cgi-bin/upgrade.cgi", "file1", "submit"}, clock, report);
    }

    std::string file;
    std::string content;
    HttpPortTable ports;
    UserCredentials credentials;
    // Declared after ports and credentials, so both are constructed before access is built from
    // them.
    DeviceAccess access{ports, credentials};
    FastClock clock;
    int sendingCalls = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
};

TEST_F(Upload, SendsExactlyTheAnnouncedBytes)
{
    std::string received;
    {
        FakeDevice device(Device::Accepts);
        EXPECT_EQ(Send(device.Port(), file), TaskStatus::Success);
        received = device.Received();
    }
    UploadRequest request{"/cgi-bin/upgrade.cgi",
                          "/cgi-bin/update?USER=admin&PWD=739154&FIRMWARE",
                          "127.0.0.1",
                          "file1",
                          fs::path(file).filename().string(),
                          "submit",
                          content.size()};
    EXPECT_EQ(received,
              request.Head() + request.FilePartHead() + content + "\r\n" + request.SubmitPartAndEnd());
    // Ties the announced Content-Length to the bytes that actually followed the head.
    EXPECT_EQ(received.size() - request.Head().size(), request.ContentLength());
    EXPECT_EQ(sendingCalls, 1);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(std::uint64_t{content.size()}, std::uint64_t{content.size()}));
    // Progress must increase strictly; repeated or falling counts fail the test.
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_LT(progress[i - 1].first, progress[i].first);
}

// The example: 1000 bytes named x.upg, fields file1 and submit, make a body of 1307 bytes.
TEST_F(Upload, TheExampleOnTheWire)
{
    // A folder of its own lets the file be named exactly x.upg. The host appears only in the head,
    // so the body is the same 1307 bytes as in BytesOfTheExample.
    const fs::path folder = fs::path(file).parent_path() / ("quillon-example-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string example = (folder / "x.upg").string();
    std::ofstream(example, std::ios::binary) << content.substr(0, 1000);
    std::string received;
    {
        FakeDevice device(Device::Accepts);
        EXPECT_EQ(Send(device.Port(), example), TaskStatus::Success);
        received = device.Received();
    }
    fs::remove_all(folder);
    // The offset just past the blank line that ends the head.
    const std::size_t head = received.find("\r\n\r\n") + 4;
    EXPECT_NE(received.substr(0, head).find("\r\nContent-Length: 1307\r\n"), std::string::npos) << received;
    EXPECT_EQ(received.size() - head, 1307u);
    EXPECT_NE(received.find("filename=\"x.upg\""), std::string::npos);
    EXPECT_EQ(received.back(), '\0');
}

// A reply with error text and a close without any reply both fail the upload; only the device that
// stays silent ends in Timeout, reached after the shortened limit of 0.6 s.
TEST_F(Upload, TheAnswerDecides)
{
    {
        FakeDevice device(Device::AnswersError);
        EXPECT_EQ(Send(device.Port(), file), TaskStatus::FileUploadFail);
    }
    {
        FakeDevice device(Device::NeverAnswers);
        EXPECT_EQ(Send(device.Port(), file), TaskStatus::Timeout);
    }
    {
        FakeDevice device(Device::ClosesSilently);
        EXPECT_EQ(Send(device.Port(), file), TaskStatus::FileUploadFail);
    }
}

// Port 9 is never dialled, because a missing file, an empty configuration path or a folder is
// rejected before any connection, and sending is never reported.
TEST_F(Upload, NoFileNoConnection)
{
    EXPECT_EQ(Send(9, file + ".missing"), TaskStatus::NoUpgradeFile);
    EXPECT_EQ(Send(9, "", UpdateKind::ConfigSet), TaskStatus::NoConfigurationFile);
    EXPECT_EQ(Send(9, fs::temp_directory_path().string()), TaskStatus::NoUpgradeFile); // a folder
    EXPECT_EQ(sendingCalls, 0);
    // A port with nothing listening: refused, nothing sent.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bound but not listening: the port stays taken for the test while connects to it are refused.
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    socklen_t length = sizeof local;
    getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length);
    EXPECT_EQ(Send(ntohs(local.sin_port), file), TaskStatus::ConnectionFail);
    close(probe);
    EXPECT_EQ(sendingCalls, 0);
}

// A file that grows or shrinks while it is sent would make the body disagree with its
// Content-Length: the upload stops and fails instead.
TEST_F(Upload, AFileThatChangesSizeFails)
{
    // Each round rewrites the original content and uses a device of its own.
    for (const bool grow : {true, false}) {
        std::ofstream(file, std::ios::binary) << content;
        FakeDevice device(Device::Accepts);
        ports.Set("127.0.0.1", device.Port());
        UploadReport report;
        bool changed = false;
        // The file is changed once, at the first progress report, when sending has already begun:
        // 4 bytes are appended, or the file is cut to 10 bytes.
        report.progress = [&](std::uint64_t, std::uint64_t) {
            if (changed)
                return;
            changed = true;
            if (grow)
                std::ofstream(file, std::ios::binary | std::ios::app) << "more";
            else
                fs::resize_file(file, 10);
        };
        EXPECT_EQ(SendUpload(access, "127.0.0.1", UpdateKind::Firmware, file, "/p",
                             UploadForm{"/cgi-bin/u", "f", "s"}, clock, report),
                  TaskStatus::UpgradeFail)
            << (grow ? "grown" : "shrunk");
    }
}

} // namespace
} // namespace quillon
