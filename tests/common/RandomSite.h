/*
 * Builds random device reports and report flags for tests from one seeded mt19937, so the same
 * seed always gives the same stream. Pick is the only draw, and Report and Flags both use it.
 */
#pragma once
// Random reports and flags of a small site for tests that feed the device list a stream.
#include "devices/DeviceInfo.h"
#include "devices/ModelRules.h"
#include "devices/TaskStatus.h"

#include <random>
#include <string>

namespace quillon::testing {

// A random site: few addresses and MACs, so devices answer again, conflict and move; some
// encoders with channels; serials often shared or missing.
class RandomSite
{
public:
    explicit RandomSite(unsigned seed) : m_random(seed) {}

    // Draws uniformly from 0 to count - 1 inclusive, so count must be at least 1.
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }

    // The Pick calls run in a fixed order, so adding, removing or moving one changes every later
    // report for a given seed.
    DeviceInfo Report()
    {
        static const char* const firmware[] = {"R2K-T7Q-K3-V2.1.4", "R5K-110-K3-V3.0.2", "R9K-200-K3-V1.0",
                                               "A1-V1.2-ZQ-K3", ""};
        // The empty first entry gives a missing serial, S2 is drawn twice as often as the others,
        // and S3 and s3 differ only in case.
        static const char* const serials[] = {"", "S1", "S2", "S2", "S3", "s3", "S10", "\xC3\xA9"};
        DeviceInfo info;
        const int device = Pick(12);
        info[DeviceInfo::Address] = "10.0." + std::to_string(Pick(2)) + "." + std::to_string(device % 7 + 1);
        info[DeviceInfo::Mac] = "00:1A:2B:00:00:" + std::to_string(10 + device);
        info[DeviceInfo::Firmware] = firmware[Pick(5)];
        info[DeviceInfo::Serial] = serials[Pick(8)];
        info[DeviceInfo::Model] = Pick(2) ? "IPC" : "";
        info[DeviceInfo::Multicast] = Pick(2) ? "239.0.0." + std::to_string(Pick(4)) : "";
        info[DeviceInfo::CameraName] = Pick(3) ? "" : "Cam";
        info[DeviceInfo::Details] = Pick(3) ? "" : "VIDEO_FPS_NUM=" + std::to_string(Pick(30));
        // Channel labels appear only for firmware whose ChannelCount is not zero, on two draws in
        // three, with a channel from 1 to 4.
        if (ChannelCount(info[DeviceInfo::Firmware]) && Pick(3)) {
            const std::string channel = std::to_string(1 + Pick(4));
            info[DeviceInfo::ChannelLabel] = channel + " - " + info[DeviceInfo::Address];
            info[DeviceInfo::ChannelMacLabel] = channel + " - " + info[DeviceInfo::Mac];
        }
        return info;
    }

    std::uint32_t Flags()
    {
        // Cases 0 to 3 each come one time in ten, and six draws in ten give no flag.
        switch (Pick(10)) {
        case 0:
            return TaskStatus::AddressConflict;
        case 1:
            return ReportFlag::Manual | TaskStatus::ManualAdded;
        case 2:
            return ReportFlag::Unreachable | TaskStatus::ManualFailed;
        case 3:
            return ReportFlag::Recorder;
        default:
            return 0;
        }
    }

private:
    std::mt19937 m_random;
};

} // namespace quillon::testing
