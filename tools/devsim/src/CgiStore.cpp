/*
 * Holds a device's CGI settings in per-channel tables plus one device-wide table. These are built
 * once from the built-in key list, the defaults and the device's own fleet entries. The
 * constructor fills the seed tables, and Reset copies them into the live tables, so a reset
 * returns to exactly what construction produced. Find looks in the channel's own table and then in
 * the device-wide one, so a device-level key is stored once but is visible from every channel.
 */
#include "CgiStore.h"

#include <algorithm>
#include <array>

namespace devsim {

namespace {

// Where a built-in key lives: one value for the whole device, or one value per channel.
enum class Level
{
    Device,
    Channel
};

struct BuiltIn
{
    std::string_view key;
    Level level;
    bool readOnly;
};

// Every key a device knows out of the factory. Per-device values (names, multicast, the HTTP
// port) are filled in by Seed; the others start with the text given here.
struct Default
{
    std::string_view key;
    std::string_view value;
};

// Fixes each key's level and whether the CGI may set it; RunCgi refuses a setting on a read-only
// key.
constexpr std::array<BuiltIn, 31> kBuiltIns{{
    {"VIDEO_CAMERA_NAME", Level::Channel, false},
    {"V2_MULTICAST_IP", Level::Channel, false},
    {"VIDEO_ENCODER", Level::Channel, false},
    {"VIDEO_RESOLUTION", Level::Channel, false},
    {"VIDEO_RESOLUTION_CAP", Level::Channel, true},
    {"VIDEO_FPS_NUM", Level::Channel, false},
    {"VIDEO_FPS_CAP", Level::Channel, true},
    {"VIDEO_MJPEG_QUALITY", Level::Channel, false},
    {"VIDEO_H264_QUALITY", Level::Channel, false},
    {"VIDEO_MPEG4_QUALITY", Level::Channel, false},
    {"VIDEO_GOP", Level::Channel, false},
    {"VIDEO_BITRATE", Level::Channel, false},
    {"VIDEO_MAX_BITRATE", Level::Channel, false},
    {"V2_AUDIO_ENABLED", Level::Channel, false},
    {"AUDIO_IN_SENSITIVITY", Level::Channel, false},
    {"AUDIO_OUT_VOLUME", Level::Channel, false},
    {"MOTION_CONFIG", Level::Channel, false},
    {"PIR_MD_CONFIG", Level::Channel, false},
    {"VIDEO_STREAM", Level::Device, false},
    {"DATE_CONFIG", Level::Device, false},
    {"DATE_TYPE", Level::Device, false},
    {"DATE_SNTP_IP", Level::Device, false},
    {"DATE_SNTP_UPDATE", Level::Device, false},
    {"DATE_MANUAL_DATE", Level::Device, false},
    {"DATE_MANUAL_TIME", Level::Device, false},
    {"DATE_MANUAL_ZONE", Level::Device, false},
    {"DAYLIGHT_SAVING_CONFIG", Level::Device, false},
    // Network settings: a reset keeps them, and changing them would move the web server.
    {"PORT_HTTP", Level::Device, true},
    {"PORT_VIDEO", Level::Device, true},
    {"PORT_CONTROL", Level::Device, true},
    {"V2_PORT_RTSP", Level::Device, true},
}};

// Every built-in key missing here is given its value in the constructor.
constexpr std::array<Default, 25> kDefaults{{
    {"VIDEO_ENCODER", "H264"},
    {"VIDEO_RESOLUTION", "N1920x1080"},
    {"VIDEO_RESOLUTION_CAP", "N1920x1080,N1280x720,N720x480,N640x480,N352x240,N320x240,N176x112,N160x112"},
    {"VIDEO_FPS_NUM", "30"},
    {"VIDEO_FPS_CAP", "1,2,3,5,6,10,15,30"},
    {"VIDEO_MJPEG_QUALITY", "70"},
    {"VIDEO_H264_QUALITY", "MIDDLE"},
    {"VIDEO_MPEG4_QUALITY", "MIDDLE"},
    {"VIDEO_GOP", "30"},
    {"VIDEO_BITRATE", "3M"},
    {"VIDEO_MAX_BITRATE", "UNLIMITED"},
    {"V2_AUDIO_ENABLED", "1"},
    {"AUDIO_IN_SENSITIVITY", "HIGH"},
    {"AUDIO_OUT_VOLUME", "5"},
    {"PIR_MD_CONFIG", "0,5,10"},
    {"VIDEO_STREAM", "SINGLE"},
    {"DATE_CONFIG", "2,0.0.0.0,86400,+00"},
    {"DATE_TYPE", "2"},
    {"DATE_SNTP_IP", "0.0.0.0"},
    {"DATE_SNTP_UPDATE", "86400"},
    {"DATE_MANUAL_DATE", "010100002012"},
    {"DATE_MANUAL_TIME", "00:00:00"},
    {"DATE_MANUAL_ZONE", "+00"},
    {"DAYLIGHT_SAVING_CONFIG", "0,1,7,1,02:00,7,2,3,5,02:00"},
    {"PORT_VIDEO", "6001"},
}};

// A linear search; a key that is not listed gives null and is treated as a fleet-only key.
const BuiltIn* FindBuiltIn(std::string_view key)
{
    for (const BuiltIn& builtIn : kBuiltIns)
        if (builtIn.key == key)
            return &builtIn;
    return nullptr;
}

// A key without a default starts as one empty entry.
std::string DefaultValue(std::string_view key)
{
    for (const Default& entry : kDefaults)
        if (entry.key == key)
            return std::string(entry.value);
    return "";
}

} // namespace

bool IsBuiltInCgiKey(std::string_view key)
{
    return FindBuiltIn(key) != nullptr;
}

bool IsActionCommand(std::string_view word)
{
    // These words are answered by RunCgi itself and have no store entry.
    return word == "SYSTEM_INFO" || word == "OEM_INFO" || word == "SYSTEM_LOG" || word == "CONFIG_RESET" ||
           word == "SAVE_REBOOT";
}

CgiStore::CgiStore(const Device& device)
{
    // Only an encoder has several channels; every other kind gets one, which is why channel 1
    // holds a camera's own settings.
    const int channels = device.kind == DeviceKind::Encoder ? device.channels : 1;
    m_seedChannels.resize(static_cast<std::size_t>(channels));

    for (const BuiltIn& builtIn : kBuiltIns) {
        const std::string key(builtIn.key);
        if (builtIn.level == Level::Device) {
            CgiValue value{{DefaultValue(key)}, builtIn.readOnly, false};
            if (key == "PORT_HTTP")
                value.entries = {std::to_string(device.httpPort == 0 ? 80 : device.httpPort)};
            else if (key == "PORT_CONTROL")
                value.entries = {"6002"};
            else if (key == "V2_PORT_RTSP")
                value.entries = {"554"};
            m_seedDevice[key] = value;
            continue;
        }
        for (int channel = 1; channel <= channels; ++channel) {
            const std::size_t i = static_cast<std::size_t>(channel - 1);
            CgiValue value{{DefaultValue(key)}, builtIn.readOnly, false};
            if (key == "VIDEO_CAMERA_NAME") {
                // Encoder channel i takes channelNames[i] when that name exists, else the device
                // name. Every other kind uses the device name.
                value.entries = {device.kind == DeviceKind::Encoder && i < device.channelNames.size()
                                     ? device.channelNames[i]
                                     : device.name};
            } else if (key == "V2_MULTICAST_IP") {
                // An encoder takes the multicast address at its channel's index, and any other
                // kind takes the first. A missing address leaves one empty entry.
                const std::size_t m = device.kind == DeviceKind::Encoder ? i : 0;
                value.entries = {m < device.multicast.size() ? device.multicast[m] : ""};
            } else if (key == "MOTION_CONFIG") {
                value.indexed = true;
                // Three windows, indexed 1 to 3, as the defaults.
                value.entries = {"1,0,0,0,0,0,70,1,10", "2,0,0,0,0,0,70,1,10", "3,0,0,0,0,0,70,1,10"};
            }
            m_seedChannels[i][key] = value;
        }
    }

    // The fleet's own keys: a built-in one is replaced (or removed) where it lives, a new one is a
    // writable device-wide key.
    for (const CgiSeed& seed : device.cgi) {
        // A seed for a channel-level built-in applies to every channel. A device-level key or an
        // unknown key goes to the device table.
        const BuiltIn* builtIn = FindBuiltIn(seed.key);
        std::vector<Table*> tables;
        if (builtIn && builtIn->level == Level::Channel) {
            for (Table& table : m_seedChannels)
                tables.push_back(&table);
        } else {
            tables.push_back(&m_seedDevice);
        }
        for (Table* table : tables) {
            // A seed without a value deletes the key, so Find no longer sees it and a CGI word
            // naming it is answered as an unknown command.
            if (!seed.value) {
                table->erase(seed.key);
                continue;
            }
            CgiValue& value = (*table)[seed.key];
            // readOnly follows the built-in list, so a fleet-only key is always writable. Only
            // MOTION_CONFIG is indexed.
            value.readOnly = builtIn && builtIn->readOnly;
            value.indexed = seed.key == "MOTION_CONFIG";
            if (value.indexed) {
                // Several windows in one text, separated by ";": "1,...;2,...;3,...".
                value.entries.clear();
                std::string_view rest = *seed.value;
                // Example: "1,a;2,b" gives entries "1,a" and "2,b". A trailing ';' adds nothing,
                // but ";;" inside the text gives an empty entry.
                while (!rest.empty()) {
                    const std::size_t end = rest.find(';');
                    value.entries.emplace_back(rest.substr(0, end));
                    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                }
            } else {
                value.entries = {*seed.value};
            }
        }
    }
    // Fills the live tables from the seeds just built.
    Reset();
}

void CgiStore::Reset()
{
    m_device = m_seedDevice;
    m_channels = m_seedChannels;
}

const CgiValue* CgiStore::Find(int channel, const std::string& key) const
{
    // A channel outside 1 to Channels() finds nothing, even a device-wide key.
    if (channel < 1 || channel > Channels())
        return nullptr;
    const Table& own = m_channels[static_cast<std::size_t>(channel - 1)];
    if (auto it = own.find(key); it != own.end())
        return &it->second;
    if (auto it = m_device.find(key); it != m_device.end())
        return &it->second;
    return nullptr;
}

CgiValue* CgiStore::Find(int channel, const std::string& key)
{
    // The const lookup is reused; the object itself is not const here, so writing through the
    // returned pointer is defined.
    return const_cast<CgiValue*>(static_cast<const CgiStore&>(*this).Find(channel, key));
}

} // namespace devsim
