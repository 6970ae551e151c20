#pragma once
#include <atomic>
#include <cstddef>
#include <vector>

namespace quillon {

// One flag per ticked device of an address change, by its index in ticked order: whether the
// rediscovery watcher saw the device's MAC again, or whether the device refused the change.
// Set on one thread and read by that device's follow-up thread. Made per task and sized to
// it, so any number of devices is counted and a flag never carries over from an earlier change.
class DeviceFlags
{
public:
    explicit DeviceFlags(std::size_t count) : m_flags(count) {}

    std::size_t Size() const { return m_flags.size(); }
    void Set(std::size_t index) { m_flags.at(index).store(true); }
    bool IsSet(std::size_t index) const { return m_flags.at(index).load(); }
    const std::atomic<bool>& At(std::size_t index) const { return m_flags.at(index); }
    std::size_t CountSet() const
    {
        std::size_t count = 0;
        for (const std::atomic<bool>& flag : m_flags)
            count += flag.load();
        return count;
    }

private:
    std::vector<std::atomic<bool>> m_flags;
};

} // namespace quillon
