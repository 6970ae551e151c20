#pragma once
// The indexes the main window keeps beside the list. They belong to the user-interface thread.
#include "app/DeviceText.h"
#include "devices/DeviceRecord.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillon {

struct AddressEntry
{
    std::string mac;
    DeviceKey key;
};

// Address text (a device row) or channel label (a channel row) to (MAC text or channel MAC
// label, row). Entries under one text keep the order in which they were entered.
using AddressIndex = std::multimap<std::string, AddressEntry, Utf16Less>;

// Address text to MAC text of the devices added by hand.
using ManualDeviceTable = std::map<std::string, std::string, Utf16Less>;

// One MAC text for every report merged, duplicates included.
using SeenMacList = std::vector<std::string>;

// Addresses whose web page is opened with the credentials in the URL.
using UrlLoginSet = std::set<std::string, Utf16Less>;

} // namespace quillon
