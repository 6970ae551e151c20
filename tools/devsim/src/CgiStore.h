#pragma once

#include "Device.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace devsim {

// The value of one CGI key. A plain key holds one text. An indexed key (MOTION_CONFIG) holds one
// entry per window, each entry beginning with its index ("1,0,0,0,0,0,70,1,10"); a setting
// replaces the entry with the same index, and a query lists them all.
struct CgiValue
{
    std::vector<std::string> entries;
    bool readOnly = false;
    bool indexed = false;
};

// The settings a device answers to and accepts over the command CGIs, seeded from the fleet.
//
// Keys live at one of two levels: device-wide (date and time, ports, the stream mode) or per
// channel (names, multicast, video, audio, motion). A camera or recorder has one channel, channel
// 1 being the device itself; an encoder has channels 1..N. A key is looked up in the channel's own
// table first, then in the device-wide one, so a setting always lands where the key lives.
class CgiStore
{
public:
    explicit CgiStore(const Device& device);

    // Back to the values seeded from the fleet: what a configuration reset does.
    void Reset();

    int Channels() const { return static_cast<int>(m_channels.size()); }

    // channel: 1..Channels(). Nothing when the device does not know the key.
    const CgiValue* Find(int channel, const std::string& key) const;
    CgiValue* Find(int channel, const std::string& key);

private:
    using Table = std::map<std::string, CgiValue>;

    Table m_device;
    std::vector<Table> m_channels;
    Table m_seedDevice;
    std::vector<Table> m_seedChannels;
};

// True for the keys every device is seeded with (the fleet's "cgi" may take them away or replace
// their values).
bool IsBuiltInCgiKey(std::string_view key);

// The commands that act rather than hold a value: SYSTEM_INFO, OEM_INFO, SYSTEM_LOG,
// CONFIG_RESET, SAVE_REBOOT.
bool IsActionCommand(std::string_view word);

} // namespace devsim
