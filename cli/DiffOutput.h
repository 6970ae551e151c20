#pragma once
#include "cli/ListOutput.h"
#include "cli/SiteDiff.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

namespace quillon::cli {

// The changes between two lists: a table with a summary line, CSV (one line per changed
// field; a new or gone row takes one line), or a JSON object naming both lists.
void PrintSiteChanges(std::ostream& out, const std::vector<SiteChange>& changes, const SiteList& before,
                      const SiteList& after, OutputFormat format);

// A row as JSON, with the names the device list's JSON uses.
nlohmann::json SiteRowJson(const SiteRow& row);

// A change as JSON: "change", "mac", "channel", "address", "fields" {name: {"old", "new"}},
// "before" and "after" (the rows, null when absent), "moved_onto" for a move.
nlohmann::json SiteChangeJson(const SiteChange& change);

} // namespace quillon::cli
