/*
 * Parses a JSON fleet description into a Fleet of checked Device records, and reports each bad
 * value with its device index, its field and whether it came from "defaults". LoadFleet reads the
 * file and ParseFleet checks the top level, then ReadDevice builds each device through a
 * DeviceReader. The reader looks a field up on the device or else in "defaults", and uses
 * kFieldRules to check which kinds of device the field describes. ReadDevice reads "kind" first
 * because the kind decides which fields apply and whether texts must fit the 268-byte discovery
 * answer; several later fields default to earlier ones. ParseStrict refuses duplicate keys,
 * ParseFleet refuses a shared address with two netmasks, and DistinctAddresses lists each
 * powered-on address once.
 */
#include "Fleet.h"

#include "CgiStore.h"
#include "DiscoveryWire.h"
#include "Ipv4.h"
#include "SettingsCommands.h"
#include "UpdateFleet.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

namespace devsim {

// Gives the lower-case word that the "kind" field uses for each kind; a value outside the three
// enumerators gives "?".
const char* KindName(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Camera:
        return "camera";
    case DeviceKind::Encoder:
        return "encoder";
    case DeviceKind::Recorder:
        return "recorder";
    }
    return "?";
}

namespace {

using json = nlohmann::json;

// Bit flags, one per device kind, so a rule can name any set of kinds; kAll is all three bits,
// 1|2|4.
constexpr unsigned kCamera = 1, kEncoder = 2, kRecorder = 4, kAll = 7;

// Ties a field name to the device kinds it may describe; this table is also the full list of known
// field names.
struct FieldRule
{
    std::string_view name;
    // An OR of kCamera, kEncoder and kRecorder; for example "multicast" has 1|2, so it is refused
    // on a recorder.
    unsigned kinds; // which kinds of device the field describes
};

// The order here is the order in which error messages list the known fields.
constexpr FieldRule kFieldRules[] = {
    {"kind", kAll},
    {"address", kAll},
    {"netmask", kAll},
    {"mac", kAll},
    {"firmware", kAll},
    {"model", kAll},
    {"serial1", kCamera | kEncoder},
    {"serial2", kCamera | kEncoder},
    {"serial", kRecorder},
    {"name", kAll},
    {"multicast", kCamera | kEncoder},
    {"channels", kEncoder},
    {"http_port", kAll},
    {"account", kAll},
    {"password", kAll},
    {"auth", kAll},
    {"upgradable", kRecorder},
    {"root", kRecorder},
    {"answer", kAll},
    {"answer_delay_ms", kAll},
    {"discovery", kAll},
    {"reply_overrides", kAll},
    {"gateway", kAll},
    {"power", kAll},
    {"http", kAll},
    {"http_fault_on", kAll},
    {"http_delay_ms", kAll},
    {"system_info_size", kAll},
    {"system_info_pad", kAll},
    {"system_info", kAll},
    {"profile", kAll},
    {"unit_type", kAll},
    {"production_id", kAll},
    {"oem_model", kAll},
    {"oem_serial", kAll},
    {"isp_firmware", kAll},
    {"cgi", kAll},
    {"date_dialect", kCamera | kEncoder},
    {"capability_busy", kCamera | kEncoder},
    {"reboot_ms", kAll},
    {"reboot_never_returns", kAll},
    {"assign_delay_ms", kAll},
    {"dhcp_address", kAll},
    {"dhcp_netmask", kAll},
    {"update", kAll},
};

// One hour, the upper bound for every *_ms delay and for answer_spread_ms.
constexpr uint32_t kMaxDelayMs = 3600 * 1000;
// 1 MiB, the largest system_info_size accepted.
constexpr int64_t kMaxSystemInfoSize = 1 << 20;

// Maps a kind to its bit; any kind that is not Camera or Encoder gets the recorder bit.
unsigned KindBit(DeviceKind kind)
{
    return kind == DeviceKind::Camera ? kCamera : kind == DeviceKind::Encoder ? kEncoder : kRecorder;
}

// Linear search over the table; nullptr means the name is not a known field.
const FieldRule* FindRule(std::string_view name)
{
    for (const FieldRule& rule : kFieldRules)
        if (rule.name == name)
            return &rule;
    return nullptr;
}

// Joins every known field name with ", " for the "unknown field" message.
std::string KnownFieldList()
{
    std::string list;
    for (const FieldRule& rule : kFieldRules) {
        if (!list.empty())
            list += ", ";
        list += rule.name;
    }
    return list;
}

// Spells a kind mask as words, in camera, encoder, recorder order; for example kCamera|kEncoder
// gives "camera or encoder".
std::string KindsText(unsigned kinds)
{
    std::string text;
    for (DeviceKind kind : {DeviceKind::Camera, DeviceKind::Encoder, DeviceKind::Recorder}) {
        if (!(kinds & KindBit(kind)))
            continue;
        if (!text.empty())
            text += " or ";
        text += KindName(kind);
    }
    return text;
}

// Uses the JSON serializer so the text is quoted and escaped as in the input, e.g. a"b becomes
// "a\"b".
std::string Quote(std::string_view text)
{
    return json(std::string(text)).dump();
}

// Shows a value's JSON type and its text, cut to 40 characters: the first 37 and "...".
std::string Describe(const json& value)
{
    std::string text = value.dump();
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return std::string(value.type_name()) + " " + text;
}

// Checks names only; whether a known field suits the device's kind is checked later by
// DeviceReader::Find once the kind is set.
void CheckKnownFields(const json& object, const std::string& where)
{
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!FindRule(it.key()))
            throw FleetError(where + ": unknown field " + Quote(it.key()) +
                             " (known fields: " + KnownFieldList() + ")");
}

