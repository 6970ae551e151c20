#pragma once

#include "Device.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace devsim {

// A fleet file that cannot be used. The message names the place: "device 3: field "mac": ...",
// "defaults: field ...", or the file itself.
class FleetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum class SpreadMode
{
    Even,
    Random
};

struct Fleet
{
    std::vector<Device> devices;
    // Answers to one request are spread over this window on top of each device's own delay, so
    // a large fleet does not answer in the same microsecond.
    uint32_t answerSpreadMs = 0;
    SpreadMode spreadMode = SpreadMode::Even;
};

// An address to put on the interface once, however many devices share it.
struct InterfaceAddress
{
    uint32_t address;
    int prefixLength;
};

Fleet ParseFleet(const std::string& jsonText);
Fleet LoadFleet(const std::string& path); // the file name is added to the message of a FleetError

// The distinct addresses of the switched-on devices, in fleet order: what goes on the interface.
std::vector<InterfaceAddress> DistinctAddresses(const Fleet& fleet);

} // namespace devsim
