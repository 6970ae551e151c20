#pragma once
#include "devices/DeviceListOwner.h"

#include <cstdint>
#include <map>

namespace quillon::cli {

// Each device's upload progress on standard error: on a terminal one line per device that is
// rewritten as its upload goes on, otherwise a line at each tenth of the file.
class UploadProgressLines final : public DeviceListObserver
{
public:
    explicit UploadProgressLines(DeviceListOwner& owner);

    void UploadProgress(DeviceKey key, std::uint64_t sent, std::uint64_t total) override;

private:
    const DeviceListOwner& m_owner;
    std::map<DeviceKey, std::uint64_t> m_shown; // the last tenth (or percent) printed
    DeviceListSubscription m_subscription;
};

} // namespace quillon::cli
