/*
 * Renders a site diff in three shapes. The table and CSV writers build their lines from the same
 * helpers: each change is named by its MAC, channel and AddressOf, and its details come from
 * WhatChanged or from one line per changed field. The JSON form nests the before and after rows
 * through SiteRowJson, and adds both lists' sources and a count per kind.
 */
#include "cli/DiffOutput.h"

#include "app/CsvField.h"
#include "cli/TextTable.h"

#include <map>

namespace quillon::cli {
namespace {

// The address the change is known by: the new one, or the old one of a gone row.
const std::string& AddressOf(const SiteChange& change)
{
    // A gone change has no after row, so its address comes from the before row.
    return change.kind == SiteChangeKind::Gone ? change.before.address : change.after.address;
}

std::string ChannelText(int channel)
{
    // Channel 0 is shown as "-" in the table, while CSV leaves it empty and JSON keeps 0.
    return channel ? std::to_string(channel) : "-";
}

std::string Described(const SiteRow& row)
{
    // Joins the non-empty parts with ", ": model "X", no camera name and firmware "1.2" give "X,
    // 1.2"; when all three are empty the text is empty.
    std::string text = row.model;
    if (!row.cameraName.empty())
        text += (text.empty() ? "" : ", ") + row.cameraName;
    if (!row.firmware.empty())
        text += (text.empty() ? "" : ", ") + row.firmware;
    return text;
}

std::string WhatChanged(const SiteChange& change)
{
    // New and gone changes return here; changed and moved fall through to list their fields.
    switch (change.kind) {
    case SiteChangeKind::New:
        return Described(change.after);
    case SiteChangeKind::Gone:
        return "not heard: " + Described(change.before);
    case SiteChangeKind::Changed:
    case SiteChangeKind::Moved:
        break;
    }
    std::string text;
    for (const FieldChange& field : change.fields) {
        text += (text.empty() ? "" : "; ") + field.field + " " +
                (field.before.empty() ? "(none)" : field.before) + " -> " +
                (field.after.empty() ? "(none)" : field.after);
        // Only the address field carries the note naming which device held that address before.
        if (field.field == "address" && !change.movedOnto.empty())
            text += " (held by " + change.movedOnto + " before)";
    }
    return text;
}

std::string Summary(const std::vector<SiteChange>& changes)
{
    if (changes.empty())
        return "No changes.";
    // A kind that never occurs reads as 0 when looked up below.
    std::map<SiteChangeKind, int> counts;
    for (const SiteChange& change : changes)
        ++counts[change.kind];
    std::string text;
    // Every kind is listed in this fixed order even at 0, e.g. "1 new, 0 gone, 2 changed, 0
    // moved."
    for (const SiteChangeKind kind :
         {SiteChangeKind::New, SiteChangeKind::Gone, SiteChangeKind::Changed, SiteChangeKind::Moved}) {
        text += (text.empty() ? "" : ", ") + std::to_string(counts[kind]) + " " + KindName(kind);
    }
    return text + ".";
}

void PrintTable(std::ostream& out, const std::vector<SiteChange>& changes)
{
    std::vector<std::vector<std::string>> lines = {{"Change", "MAC", "Channel", "Address", "What"}};
    for (const SiteChange& change : changes)
        lines.push_back({KindName(change.kind), change.mac, ChannelText(change.channel), AddressOf(change),
                         WhatChanged(change)});
    // With no changes only the summary line is printed, with no header row.
    if (!changes.empty())
        PrintTextTable(out, lines);
    out << Summary(changes) << '\n';
}

void PrintCsv(std::ostream& out, const std::vector<SiteChange>& changes)
{
    out << "change,mac,channel,address,field,old,new,moved_onto\n";
    for (const SiteChange& change : changes) {
        const std::vector<std::string> start = {KindName(change.kind), change.mac,
                                                change.channel ? std::to_string(change.channel) : "",
                                                AddressOf(change)};
        // A change without fields still takes one line, with its four field columns empty.
        if (change.fields.empty()) {
            std::vector<std::string> line = start;
            line.insert(line.end(), {"", "", "", ""});
            out << CsvLine(line);
        }
        for (const FieldChange& field : change.fields) {
            std::vector<std::string> line = start;
            line.insert(line.end(), {field.field, field.before, field.after,
                                     field.field == "address" ? change.movedOnto : std::string()});
            out << CsvLine(line);
        }
    }
}

} // namespace

nlohmann::json SiteRowJson(const SiteRow& row)
{
    nlohmann::json json = {{"mac", row.mac},
                           {"address", row.address},
                           {"serial", row.serial},
                           {"camera_name", row.cameraName},
                           {"firmware", row.firmware},
                           {"model", row.model},
                           {"multicast", row.multicast}};
    // The channel key is written only when the channel is nonzero.
    if (row.channel)
        json["channel"] = row.channel;
    return json;
}

nlohmann::json SiteChangeJson(const SiteChange& change)
{
    nlohmann::json fields = nlohmann::json::object();
    for (const FieldChange& field : change.fields)
        fields[field.field] = {{"old", field.before}, {"new", field.after}};
    nlohmann::json json = {
        {"change", KindName(change.kind)},
        {"mac", change.mac},
        {"channel", change.channel},
        {"address", AddressOf(change)},
        {"fields", fields},
        {"before", change.kind == SiteChangeKind::New ? nlohmann::json() : SiteRowJson(change.before)},
        {"after", change.kind == SiteChangeKind::Gone ? nlohmann::json() : SiteRowJson(change.after)},
    };
    // The key is present only when the change names a device that held the address.
    if (!change.movedOnto.empty())
        json["moved_onto"] = change.movedOnto;
    return json;
}

void PrintSiteChanges(std::ostream& out, const std::vector<SiteChange>& changes, const SiteList& before,
                      const SiteList& after, OutputFormat format)
{
    switch (format) {
    case OutputFormat::Table:
        PrintTable(out, changes);
        break;
    case OutputFormat::Csv:
        PrintCsv(out, changes);
        break;
    case OutputFormat::Json: {
        nlohmann::json list = nlohmann::json::array();
        nlohmann::json summary = {{"new", 0}, {"gone", 0}, {"changed", 0}, {"moved", 0}};
        for (const SiteChange& change : changes) {
            list.push_back(SiteChangeJson(change));
            // Each change adds one to the entry named by its kind; the four keys set above show 0
            // for kinds that never occur.
            summary[KindName(change.kind)] = summary[KindName(change.kind)].get<int>() + 1;
        }
        // dump(2) indents the object by two spaces per level.
        out << nlohmann::json{{"old", before.source},
                              {"new", after.source},
                              {"changes", list},
                              {"summary", summary}}
                   .dump(2)
            << '\n';
        break;
    }
    }
}

} // namespace quillon::cli
