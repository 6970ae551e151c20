/*
 * Turns a device's "update" JSON object into an UpdateBehaviour and throws FleetError naming the
 * caller's `where` and the field on bad input. ParseUpdateBehaviour first rejects any key not in
 * kFields. It then reads each text field through Text, which keeps the UpdateBehaviour default or
 * the given fallback when the key is absent, and maps the fault name through Fault.
 */
#include "UpdateFleet.h"

#include "Fleet.h"

#include <initializer_list>
#include <string_view>
#include <utility>

namespace devsim {
namespace {

using json = nlohmann::json;

// Must list the same keys as the unknown-field error text and as those read below; a key that is
// read but missing here could never be given.
constexpr std::string_view kFields[] = {"form_action",   "file_field",   "submit_field", "page",  "fault",
                                        "version_after", "isp_resource", "isp_hardware", "config"};

std::string Text(const json& object, const char* name, const std::string& fallback, const std::string& where)
{
    const auto it = object.find(name);
    if (it == object.end())
        return fallback;
    if (!it->is_string())
        throw FleetError(where + ": field \"update\"." + name + ": expected a string, got " + it->dump());
    return it->get<std::string>();
}

UploadFault Fault(const std::string& text, const std::string& where)
{
    // Names are matched exactly and case-sensitively, so "Refuse" is rejected.
    static const std::pair<const char*, UploadFault> kFaults[] = {
        {"none", UploadFault::None},
        {"refuse", UploadFault::Refuse},
        {"silent", UploadFault::Silent},
        {"error", UploadFault::Error},
        {"wrong_version", UploadFault::WrongVersion},
        {"never_back", UploadFault::NeverBack}};
    for (const auto& [name, fault] : kFaults)
        if (text == name)
            return fault;
    throw FleetError(where +
                     ": field \"update\".fault: expected \"none\", \"refuse\", \"silent\", \"error\", "
                     "\"wrong_version\" or \"never_back\", got \"" +
                     text + "\"");
}

} // namespace

UpdateBehaviour ParseUpdateBehaviour(const json& value, const std::string& where)
{
    if (!value.is_object())
        throw FleetError(where + ": field \"update\": expected an object, got " + value.dump());
    // Runs before any value is read, so a misspelt key is reported even when other fields also
    // have the wrong type.
    for (auto it = value.begin(); it != value.end(); ++it) {
        bool known = false;
        for (const std::string_view field : kFields)
            known = known || it.key() == field;
        if (!known)
            throw FleetError(where + ": field \"update\": unknown field \"" + it.key() +
                             "\" (known: form_action, file_field, submit_field, page, fault, version_after, "
                             "isp_resource, isp_hardware, config)");
    }
    UpdateBehaviour behaviour;
    behaviour.formAction = Text(value, "form_action", behaviour.formAction, where);
    behaviour.fileField = Text(value, "file_field", behaviour.fileField, where);
    behaviour.submitField = Text(value, "submit_field", behaviour.submitField, where);
    // Set on presence alone, so even "page": "" replaces the built-in form with an empty page.
    if (value.contains("page"))
        behaviour.page = Text(value, "page", "", where);
    // An absent fault reads as "none".
    behaviour.fault = Fault(Text(value, "fault", "none", where), where);
    behaviour.versionAfter = Text(value, "version_after", "", where);
    behaviour.ispResource = Text(value, "isp_resource", "", where);
    behaviour.ispHardware = Text(value, "isp_hardware", "", where);
    if (const auto config = value.find("config"); config != value.end()) {
        // A single text becomes only the device's entry. An empty array leaves config empty, so
        // InitialUpdateState builds the device's text from its facts.
        if (config->is_string()) {
            behaviour.config = {config->get<std::string>()};
        } else if (config->is_array()) {
            for (const json& text : *config) {
                if (!text.is_string())
                    throw FleetError(where + ": field \"update\".config: expected texts, got " + text.dump());
                behaviour.config.push_back(text.get<std::string>());
            }
        } else {
            throw FleetError(where + ": field \"update\".config: expected a text or an array of texts");
        }
    }
    return behaviour;
}

} // namespace devsim