// Reads the fields of one device, taking each from the device or else from "defaults", and says
// exactly where a bad value came from.
class DeviceReader
{
public:
    // Holds references to the device object and to "defaults", so both must outlive the reader;
    // index only feeds the "devices[i]" prefix of messages.
    DeviceReader(const json& device, const json& defaults, std::size_t index)
        : m_device(device), m_defaults(defaults), m_index(index)
    {
    }

    // Prefix of every message about this device, e.g. "devices[3]".
    std::string Where() const { return "devices[" + std::to_string(m_index) + "]"; }

    // Until this is called, Find accepts every field from either place, since the kind is not yet
    // known.
    void SetKind(DeviceKind kind) { m_kind = kind; }

    // The value of a field, or nullptr. A field given in "defaults" that does not describe this
    // kind of device is ignored; given on the device itself it is an error.
    const json* Find(std::string_view name)
    {
        // The rule is used without a null check, so name must be a field from kFieldRules;
        // ReadDevice calls CheckKnownFields before any Find.
        const FieldRule* rule = FindRule(name);
        // Remembered so a later Fail names this field and says whether it came from "defaults".
        m_current = name;
        m_fromDefaults = false;
        auto own = m_device.find(std::string(name));
        if (own != m_device.end()) {
            // A field written on the device itself that its kind lacks is an error.
            if (m_kind && !(rule->kinds & KindBit(*m_kind)))
                throw FleetError(Where() + ": field " + Quote(name) + " does not apply to a " +
                                 KindName(*m_kind) + " (only to a " + KindsText(rule->kinds) + ")");
            return &*own;
        }
        auto fallback = m_defaults.find(std::string(name));
        // A default that does not suit this kind is skipped, so one "defaults" object can serve
        // cameras, encoders and recorders together.
        if (fallback != m_defaults.end() && (!m_kind || (rule->kinds & KindBit(*m_kind)))) {
            m_fromDefaults = true;
            return &*fallback;
        }
        return nullptr;
    }

    // An error about the field last looked up.
    [[noreturn]] void Fail(const std::string& message) const
    {
        // Builds e.g. devices[2]: field "netmask" (from "defaults"): followed by the message.
        std::string where = Where() + ": field " + Quote(m_current);
        if (m_fromDefaults)
            where += " (from \"defaults\")";
        throw FleetError(where + ": " + message);
    }

    // Used when neither the device nor "defaults" has the field.
    [[noreturn]] void Missing(std::string_view name) const
    {
        throw FleetError(Where() + ": field " + Quote(name) +
                         " is required (on the device or in \"defaults\")");
    }

    // Absent gives nullopt; present but not a string is an error naming the field.
    std::optional<std::string> OptString(std::string_view name)
    {
        const json* value = Find(name);
        if (!value)
            return std::nullopt;
        if (!value->is_string())
            Fail("expected a string, got " + Describe(*value));
        return value->get<std::string>();
    }

    // The fallback is used only when the field is absent; an empty string in the JSON is kept as
    // empty.
    std::string String(std::string_view name, const std::string& fallback)
    {
        return OptString(name).value_or(fallback);
    }

    // Throws through Missing when the field is absent on the device and in "defaults".
    std::string RequiredString(std::string_view name)
    {
        auto value = OptString(name);
        if (!value)
            Missing(name);
        return *value;
    }

    // A string that has to fit its field of the 268-byte answer with its NUL.
    std::string WireText(std::string_view name, std::string_view wireField, const std::string& fallback,
                         bool required = false)
    {
        // The required check comes before the fallback, so a required field never silently takes
        // it.
        auto value = OptString(name);
        if (!value && required)
            Missing(name);
        std::string text = value.value_or(fallback);
        // Only cameras and encoders send the fixed 268-byte answer; a recorder's text has no fixed
        // fields. Needs SetKind to have been called.
        if (KindBit(*m_kind) & (kCamera | kEncoder)) {
            // Capacity leaves one byte for the NUL: "firmware" spans 128..160, so it holds at most
            // 31 bytes.
            const TextField field = *FindTextField(wireField);
            if (text.size() > field.Capacity())
                Fail(Quote(text) + " is " + std::to_string(text.size()) + " bytes; the answer has room for " +
                     std::to_string(field.Capacity()) + " (reply_overrides can write an overlong text)");
        }
        return text;
    }

