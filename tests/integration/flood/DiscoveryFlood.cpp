// Floods Quillon's discovery ports from inside a lab's LAN namespace, as a hostile or broken
// segment would, while a search runs. Written from the devices' side (devsim's wire formats),
// so the duplicates are byte for byte what the fleet's devices answer.
//   discovery_flood --to ADDRESS [--fleet FILE] [--junk N] [--forged N] [--duplicates N]
//                   [--macs N] [--mac-base N] [--rate DATAGRAMS_PER_S] [--seed N]
// --junk: datagrams of random bytes and every length from 0 to 65507, spread over the three
//   ports (with 65508 or more, every length occurs at least once; with fewer, the lengths the
//   receiver sorts by come first, then random ones);
// --forged: 268-byte answers of random bytes on 6005, every second one with an accepted
//   firmware text planted so it reaches the list with random texts;
// --duplicates: copies of the fleet's own answers (every channel of an encoder, the
//   recorders' texts on 2900), in turn;
// --macs: well-formed camera answers from this many forged MACs and addresses 172.16.0.0/12
//   (numbered from --mac-base);
// --rate: datagrams per second at most (0: as fast as the socket takes them).
// All kinds are sent interleaved in a random order; prints one line with what was sent.
#include "DiscoveryWire.h"
#include "Fleet.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kLargestDatagram = 65507;
constexpr std::uint16_t kPorts[] = {devsim::kRecorderPort, devsim::kReplyPort, devsim::kAuxPort};

enum class Kind
{
    Junk,
    Forged,
    Duplicate,
    ForgedMac
};

struct Options
{
    std::string to;
    std::string fleet;
    long junk = 0;
    long forged = 0;
    long duplicates = 0;
    long macs = 0;
    long macBase = 0;
    long rate = 0;
    unsigned seed = 1;
};

struct Answer
{
    std::uint16_t port;
    std::string bytes;
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--to")
            options.to = value;
        else if (name == "--fleet")
            options.fleet = value;
        else if (name == "--junk")
            options.junk = std::atol(value);
        else if (name == "--forged")
            options.forged = std::atol(value);
        else if (name == "--duplicates")
            options.duplicates = std::atol(value);
        else if (name == "--macs")
            options.macs = std::atol(value);
        else if (name == "--mac-base")
            options.macBase = std::atol(value);
        else if (name == "--rate")
            options.rate = std::atol(value);
        else if (name == "--seed")
            options.seed = static_cast<unsigned>(std::atol(value));
        else
            return false;
    }
    return argc % 2 == 1 && !options.to.empty() && (options.duplicates == 0 || !options.fleet.empty());
}

// The lengths of the junk datagrams, in sending order.
std::vector<std::size_t> JunkLengths(long count, std::mt19937& random)
{
    std::vector<std::size_t> lengths;
    std::uniform_int_distribution<std::size_t> any(0, kLargestDatagram);
    if (count > static_cast<long>(kLargestDatagram)) {
        for (std::size_t length = 0; length <= kLargestDatagram; ++length)
            lengths.push_back(length);
    } else {
        // The lengths around the ones the receiver sorts by, and the limits.
        for (const std::size_t length :
             {0, 1, 7, 8, 9, 224, 227, 228, 229, 267, 268, 269, 510, 511, 512, 513, 1472, 1473, 65506, 65507})
            lengths.push_back(length);
    }
    while (static_cast<long>(lengths.size()) < count)
        lengths.push_back(any(random));
    lengths.resize(static_cast<std::size_t>(count));
    std::shuffle(lengths.begin(), lengths.end(), random);
    return lengths;
}

// Random bytes of any length, cut from a pool at a random place: cheap enough for gigabytes.
class RandomBytes
{
public:
    explicit RandomBytes(std::mt19937& random) : m_random(random), m_pool(2 * (kLargestDatagram + 1), '\0')
    {
        for (char& byte : m_pool)
            byte = static_cast<char>(random() & 0xFF);
    }
    std::string operator()(std::size_t length)
    {
        const std::size_t start = m_random() % (m_pool.size() - length);
        return m_pool.substr(start, length);
    }

private:
    std::mt19937& m_random;
    std::string m_pool;
};

void PutText(devsim::DeviceReply& reply, std::string_view field, const std::string& text)
{
    const devsim::TextField place = *devsim::FindTextField(field);
    std::fill(reply.begin() + place.offset, reply.begin() + place.end, 0);
    std::memcpy(reply.data() + place.offset, text.data(), std::min(text.size(), place.Capacity()));
}

std::string Bytes(const devsim::DeviceReply& reply)
{
    return std::string(reinterpret_cast<const char*>(reply.data()), reply.size());
}

std::string ForgedAnswer(long n, RandomBytes& random)
{
    std::string bytes = random(devsim::kDeviceReplySize);
    if (n % 2 == 1) {
        devsim::DeviceReply reply;
        std::memcpy(reply.data(), bytes.data(), reply.size());
        PutText(reply, "firmware", "R2K-T7Q-K3-FORGED");
        bytes = Bytes(reply);
    }
    return bytes;
}

