#pragma once

#include "CgiStore.h"
#include "Device.h"

#include <optional>
#include <string>
#include <vector>

namespace devsim {

// What the device settings of the tool meet on a device: the values a device takes for its
// date, video, audio and motion keys (anything else it refuses), its date command dialect, and
// capability queries answered "Error" while the device is busy.

// The keys of the dialect the device does not speak, to be taken away from its store:
// DATE_CONFIG for the older dialect, the DATE_TYPE family for the current one.
std::vector<CgiSeed> DateDialectSeeds(DateDialect dialect);

// Why the device refuses to set `key` to `value` on `channel`; none when it takes it. Keys
// without rules take any value.
std::optional<std::string> RefusedSetting(const Device& device, const CgiStore& store, int channel,
                                          const std::string& key, const std::string& value);

// True when a bare query of `key` is to be answered "Error": a capability query while the
// device still has busy answers left (each one counts down).
bool AnswerCapabilityBusy(const std::string& key, uint32_t& busyAnswersLeft);

} // namespace devsim