    // Accepts only JSON integers within min..max inclusive; a float such as 2.0 is refused.
    std::optional<int64_t> OptInteger(std::string_view name, int64_t min, int64_t max)
    {
        const json* value = Find(name);
        if (!value)
            return std::nullopt;
        if (!value->is_number_integer())
            Fail("expected an integer, got " + Describe(*value));
        // An unsigned value above INT64_MAX is clamped so it fails the range check instead of
        // turning negative when read as int64_t.
        int64_t number = value->is_number_unsigned() && value->get<uint64_t>() > INT64_MAX
                             ? INT64_MAX
                             : value->get<int64_t>();
        if (number < min || number > max)
            Fail(std::to_string(number) + " is out of range " + std::to_string(min) + ".." +
                 std::to_string(max));
        return number;
    }

    // Only JSON true or false; strings like "true" are refused.
    std::optional<bool> OptBool(std::string_view name)
    {
        const json* value = Find(name);
        if (!value)
            return std::nullopt;
        if (!value->is_boolean())
            Fail("expected true or false, got " + Describe(*value));
        return value->get<bool>();
    }

    // Maps a string field onto one of the listed values; absent gives the fallback.
    template <typename Enum>
    Enum Choice(std::string_view name, std::initializer_list<std::pair<std::string_view, Enum>> choices,
                Enum fallback)
    {
        auto text = OptString(name);
        if (!text)
            return fallback;
        // Built while scanning so the error lists every word, e.g. expected "basic" or "digest",
        // got "ntlm".
        std::string allowed;
        for (const auto& [word, result] : choices) {
            if (*text == word)
                return result;
            allowed += allowed.empty() ? Quote(word) : " or " + Quote(word);
        }
        // Fail never returns, so the end of the function is not reached.
        Fail("expected " + allowed + ", got " + Quote(*text));
    }

private:
    // References into the parsed document; the reader copies nothing.
    const json& m_device;
    const json& m_defaults;
    std::size_t m_index;
    // Empty until SetKind; Find and WireText test or use it.
    std::optional<DeviceKind> m_kind;
    // The field of the last Find, named by Fail.
    std::string_view m_current;
    // True when the last Find fell back to "defaults".
    bool m_fromDefaults = false;
};

// Accepts exactly "xx:xx:xx:xx:xx:xx": 17 characters, a colon at every index where i % 3 == 2 (2,
// 5, 8, 11, 14) and a hex digit of either case elsewhere.
bool IsMac(const std::string& text)
{
    if (text.size() != 17)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i % 3 == 2) {
            if (c != ':')
                return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// The channel count the tool derives from an encoder's firmware version.
int ChannelsOfFirmware(const std::string& firmware)
{
    // rfind with position 0 only tests whether the text starts with the prefix.
    if (firmware.rfind("R5K-", 0) == 0)
        return 4;
    if (firmware.rfind("R9K-", 0) == 0)
        return 8;
    if (firmware.rfind("RHK-", 0) == 0)
        return 16;
    // 0 means no known prefix; ReadDevice then requires "channels".
    return 0;
}

// Any parse error is reported against the field of the last Find, so callers look the field up
// first.
uint32_t ParseAddressText(DeviceReader& reader, const std::string& text)
{
    auto address = ParseIpv4(text);
    if (!address)
        reader.Fail("expected a dotted-decimal IPv4 address, got " + Quote(text));
    return *address;
}

// Gives one multicast text per channel, where an empty text means none.
std::vector<std::string> ReadMulticast(DeviceReader& reader, DeviceKind kind, int channels)
{
    // A camera gets one entry; an encoder gets exactly channels entries.
    const json* value = reader.Find("multicast");
    if (kind == DeviceKind::Camera) {
        // An absent field gives one empty entry, not an empty list.
        if (!value)
            return {""};
        if (!value->is_string())
            reader.Fail("a camera has one multicast address: expected a string, got " + Describe(*value));
        std::string text = value->get<std::string>();
        // An empty string is allowed and kept as "no address"; anything else must parse.
        if (!text.empty())
            ParseAddressText(reader, text);
        return {text};
    }
    // Encoder: one address per channel.
    if (!value)
        return std::vector<std::string>(static_cast<std::size_t>(channels));
    if (value->is_string()) {
        std::string text = value->get<std::string>();
        if (text.empty())
            return std::vector<std::string>(static_cast<std::size_t>(channels));
        const uint32_t base = ParseAddressText(reader, text);
        if (uint64_t(base) + uint64_t(channels - 1) > 0xffffffffu)
            reader.Fail("base address " + Quote(text) + " cannot be counted up for " +
                        std::to_string(channels) + " channels");
        std::vector<std::string> list;
        for (int channel = 0; channel < channels; ++channel)
            list.push_back(FormatIpv4(base + static_cast<uint32_t>(channel)));
        return list;
    }
    if (!value->is_array())
        reader.Fail("expected a base address string or an array of " + std::to_string(channels) +
                    " address strings, got " + Describe(*value));
    // An array must hold one entry per channel, no more and no fewer.
    if (value->size() != static_cast<std::size_t>(channels))
        reader.Fail("the array has " + std::to_string(value->size()) + " entries but the encoder has " +
                    std::to_string(channels) + " channels");
    std::vector<std::string> list;
    for (std::size_t i = 0; i < value->size(); ++i) {
        const json& entry = (*value)[i];
        if (!entry.is_string())
            reader.Fail("entry " + std::to_string(i) + ": expected a string, got " + Describe(entry));
        std::string text = entry.get<std::string>();
        if (!text.empty())
            ParseAddressText(reader, text);
        list.push_back(text);
    }
    return list;
}

// An override value is a string (its UTF-8 bytes) or {"hex": "..."} for bytes that are not text.
std::string OverrideBytes(DeviceReader& reader, const std::string& key, const json& value)
{
    // A string is taken byte for byte as its UTF-8 encoding.
    if (value.is_string())
        return value.get<std::string>();
    // The object must hold the single key "hex" with a string value; {"hex": "0041"} gives the two
    // bytes 0x00 and 0x41.
    if (value.is_object() && value.size() == 1 && value.contains("hex") && value["hex"].is_string()) {
        const std::string hex = value["hex"].get<std::string>();
        // Odd length is refused up front, so the pair loop never reads past the end.
        if (hex.size() % 2 != 0)
            reader.Fail(Quote(key) + ": \"hex\" needs an even number of digits");
        std::string bytes;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
                !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
                reader.Fail(Quote(key) + ": \"hex\" holds a character that is not a hex digit");
            // Each pair is converted only after both characters were checked as hex digits, so
            // stoi gets valid input.
            bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        }
        return bytes;
    }
    reader.Fail(Quote(key) + ": expected a string or {\"hex\": \"...\"}, got " + Describe(value));
}

