/*
 * Runs an address change in two stages that share the stored batch and follow-up plan. Prepare
 * clears both, validates the fields, allocates addresses to the ticked devices and stores them
 * only when every check passes. Apply calls Prepare, subscribes the refusal watcher, marks the
 * devices Processing and passes the batch to the sender. RefusalWatch reads m_plan by reference
 * and sets its shared refused flags. StartFollowUp hands those flags to the per-device threads and
 * the DHCP watcher.
 */
#include "address/AddressChange.h"

#include "address/AddressAllocation.h"
#include "address/AddressValidation.h"
#include "devices/NetworkAdapters.h"
#include "devices/TaskStatus.h"

#include <memory>
#include <stdexcept>

namespace quillon {
namespace {

std::string Refusal(const std::string& text)
{
    // The limit follows the name that UnfitRequestText returned: "gateway" gives "The gateway is
    // longer than 15 bytes …", while "account" or "MAC address" give 31.
    const std::size_t limit = text == "account" || text == "MAC address" ? kAccountTextMax : kAddressTextMax;
    return "The " + text + " is longer than " + std::to_string(limit) +
           " bytes and does not fit the address-assignment request; nothing was sent.";
}

} // namespace

// sendFail is moved into the default sender, so it is reached only through m_sender, which
// SetSender can replace.
AddressChange::AddressChange(std::function<void()> sendFail)
    : m_sender([sendFail = std::move(sendFail)](const AssignmentBatch& batch) {
          return SendAddressAssignments(batch, sendFail);
      })
{
}

int AddressChange::Prepare(const DeviceListOwner& owner, const AddressChangeFields& fields,
                           const AssignCredentials& credentials)
{
    // Cleared first, so after any warning Plan() is empty, its flags are null, and RefusalWatch
    // ignores replies.
    m_plan = {};
    m_batch = {};
    m_refusal.clear();
    if (const int warning = ValidateAddressFields(fields.start, fields.netmask, fields.gateway))
        return warning;

    const DeviceList& list = owner.List();
    // Covers every top-level row, ticked ones too, so no ticked device is handed its own current
    // address or another device's.
    const std::set<std::uint32_t> used = UsedAddresses(list);
    const std::vector<DeviceKey> keys = list.TickedDevices();
    if (keys.empty())
        return TaskWarning::NothingTicked;
    std::vector<std::string> macs = MacsOf(list, keys);
    Allocation allocation = AllocateAddresses(fields.start, fields.netmask, fields.gateway, used, macs);
    // Only NotEnoughAddresses can come back here, and with it an empty map.
    if (allocation.warning)
        return allocation.warning;

    AssignmentBatch batch;
    batch.adapterAddress = SelectedAdapterAddress(fields.adapterText);
    batch.assignments = std::move(allocation.assignments);
    batch.dynamic = fields.dynamic;
    batch.netmask = FormatAddress(fields.netmask);
    batch.gateway = FormatAddress(fields.gateway);
    batch.credentials = credentials;
    if (const std::string unfit = UnfitBatchText(batch); !unfit.empty()) {
        m_refusal = Refusal(unfit);
        return AddressWarning::TextTooLong;
    }

    AddressFollowUpPlan plan;
    plan.keys = keys;
    plan.macs = std::move(macs);
    for (const std::uint32_t address : allocation.addresses)
        plan.newAddresses.push_back(FormatAddress(address));
    plan.dynamic = fields.dynamic;
    plan.adapterAddress = batch.adapterAddress;
    for (const DeviceKey key : keys)
        plan.currentAddresses.push_back(list.GetCellText(key, ColumnId::Address).value_or(""));
    plan.netmask = batch.netmask;
    plan.gateway = batch.gateway;
    // One found flag and one refused flag per ticked device, held by a shared pointer that each
    // follow-up thread copies.
    plan.flags = std::make_shared<FollowUpFlags>(keys.size());
    m_plan = std::move(plan);
    m_batch = std::move(batch);
    return 0;
}

int AddressChange::Apply(DeviceListOwner& owner, const AddressChangeFields& fields,
                         const AssignCredentials& credentials)
{
    if (const int warning = Prepare(owner, fields, credentials))
        return warning;
    // Subscribed before the datagrams go out, so a reply is heard however soon it comes.
    m_replies = owner.Subscribe(m_refusals);
    for (const DeviceKey key : m_plan.keys)
        owner.SetStatus(key, TaskStatus::Processing);
    // The plan's addresses become the texts the sender reports. The default sender gives one per
    // map entry in ascending order, which is the ticked order.
    m_plan.newAddresses = m_sender(m_batch);
    return 0;
}

void AddressChange::RefusalWatch::AssignReplyHandled(DeviceKey key, std::uint32_t result)
{
    // A result of 0 is no refusal. A key found at index i sets refused flag i, which also cancels
    // that device's waits.
    if (result == 0 || !m_plan.flags)
        return;
    for (std::size_t i = 0; i < m_plan.keys.size(); ++i) {
        if (m_plan.keys[i] == key)
            m_plan.flags->refused.Set(i);
    }
}

void AddressChange::StartFollowUp(const AddressFollowUpPlan& plan, WorkerThreads& task,
                                  WorkerThreads& watchers, const FollowUpContext& context)
{
    const std::size_t count = plan.keys.size();
    if (plan.macs.size() != count || plan.newAddresses.size() != count)
        throw std::invalid_argument("address follow-up: the key, MAC and address lists differ in length");

    const std::shared_ptr<FollowUpFlags> flags = plan.flags;
    // Checked before any thread starts, so a bad plan throws without leaving part of the follow-up
    // running.
    if (!flags || flags->found.Size() != count)
        throw std::invalid_argument("address follow-up: the plan has no flags for its devices");
    if (plan.dynamic) {
        UiThread& ui = context.status.Ui();
        DeviceListOwner& owner = context.status.Owner();
        Clock& clock = context.clock;
        const std::atomic<bool>* abandon = context.access.abandon;
        watchers.JoinEnded();
        watchers.Start(
            [watch = RediscoveryWatch{plan.adapterAddress, plan.macs}, flags, &ui, &owner,
             discover = context.discover, &clock, abandon](const std::atomic<bool>& stop) {
                RediscoveryWatcher(watch, *flags, ui, owner, discover, clock, abandon, stop);
            },
            true);
    }
    for (std::size_t i = 0; i < count; ++i) {
        AddressFollowUpTask device{plan.keys[i], plan.macs[i], plan.newAddresses[i], plan.dynamic, i};
        task.Start(
            [device = std::move(device), flags, &access = context.access, &status = context.status,
             &clock = context.clock] { AddressFollowUpWorker(device, access, *flags, status, clock); });
    }
}

} // namespace quillon
