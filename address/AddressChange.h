#pragma once
// The address change as a front end runs it. Apply is the dialog's Apply button (or the
// command line's set-address): it validates the three address fields, hands out the
// addresses, marks the ticked devices "Processing" and sends the datagrams; Prepare does the
// same but sends and marks nothing (a dry run). Once the dialog has ended with OK,
// StartFollowUp starts one thread per device into the task, and with DHCP the rediscovery
// watcher into the front end's background holder. While the change object lives, it hears
// the devices' replies: a device that refuses ends its follow-up at once.
#include "address/AddressAssignSender.h"
#include "address/AddressFollowUp.h"
#include "app/Clock.h"
#include "app/Ipv4Text.h"
#include "cgi/HttpGet.h"
#include "devices/DeviceListOwner.h"
#include "tasks/StatusSink.h"
#include "tasks/TaskFrame.h"
#include "tasks/WorkerThreads.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillon {

// What the address fields show when the dialog opens and whenever DHCP is chosen again.
namespace AddressPreset {
constexpr std::uint32_t Start = 0xC0A80064;   // 192.168.0.100
constexpr std::uint32_t Netmask = 0xFFFFFF00; // 255.255.255.0
constexpr std::uint32_t Gateway = 0xC0A800FE; // 192.168.0.254
} // namespace AddressPreset

// The dialog's choice and fields. With DHCP the fields still hold the presets (or what was
// typed before switching back) and are checked and used all the same.
struct AddressChangeFields
{
    std::string adapterText; // the adapter selector's text; its address is read up to the first blank
    bool dynamic = true;
    std::uint32_t start = AddressPreset::Start;
    std::uint32_t netmask = AddressPreset::Netmask;
    std::uint32_t gateway = AddressPreset::Gateway;
};

// What the task frame hands from the dialog to the follow-up. Entry i of every list belongs
// to the i-th ticked device.
struct AddressFollowUpPlan
{
    std::vector<DeviceKey> keys;
    std::vector<std::string> macs;
    std::vector<std::string> newAddresses; // as sent, ascending, which is also the ticked order
    bool dynamic = false;
    std::string adapterAddress;
    std::vector<std::string> currentAddresses; // the devices' addresses before the change
    std::string netmask;
    std::string gateway;
    // Shared by the follow-up threads; the replies mark refusals in it.
    std::shared_ptr<FollowUpFlags> flags;
};

// What the follow-up threads use. The per-device threads are the task's and end before it
// does; the watcher may run on, so the UiThread, the device list owner behind `status`, the
// clock, the abandon flag and whatever `discover` calls must outlive the holder's threads.
struct FollowUpContext
{
    const DeviceAccess& access;
    StatusSink& status;
    Clock& clock;
    DiscoveryRequest discover;
};

using AssignmentSender = std::function<std::vector<std::string>(const AssignmentBatch& batch)>;

class AddressChange
{
public:
    // sendFail shows "Send fail" the front end's way; it is called on the calling thread of Apply.
    explicit AddressChange(std::function<void()> sendFail);
    // Replaces the datagrams (tests).
    void SetSender(AssignmentSender sender) { m_sender = std::move(sender); }

    // On the user-interface thread. 0 when the datagrams went out: Plan() then holds the
    // follow-up. Otherwise a warning (string id; AddressWarning::TextTooLong has no string,
    // see RefusalText) and nothing was sent and no status changed. The checks, first failure
    // reported: netmask 545, start address 543 or 544, gateway 546, no device ticked 549,
    // not enough free addresses 542, a text too long.
    int Apply(DeviceListOwner& owner, const AddressChangeFields& fields,
              const AssignCredentials& credentials);
    // Every check and the allocation of Apply, without sending or marking anything: 0 and
    // the plan that Apply would carry out, or Apply's warning.
    int Prepare(const DeviceListOwner& owner, const AddressChangeFields& fields,
                const AssignCredentials& credentials);
    const AddressFollowUpPlan& Plan() const { return m_plan; }
    const std::string& RefusalText() const { return m_refusal; }

    // Starts one follow-up thread per device into `task` and, with DHCP, the watcher into
    // `watchers`, telling a watcher of an earlier change that still runs to stop (the two
    // would clear each other's found list). Throws std::invalid_argument, starting nothing,
    // when the plan's lists differ in length or it has no flags for them.
    static void StartFollowUp(const AddressFollowUpPlan& plan, WorkerThreads& task, WorkerThreads& watchers,
                              const FollowUpContext& context);
    AddressChange(const AddressChange&) = delete;
    AddressChange& operator=(const AddressChange&) = delete;

private:
    // Marks the refusals among the replies to this change's datagrams.
    class RefusalWatch final : public DeviceListObserver
    {
    public:
        explicit RefusalWatch(const AddressFollowUpPlan& plan) : m_plan(plan) {}
        void AssignReplyHandled(DeviceKey key, std::uint32_t result) override;

    private:
        const AddressFollowUpPlan& m_plan;
    };

    AssignmentSender m_sender;
    AddressFollowUpPlan m_plan;
    AssignmentBatch m_batch;
    std::string m_refusal;
    RefusalWatch m_refusals{m_plan};
    DeviceListSubscription m_replies;
};

} // namespace quillon