// Reads "reply_overrides": for a recorder the replacement text, for a camera or encoder raw bytes
// per text field, written over the built answer last.
void ReadOverrides(DeviceReader& reader, Device& device)
{
    const json* value = reader.Find("reply_overrides");
    if (!value)
        return;
    if (!value->is_object())
        reader.Fail("expected an object, got " + Describe(*value));
    // A recorder answers with tagged text, so the only override is the whole text.
    if (device.kind == DeviceKind::Recorder) {
        for (auto it = value->begin(); it != value->end(); ++it) {
            if (it.key() != "text")
                reader.Fail("a recorder's answer can only be replaced whole: the only key is \"text\", got " +
                            Quote(it.key()));
            std::string bytes = OverrideBytes(reader, it.key(), it.value());
            // 65507 is the largest UDP payload over IPv4; an empty text is refused too.
            if (bytes.empty() || bytes.size() > 65507)
                reader.Fail("\"text\" must be 1 to 65507 bytes, got " + std::to_string(bytes.size()));
            device.recorderText = std::move(bytes);
        }
        return;
    }
    for (const TextField& field :
         kTextFields) { // offset order, so an overlong text is overwritten predictably
        auto it = value->find(std::string(field.name));
        if (it == value->end())
            continue;
        std::string bytes = OverrideBytes(reader, it.key(), *it);
        // An override may run past its own field into later ones but not past the answer: "model"
        // starts at 240, so at most 28 bytes.
        if (bytes.size() > kDeviceReplySize - field.offset)
            reader.Fail(Quote(field.name) + ": " + std::to_string(bytes.size()) +
                        " bytes do not fit between offset " + std::to_string(field.offset) +
                        " and the end of the 268-byte answer");
        device.replyOverrides.push_back({std::string(field.name), std::move(bytes)});
    }
    // Runs after the known fields were consumed, so only keys that are not text fields are
    // reported here.
    for (auto it = value->begin(); it != value->end(); ++it)
        if (!FindTextField(it.key())) {
            std::string names;
            for (const TextField& field : kTextFields)
                names += (names.empty() ? "" : ", ") + std::string(field.name);
            reader.Fail("unknown answer field " + Quote(it.key()) + " (text fields: " + names + ")");
        }
}

// A device address: unicast, and not the network or broadcast address of its subnet.
void CheckHostAddress(DeviceReader& reader, uint32_t address, uint32_t netmask)
{
    if ((address >> 24) == 0 || (address >> 24) == 127 || (address >> 28) >= 14)
        reader.Fail(Quote(FormatIpv4(address)) + " is not a unicast host address");
    const int prefix = *PrefixLength(netmask);
    // /31 and /32 have no network or broadcast address, so the check applies only up to /30.
    if (prefix <= 30) {
        const uint32_t host = address & ~netmask;
        if (host == 0 || host == ~netmask)
            reader.Fail(Quote(FormatIpv4(address)) + " is the network or broadcast address of its subnet /" +
                        std::to_string(prefix));
    }
}

uint32_t ReadNetmask(DeviceReader& reader, const std::string& text)
{
    const uint32_t netmask = ParseAddressText(reader, text);
    auto prefix = PrefixLength(netmask);
    if (!prefix || *prefix == 0)
        reader.Fail(Quote(text) + " is not a netmask (contiguous ones, at least one)");
    return netmask;
}

// A text that becomes part of an answer line: a line break would split it.
std::string LineText(DeviceReader& reader, const std::string& text, std::string_view what)
{
    // Either a CR or an LF anywhere refuses the text.
    if (text.find_first_of("\r\n") != std::string::npos)
        reader.Fail(std::string(what) + " " + Quote(text) + " holds a line break");
    return text;
}

