#pragma once
// A fleet of `count` plain cameras in 10.<subnet>.0.0/16 for benchmarks: addresses from
// 10.<subnet>.1.2 on (10.<subnet>.0.1 is left for the host), MACs 00:1A:2B:<subnet>:..,
// serial numbers SN100000 on.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace quillon::testing {

inline nlohmann::json CameraFleet(int count, int subnet)
{
    nlohmann::json devices = nlohmann::json::array();
    const std::string prefix = "10." + std::to_string(subnet) + ".";
    for (int n = 0; n < count; ++n) {
        char mac[18];
        std::snprintf(mac, sizeof mac, "00:1A:2B:%02X:%02X:%02X", subnet & 0xFF, n >> 8 & 0xFF, n & 0xFF);
        devices.push_back(
            {{"kind", "camera"},
             {"address", prefix + std::to_string(n / 250 + 1) + "." + std::to_string(n % 250 + 2)},
             {"netmask", "255.255.0.0"},
             {"mac", mac},
             {"firmware", "R2K-T7Q-K3-V2.1.4"},
             {"model", "IPC-2100"},
             {"serial1", "S"},
             {"serial2", "SN" + std::to_string(100000 + n)},
             {"name", "Camera " + std::to_string(n)},
             {"multicast", "239.0.0.1"}});
    }
    return {{"devices", devices}};
}

inline std::string HostAddressOf(int subnet)
{
    return "10." + std::to_string(subnet) + ".0.1/16";
}

} // namespace quillon::testing
