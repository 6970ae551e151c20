#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

enum class DeviceKind
{
    Camera,
    Encoder,
    Recorder
};
enum class AnswerMode
{
    Broadcast,
    Unicast
};
enum class AuthScheme
{
    Basic,
    Digest
};

const char* KindName(DeviceKind kind);

// Bytes a robustness test forces into one text field of the 268-byte answer. They are written as
// they are, with no terminating NUL, and may run on into the following fields.
struct ReplyOverride
{
    std::string field; // one of the text field names of DiscoveryWire.h
    std::string bytes;
};

// One simulated device as the fleet file describes it, with every default applied. The discovery
// answer, and later the HTTP server and the address assignment, all read their facts from here.
struct Device
{
    std::size_t index = 0; // position in the fleet file's "devices" array, for messages
    DeviceKind kind = DeviceKind::Camera;

    uint32_t address = 0; // host byte order
    uint32_t netmask = 0xffffff00;
    int prefixLength = 24;

    std::string mac;
    std::string firmware;
    std::string model;
    std::string serial1; // cameras and encoders
    std::string serial2; // cameras and encoders
    std::string serial;  // recorders
    std::string name;    // camera name; a recorder's system name

    // Cameras: exactly one entry (possibly empty); encoders: one entry per channel; recorders: none.
    std::vector<std::string> multicast;
    // Encoders: the number of channels (answers 1..N). Cameras and recorders: 0.
    int channels = 0;

    uint16_t httpPort = 80;
    std::string account = "admin";
    std::string password = "739154";
    AuthScheme auth = AuthScheme::Basic;

    std::string upgradable = "True"; // recorders
    std::string root = "XNR";        // recorders: "XNR" or "ENR"

    AnswerMode answer = AnswerMode::Broadcast;
    uint32_t answerDelayMs = 0;
    bool discovery = true;

    // Cameras and encoders: applied to every answer after the regular fields, in offset order.
    std::vector<ReplyOverride> replyOverrides;
    // Recorders: replaces the whole tagged text.
    std::optional<std::string> recorderText;
};

} // namespace devsim
