/*
 * Lists the host's non-loopback interfaces as JSON, CSV or a text table. LinesOf first flattens
 * each interface into rows, so all three formats print the same rows in the same order. Only the
 * table shows empty cells as "-".
 */
#include "cli/AdapterOutput.h"

#include "app/CsvField.h"
#include "cli/TextTable.h"

#include <nlohmann/json.hpp>

namespace quillon::cli {
namespace {

struct AdapterLine
{
    std::string address, netmask, interfaceName, state;
};

// Example: eth0, up with two addresses, gives two rows; wlan0, down with none, gives one row with
// empty address and netmask, and the loop after it adds nothing.
std::vector<AdapterLine> LinesOf(const std::vector<NetworkInterface>& interfaces)
{
    std::vector<AdapterLine> lines;
    for (const NetworkInterface& networkInterface : interfaces) {
        if (networkInterface.loopback)
            continue; // the window's adapter selector leaves it out too
        const std::string state = networkInterface.up ? "up" : "down";
        if (networkInterface.addresses.empty())
            lines.push_back({"", "", networkInterface.name, state});
        for (const AdapterAddress& adapter : networkInterface.addresses)
            lines.push_back({adapter.address, adapter.netmask, networkInterface.name, state});
    }
    return lines;
}

} // namespace

void PrintAdapters(std::ostream& out, const std::vector<NetworkInterface>& interfaces, OutputFormat format)
{
    const std::vector<AdapterLine> lines = LinesOf(interfaces);
    switch (format) {
    case OutputFormat::Json: {
        nlohmann::json adapters = nlohmann::json::array();
        for (const AdapterLine& line : lines)
            adapters.push_back({{"address", line.address},
                                {"netmask", line.netmask},
                                {"interface", line.interfaceName},
                                {"state", line.state}});
        // The array goes under "adapters", so with no interfaces the output is still an object,
        // with an empty array.
        out << nlohmann::json{{"adapters", adapters}}.dump(2) << '\n';
        break;
    }
    case OutputFormat::Csv:
        out << "address,netmask,interface,state\n";
        for (const AdapterLine& line : lines)
            out << CsvLine({line.address, line.netmask, line.interfaceName, line.state});
        break;
    case OutputFormat::Table: {
        std::vector<std::vector<std::string>> table = {{"Address", "Netmask", "Interface", "State"}};
        for (const AdapterLine& line : lines)
            table.push_back({line.address.empty() ? "-" : line.address,
                             line.netmask.empty() ? "-" : line.netmask, line.interfaceName, line.state});
        PrintTextTable(out, table);
        break;
    }
    }
}

} // namespace quillon::cli