std::string ForgedMacAnswer(long n)
{
    char mac[18];
    std::snprintf(mac, sizeof mac, "02:00:%02X:%02X:%02X:%02X", static_cast<unsigned>(n >> 24 & 0xFF),
                  static_cast<unsigned>(n >> 16 & 0xFF), static_cast<unsigned>(n >> 8 & 0xFF),
                  static_cast<unsigned>(n & 0xFF));
    const std::string address = "172." + std::to_string(16 + (n >> 16 & 0x0F)) + "." +
                                std::to_string(n >> 8 & 0xFF) + "." + std::to_string(n & 0xFF);
    devsim::DeviceReply reply{};
    PutText(reply, "serial1", "F");
    PutText(reply, "address", address);
    PutText(reply, "mac", mac);
    PutText(reply, "firmware", "R2K-T7Q-K3-V0.0.1");
    PutText(reply, "serial2", "FORGED-" + std::to_string(n));
    PutText(reply, "model", "FLOOD");
    return Bytes(reply);
}

std::vector<Answer> FleetAnswers(const std::string& path)
{
    std::vector<Answer> answers;
    for (const devsim::Device& device : devsim::LoadFleet(path).devices) {
        if (device.kind == devsim::DeviceKind::Recorder) {
            answers.push_back({devsim::kRecorderPort, devsim::BuildRecorderReply(device)});
            continue;
        }
        if (device.channels == 0) {
            answers.push_back({devsim::kReplyPort, Bytes(devsim::BuildDeviceReply(device, 0))});
            continue;
        }
        for (int channel = 1; channel <= device.channels; ++channel)
            answers.push_back({devsim::kReplyPort, Bytes(devsim::BuildDeviceReply(device, channel))});
    }
    return answers;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: discovery_flood --to ADDRESS [--fleet FILE] [--junk N] [--forged N] "
                             "[--duplicates N] [--macs N] [--mac-base N] [--rate N] [--seed N]\n");
        return 2;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, options.to.c_str(), &target.sin_addr) != 1) {
        std::fprintf(stderr, "discovery_flood: --to %s is not an IPv4 address\n", options.to.c_str());
        return 2;
    }
    std::vector<Answer> fleet;
    try {
        if (!options.fleet.empty())
            fleet = FleetAnswers(options.fleet);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "discovery_flood: %s\n", error.what());
        return 1;
    }
    if (options.duplicates > 0 && fleet.empty()) {
        std::fprintf(stderr, "discovery_flood: the fleet has no device to duplicate\n");
        return 2;
    }

    std::mt19937 random(options.seed);
    const std::vector<std::size_t> junkLengths = JunkLengths(options.junk, random);
    RandomBytes randomBytes(random);
    std::vector<std::pair<Kind, long>> schedule;
    const auto add = [&](Kind kind, long count) {
        for (long i = 0; i < count; ++i)
            schedule.emplace_back(kind, i);
    };
    add(Kind::Junk, options.junk);
    add(Kind::Forged, options.forged);
    add(Kind::Duplicate, options.duplicates);
    add(Kind::ForgedMac, options.macs);
    std::shuffle(schedule.begin(), schedule.end(), random);

    const int sender = socket(AF_INET, SOCK_DGRAM, 0);
    const int sendBuffer = 4 * 1024 * 1024;
    setsockopt(sender, SOL_SOCKET, SO_SNDBUFFORCE, &sendBuffer, sizeof sendBuffer);
    long sent[4] = {};
    long failed = 0;
    unsigned long long bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < schedule.size(); ++i) {
        const auto [kind, n] = schedule[i];
        std::string payload;
        std::uint16_t port = devsim::kReplyPort;
        switch (kind) {
        case Kind::Junk:
            payload = randomBytes(junkLengths[static_cast<std::size_t>(n)]);
            port = kPorts[n % 3];
            break;
        case Kind::Forged:
            payload = ForgedAnswer(n, randomBytes);
            break;
        case Kind::Duplicate: {
            const Answer& answer = fleet[static_cast<std::size_t>(n) % fleet.size()];
            payload = answer.bytes;
            port = answer.port;
            break;
        }
        case Kind::ForgedMac:
            payload = ForgedMacAnswer(options.macBase + n);
            break;
        }
        target.sin_port = htons(port);
        // A full send buffer is waited out: every datagram of the schedule leaves.
        ssize_t result;
        while ((result = sendto(sender, payload.data(), payload.size(), 0,
                                reinterpret_cast<sockaddr*>(&target), sizeof target)) < 0 &&
               (errno == ENOBUFS || errno == EAGAIN))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (result < 0) {
            ++failed;
        } else {
            ++sent[static_cast<int>(kind)];
            bytes += payload.size();
        }
        if (options.rate > 0)
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds((i + 1) * 1000000 / options.rate));
    }
    close(sender);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("sent junk %ld forged %ld duplicates %ld forged-macs %ld failed %ld bytes %llu in %.2f s\n",
                sent[0], sent[1], sent[2], sent[3], failed, bytes, seconds);
    return failed == 0 ? 0 : 1;
}
