/*
 * Runs device reboots and address moves as Scheduler jobs against the shared FleetState. It keeps
 * the addresses held by the AddressManager in step and calls the serving-changed callback after
 * each change. Each operation changes a device under the fleet lock, bumps a per-device generation
 * counter and posts a delayed job. The job checks that counter under the lock and gives up when a
 * later call has replaced it. Changed runs only after the fleet lock is released, under a callback
 * mutex of its own.
 */
#include "Lifecycle.h"

#include "Ipv4.h"

#include <cstdio>
#include <exception>

namespace devsim {

Lifecycle::Lifecycle(FleetState& state, Scheduler& scheduler, AddressManager& addresses, bool verbose)
    : m_state(state), m_scheduler(scheduler), m_addresses(addresses), m_verbose(verbose)
{
}

Lifecycle::~Lifecycle()
{
    // Stop joins the scheduler thread, so no job that captured `this` can still run once this
    // object is gone. Jobs not yet due are dropped.
    m_scheduler.Stop();
}

void Lifecycle::SetServingChanged(std::function<void()> servingChanged)
{
    std::lock_guard lock(m_callbackMutex);
    m_servingChanged = std::move(servingChanged);
}

void Lifecycle::Changed()
{
    // Called under the lock, so that once SetServingChanged(nullptr) has returned the old callback
    // is no longer running and its owner may go.
    std::lock_guard lock(m_callbackMutex);
    if (m_servingChanged)
        m_servingChanged();
}

// Another switched-on device that is up holds the address.
static bool AddressHeldByOther(const FleetState& state, uint32_t address, std::size_t except)
{
    // Skips the device being changed. Only powered-on devices in Phase::Up count, so a device that
    // is itself rebooting does not keep an address on the interface.
    for (std::size_t i = 0; i < state.fleet.devices.size(); ++i) {
        if (i != except && state.fleet.devices[i].poweredOn && state.fleet.devices[i].address == address &&
            state.runtime[i].phase == Phase::Up)
            return true;
    }
    return false;
}

void Lifecycle::Reboot(std::size_t index)
{
    uint64_t generation;
    uint32_t downMs;
    bool forGood;
    {
        std::lock_guard lock(m_state.mutex);
        DeviceRuntime& runtime = m_state.runtime[index];
        const Device& device = m_state.fleet.devices[index];
        runtime.phase = Phase::Rebooting;
        // The new generation makes any back-up job of an earlier reboot that is still waiting
        // return without effect, so only the latest reboot brings the device back.
        generation = ++runtime.bootGeneration;
        downMs = device.rebootMs;
        forGood = device.rebootNeverReturns;
        // A restarting device's network is down: its address answers nothing, not even a
        // refusal, so a client's connect waits for its time-out as it would on a real site.
        if (!AddressHeldByOther(m_state, device.address, index))
            m_addresses.Remove(device.address);
    }
    if (m_verbose)
        std::fprintf(stderr, "devsim: devices[%zu] rebooting%s\n", index, forGood ? ", never to return" : "");
    // Called after the fleet lock is released, so the callback may take that lock itself.
    Changed();
    // A device that never returns stays in Phase::Rebooting, and no job is posted for it.
    if (forGood)
        return;
    m_scheduler.Post(Scheduler::Clock::now() + std::chrono::milliseconds(downMs), [this, index, generation] {
        {
            std::lock_guard lock(m_state.mutex);
            DeviceRuntime& runtime = m_state.runtime[index];
            // A later Reboot has bumped the generation, so this job belongs to a replaced reboot.
            if (runtime.bootGeneration != generation)
                return;
            const Device& device = m_state.fleet.devices[index];
            // If the address cannot be re-added, that is only reported: the device is still marked
            // Up and counted as booted.
            try {
                m_addresses.Add({device.address, device.prefixLength});
            } catch (const std::exception& error) {
                std::fprintf(stderr, "devsim: devices[%zu] cannot take %s back: %s\n", index,
                             FormatIpv4(device.address).c_str(), error.what());
            }
            runtime.phase = Phase::Up;
            runtime.bootedAt = Scheduler::Clock::now();
            ++runtime.boots;
        }
        if (m_verbose)
            std::fprintf(stderr, "devsim: devices[%zu] back up\n", index);
        Changed();
    });
}

void Lifecycle::ScheduleMove(std::size_t index, MoveTarget target, uint32_t delayMs)
{
    uint64_t generation;
    {
        std::lock_guard lock(m_state.mutex);
        // Bumping the move generation makes a still-pending earlier move of this device find a
        // different value and return.
        generation = ++m_state.runtime[index].moveGeneration;
    }
    m_scheduler.Post(Scheduler::Clock::now() + std::chrono::milliseconds(delayMs),
                     [this, index, target, generation] {
                         uint32_t from;
                         {
                             std::lock_guard lock(m_state.mutex);
                             if (m_state.runtime[index].moveGeneration != generation)
                                 return;
                             Device& device = m_state.fleet.devices[index];
                             from = device.address;
                             // The target's netmask must be contiguous, because the optional from
                             // PrefixLength is dereferenced without a check.
                             const int prefix = *PrefixLength(target.netmask);
                             if (target.address != from) {
                                 // The new address goes on before anything else changes. If adding
                                 // it throws, the device keeps its old address, mask and gateway,
                                 // and Changed is not called.
                                 try {
                                     m_addresses.Add({target.address, prefix});
                                 } catch (const std::exception& error) {
                                     std::fprintf(stderr, "devsim: devices[%zu] stays at %s: %s\n", index,
                                                  FormatIpv4(from).c_str(), error.what());
                                     return;
                                 }
                             }
                             device.address = target.address;
                             device.netmask = target.netmask;
                             device.prefixLength = prefix;
                             device.gateway = target.gateway;
                             // The old address comes off only when FleetState reports that no
                             // other device uses it.
                             if (target.address != from && !m_state.AddressInUse(from, index))
                                 m_addresses.Remove(from);
                         }
                         if (m_verbose)
                             std::fprintf(stderr, "devsim: devices[%zu] moved from %s to %s/%d\n", index,
                                          FormatIpv4(from).c_str(), FormatIpv4(target.address).c_str(),
                                          *PrefixLength(target.netmask));
                         Changed();
                     });
}

} // namespace devsim
