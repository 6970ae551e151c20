#pragma once
// Reset and save & reboot: one worker per ticked device sends the command, waits for the
// device to restart and polls it until it answers again.
#include "app/Clock.h"
#include "cgi/HttpGet.h"
#include "devices/DeviceRecord.h"
#include "tasks/StatusSink.h"

#include <string>

namespace quillon {

enum class RebootVariant { Reset, SaveReboot };

// One worker's own parameters, copied from the list before the worker starts.
struct RebootTask
{
    DeviceKey key = 0;
    std::string address;
    std::string path;
    int successStatus = 0;
    int failureStatus = 0;
};

RebootTask MakeRebootTask(RebootVariant variant, DeviceKey key, const std::string& address);

// The confirmation text and title, and the text shown while the workers run.
struct RebootTexts
{
    int question;
    int title;
    int wait;
};
RebootTexts TextsOf(RebootVariant variant);

void RebootWorker(const RebootTask& task, const DeviceAccess& access, StatusSink& status, Clock& clock);

} // namespace quillon
