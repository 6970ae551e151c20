#pragma once
#include "devices/DeviceListOwner.h"

#include <ostream>
#include <string>

namespace quillon::cli {

enum class OutputFormat
{
    Table,
    Csv,
    Json
};

// Prints the list in its row order, each device row followed by its channel rows.
void PrintDeviceList(std::ostream& out, const DeviceListOwner& owner, const std::string& adapterAddress,
                     OutputFormat format);

} // namespace quillon::cli
