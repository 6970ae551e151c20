#pragma once

#include "Device.h"

#include <string>
#include <vector>

namespace devsim {

// What the update CGI changes while devsim runs: the configuration texts (the device's, then
// one per channel of an encoder) and the update word of the upgrade page served last, which
// tells what the next upload is.
struct UpdateState
{
    std::vector<std::string> config;
    std::string pageWord;
};

UpdateState InitialUpdateState(const Device& device);

} // namespace devsim
