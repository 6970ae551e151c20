#pragma once
// The record of a site an installer hands the customer: what one search found, as a single
// HTML page that needs nothing beside it (inline style and SVG, no script, no outside
// resource) and prints on A4. Every device text is escaped: the network supplies it.
#include "cli/SiteList.h"

#include <ctime>
#include <string>

namespace quillon::cli {

// Top to bottom: title with the search's time, adapter and source, and when the page was
// made; a summary; what needs attention (address conflicts, blocked devices, failed
// statuses) with why; a chart of firmware versions per model; the devices grouped by model,
// sorted by address, channels under their device, outdated firmware marked; the tool's version.
std::string SiteReportHtml(const SiteList& site, std::time_t generatedAt);

} // namespace quillon::cli
