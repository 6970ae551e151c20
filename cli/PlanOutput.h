#pragma once
#include "address/AddressChange.h"
#include "cli/ListOutput.h"

#include <ostream>

namespace quillon::cli {

// An address plan as a dry run shows it: per device its MAC, current address and what it
// is to take (the new address, netmask and gateway, or DHCP), in the order of sending.
void PrintAddressPlan(std::ostream& out, const AddressFollowUpPlan& plan, OutputFormat format);

} // namespace quillon::cli
