#pragma once
#include "devices/DeviceListOwner.h"

#include <ostream>
#include <string>
#include <vector>

namespace quillon::cli {

enum class OutputFormat
{
    Table,
    Csv,
    Json
};

// Prints the list in its row order, each device row followed by its channel rows. The files a
// command wrote come first, one path a line, or as "files" in the JSON object.
void PrintDeviceList(std::ostream& out, const DeviceListOwner& owner, const std::string& adapterAddress,
                     OutputFormat format, const std::vector<std::string>* files = nullptr);

} // namespace quillon::cli
