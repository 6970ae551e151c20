#pragma once
// The request targets of the devices' two CGI entry points: the command CGIs
// ("/cgi-bin/cmd/<cgi>?<commands>") and the update CGI that moves whole files.
#include "cgi/UserCredentials.h"

#include <string>
#include <string_view>

namespace quillon {

// The update word an update target ends with.
enum class UpdateKind
{
    Firmware = 0,
    IspImage = 1,
    IspFirmware = 2,
    IspDevice = 3,
    IspHardware = 4,
    ConfigSet = 5,
    ConfigGet = 6,
};

// User text as one field of a target's query: the bytes that would end the field, start a
// fragment, add a parameter or break the request line (control bytes, space, '#', '&', '%',
// '+') are percent-encoded; every other byte stays as it is.
std::string TargetFieldText(std::string_view text);

// Raw commands typed as a target's whole query ("A=1&B=2"): only the bytes that cannot stand
// in a request line at all (control bytes, space) or would start a fragment ('#') are
// percent-encoded, so '&', '=' and '%' keep their meaning.
std::string RequestLineText(std::string_view text);

// "FIRMWARE", "ISP_IMAGE", ...; empty for a value outside the table.
std::string UpdateWord(int kind);

// Channel 1 and up get "CHANNEL=n&" in front of the commands; 0 and -1 address the whole device.
std::string CgiCommandUrl(int channel, const std::string& cgi, const std::string& commands);

// The update target of a kind for the whole device, with the user's account and password.
std::string UpdateUrl(const UserCredentials& credentials, int kind);

// The configuration download of a channel (any channel other than 0 gets the prefix).
std::string ConfigGetUrl(const UserCredentials& credentials, int channel);

} // namespace quillon