// The camera name of each channel of an encoder: one text for all, or an array of one each.
void ReadNames(DeviceReader& reader, Device& device)
{
    // Absent leaves device.name and channelNames untouched.
    const json* value = reader.Find("name");
    if (!value)
        return;
    if (value->is_string()) {
        device.name = LineText(reader, value->get<std::string>(), "the name");
        // One text is copied to every channel, so this needs device.channels to be set first.
        if (device.kind == DeviceKind::Encoder)
            device.channelNames.assign(static_cast<std::size_t>(device.channels), device.name);
        return;
    }
    // Only an encoder accepts an array.
    if (device.kind != DeviceKind::Encoder)
        reader.Fail("expected a string, got " + Describe(*value));
    if (!value->is_array() || value->size() != static_cast<std::size_t>(device.channels))
        reader.Fail("expected one text for every channel or an array of " + std::to_string(device.channels) +
                    " texts, got " + Describe(*value));
    for (std::size_t i = 0; i < value->size(); ++i) {
        const json& entry = (*value)[i];
        if (!entry.is_string())
            reader.Fail("entry " + std::to_string(i) + ": expected a string, got " + Describe(entry));
        device.channelNames.push_back(LineText(reader, entry.get<std::string>(), "the name"));
    }
    // The device name is the first channel's name; an empty array gives an empty name.
    device.name = device.channelNames.empty() ? "" : device.channelNames.front();
}

void ReadSystemInfoLines(DeviceReader& reader, Device& device)
{
    // Each line is kept in order after the line-break check.
    const json* value = reader.Find("system_info");
    if (!value)
        return;
    if (!value->is_array())
        reader.Fail("expected an array of lines, got " + Describe(*value));
    for (std::size_t i = 0; i < value->size(); ++i) {
        const json& entry = (*value)[i];
        if (!entry.is_string())
            reader.Fail("entry " + std::to_string(i) + ": expected a string, got " + Describe(entry));
        device.systemInfoLines.push_back(LineText(reader, entry.get<std::string>(), "the line"));
    }
}

// "off" and "garbage" act on the connection before a request is read, so they cannot depend on
// its target.
void ReadHttpFaultOn(DeviceReader& reader, Device& device)
{
    // Read before the check so an empty value, meaning no target filter, needs nothing more.
    device.httpFaultOn = reader.String("http_fault_on", "");
    // Only "off" and "garbage" conflict with a target filter; every other mode returns here.
    if (device.httpFaultOn.empty() || (device.http != HttpMode::Off && device.http != HttpMode::Garbage))
        return;
    reader.Fail("the http fault " + std::string(device.http == HttpMode::Off ? "\"off\"" : "\"garbage\"") +
                " acts on every connection before a request is read, so it cannot be limited to targets "
                "holding " +
                Quote(device.httpFaultOn));
}

// A key is non-empty and made only of A-Z, 0-9 and "_".
bool IsCgiKey(const std::string& key)
{
    if (key.empty())
        return false;
    for (char c : key)
        if (!(std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
              c == '_'))
            return false;
    return true;
}

void ReadCgiSeeds(DeviceReader& reader, Device& device)
{
    // Each entry becomes a CgiSeed appended to device.cgi, in the object's iteration order.
    const json* value = reader.Find("cgi");
    if (!value)
        return;
    if (!value->is_object())
        reader.Fail("expected an object of KEY: value, got " + Describe(*value));
    for (auto it = value->begin(); it != value->end(); ++it) {
        const std::string& key = it.key();
        if (!IsCgiKey(key))
            reader.Fail(Quote(key) + ": a key is upper-case letters, digits and \"_\"");
        // Command words and "CHANNEL" cannot be seeded as settings.
        if (IsActionCommand(key) || key == "CHANNEL")
            reader.Fail(Quote(key) + " is a command word of the device, not a setting");
        CgiSeed seed{key, std::nullopt};
        if (it->is_string()) {
            seed.value = it->get<std::string>();
        } else if (it->is_number()) {
            // A number is stored as its JSON text, so 5 becomes "5" and 2.5 becomes "2.5".
            seed.value = it->dump();
        } else if (it->is_null()) {
            // A null seed keeps no value and is meant to remove a built-in key, so the key must be
            // one.
            if (!IsBuiltInCgiKey(key))
                reader.Fail(Quote(key) + ": null takes a built-in key away, and this is none");
        } else {
            reader.Fail(Quote(key) + ": expected a string, a number or null, got " + Describe(*it));
        }
        // Only a present value can hold a line break; a null seed skips the check.
        if (seed.value)
            LineText(reader, *seed.value, Quote(key) + ": the value");
        device.cgi.push_back(std::move(seed));
    }
}

