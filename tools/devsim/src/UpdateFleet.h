#pragma once

#include "UpdateBehaviour.h"

#include <nlohmann/json.hpp>
#include <string>

namespace devsim {

// Reads a device's "update" object: "form_action", "file_field", "submit_field", "page",
// "fault" ("none", "refuse", "silent", "error", "wrong_version", "never_back"),
// "version_after", "isp_resource", "isp_hardware", "config" (a text, or an array of texts:
// the device's, then each channel's). Throws FleetError naming `where` and the field.
UpdateBehaviour ParseUpdateBehaviour(const nlohmann::json& value, const std::string& where);

} // namespace devsim
