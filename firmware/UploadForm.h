#pragma once
// A device's own upload form, read from its upgrade page: where the file is posted and the
// names of the form's file and submit fields.
#include "app/Clock.h"
#include "cgi/HttpGet.h"

#include <string>
#include <string_view>

namespace quillon {

struct UploadForm
{
    std::string targetPath; // "/cgi-bin/" + the form's action
    std::string fileField;
    std::string submitField;
};

// The form as the first 2047 bytes of a page give it. A page without an action is posted
// to "/cgi-bin/" alone.
UploadForm ParseUploadForm(std::string_view page);

// Fetches the upgrade page; 508 with the form filled, or 527 when the page does not come or
// lacks the file or submit field name.
int ReadUploadForm(const DeviceAccess& access, const std::string& address, const std::string& pagePath,
                   UploadForm& form, Clock& clock);

} // namespace quillon
