#pragma once
#include "cli/CliSession.h"
#include "devices/DeviceRecord.h"
#include "firmware/UpgradeChoice.h"

#include <set>

namespace quillon::cli {

// Uploads the chosen files to the ticked devices but the skipped ones, each device's progress
// on standard error; the batch's exit status.
int RunUploads(CliSession& session, const UpgradeHandover& handover, const std::set<DeviceKey>& skipped = {});

} // namespace quillon::cli