// Reads and checks every field of device index, in an order where each step has what it needs from
// the earlier ones.
Device ReadDevice(const json& object, const json& defaults, std::size_t index)
{
    DeviceReader reader(object, defaults, index);
    // Checked before CheckKnownFields, which iterates the object's keys.
    if (!object.is_object())
        throw FleetError(reader.Where() + ": expected an object, got " + Describe(object));
    CheckKnownFields(object, reader.Where());

    Device device;
    device.index = index;
    // "kind" is read first because every later kind check and WireText depend on it; it may come
    // from "defaults" since every kind has it.
    device.kind = reader.Choice<DeviceKind>("kind",
                                            {{"camera", DeviceKind::Camera},
                                             {"encoder", DeviceKind::Encoder},
                                             {"recorder", DeviceKind::Recorder}},
                                            DeviceKind::Camera);
    // The Choice fallback is not accepted: a device with no kind anywhere is an error.
    if (!reader.Find("kind"))
        reader.Missing("kind");
    reader.SetKind(device.kind);
    // Looks up each own field once more now that the kind is set, so a field that does not suit
    // this kind is refused before any value is read.
    for (auto it = object.begin(); it != object.end(); ++it)
        reader.Find(it.key()); // refuses a field the device's kind does not have

    device.address = ParseAddressText(reader, reader.RequiredString("address"));
    if ((device.address >> 24) == 0 || (device.address >> 24) == 127 || (device.address >> 28) >= 14)
        reader.Fail(Quote(FormatIpv4(device.address)) + " is not a unicast host address");
    // The netmask defaults to /24 and must be read before CheckHostAddress can test the address
    // against its subnet.
    device.netmask = ReadNetmask(reader, reader.String("netmask", "255.255.255.0"));
    device.prefixLength = *PrefixLength(device.netmask);
    // Makes "address" the last looked-up field again, so a failure in CheckHostAddress names it
    // and not "netmask".
    reader.Find("address"); // the message names the address, the field at fault
    CheckHostAddress(reader, device.address, device.netmask);
    // An absent or empty gateway leaves device.gateway unset.
    if (auto gateway = reader.OptString("gateway"); gateway && !gateway->empty())
        device.gateway = ParseAddressText(reader, *gateway);

    device.mac = reader.RequiredString("mac");
    if (!IsMac(device.mac))
        reader.Fail("expected six hex pairs separated by colons like \"00:1A:2B:3C:4D:5E\", got " +
                    Quote(device.mac) + " (reply_overrides can send a malformed one)");
    // Firmware is required; the encoder channel count below may be derived from it.
    device.firmware = reader.WireText("firmware", "firmware", "", true);
    device.model = reader.WireText("model", "model", "");

    if (device.kind == DeviceKind::Recorder) {
        device.serial = reader.String("serial", "");
        // Accepts a JSON boolean or the strings "True" and "False"; absent leaves
        // device.upgradable as the Device default.
        if (const json* value = reader.Find("upgradable")) {
            if (value->is_boolean())
                device.upgradable = value->get<bool>() ? "True" : "False";
            else
                device.upgradable =
                    reader.Choice<std::string>("upgradable", {{"True", "True"}, {"False", "False"}}, "True");
        }
        device.root = reader.Choice<std::string>("root", {{"XNR", "XNR"}, {"ENR", "ENR"}}, "XNR");
    } else {
        device.serial1 = reader.WireText("serial1", "serial1", "");
        device.serial2 = reader.WireText("serial2", "serial2", "");
        if (device.kind == DeviceKind::Encoder) {
            // An explicit count of 1..255 wins; otherwise the firmware prefix decides, and an
            // unknown prefix makes "channels" required.
            if (auto channels = reader.OptInteger("channels", 1, 255)) {
                device.channels = static_cast<int>(*channels);
            } else {
                device.channels = ChannelsOfFirmware(device.firmware);
                if (device.channels == 0)
                    reader.Missing("channels");
            }
        }
        // Read after channels, because an encoder needs one address per channel.
        device.multicast = ReadMulticast(reader, device.kind, device.channels);
    }
    // Read after channels for the same reason as multicast.
    ReadNames(reader, device);

    // Port 80 when absent; 0 is within the accepted range.
    device.httpPort = static_cast<uint16_t>(reader.OptInteger("http_port", 0, 65535).value_or(80));
    device.account = reader.String("account", "admin");
    device.password = reader.String("password", "739154");
    // Basic authentication unless "digest" is chosen.
    device.auth = reader.Choice<AuthScheme>(
        "auth", {{"basic", AuthScheme::Basic}, {"digest", AuthScheme::Digest}}, AuthScheme::Basic);
    device.answer = reader.Choice<AnswerMode>(
        "answer", {{"broadcast", AnswerMode::Broadcast}, {"unicast", AnswerMode::Unicast}},
        AnswerMode::Broadcast);
    device.answerDelayMs =
        static_cast<uint32_t>(reader.OptInteger("answer_delay_ms", 0, kMaxDelayMs).value_or(0));
    device.discovery = reader.OptBool("discovery").value_or(true);
    // Runs after the kind and texts are known; for a recorder it sets recorderText, which the size
    // check at the end depends on.
    ReadOverrides(reader, device);

    // "on" and "off" map onto the boolean poweredOn, on by default.
    device.poweredOn = reader.Choice<bool>("power", {{"on", true}, {"off", false}}, true);
    device.http = reader.Choice<HttpMode>("http",
                                          {{"on", HttpMode::On},
                                           {"off", HttpMode::Off},
                                           {"silent", HttpMode::Silent},
                                           {"error", HttpMode::Error},
                                           {"bad_account", HttpMode::BadAccount},
                                           {"empty", HttpMode::Empty},
                                           {"not_found", HttpMode::NotFound},
                                           {"close_mid_answer", HttpMode::CloseMidAnswer},
                                           {"trickle", HttpMode::Trickle},
                                           {"auth_loop", HttpMode::AuthLoop},
                                           {"server_error", HttpMode::ServerError},
                                           {"endless", HttpMode::Endless},
                                           {"wrong_length", HttpMode::WrongLength},
                                           {"chunked", HttpMode::Chunked},
                                           {"garbage", HttpMode::Garbage}},
                                          HttpMode::On);
    // Must follow "http", since the check depends on the chosen mode.
    ReadHttpFaultOn(reader, device);
    device.httpDelayMs =
        static_cast<uint32_t>(reader.OptInteger("http_delay_ms", 0, kMaxDelayMs).value_or(0));
    // 0 by default, at most kMaxSystemInfoSize bytes.
    device.systemInfoSize =
        static_cast<std::size_t>(reader.OptInteger("system_info_size", 0, kMaxSystemInfoSize).value_or(0));
    device.systemInfoPad = reader.Choice<PadPlace>(
        "system_info_pad", {{"end", PadPlace::End}, {"start", PadPlace::Start}}, PadPlace::End);
    ReadSystemInfoLines(reader, device);

    // A reference to the serial already read: the recorder's "serial", else "serial2".
    const std::string& serialText = device.kind == DeviceKind::Recorder ? device.serial : device.serial2;
    // Every text below becomes part of an answer line, so each goes through LineText.
    auto line = [&reader](std::string_view name, const std::string& fallback) {
        return LineText(reader, reader.String(name, fallback), "the text");
    };
    // unit_type and oem_model default to the model, production_id and oem_serial to serialText,
    // isp_firmware to empty.
    device.profile = line("profile", device.profile);
    device.unitType = line("unit_type", device.model);
    device.productionId = line("production_id", serialText);
    device.oemModel = line("oem_model", device.model);
    device.oemSerial = line("oem_serial", serialText);
    device.ispFirmware = line("isp_firmware", "");
    device.dateDialect = reader.Choice<DateDialect>(
        "date_dialect",
        {{"both", DateDialect::Both}, {"current", DateDialect::Current}, {"older", DateDialect::Older}},
        DateDialect::Both);
    // Replaces device.cgi with the dialect's seeds; ReadCgiSeeds then appends the device's own, so
    // they come after them.
    device.cgi = DateDialectSeeds(device.dateDialect);
    device.capabilityBusy = static_cast<uint32_t>(reader.OptInteger("capability_busy", 0, 1000).value_or(0));
    ReadCgiSeeds(reader, device);
    // ParseUpdateBehaviour gets Where() so its messages name this device.
    if (const json* update = reader.Find("update"))
        device.update = ParseUpdateBehaviour(*update, reader.Where());

    // Reboot takes 3000 ms and an assignment 1000 ms unless set.
    device.rebootMs = static_cast<uint32_t>(reader.OptInteger("reboot_ms", 0, kMaxDelayMs).value_or(3000));
    device.rebootNeverReturns = reader.OptBool("reboot_never_returns").value_or(false);
    device.assignDelayMs =
        static_cast<uint32_t>(reader.OptInteger("assign_delay_ms", 0, kMaxDelayMs).value_or(1000));
    // Read before dhcp_address because the address is checked against this netmask when one is
    // given.
    if (auto text = reader.OptString("dhcp_netmask"))
        device.dhcpNetmask = ReadNetmask(reader, *text);
    if (auto text = reader.OptString("dhcp_address")) {
        const uint32_t address = ParseAddressText(reader, *text);
        // Without a DHCP netmask the address is checked against the device's own netmask.
        CheckHostAddress(reader, address, device.dhcpNetmask ? device.dhcpNetmask : device.netmask);
        device.dhcpAddress = address;
    } else if (device.dhcpNetmask) {
        // A DHCP netmask alone is refused.
        reader.Fail("a DHCP netmask needs a \"dhcp_address\"");
    }

    // Checked last because the regular text is built from all fields read above; an override text
    // skips the check.
    if (device.kind == DeviceKind::Recorder && !device.recorderText) {
        const std::size_t size = RegularRecorderReply(device).size();
        if (size > kRecorderReplyMax)
            throw FleetError(reader.Where() + ": the recorder's answer would be " + std::to_string(size) +
                             " bytes; the tool reads at most " + std::to_string(kRecorderReplyMax) +
                             " (shorten its texts, or send a long one with reply_overrides \"text\")");
    }
    return device;
}

