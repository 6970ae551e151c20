#pragma once

#include "Cgi.h"
#include "FleetState.h"

#include <string_view>

namespace devsim {

// The update CGI's GET side, "/cgi-bin/update?USER=u&PWD=p&[CHANNEL=n&]WORD" (the account and
// password percent-decoded, and checked like the HTTP credentials):
//   FIRMWARE, ISP_IMAGE, ISP_FIRMWARE, ISP_DEV, ISP_HARDWARE, CONFIG_SET
//                 the upgrade page: an HTML form whose action, file field and submit field
//                 come from the fleet's "update" object; the word is remembered for the upload
//   CONFIG_GET    the configuration text of the device or of channel n
// Anything else answers one line starting "ERROR: ". A device with the upload fault "refuse"
// turns its web server off with the page, so the upload's connection is refused. Runs with the
// fleet lock held.
CgiResult AnswerUpdatePage(Device& device, DeviceRuntime& runtime, std::string_view query);

} // namespace devsim
