#pragma once

#include "UpdateBehaviour.h"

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
// How the device's web server behaves. Everything but On is a fault for robustness tests.
enum class HttpMode
{
    On,         // answers as a device does
    Off,        // no web server: connections to its address and port are refused
    Silent,     // accepts the connection and reads the request, never answers
    Error,      // every authenticated request: 200 with a body holding "ERROR"
    BadAccount, // every authenticated request: 200 with a body holding "bad account/password"
    Empty,      // every authenticated request: 200 with an empty body
    NotFound,   // every request: 404, without asking for credentials
    // Broken web servers, for the client's time-outs and size limits:
    CloseMidAnswer, // 200 with the whole answer's length, half the body, then the connection closes
    Trickle,        // the real answer, its body one byte per second
    AuthLoop,       // 401 with a fresh challenge for every request, right credentials or not
    ServerError,    // every authenticated request: 500
    Endless,        // the real answer, chunked, followed by filler lines that never end
    WrongLength,    // the real body under twice its length, then the connection is held silent
    Chunked,        // as On, but every 200 answer in small chunks (no fault for a correct client)
    Garbage         // every connection: random bytes that are no HTTP, then closed
};
// Which date commands the device speaks: DATE_CONFIG (current), the DATE_TYPE family (older), or both.
enum class DateDialect
{
    Both,
    Current,
    Older
};

enum class PadPlace
{
    End,
    Start
};

const char* KindName(DeviceKind kind);

// Bytes a robustness test forces into one text field of the 268-byte answer. They are written as
// they are, with no terminating NUL, and may run on into the following fields.
struct ReplyOverride
{
    std::string field; // one of the text field names of DiscoveryWire.h
    std::string bytes;
};

// A key given in the fleet's "cgi" object: a value to seed (or to replace a built-in seed with), or
// nothing to take a built-in key away from the device.
struct CgiSeed
{
    std::string key;
    std::optional<std::string> value;
};

// Factory credentials: what a configuration reset brings back, whatever the fleet gave.
inline constexpr const char* kFactoryAccount = "admin";
inline constexpr const char* kFactoryPassword = "739154";

// One simulated device as the fleet file describes it, with every default applied. The discovery
// answer, the HTTP server and the address assignment all read their facts from here.
//
// While devsim runs, the network fields (address, netmask, prefixLength, gateway) and the
// credentials (account, password) are the device's current ones: address assignment and a
// configuration reset change them, under FleetState's lock. Everything else stays as loaded.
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
    // Encoders: the camera name of each channel (from "name": one text for all, or one each).
    std::vector<std::string> channelNames;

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

    uint32_t gateway = 0; // 0: none

    // Switched off: no address on the interface, no answer to anything.
    bool poweredOn = true;

    // The web server and its faults.
    HttpMode http = HttpMode::On;
    // Non-empty: the http fault applies only to requests whose target (path and query) holds
    // this text; the others are answered as On. Never with Off or Garbage (they act on
    // connections, before any request).
    std::string httpFaultOn;
    uint32_t httpDelayMs = 0;       // every answer (a 401 challenge too) leaves this much later
    std::size_t systemInfoSize = 0; // SYSTEM_INFO padded with filler lines to this many bytes
    PadPlace systemInfoPad = PadPlace::End;
    std::vector<std::string> systemInfoLines; // extra "Key = value" lines of SYSTEM_INFO

    // Texts of the information queries. Unit type and production id are listed by SYSTEM_INFO
    // only for firmware containing "-ZQ"; OEM_INFO answers the two OEM texts.
    std::string profile = "PRF01-A";
    std::string unitType;     // default: model
    std::string productionId; // default: serial2 (a recorder's serial)
    std::string oemModel;     // default: model
    std::string oemSerial;    // default: serial2 (a recorder's serial)
    std::string ispFirmware;  // SYSTEM_LOG's "ISP Firmware Version " line; "" leaves it out

    std::vector<CgiSeed> cgi; // the fleet's "cgi" object, in key order
    DateDialect dateDialect = DateDialect::Both;
    uint32_t capabilityBusy = 0; // the first this many capability queries are answered "Error"

    // Save & reboot and configuration reset: down (refusing connections, silent on UDP) for this
    // long, or for good.
    uint32_t rebootMs = 3000;
    bool rebootNeverReturns = false;

    // Address assignment: the accepted move happens this long after the reply; DHCP mode moves
    // to dhcpAddress when there is one, else keeps the current address.
    uint32_t assignDelayMs = 1000;
    std::optional<uint32_t> dhcpAddress;
    uint32_t dhcpNetmask = 0; // 0: the device's netmask

    // Cameras and encoders: applied to every answer after the regular fields, in offset order.
    std::vector<ReplyOverride> replyOverrides;
    // Recorders: replaces the whole tagged text.
    std::optional<std::string> recorderText;

    // The upgrade page, uploads and configuration (the fleet's "update" object).
    UpdateBehaviour update;
};

} // namespace devsim
