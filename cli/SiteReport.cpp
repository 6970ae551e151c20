/*
 * Builds a standalone HTML page reporting one site list: a header of facts, a summary, the devices
 * needing attention, firmware charts per model, and every device grouped by model. SiteReportHtml
 * splits the rows into devices with their channels, groups them by model in natural order, works
 * out each model's firmware, and collects concerns. It then hands these to the section builders,
 * each of which returns one HTML fragment. The list texts these functions write themselves pass
 * through HtmlText; class names and fixed markup are written raw.
 */
#include "cli/SiteReport.h"

#include "app/AboutText.h"
#include "app/HtmlText.h"
#include "app/Ipv4Text.h"
#include "app/LocalTime.h"
#include "app/PathParts.h"
#include "app/StringCatalogue.h"
#include "cli/FirmwareChart.h"
#include "cli/NaturalVersionOrder.h"
#include "cli/RowView.h"
#include "devices/TaskStatus.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <strings.h>

namespace quillon::cli {
namespace {

// Compact type and fixed-width tables, so six columns fit the A4 width and long texts wrap
// inside their cell; rows never split across pages and table heads repeat on each page.
const char* const kStyle = R"(
@page { size: A4; margin: 14mm 12mm 16mm 12mm; }
* { box-sizing: border-box; }
html { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font: 9pt/1.35 "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #1d1d1d;
       max-width: 186mm; margin: 0 auto; padding: 8mm 0; }
@media print { body { max-width: none; padding: 0; } }
h1 { font-size: 15pt; margin: 0 0 2mm; }
h2 { font-size: 11.5pt; margin: 6mm 0 2mm; padding-bottom: 0.6mm; border-bottom: 0.4mm solid #3b6ea5;
     break-after: avoid; page-break-after: avoid; }
h3 { font-size: 9.5pt; margin: 4mm 0 1.2mm; break-after: avoid; page-break-after: avoid; overflow-wrap: anywhere; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 0.6mm 4mm; margin: 0; }
dl.facts dt { font-weight: bold; }
dl.facts dd { margin: 0; overflow-wrap: anywhere; }
p { margin: 1mm 0; }
table { width: 100%; border-collapse: collapse; table-layout: fixed; }
thead { display: table-header-group; }
tr { break-inside: avoid; page-break-inside: avoid; }
th, td { text-align: left; vertical-align: top; padding: 0.7mm 1.2mm; font-size: 7.8pt;
         border-bottom: 0.2mm solid #cfcfcf; overflow-wrap: anywhere; word-break: break-word; }
th { background: #e6edf5; }
td.number, th.number { text-align: right; }
col.address { width: 15%; } col.mac { width: 17%; } col.serial { width: 15%; }
col.name { width: 19%; } col.firmware { width: 19%; } col.status { width: 15%; }
col.model { width: 19%; } col.why { width: 34%; }
col.count { width: 12%; } col.versions { width: 12%; } col.newest { width: 33%; }
tr.channel td { color: #555; background: #f7f7f7; }
tr.channel td.address { padding-left: 5mm; }
tr.blocked td { color: #8a8a8a; }
.outdated, tr td.outdated { color: #a34a00; font-weight: bold; }
.failure, tr td.failure { color: #b00000; }
.mark { display: inline-block; font-size: 6.5pt; font-weight: bold; padding: 0 0.8mm; margin-left: 0.8mm;
        border: 0.2mm solid currentColor; border-radius: 0.8mm; white-space: nowrap; }
section.attention table { border-left: 0.8mm solid #b00000; }
.calm { color: #2e6b30; }
figure { margin: 0 0 3mm; break-inside: avoid; page-break-inside: avoid; }
figcaption { font-weight: bold; margin-bottom: 0.6mm; overflow-wrap: anywhere; }
svg.chart { display: block; width: 100%; height: auto; }
.legend span { margin-right: 4mm; white-space: nowrap; }
.swatch { display: inline-block; width: 3mm; height: 2.4mm; margin-right: 1mm; vertical-align: baseline; }
.swatch.newest { background: #3b6ea5; } .swatch.outdated { background: #e08a00; }
footer { break-before: avoid; margin-top: 6mm; padding-top: 1mm; border-top: 0.2mm solid #cfcfcf; font-size: 7.5pt; color: #666; }
)";

// A device row of the list with the channel rows that follow it.
struct Device
{
    // Points into the SiteList's rows, so that list must outlive every Device.
    const SiteRow* row = nullptr;
    // The channel rows that followed the device row in the list, in list order.
    std::vector<const SiteRow*> channels;
};

// Why a device needs attention, in the order the reasons are found.
struct Concern
{
    // Points into the vector DevicesOf returned, which must stay unchanged while concerns are in
    // use.
    const Device* device = nullptr;
    // One text per finding, each written as a full sentence ready for the page.
    std::vector<std::string> reasons;
};

std::vector<Device> DevicesOf(const SiteList& site)
{
    // A channel row joins the most recent device row. A channel row that comes before any device
    // becomes a device of its own.
    std::vector<Device> devices;
    for (const SiteRow& row : site.rows) {
        if (row.channel != 0 && !devices.empty())
            devices.back().channels.push_back(&row);
        else
            devices.push_back({&row, {}});
    }
    return devices;
}

std::string ModelName(const SiteRow& row)
{
    // Devices without a model all gather in one group under this text.
    return row.model.empty() ? "Model not reported" : row.model;
}

// Addresses in numeric order; a text that is no address after every address.
bool AddressBefore(const std::string& a, const std::string& b)
{
    // If both texts parse as addresses, numeric order decides, so an address ending .9 comes
    // before one ending .10, though text order would put it after. If only one parses, it goes
    // first. If they are equal or neither parses, natural text order decides.
    const std::optional<std::uint32_t> x = ParseAddress(a), y = ParseAddress(b);
    if (x && y && *x != *y)
        return *x < *y;
    if (x.has_value() != y.has_value())
        return x.has_value();
    return CompareVersionsNaturally(a, b) < 0;
}

struct NaturalLess
{
    // Orders map keys by CompareVersionsNaturally, so models and addresses that hold numbers sort
    // by those numbers, not by raw characters.
    bool operator()(const std::string& a, const std::string& b) const
    {
        return CompareVersionsNaturally(a, b) < 0;
    }
};

using ModelGroups = std::map<std::string, std::vector<const Device*>, NaturalLess>;

ModelGroups GroupedByModel(const std::vector<Device>& devices)
{
    ModelGroups groups;
    // Each device goes into exactly one group, keyed by its model text or the placeholder.
    for (const Device& device : devices)
        groups[ModelName(*device.row)].push_back(&device);
    for (auto& [model, members] : groups) {
        // stable_sort keeps list order among devices whose addresses compare equal, such as a
        // repeated address.
        std::stable_sort(members.begin(), members.end(), [](const Device* a, const Device* b) {
            return AddressBefore(a->row->address, b->row->address);
        });
    }
    return groups;
}

std::map<std::string, ModelFirmware> FirmwareByModel(const ModelGroups& groups)
{
    std::map<std::string, ModelFirmware> firmware;
    for (const auto& [model, members] : groups) {
        std::vector<std::string> versions;
        // Each member contributes one entry, so empty and repeated versions are passed on to
        // ModelFirmwareOf as they stand.
        for (const Device* device : members)
            versions.push_back(device->row->firmware);
        firmware.emplace(model, ModelFirmwareOf(model, versions));
    }
    return firmware;
}

bool SameMac(const std::string& a, const std::string& b)
{
    // MACs compare ignoring letter case, through POSIX strcasecmp, unlike the exact match
    // DiffSites uses.
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Devices (not channels) that share an address with a device of another MAC, by address.
std::map<std::string, std::vector<const Device*>, NaturalLess>
AddressConflicts(const std::vector<Device>& devices)
{
    std::map<std::string, std::vector<const Device*>, NaturalLess> byAddress;
    for (const Device& device : devices) {
        // Rows without an address cannot conflict and are left out.
        if (!device.row->address.empty())
            byAddress[device.row->address].push_back(&device);
    }
    // An address whose devices all share the first one's MAC is no conflict and is dropped, so a
    // lone device, or one device listed twice, never appears here.
    std::erase_if(byAddress, [](const auto& entry) {
        const std::vector<const Device*>& sharing = entry.second;
        return std::all_of(sharing.begin(), sharing.end(),
                           [&](const Device* d) { return SameMac(d->row->mac, sharing.front()->row->mac); });
    });
    return byAddress;
}

std::string OtherMacs(const Device& device, const std::vector<const Device*>& sharing)
{
    std::string macs;
    for (const Device* other : sharing) {
        // Each other row is named once, so two rows with the same other MAC name it twice. An
        // empty MAC is spelled out as words.
        if (!SameMac(other->row->mac, device.row->mac))
            macs += (macs.empty() ? "" : ", ") +
                    (other->row->mac.empty() ? "a device without MAC" : other->row->mac);
    }
    return macs;
}

std::vector<Concern> ConcernsOf(const std::vector<Device>& devices)
{
    std::vector<Concern> concerns;
    // at maps each device to its index in concerns. An index is kept, not a pointer, because
    // push_back may move the vector's elements.
    std::map<const Device*, std::size_t> at;
    const auto concernOf = [&](const Device& device) -> Concern& {
        const auto [found, added] = at.emplace(&device, concerns.size());
        if (added)
            concerns.push_back({&device, {}});
        // Callers use the reference at once, before any later push_back could invalidate it.
        return concerns[found->second];
    };
    std::set<const Device*> conflicting;
    // Conflicts come first, in natural address order, then blocked devices, then failures. So each
    // device's reasons read in that order, and concerns appear in the order their first reason was
    // found.
    for (const auto& [address, sharing] : AddressConflicts(devices)) {
        for (const Device* device : sharing) {
            conflicting.insert(device);
            concernOf(*device).reasons.push_back("Address conflict: " + address + " is also used by " +
                                                 OtherMacs(*device, sharing) + ".");
        }
    }
    for (const Device& device : devices) {
        // A blocked device that is in a conflict gets the reason that points to the conflict
        // already listed for it.
        if (device.row->blocked)
            concernOf(device).reasons.push_back(conflicting.contains(&device)
                                                    ? "Blocked by the address conflict: batch tasks other "
                                                      "than Change Network Address refuse it."
                                                    : "Blocked: its address conflicted or it could not be "
                                                      "reached during the search; batch tasks "
                                                      "other than Change Network Address refuse it.");
    }
    // Loaded in English so it can be compared with the English status texts of the rows.
    const std::string conflictStatus = LoadUiString(TaskStatus::AddressConflict, kLanguageEnglish);
    for (const Device& device : devices) {
        const SiteRow& row = *device.row;
        // A conflicting device whose failed status is just the address-conflict text is not listed
        // again as failed. Any other failure is listed.
        if (IsFailureStatus(row.status) && !(conflicting.contains(&device) && row.status == conflictStatus))
            concernOf(device).reasons.push_back("Failed: " + row.status + ".");
        for (const SiteRow* channel : device.channels) {
            // Channel failures are filed under their device, with the channel number.
            if (IsFailureStatus(channel->status))
                concernOf(device).reasons.push_back("Channel " + std::to_string(channel->channel) +
                                                    " failed: " + channel->status + ".");
        }
    }
    return concerns;
}

std::string ReportTime(std::time_t when)
{
    // %Z adds the name of the local time zone.
    return LocalTimeText(when, "%Y-%m-%d %H:%M:%S %Z");
}

std::string Plural(std::size_t count, const std::string& one, const std::string& many)
{
    // Only a count of exactly 1 takes the singular, so 0 reads as "0 devices".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Cell(const std::string& text, const std::string& cssClass = {})
{
    // The text is escaped, but the class is written as given, so it must come from code and never
    // from a list.
    return (cssClass.empty() ? "<td>" : "<td class=\"" + cssClass + "\">") + HtmlText(text) + "</td>";
}

std::string Head(const std::string& title, const SiteList& site, std::time_t generatedAt)
{
    // A list without a search time, and a live list with no source file, get fixed words instead.
    const std::string searched = site.searchedAt ? ReportTime(*site.searchedAt) : "not recorded";
    const std::string source = site.source.empty() ? "live search" : "saved list " + FileNameOf(site.source);
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           // Nothing may run or load: the texts come from the network.
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
           "'unsafe-inline'\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           HtmlText(title + " \u2014 " + searched) + "</title>\n<style>" + kStyle +
           "</style>\n</head>\n<body>\n<header>\n<h1>" + HtmlText(title) +
           "</h1>\n<dl class=\"facts\">\n<dt>Searched</dt><dd>" + HtmlText(searched) +
           "</dd>\n<dt>Adapter</dt><dd>" + HtmlText(site.adapter.empty() ? "not recorded" : site.adapter) +
           "</dd>\n<dt>Source</dt><dd>" + HtmlText(source) + "</dd>\n<dt>Generated</dt><dd>" +
           HtmlText(ReportTime(generatedAt)) + "</dd>\n</dl>\n</header>\n";
}

std::size_t OutdatedDevices(const ModelGroups& groups, const std::map<std::string, ModelFirmware>& firmware)
{
    // Sums, over every model, the devices whose firmware that model's ModelFirmware::Outdated
    // flags.
    std::size_t outdated = 0;
    for (const auto& [model, members] : groups) {
        for (const Device* device : members)
            outdated += firmware.at(model).Outdated(device->row->firmware) ? 1 : 0;
    }
    return outdated;
}

std::string Summary(const std::vector<Device>& devices, const ModelGroups& groups,
                    const std::map<std::string, ModelFirmware>& firmware, std::size_t concerns)
{
    std::size_t channels = 0;
    for (const Device& device : devices)
        channels += device.channels.size();
    // The whole sentence is built first and escaped once.
    std::string html =
        "<section class=\"summary\">\n<h2>Summary</h2>\n<p>" +
        HtmlText(Plural(devices.size(), "device", "devices") + " with " +
                 Plural(channels, "channel", "channels") + ", " + Plural(groups.size(), "model", "models") +
                 "; " + Plural(concerns, "device needs", "devices need") + " attention; " +
                 Plural(OutdatedDevices(groups, firmware), "device runs", "devices run") +
                 " older firmware than the newest of its model.") +
        "</p>\n";
    // With no devices there are no models, and the model table is left out.
    if (groups.empty())
        return html + "</section>\n";
    html += "<table class=\"models\">\n<colgroup><col class=\"model\"><col class=\"count\"><col "
            "class=\"versions\"><col class=\"newest\"><col class=\"count\"></colgroup>\n"
            "<thead><tr><th>Model</th><th class=\"number\">Devices</th><th class=\"number\">Firmware "
            "versions</th><th>Newest firmware</th><th class=\"number\">Outdated</th></tr></thead>\n<tbody>\n";
    for (const auto& [model, members] : groups) {
        const ModelFirmware& versions = firmware.at(model);
        std::size_t outdated = 0;
        // Recounted per model so each table row shows its own outdated count.
        for (const Device* device : members)
            outdated += versions.Outdated(device->row->firmware) ? 1 : 0;
        // A count above zero adds the outdated class to its cell.
        html += "<tr>" + Cell(model) + Cell(std::to_string(members.size()), "number") +
                Cell(std::to_string(versions.versions.size()), "number") +
                Cell(versions.Newest().empty() ? "not reported" : versions.Newest()) +
                Cell(std::to_string(outdated), outdated ? "number outdated" : "number") + "</tr>\n";
    }
    return html + "</tbody>\n</table>\n</section>\n";
}

std::string AttentionSection(const std::vector<Concern>& concerns)
{
    std::string html = "<section class=\"attention\">\n<h2>Needs attention</h2>\n";
    // An empty list of concerns still prints the section, with a line saying nothing was found.
    if (concerns.empty())
        return html +
               "<p class=\"calm\">Nothing: no address conflict, no blocked device, no failed status.</p>\n"
               "</section>\n";
    html +=
        "<table>\n<colgroup><col class=\"address\"><col class=\"mac\"><col class=\"model\"><col "
        "class=\"name\"><col class=\"why\"></colgroup>\n<thead><tr><th>Address</th><th>MAC</th><th>Model</"
        "th><th>Name</th><th>Why</th></tr></thead>\n<tbody>\n";
    for (const Concern& concern : concerns) {
        const SiteRow& row = *concern.device->row;
        std::string why;
        for (const std::string& reason : concern.reasons)
            why += (why.empty() ? "" : "<br>") + HtmlText(reason);
        html += "<tr class=\"concern\">" + Cell(row.address) + Cell(row.mac) + Cell(ModelName(row)) +
                Cell(row.cameraName) + "<td class=\"failure\">" + why + "</td></tr>\n";
    }
    return html + "</tbody>\n</table>\n</section>\n";
}

std::string FirmwareSection(const std::map<std::string, ModelFirmware>& firmware, const ModelGroups& groups)
{
    std::string html = "<section class=\"firmware\">\n<h2>Firmware versions</h2>\n"
                       "<p class=\"legend\"><span><span class=\"swatch newest\"></span>"
                       "newest version of the model</span><span><span class=\"swatch outdated\">"
                       "</span>older version: the device is outdated</span></p>\n";
    // One figure per model, in the same natural order as the other sections.
    for (const auto& [model, members] : groups) {
        html += "<figure>\n<figcaption>" +
                HtmlText(model + " \u2014 " + Plural(members.size(), "device", "devices")) +
                "</figcaption>\n" + FirmwareChartSvg(firmware.at(model)) + "\n</figure>\n";
    }
    return html + "</section>\n";
}

std::string StatusCell(const SiteRow& row)
{
    // Failed statuses get the failure class. Other statuses, and empty ones, get a plain cell.
    return Cell(row.status, IsFailureStatus(row.status) ? "failure" : "");
}

std::string DeviceRow(const Device& device, const ModelFirmware& firmware)
{
    const SiteRow& row = *device.row;
    // Outdated is judged against the device's own model only.
    const bool outdated = firmware.Outdated(row.firmware);
    const std::string firmwareCell = outdated ? "<td class=\"outdated\">" + HtmlText(row.firmware) +
                                                    "<span class=\"mark\">outdated</span></td>"
                                              : Cell(row.firmware);
    // Blocked devices add the blocked class, which greys the row through the style sheet.
    std::string html = "<tr class=\"device" + std::string(row.blocked ? " blocked" : "") + "\">" +
                       Cell(row.address, "address") + Cell(row.mac, "mac") + Cell(row.serial) +
                       Cell(row.cameraName) + firmwareCell + StatusCell(row) + "</tr>\n";
    for (const SiteRow* channel : device.channels) {
        std::string label = "channel " + std::to_string(channel->channel);
        // A channel's address is shown only when it differs from its device's address.
        if (channel->address != row.address)
            label += " \u00b7 " + channel->address;
        // The MAC is the device's: said once, on the device's row.
        html += "<tr class=\"channel\">" + Cell(label, "address") + "<td></td>" + Cell(channel->serial) +
                Cell(channel->cameraName) + Cell(channel->firmware) + StatusCell(*channel) + "</tr>\n";
    }
    return html;
}

std::string DevicesSection(const ModelGroups& groups, const std::map<std::string, ModelFirmware>& firmware)
{
    std::string html = "<section class=\"devices\">\n<h2>Devices by model</h2>\n";
    // With no devices, a single line replaces the per-model tables.
    if (groups.empty())
        return html + "<p>The search found no device.</p>\n</section>\n";
    for (const auto& [model, members] : groups) {
        html +=
            "<h3>" + HtmlText(model + " \u2014 " + Plural(members.size(), "device", "devices")) +
            "</h3>\n<table>\n<colgroup><col class=\"address\"><col class=\"mac\"><col class=\"serial\"><col "
            "class=\"name\"><col class=\"firmware\"><col class=\"status\"></colgroup>\n"
            "<thead><tr><th>Address</th><th>MAC</th><th>Serial</th><th>Name</th><th>Firmware</th>"
            "<th>Status</th></tr></thead>\n<tbody>\n";
        for (const Device* device : members)
            html += DeviceRow(*device, firmware.at(model));
        html += "</tbody>\n</table>\n";
    }
    return html + "</section>\n";
}

} // namespace

std::string SiteReportHtml(const SiteList& site, std::time_t generatedAt)
{
    // Each step builds on the one before. Groups point into devices, and firmware is keyed by the
    // groups' model names, so devices must live until the page is built.
    const std::vector<Device> devices = DevicesOf(site);
    const ModelGroups groups = GroupedByModel(devices);
    const std::map<std::string, ModelFirmware> firmware = FirmwareByModel(groups);
    const std::vector<Concern> concerns = ConcernsOf(devices);
    // The sections follow in this order, each closing its own tags, and the footer shows the
    // program version.
    return Head("Tarvex Quillon site report", site, generatedAt) +
           Summary(devices, groups, firmware, concerns.size()) + AttentionSection(concerns) +
           FirmwareSection(firmware, groups) + DevicesSection(groups, firmware) + "<footer>quillon-cli " +
           HtmlText(VersionNumber()) + "</footer>\n</body>\n</html>\n";
}

} // namespace quillon::cli
