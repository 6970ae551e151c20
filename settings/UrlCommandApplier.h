#pragma once
// The URL page on a device: the typed commands, sent to the chosen CGI as they are.
#include "settings/SettingsRequests.h"
#include "settings/SettingsTask.h"
#include "settings/UrlCommandSettings.h"

#include <string>

namespace quillon {

// "/cgi-bin/cmd/system?<commands>" ("encoder" for any cgiIndex but 0). The commands keep
// their '&' and '=' (they are commands, not one value); only bytes that cannot stand in a
// request line are percent-encoded.
std::string UrlCommandTarget(const UrlCommandSettings& block);

// 0, or TaskStatus::UrlCommandFailed.
int ApplyUrlCommand(const SettingsTask& task, SettingsRequests& requests);

} // namespace quillon
