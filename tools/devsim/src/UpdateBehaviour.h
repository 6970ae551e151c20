#pragma once

#include <optional>
#include <string>
#include <vector>

namespace devsim {

// What a device does with an upload, beyond doing it right. Everything but None is a fault
// for robustness tests.
enum class UploadFault
{
    None,
    Refuse,       // its web server stops with its upgrade page: the upload's connection is refused
    Silent,       // reads the whole upload, never answers
    Error,        // reads the whole upload, answers with an error text
    WrongVersion, // takes the upload, restarts and then reports another version than the file's
    NeverBack     // takes the upload, restarts and never comes back
};

// The fleet's "update" object of a device: its upgrade page's form, its upload faults, the
// ISP part versions beside "isp_firmware" and its configuration texts.
struct UpdateBehaviour
{
    std::string formAction = "upgrade.cgi";
    std::string fileField = "file1";
    std::string submitField = "submit";
    std::optional<std::string> page; // the whole upgrade page instead of the built-in form
    UploadFault fault = UploadFault::None;
    std::string versionAfter; // WrongVersion: reported afterwards (default: the old version)
    std::string ispResource;  // SYSTEM_LOG's "ISP Device Resource Version "; "" leaves it out
    std::string ispHardware;  // SYSTEM_LOG's "ISP Hardware Version "; "" leaves it out
    // CONFIG_GET's text: the device's (index 0), then one per channel of an encoder. Empty:
    // built from the device's facts.
    std::vector<std::string> config;
};

} // namespace devsim
