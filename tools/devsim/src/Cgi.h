#pragma once

#include "FleetState.h"

#include <string>
#include <string_view>

namespace devsim {

// The command CGIs as a device runs them: "/cgi-bin/cmd/system?..." and "/cgi-bin/cmd/encoder?...".
//
// The query is an optional channel prefix "CHANNEL=n&" and then command words separated by "&",
// taken as they are (nothing is percent-decoded: the tool escapes nothing). A bare word is a
// query, WORD=value a setting, and a few words are commands of the system CGI. The answer has
// one block per word, in order:
//   query of a setting       WORD='value'    (V2_MULTICAST_IP=value, without quotes; an indexed key
//                                             such as MOTION_CONFIG one line per entry)
//   setting                  WORD='value'    the value now held, as a query would answer it
//   SYSTEM_INFO              "Key = value" lines describing the device (or channel)
//   OEM_INFO                 OEM_MODEL_DESC=... and OEM_SERIAL_NUM=... lines
//   SYSTEM_LOG               log lines, among them "ISP Firmware Version ..."
//   CONFIG_RESET             CONFIG_RESET='OK'; settings and credentials back to factory, then a reboot
//   SAVE_REBOOT              SAVE_REBOOT='OK'; then a reboot
// If any word cannot be carried out (unknown word, read-only key, a command on the encoder CGI,
// a command given a value, a channel the device does not have, no word at all) nothing at all is
// done and the answer is one line starting "ERROR: ".
// Every line ends with a line feed alone.

enum class CgiAfter
{
    Nothing,
    Reboot,     // once the answer has gone out
    StopServing // the web server closes before the answer goes out (the device's http is now off)
};

struct CgiResult
{
    std::string body;
    CgiAfter after = CgiAfter::Nothing;
};

// cgiName: "system" or "encoder". Runs with the fleet lock held; a reset changes the device's
// account and password and its store.
CgiResult RunCgi(Device& device, DeviceRuntime& runtime, std::string_view cgiName, std::string_view query,
                 Scheduler::Clock::time_point now);

} // namespace devsim
