/*
 * Turns search results into SiteList values, either from the live device list or from a saved CSV
 * or JSON list, for the diff and report code to read. SiteListFromBytes picks the reader by the
 * first non-blank byte. The CSV path decodes UTF-16, checks the header, and splits quoted fields
 * line by line. The JSON path reads a devices array with nested channels. The JSON reader and
 * SiteListOf both give channel rows their device's MAC and strip the channel prefix from their
 * address, so rows from either source compare alike.
 */
#include "cli/SiteList.h"

#include "app/AtomicFile.h"
#include "app/DeviceText.h"
#include "app/PathParts.h"
#include "app/Utf16Text.h"
#include "cli/CliSession.h"
#include "cli/RowView.h"

#include <nlohmann/json.hpp>

namespace quillon::cli {
namespace {

// "3 - 192.168.0.30" of a channel row: the part after the channel number.
std::string WithoutChannelNumber(const std::string& text)
{
    // Only the first " - " counts. Text without one comes back unchanged.
    const std::size_t dash = text.find(" - ");
    return dash == std::string::npos ? text : text.substr(dash + 3);
}

// The fields of one CSV line as CsvField writes them: quoted when they hold a comma, a quote
// or a line break, quotes doubled. `at` moves past the line's end.
std::vector<std::string> CsvFields(const std::string& text, std::size_t& at)
{
    // Starts with one empty field, so a blank line yields a single empty field and n commas yield
    // n+1 fields.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote and skips its partner, and a lone
            // quote ends the quoted part. Commas and line breaks inside quotes stay in the field.
            if (c == '"' && at + 1 < text.size() && text[at + 1] == '"')
                fields.back().push_back(text[++at]);
            else if (c == '"')
                quoted = false;
            else
                fields.back().push_back(c);
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\n') {
            // Steps past the newline so the next call starts on the next line. A carriage return
            // outside quotes is dropped, so CRLF lines read like LF lines.
            ++at;
            break;
        } else if (c != '\r') {
            fields.back().push_back(c);
        }
    }
    return fields;
}

// The export wrote an apostrophe before a text that a spreadsheet would run as a formula.
std::string DeviceTextOf(const std::string& field)
{
    // Strips one apostrophe, and only when =, +, - or @ follows it. A lone apostrophe, or one
    // before any other character, stays.
    if (field.size() > 1 && field[0] == '\'' &&
        std::string_view("=+-@").find(field[1]) != std::string_view::npos)
        return field.substr(1);
    return field;
}

std::optional<std::time_t> StampOfFileName(const std::string& path)
{
    const std::string name = FileNameOf(path);
    int year, month, day, hour, minute, second;
    char tail[8] = {};
    // All six two-digit numbers and a suffix of up to seven characters must be read, and the
    // suffix must be exactly .csv. Any other name gives no stamp.
    if (std::sscanf(name.c_str(), "Quillon_%2d%2d%2d%2d%2d%2d%7s", &year, &month, &day, &hour, &minute,
                    &second, tail) != 7 ||
        std::string(tail) != ".csv")
        return std::nullopt;
    std::tm local{};
    // tm_year counts from 1900, so adding 100 reads the two digits as a year of the 2000s. tm_mon
    // counts from 0, hence the minus one.
    local.tm_year = year + 100;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime decide daylight saving for this local time. A -1 result from mktime means the
    // time cannot be represented, and yields no stamp.
    local.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&local);
    return stamp == static_cast<std::time_t>(-1) ? std::nullopt : std::optional<std::time_t>(stamp);
}

UsageError NotASearchList(const std::string& path, const std::string& why)
{
    return UsageError(path + " is not a search list of this program (" + why +
                      "); give a Quillon_*.csv list or the JSON of search --format json");
}

SiteList ReadCsvList(const std::string& path, const std::string& bytes)
{
    // The bytes are decoded as UTF-16 little-endian before parsing. The header is the first line.
    const std::string text = Utf8FromUtf16LittleEndian(bytes);
    std::size_t at = 0;
    const std::vector<std::string> header = CsvFields(text, at);
    const std::vector<std::string> basic = {"IP Address", "Serial No.", "MAC Address",
                                            "FW Version", "Model",      "Multicast IP"};
    const std::vector<std::string> advanced = {"IP Address", "Serial No.", "Camera Name", "MAC Address",
                                               "FW Version", "Model",      "Multicast IP"};
    SiteList site;
    site.source = path;
    // CSV lists hold device rows only, so DiffSites ignores channel rows whenever either side came
    // from a CSV list.
    site.channelsRecorded = false;
    site.searchedAt = StampOfFileName(path);
    // The header must equal one of the two column lists exactly, field for field. The advanced one
    // puts Camera Name third, and the column reading below follows that.
    if (header == advanced)
        site.advanced = true;
    else if (header != basic)
        throw NotASearchList(path, "its first line is not the header of a search list");
    while (at < text.size()) {
        const std::size_t line = at;
        std::vector<std::string> fields = CsvFields(text, at);
        // Blank lines are skipped rather than counted as rows.
        if (fields.size() == 1 && fields[0].empty())
            continue;
        // Every other line must have as many fields as the header. The error quotes at most 80
        // characters of the offending line.
        if (fields.size() != header.size())
            throw NotASearchList(path, "a line has " + std::to_string(fields.size()) + " fields, not " +
                                           std::to_string(header.size()) + ": " +
                                           text.substr(line, std::min<std::size_t>(at - line, 80)));
        for (std::string& field : fields)
            field = DeviceTextOf(field);
        SiteRow row;
        // i walks the columns in order, so a camera name, when present, shifts every later field
        // by one.
        std::size_t i = 0;
        row.address = fields[i++];
        row.serial = fields[i++];
        if (site.advanced)
            row.cameraName = fields[i++];
        row.mac = fields[i++];
        row.firmware = fields[i++];
        row.model = fields[i++];
        row.multicast = fields[i++];
        site.rows.push_back(std::move(row));
    }
    return site;
}

