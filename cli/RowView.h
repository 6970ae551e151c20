#pragma once
#include "devices/DeviceList.h"

#include <string>

namespace quillon::cli {

// One row of the list as scripts see it; a field the row does not have is the empty text.
struct RowView
{
    DeviceKey key = 0;
    const DeviceRecord* record = nullptr;
    bool isChannel = false;
    int channel = 0;
    std::string address, serial, cameraName, mac, firmware, model, multicast, status;
};

RowView ViewOf(const DeviceList& list, DeviceKey key);

// The row's status in English, whatever the window's language: scripts read it.
std::string EnglishStatus(const DeviceRecord& record);

// Whether an English status text (as EnglishStatus gives it, or a saved list holds it) says a
// failure: the text of a failure id and of no success id. The two "added manually" statuses
// read alike, so that text counts as no failure.
bool IsFailureStatus(const std::string& englishStatus);

} // namespace quillon::cli
