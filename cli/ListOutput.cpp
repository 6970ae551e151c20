/*
 * Turns the device list into text for people and scripts, in one of three formats. JSON nests each
 * row's children under "channels". CSV gives every row of the display order flat, with a parent
 * key column. The table copies the grid's columns. JSON and CSV read each row through ViewOf and
 * carry the status in English, while the table takes the list's cell texts in the interface
 * language. PrintDeviceList chooses the format and puts the paths of any written files in front of
 * the list, or into the JSON object.
 */
#include "cli/ListOutput.h"

#include "app/CsvField.h"
#include "app/StringCatalogue.h"
#include "cli/RowView.h"
#include "cli/TextTable.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace quillon::cli {
namespace {

// Builds one row's object and then, by recursion, the objects of its children. "channels" is
// always present, as an empty array for a row without children, so scripts can walk it without
// checking for the key.
nlohmann::json JsonOf(const DeviceList& list, DeviceKey key)
{
    const RowView row = ViewOf(list, key);
    nlohmann::json json = {
        {"key", row.key},
        {"address", row.address},
        {"serial", row.serial},
        {"camera_name", row.cameraName},
        {"mac", row.mac},
        {"firmware", row.firmware},
        {"model", row.model},
        {"multicast", row.multicast},
        {"status_id", row.record->statusId},
        {"status", EnglishStatus(*row.record)},
        {"blocked", row.record->blocked},
        {"ticked", row.record->ticked},
        {"details", row.record->detailsTip},
        {"channels", nlohmann::json::array()},
    };
    // Only channel rows get a "channel" key; device rows have none.
    if (row.isChannel)
        json["channel"] = row.channel;
    // Children go into "channels" in the order of the record's children list.
    for (const DeviceKey child : row.record->children)
        json["channels"].push_back(JsonOf(list, child));
    return json;
}

void PrintJson(std::ostream& out, const DeviceListOwner& owner, const std::string& adapterAddress,
               const std::vector<std::string>* files)
{
    const DeviceList& list = owner.List();
    nlohmann::json devices = nlohmann::json::array();
    // Only top-level rows start here, and their channels come in through the recursion, so no row
    // is printed twice.
    for (const DeviceKey key : list.TopLevelRows())
        devices.push_back(JsonOf(list, key));
    const nlohmann::json document = {
        {"mode", owner.AdvancedSearch() ? "advanced" : "basic"},
        {"adapter", adapterAddress},
        {"devices", devices},
    };
    // With files, a copy of the document gets a "files" key. Without files the key is absent, not
    // empty.
    if (files) {
        nlohmann::json written = document;
        written["files"] = *files;
        out << written.dump(2) << '\n';
        return;
    }
    out << document.dump(2) << '\n';
}

void PrintCsv(std::ostream& out, const DeviceListOwner& owner)
{
    const DeviceList& list = owner.List();
    out << "key,parent_key,channel,address,serial,camera_name,mac,firmware,model,multicast,status_id,status,"
           "blocked,ticked\n";
    // The display order includes channel rows, so the CSV is flat. parent_key is what links a row
    // to its device.
    for (const DeviceKey key : list.DisplayOrder()) {
        const RowView row = ViewOf(list, key);
        // Fourteen fields, the same order as the header above. The channel column is empty for
        // device rows, and blocked and ticked are written as 1 or 0.
        const std::vector<std::string> fields = {std::to_string(row.key),
                                                 std::to_string(row.record->parent),
                                                 row.isChannel ? std::to_string(row.channel) : "",
                                                 row.address,
                                                 row.serial,
                                                 row.cameraName,
                                                 row.mac,
                                                 row.firmware,
                                                 row.model,
                                                 row.multicast,
                                                 std::to_string(row.record->statusId),
                                                 EnglishStatus(*row.record),
                                                 row.record->blocked ? "1" : "0",
                                                 row.record->ticked ? "1" : "0"};
        out << CsvLine(fields);
    }
}

// The list as the grid shows it: the columns of the search mode, channel rows indented
// under their device, blocked rows marked with '*'.
void PrintTable(std::ostream& out, const DeviceListOwner& owner)
{
    const DeviceList& list = owner.List();
    const ColumnSet& columns = ColumnsOf(owner.AdvancedSearch());
    std::vector<std::vector<std::string>> lines;
    // Position 0 of the column set holds the '*' mark column, which has an empty header. Positions
    // from 1 on get their catalogue titles.
    std::vector<std::string> header = {""};
    for (std::size_t position = 1; position < columns.size(); ++position)
        header.push_back(LoadUiString(columns[position].id));
    lines.push_back(header);
    bool anyBlocked = false;
    for (const DeviceKey key : list.DisplayOrder()) {
        const DeviceRecord& record = *list.Find(key);
        anyBlocked = anyBlocked || record.blocked;
        std::vector<std::string> line = {record.blocked ? "*" : ""};
        for (std::size_t position = 1; position < columns.size(); ++position) {
            // The list's cell index is one behind the column set position because of the mark
            // column: position 1 reads cell 0. A missing cell prints as empty.
            std::string text = list.CellText(key, static_cast<int>(position) - 1).value_or("");
            // Channel rows are indented two spaces in their first text column, so they read as
            // belonging to the device above them.
            if (position == 1 && !record.isDevice)
                text = "  " + text;
            line.push_back(text);
        }
        lines.push_back(line);
    }
    PrintTextTable(out, lines);
    // The footer is a catalogue string followed by the device count. The blocked legend appears
    // only when at least one row was marked.
    out << LoadUiString(569) << ' ' << owner.DeviceCount() << (anyBlocked ? "  (* blocked)" : "") << '\n';
}

} // namespace

void PrintDeviceList(std::ostream& out, const DeviceListOwner& owner, const std::string& adapterAddress,
                     OutputFormat format, const std::vector<std::string>* files)
{
    // For table and CSV output the file paths come first, one per line, then a blank line. JSON
    // carries them under "files" instead, so its output stays a single JSON document.
    if (files && format != OutputFormat::Json) {
        for (const std::string& file : *files)
            out << file << '\n';
        out << '\n';
    }
    switch (format) {
    case OutputFormat::Json:
        PrintJson(out, owner, adapterAddress, files);
        break;
    case OutputFormat::Csv:
        PrintCsv(out, owner);
        break;
    case OutputFormat::Table:
        PrintTable(out, owner);
        break;
    }
}

} // namespace quillon::cli
