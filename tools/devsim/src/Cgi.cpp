/*
 * Carries out one command-CGI query against a device and its runtime state and builds the text
 * answer. RunCgi strips the optional channel prefix and splits the rest into words. It then makes
 * two passes: the first checks every word and returns an ERROR body at the first problem, and the
 * second answers or applies each word in order. Helpers render SYSTEM_INFO, OEM_INFO and
 * SYSTEM_LOG from Device and DeviceRuntime. Reset and reboot are only reported in CgiResult::after
 * for the caller to act on.
 */
#include "Cgi.h"

#include "Ipv4.h"
#include "SettingsCommands.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace devsim {

namespace {

// One '&'-separated piece of the query. The text before the first '=' is the name, and everything
// after it, further '=' signs included, is the value.
struct Word
{
    std::string name;
    std::optional<std::string> value; // a setting when present
};

std::string ErrorBody(const std::string& reason)
{
    return "ERROR: " + reason + "\n";
}

// Keys answered without quotes around the value.
bool BareValue(const std::string& key)
{
    return key == "V2_MULTICAST_IP";
}

std::string ValueLines(const std::string& key, const CgiValue& value)
{
    std::string text;
    for (const std::string& entry : value.entries)
        text += BareValue(key) ? key + "=" + entry + "\n" : key + "='" + entry + "'\n";
    return text;
}

std::string EntryIndex(const std::string& entry)
{
    // The text before the first comma, or the whole entry when it has no comma. Two entries with
    // the same index are the same window.
    return entry.substr(0, entry.find(','));
}

std::string UpTime(Scheduler::Clock::duration up)
{
    // Example: 90061 seconds is 1 day, 1 hour, 1 minute and 1 second, giving "1 days 01:01:01".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(up).count();
    char text[64];
    std::snprintf(text, sizeof text, "%lld days %02lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 86400), static_cast<long long>(seconds / 3600 % 24),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

// Filler lines of exactly `size` bytes that hold none of the keys anyone looks for.
std::string Filler(std::size_t size)
{
    std::string text;
    // Lines are at most 80 bytes. A line of 12 bytes or more is "Reserved = " (11 bytes), dots and
    // a line feed; a shorter last line is dots and a line feed. Example: size 90 gives an 80-byte
    // Reserved line with 68 dots, then nine dots and a line feed.
    while (text.size() < size) {
        const std::size_t left = size - text.size();
        const std::size_t line = left > 80 ? 80 : left;
        if (line >= 12)
            text += "Reserved = " + std::string(line - 12, '.') + "\n";
        else
            text += std::string(line - 1, '.') + "\n";
    }
    return text;
}

// channel: 0 for the device as a whole (no prefix), else the channel asked for.
std::string SystemInfo(const Device& device, const DeviceRuntime& runtime, int channel,
                       Scheduler::Clock::time_point now)
{
    std::string text;
    auto line = [&text](const std::string& key, const std::string& value) {
        text += key + " = " + value + "\n";
    };
    line("Model Name", device.model);
    line("MAC Address", device.mac);
    line("IP Address", FormatIpv4(device.address));
    line("Subnet Mask", FormatIpv4(device.netmask));
    line("Gateway", FormatIpv4(device.gateway));
    line("HTTP Port", std::to_string(ListenPort(device)));
    line("Firmware Version", device.firmware);
    if (device.firmware.find("-ZQ") != std::string::npos) {
        line("Unit Type", device.unitType);
        line("Production ID", device.productionId);
    }
    if (!device.profile.empty())
        line("Profile ID", device.profile);
    // For an encoder, channel 0 gives the channel count and no camera name, and a given channel
    // gives its number and that channel's camera name. A device that is not an encoder always gets
    // a camera name, from store channel 1 when no channel is given.
    const bool encoder = device.kind == DeviceKind::Encoder;
    if (encoder && channel == 0)
        line("Channels", std::to_string(device.channels));
    if (encoder && channel > 0)
        line("Channel", std::to_string(channel));
    if (!encoder || channel > 0)
        if (const CgiValue* name = runtime.store.Find(channel > 0 ? channel : 1, "VIDEO_CAMERA_NAME"))
            line("Camera Name", name->entries.empty() ? "" : name->entries.front());
    line("Up Time", UpTime(now - runtime.bootedAt));
    for (const std::string& extra : device.systemInfoLines)
        text += extra + "\n";

    // Filler goes at the start or the end up to systemInfoSize; text already that long is left as
    // it is.
    if (text.size() < device.systemInfoSize) {
        const std::string filler = Filler(device.systemInfoSize - text.size());
        text = device.systemInfoPad == PadPlace::Start ? filler + text : text + filler;
    }
    return text;
}

std::string OemInfo(const Device& device)
{
    return "OEM_MODEL_DESC=" + device.oemModel + "\nOEM_SERIAL_NUM=" + device.oemSerial + "\n";
}

std::string SystemLog(const Device& device, const DeviceRuntime& runtime)
{
    // The timestamps are fixed text; only the boot count, versions, address and port vary.
    std::string text = "[    0.000] boot #" + std::to_string(runtime.boots) + "\n";
    text += "[    0.050] firmware " + device.firmware + "\n";
    if (!device.ispFirmware.empty())
        text += "[    0.210] ISP Firmware Version " + device.ispFirmware + "\n";
    if (!device.update.ispResource.empty())
        text += "[    0.211] ISP Device Resource Version " + device.update.ispResource + "\n";
    if (!device.update.ispHardware.empty())
        text += "[    0.212] ISP Hardware Version " + device.update.ispHardware + "\n";
    text += "[    1.000] network " + FormatIpv4(device.address) + "/" + std::to_string(device.prefixLength) +
            " up\n";
    text += "[    1.200] web server on port " + std::to_string(ListenPort(device)) + "\n";
    return text;
}

// The leading "CHANNEL=n&", taken off `query`.
struct ChannelPrefix
{
    bool present = false;
    bool valid = true;
    int channel = 0;
};

// Without the prefix, the query is left untouched. With it, the digits up to the first '&' are
// parsed and the query moves past that '&', or becomes empty. valid needs one to three decimal
// digits. Example: "CHANNEL=2&VIDEO_GOP" gives channel 2 and leaves "VIDEO_GOP"; "CHANNEL=&X" and
// "CHANNEL=1234&X" are invalid.
ChannelPrefix TakeChannel(std::string_view& query)
{
    constexpr std::string_view kPrefix = "CHANNEL=";
    ChannelPrefix prefix;
    if (query.substr(0, kPrefix.size()) != kPrefix)
        return prefix;
    prefix.present = true;
    const std::size_t end = query.find('&');
    const std::string_view digits = query.substr(
        kPrefix.size(), end == std::string_view::npos ? std::string_view::npos : end - kPrefix.size());
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
    prefix.valid = !digits.empty() && digits.size() <= 3;
    for (char c : digits) {
        prefix.valid = prefix.valid && c >= '0' && c <= '9';
        prefix.channel = prefix.channel * 10 + (c - '0');
    }
    return prefix;
}

} // namespace

CgiResult RunCgi(Device& device, DeviceRuntime& runtime, std::string_view cgiName, std::string_view query,
                 Scheduler::Clock::time_point now)
{
    const ChannelPrefix prefix = TakeChannel(query);
    if (!prefix.valid)
        return {ErrorBody("malformed channel prefix"), CgiAfter::Nothing};
    // A parsed 0 is below 1 and refused the same way as a channel past the store's count.
    if (prefix.present && (prefix.channel < 1 || prefix.channel > runtime.store.Channels()))
        return {ErrorBody("no channel " + std::to_string(prefix.channel)), CgiAfter::Nothing};
    // Without a prefix, the settings of channel 1 (a camera's own).
    const int channel = prefix.present ? prefix.channel : 0;
    // channel stays 0 so SystemInfo shows the whole device, while storeChannel reads channel 1,
    // whose lookups also reach the device-wide keys.
    const int storeChannel = prefix.present ? prefix.channel : 1;

    std::vector<Word> words;
    // Any empty piece ends the request. An empty query gives "no command", and a leading, doubled
    // or trailing '&' gives "empty command word".
    for (;;) {
        const std::size_t end = query.find('&');
        const std::string_view text = query.substr(0, end);
        if (text.empty())
            return {ErrorBody(words.empty() && end == std::string_view::npos ? "no command"
                                                                             : "empty command word"),
                    CgiAfter::Nothing};
        const std::size_t equals = text.find('=');
        Word word{std::string(text.substr(0, equals)), std::nullopt};
        if (equals != std::string_view::npos)
            word.value = std::string(text.substr(equals + 1));
        words.push_back(std::move(word));
        if (end == std::string_view::npos)
            break;
        query = query.substr(end + 1);
    }

    // Everything is checked before anything is changed, so a refused request changes nothing.
    for (const Word& word : words) {
        // Action words are valid only on the system CGI and only without a value. They are never
        // looked up in the store.
        if (IsActionCommand(word.name)) {
            if (cgiName != "system")
                return {ErrorBody(word.name + " is a command of the system CGI"), CgiAfter::Nothing};
            if (word.value)
                return {ErrorBody(word.name + " takes no value"), CgiAfter::Nothing};
            continue;
        }
        const CgiValue* value = runtime.store.Find(storeChannel, word.name);
        if (!value)
            return {ErrorBody("unknown command " + word.name), CgiAfter::Nothing};
        // A bare query word only needs to exist.
        if (!word.value)
            continue;
        if (value->readOnly)
            return {ErrorBody(word.name + " cannot be set"), CgiAfter::Nothing};
        // RefusedSetting can reject a value with its own message even when the key is writable.
        if (auto refusal = RefusedSetting(device, runtime.store, storeChannel, word.name, *word.value))
            return {ErrorBody(*refusal), CgiAfter::Nothing};
        // For an indexed key, the new value must name an existing entry by its index, so a setting
        // never adds an entry. Example: MOTION_CONFIG=2,... needs a current entry starting "2,".
        if (value->indexed) {
            const std::string index = EntryIndex(*word.value);
            bool known = false;
            for (const std::string& entry : value->entries)
                known = known || EntryIndex(entry) == index;
            if (!known)
                return {ErrorBody(word.name + " has no entry " + index), CgiAfter::Nothing};
        }
    }

    CgiResult result;
    for (const Word& word : words) {
        if (word.name == "SYSTEM_INFO") {
            result.body += SystemInfo(device, runtime, channel, now);
        } else if (word.name == "OEM_INFO") {
            result.body += OemInfo(device);
        } else if (word.name == "SYSTEM_LOG") {
            result.body += SystemLog(device, runtime);
        } else if (word.name == "CONFIG_RESET") {
            // Everything but the network goes back to the factory state, the credentials too.
            runtime.store.Reset();
            device.account = kFactoryAccount;
            device.password = kFactoryPassword;
            result.body += "CONFIG_RESET='OK'\n";
            // Several reboot words in one query still give a single Reboot, after the whole
            // answer.
            result.after = CgiAfter::Reboot;
        } else if (word.name == "SAVE_REBOOT") {
            result.body += "SAVE_REBOOT='OK'\n";
            result.after = CgiAfter::Reboot;
        } else if (!word.value && AnswerCapabilityBusy(word.name, runtime.capabilityBusyLeft)) {
            result.body += "Error\n";
        } else {
            // Every word that reaches here passed this same lookup in the first pass, and a reset
            // does not remove keys, so the dereference is unchecked.
            CgiValue& value = *runtime.store.Find(storeChannel, word.name);
            if (word.value) {
                // Every entry with the same index is replaced, and only the new entry is echoed,
                // not the whole list.
                if (value.indexed) {
                    for (std::string& entry : value.entries)
                        if (EntryIndex(entry) == EntryIndex(*word.value))
                            entry = *word.value;
                    CgiValue echo = value;
                    echo.entries = {*word.value};
                    result.body += ValueLines(word.name, echo);
                    continue;
                }
                // A plain setting keeps exactly one entry, the new text.
                value.entries = {*word.value};
            }
            result.body += ValueLines(word.name, value);
        }
    }
    return result;
}

} // namespace devsim