std::string TextOf(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    // A missing key, or a value that is not a string, gives an empty string instead of an error.
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

SiteRow RowOfJson(const nlohmann::json& object, const std::string& deviceMac, int channel)
{
    SiteRow row;
    row.channel = channel;
    // A channel row takes the MAC passed in, which is its device's, and its address loses the
    // channel prefix. A device row (channel 0) reads both from the object itself.
    row.mac = channel ? deviceMac : TextOf(object, "mac");
    row.address = channel ? WithoutChannelNumber(TextOf(object, "address")) : TextOf(object, "address");
    row.serial = TextOf(object, "serial");
    row.cameraName = TextOf(object, "camera_name");
    row.firmware = TextOf(object, "firmware");
    row.model = TextOf(object, "model");
    row.multicast = TextOf(object, "multicast");
    row.status = TextOf(object, "status");
    row.blocked = object.value("blocked", false);
    return row;
}

SiteList ReadJsonList(const std::string& path, const std::string& bytes)
{
    // Parsed without exceptions: invalid JSON becomes a discarded value, which fails is_object and
    // gets the same usage error as a wrong shape.
    const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (!document.is_object() || !document.contains("devices") || !document["devices"].is_array())
        throw NotASearchList(path, "it is not a JSON object with a \"devices\" list");
    SiteList site;
    site.source = path;
    // Only mode "advanced" marks names as asked. channelsRecorded keeps its default of true.
    site.advanced = TextOf(document, "mode") == "advanced";
    site.adapter = TextOf(document, "adapter");
    for (const nlohmann::json& device : document["devices"]) {
        if (!device.is_object())
            throw NotASearchList(path, "an entry of \"devices\" is not an object");
        site.rows.push_back(RowOfJson(device, {}, 0));
        // Copied rather than referenced, because the pushes below may move the vector's rows.
        const std::string mac = site.rows.back().mac;
        const auto channels = device.find("channels");
        if (channels == device.end() || !channels->is_array())
            continue;
        for (const nlohmann::json& channel : *channels) {
            // Channel entries that are not objects are skipped. A missing channel number reads as
            // 0.
            if (channel.is_object())
                site.rows.push_back(RowOfJson(channel, mac, channel.value("channel", 0)));
        }
    }
    return site;
}

} // namespace

SiteList SiteListOf(const DeviceListOwner& owner, const std::string& adapter, std::time_t searchedAt)
{
    const DeviceList& list = owner.List();
    SiteList site;
    site.advanced = owner.AdvancedSearch();
    site.adapter = adapter;
    site.searchedAt = searchedAt;
    // deviceMac carries the MAC of the last device row to the channel rows that follow it in
    // display order.
    std::string deviceMac;
    for (const DeviceKey key : list.DisplayOrder()) {
        const RowView view = ViewOf(list, key);
        SiteRow row;
        row.channel = view.isChannel ? view.channel : 0;
        if (!view.isChannel)
            deviceMac = view.mac;
        row.mac = view.isChannel ? deviceMac : view.mac;
        row.address = view.isChannel ? WithoutChannelNumber(view.address) : view.address;
        row.serial = view.serial;
        row.cameraName = view.cameraName;
        row.firmware = view.firmware;
        row.model = view.model;
        row.multicast = view.multicast;
        // status and blocked come from the record behind the view. The status is stored as its
        // English text.
        row.status = EnglishStatus(*view.record);
        row.blocked = view.record->blocked;
        site.rows.push_back(std::move(row));
    }
    return site;
}

SiteList ReadSiteList(const std::string& path)
{
    const std::optional<std::string> bytes = ReadWholeFile(path);
    // A file that cannot be read gives the bare message. One that reads as empty adds the reason.
    if (!bytes || bytes->empty())
        throw UsageError("cannot read the search list " + path + (bytes ? ": it is empty or missing" : ""));
    return SiteListFromBytes(*bytes, path);
}

SiteList SiteListFromBytes(const std::string& bytes, const std::string& source)
{
    // A JSON list starts with '{' (after blanks); a CSV list starts with its UTF-16 header.
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    // Only '{' as the first non-blank byte selects JSON. Everything else, blank input included,
    // goes to the CSV reader, whose header check rejects anything that is not a list.
    if (first != std::string::npos && bytes[first] == '{')
        return ReadJsonList(source, bytes);
    return ReadCsvList(source, bytes);
}

} // namespace quillon::cli
