/*
 * Shows an address plan as a dry run, in table, CSV or JSON. The plan's parallel vectors are read
 * at the same index i, and the number of MACs sets the device count. PlanFields builds each
 * device's row once, and all three formats use it, so the column order is the same everywhere.
 */
#include "cli/PlanOutput.h"

#include "app/CsvField.h"
#include "cli/TextTable.h"

#include <nlohmann/json.hpp>

namespace quillon::cli {
namespace {

// One device's line: MAC, current address, new address, netmask, gateway. With DHCP the
// device takes what the DHCP server gives it, so the last three say so.
std::vector<std::string> PlanFields(const AddressFollowUpPlan& plan, std::size_t i)
{
    // Under DHCP the new-address column reads "DHCP", and netmask and gateway stay empty.
    if (plan.dynamic)
        return {plan.macs[i], plan.currentAddresses[i], "DHCP", "", ""};
    return {plan.macs[i], plan.currentAddresses[i], plan.newAddresses[i], plan.netmask, plan.gateway};
}

} // namespace

void PrintAddressPlan(std::ostream& out, const AddressFollowUpPlan& plan, OutputFormat format)
{
    const std::size_t count = plan.macs.size();
    switch (format) {
    case OutputFormat::Json: {
        nlohmann::json devices = nlohmann::json::array();
        for (std::size_t i = 0; i < count; ++i) {
            const std::vector<std::string> fields = PlanFields(plan, i);
            devices.push_back({{"mac", fields[0]},
                               {"address", fields[1]},
                               {"new_address", plan.dynamic ? "" : fields[2]},
                               {"netmask", fields[3]},
                               {"gateway", fields[4]}});
        }
        const nlohmann::json document = {{"mode", plan.dynamic ? "dhcp" : "static"},
                                         {"adapter", plan.adapterAddress},
                                         {"sent", false},
                                         {"devices", devices}};
        out << document.dump(2) << '\n';
        break;
    }
    case OutputFormat::Csv:
        out << CsvLine({"mac", "address", "new_address", "netmask", "gateway"});
        for (std::size_t i = 0; i < count; ++i)
            out << CsvLine(PlanFields(plan, i));
        break;
    case OutputFormat::Table: {
        std::vector<std::vector<std::string>> lines{{"MAC", "Address", "New address", "Netmask", "Gateway"}};
        for (std::size_t i = 0; i < count; ++i)
            lines.push_back(PlanFields(plan, i));
        PrintTextTable(out, lines);
        // The count line picks singular or plural; for example, 1 gives "1 device" and 3 gives "3
        // devices".
        out << count << (count == 1 ? " device" : " devices") << "; dry run, nothing was sent\n";
        break;
    }
    }
}

} // namespace quillon::cli
