#pragma once
// The firmware versions that the devices of one model run, drawn as an inline SVG bar chart:
// one bar per version with its number of devices, the newest version marked and the older
// ones in a warning colour, so outdated devices stand out on screen and on paper.
#include <string>
#include <vector>

namespace quillon::cli {

struct VersionCount
{
    std::string version; // empty: the device did not report one
    int devices = 0;
};

struct ModelFirmware
{
    std::string model;
    std::vector<VersionCount> versions; // newest first, the unreported version last

    // The newest version a device of the model reported; empty when none did.
    const std::string& Newest() const;
    // Whether a device's version is older than the newest of its model.
    bool Outdated(const std::string& version) const;
};

// Counts the versions of one model's devices and orders them newest first.
ModelFirmware ModelFirmwareOf(const std::string& model, const std::vector<std::string>& deviceVersions);

// The chart as an <svg> element to put into an HTML page; every text in it is escaped.
std::string FirmwareChartSvg(const ModelFirmware& firmware);

} // namespace quillon::cli
