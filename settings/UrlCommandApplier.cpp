/*
 * Sends the URL page's commands as one CGI request.
 */
#include "settings/UrlCommandApplier.h"

#include "cgi/CgiUrl.h"
#include "devices/TaskStatus.h"

namespace quillon {

std::string UrlCommandTarget(const UrlCommandSettings& block)
{
    // Any cgiIndex other than 0 picks the encoder path, and 0 picks system.
    return std::string("/cgi-bin/cmd/") + (block.cgiIndex != 0 ? "encoder" : "system") + "?" +
           RequestLineText(block.commands);
}

int ApplyUrlCommand(const SettingsTask& task, SettingsRequests& requests)
{
    // Any reply result above 0 counts as success.
    return requests.Get(UrlCommandTarget(task.urlCommand)).result > 0 ? 0 : TaskStatus::UrlCommandFailed;
}

} // namespace quillon