// Duplicate keys are almost always an editing slip; the JSON library would silently keep one.
json ParseStrict(const std::string& text)
{
    // One set of keys per object still open, innermost last.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    // The callback never drops a value (it returns true); it only watches keys.
    auto callback = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
        // A fresh set per object, popped at its end, so equal keys in sibling or nested objects
        // are fine.
        case json::parse_event_t::object_start:
            keys.emplace_back();
            break;
        case json::parse_event_t::object_end:
            keys.pop_back();
            break;
        case json::parse_event_t::key:
            // Remembers only the first duplicate key found.
            if (!keys.back().insert(parsed.get<std::string>()).second && duplicate.empty())
                duplicate = parsed.get<std::string>();
            break;
        default:
            break;
        }
        return true;
    };
    json document;
    try {
        // Parsing finishes before duplicates are reported, so a syntax error is reported first.
        document = json::parse(text, callback);
    } catch (const json::parse_error& error) {
        std::string message = error.what();
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        auto end = message.find("] ");
        if (end != std::string::npos)
            message = message.substr(end + 2);
        throw FleetError("not valid JSON: " + message);
    }
    // A duplicate found anywhere in a valid document fails the whole parse.
    if (!duplicate.empty())
        throw FleetError("the key " + Quote(duplicate) + " appears twice in one object");
    return document;
}

} // namespace

