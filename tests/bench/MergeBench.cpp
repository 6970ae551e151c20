// The cost of merging one report into a list that already holds N rows: a new device is
// placed by binary search on the serial number, a known one only has its cells updated.
#include "devices/DeviceListOwner.h"

#include <chrono>
#include <cstdio>

using namespace quillon;

namespace {

DeviceInfo CameraReport(int n)
{
    DeviceInfo info;
    info[DeviceInfo::Address] = "10." + std::to_string(n / 65536) + "." + std::to_string(n / 256 % 256) +
                                "." + std::to_string(n % 256);
    char mac[18];
    std::snprintf(mac, sizeof mac, "00:1A:2B:%02X:%02X:%02X", n >> 16 & 0xFF, n >> 8 & 0xFF, n & 0xFF);
    info[DeviceInfo::Mac] = mac;
    info[DeviceInfo::Firmware] = "R2K-T7Q-K3-V2.1.4";
    info[DeviceInfo::Model] = "IPC-2100";
    // Serials in an order unrelated to arrival, as on a real site.
    info[DeviceInfo::Serial] = "SN" + std::to_string((n * 7919) % 100003);
    info[DeviceInfo::Multicast] = "239.0.0.1";
    return info;
}

double MicrosecondsPerMerge(DeviceListOwner& owner, int first, int count)
{
    const auto start = std::chrono::steady_clock::now();
    for (int n = first; n < first + count; ++n)
        owner.MergeDeviceInfo(CameraReport(n), 0);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
           count;
}

} // namespace

int main()
{
    constexpr int kSample = 100;
    DeviceListOwner owner;
    owner.BeginSearch(false);
    int rows = 0;
    std::printf(
        "rows  new device (us/merge)  known device (us/merge)   target at 5000 rows: 20 us or less\n");
    for (const int size : {1000, 5000}) {
        if (size - kSample > rows)
            MicrosecondsPerMerge(owner, rows, size - kSample - rows);
        const double added = MicrosecondsPerMerge(owner, size - kSample, kSample);
        rows = size;
        const double again =
            MicrosecondsPerMerge(owner, size - kSample, kSample); // the same devices answer again
        std::printf("%5d  %21.1f  %23.1f\n", size, added, again);
    }
    return owner.List().Rows().size() == 5000 ? 0 : 1;
}
