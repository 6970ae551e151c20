#pragma once
// A site as one search saw it: the rows of a search list, from the list just searched or
// read back from a file the program wrote (its CSV list of a search, in either mode, or the
// JSON of `search --format json`). What diff, watch and report compare and show.
#include "devices/DeviceListOwner.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace quillon::cli {

struct SiteRow
{
    std::string mac; // the device's MAC as it reports it
    int channel = 0; // 0: the device itself; n: its channel n (JSON and live lists only)
    std::string address, serial, cameraName, firmware, model, multicast;
    std::string status; // English status text; empty when none or unknown (CSV)
    bool blocked = false;
};

struct SiteList
{
    std::vector<SiteRow> rows;             // in list order, each device followed by its channels
    bool advanced = false;                 // names were asked for (Advanced Search)
    bool channelsRecorded = true;          // a CSV list holds device rows only
    std::string adapter;                   // the adapter searched from; empty when not recorded (CSV)
    std::optional<std::time_t> searchedAt; // when the search started, when known
    std::string source;                    // the file it was read from; empty for a live list
};

// The device and channel rows of the list as it stands.
SiteList SiteListOf(const DeviceListOwner& owner, const std::string& adapter, std::time_t searchedAt);

// Reads a search list the program wrote: a CSV search list (UTF-16, basic or advanced
// header; its name's stamp Quillon_YYMMDDhhmmss.csv gives the search time) or a JSON list.
// Throws a UsageError naming the file and what is wrong with it.
SiteList ReadSiteList(const std::string& path);
// The same from the file's bytes; `source` names the file in the list and in errors.
SiteList SiteListFromBytes(const std::string& bytes, const std::string& source);

} // namespace quillon::cli