// Checks the top-level fields, then reads every device in order; the first error thrown stops
// parsing.
Fleet ParseFleet(const std::string& jsonText)
{
    const json document = ParseStrict(jsonText);
    if (!document.is_object())
        throw FleetError("expected an object {\"defaults\": {...}, \"devices\": [...]}, got " +
                         Describe(document));

    Fleet fleet;
    // "defaults" and "devices" are handled after this loop; any other key except the two spread
    // fields is refused.
    for (auto it = document.begin(); it != document.end(); ++it) {
        const std::string& key = it.key();
        if (key == "defaults" || key == "devices")
            continue;
        if (key == "answer_spread_ms") {
            // answer_spread_ms must be an integer 0..3600000.
            if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > kMaxDelayMs)
                throw FleetError("field \"answer_spread_ms\": expected an integer 0.." +
                                 std::to_string(kMaxDelayMs) + ", got " + Describe(*it));
            fleet.answerSpreadMs = it->get<uint32_t>();
        } else if (key == "answer_spread") {
            // Compares the JSON value with a string, so a non-string value matches neither word
            // and is refused.
            if (*it == "even")
                fleet.spreadMode = SpreadMode::Even;
            else if (*it == "random")
                fleet.spreadMode = SpreadMode::Random;
            else
                throw FleetError("field \"answer_spread\": expected \"even\" or \"random\", got " +
                                 Describe(*it));
        } else {
            throw FleetError("unknown top-level field " + Quote(key) +
                             " (known: defaults, devices, answer_spread_ms, answer_spread)");
        }
    }

    // A static empty object, so defaults always points at something valid even without a
    // "defaults" field.
    static const json kNoDefaults = json::object();
    const json* defaults = &kNoDefaults;
    if (auto it = document.find("defaults"); it != document.end()) {
        if (!it->is_object())
            throw FleetError("defaults: expected an object, got " + Describe(*it));
        // Default fields are checked by name only; whether each suits a device's kind is settled
        // per device.
        CheckKnownFields(*it, "defaults");
        defaults = &*it;
    }

    auto devices = document.find("devices");
    if (devices == document.end())
        throw FleetError("field \"devices\" is required: an array of device objects");
    // An empty array is refused as well as a missing one.
    if (!devices->is_array() || devices->empty())
        throw FleetError("field \"devices\": expected a non-empty array of device objects, got " +
                         Describe(*devices));

    // Maps each address to the first device that has it.
    std::map<uint32_t, const Device*> byAddress;
    fleet.devices.reserve(devices->size());
    // Devices keep their array index, used in every message and in the address check below.
    for (std::size_t i = 0; i < devices->size(); ++i)
        fleet.devices.push_back(ReadDevice((*devices)[i], *defaults, i));

    // Devices may share an address (address conflicts are a test case), but the interface can
    // carry it with one prefix only.
    for (const Device& device : fleet.devices) {
        // Taken after the vector is complete, so these pointers stay valid.
        auto [it, inserted] = byAddress.emplace(device.address, &device);
        // Shared addresses are allowed; only a different prefix length is refused.
        if (!inserted && it->second->prefixLength != device.prefixLength)
            throw FleetError("devices[" + std::to_string(device.index) + "]: field \"netmask\": " +
                             FormatIpv4(device.address) + " is also the address of devices[" +
                             std::to_string(it->second->index) + "] with netmask " +
                             FormatIpv4(it->second->netmask) + "; a shared address needs the same netmask");
    }
    return fleet;
}

// Reads the whole file as bytes and prefixes the path to any FleetError from parsing.
Fleet LoadFleet(const std::string& path)
{
    // Binary mode keeps the bytes exactly as stored.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw FleetError(path + ": cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    try {
        return ParseFleet(text.str());
    } catch (const FleetError& error) {
        throw FleetError(path + ": " + error.what());
    }
}

// Lists each address of a powered-on device once, in device order; ParseFleet has already made
// every copy of an address share one prefix length.
std::vector<InterfaceAddress> DistinctAddresses(const Fleet& fleet)
{
    std::vector<InterfaceAddress> list;
    std::set<uint32_t> seen;
    // A powered-off device adds nothing, even if it is the only one with its address.
    for (const Device& device : fleet.devices)
        if (device.poweredOn && seen.insert(device.address).second)
            list.push_back({device.address, device.prefixLength});
    return list;
}

} // namespace devsim
