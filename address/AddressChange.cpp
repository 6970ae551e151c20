#include "address/AddressChange.h"

#include "address/AddressAllocation.h"
#include "address/AddressValidation.h"
#include "devices/NetworkAdapters.h"
#include "tasks/TaskStatus.h"

#include <memory>
#include <stdexcept>

namespace quillon {
namespace {

std::string Refusal(const std::string& text)
{
    const std::size_t limit = text == "account" || text == "MAC address" ? kAccountTextMax : kAddressTextMax;
    return "The " + text + " is longer than " + std::to_string(limit) +
           " bytes and does not fit the address-assignment request; nothing was sent.";
}

} // namespace

AddressChange::AddressChange(std::function<void()> sendFail)
    : m_sender([sendFail = std::move(sendFail)](const AssignmentBatch& batch) {
          return SendAddressAssignments(batch, sendFail);
      })
{
}

int AddressChange::Apply(DeviceListOwner& owner, const AddressChangeFields& fields,
                         const AssignCredentials& credentials)
{
    m_plan = {};
    m_refusal.clear();
    if (const int warning = ValidateAddressFields(fields.start, fields.netmask, fields.gateway))
        return warning;

    const DeviceList& list = owner.List();
    const std::set<std::uint32_t> used = UsedAddresses(list);
    const std::vector<DeviceKey> keys = list.TickedDevices();
    if (keys.empty())
        return TaskWarning::NothingTicked;
    std::vector<std::string> macs = MacsOf(list, keys);
    Allocation allocation = AllocateAddresses(fields.start, fields.netmask, fields.gateway, used, macs);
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

    for (const DeviceKey key : keys)
        owner.SetStatus(key, TaskStatus::Processing);
    std::vector<std::string> newAddresses = m_sender(batch);
    m_plan = {keys, std::move(macs), std::move(newAddresses), fields.dynamic, batch.adapterAddress};
    return 0;
}

void AddressChange::StartFollowUp(const AddressFollowUpPlan& plan, TaskThreads& task,
                                  BackgroundThreads& watchers, const FollowUpContext& context)
{
    const std::size_t count = plan.keys.size();
    if (plan.macs.size() != count || plan.newAddresses.size() != count)
        throw std::invalid_argument("address follow-up: the key, MAC and address lists differ in length");

    auto found = std::make_shared<FoundFlags>(count);
    if (plan.dynamic) {
        UiThread& ui = context.status.Ui();
        SeenMacList& foundList = context.status.Owner().SeenMacs();
        Clock& clock = context.clock;
        const std::atomic<bool>* abandon = context.access.abandon;
        watchers.Start(
            [watch = RediscoveryWatch{plan.adapterAddress, plan.macs}, found, &ui, &foundList,
             discover = context.discover, &clock, abandon](const std::atomic<bool>& stop) {
                RediscoveryWatcher(watch, *found, ui, foundList, discover, clock, abandon, stop);
            },
            true);
    }
    for (std::size_t i = 0; i < count; ++i) {
        AddressFollowUpTask device{plan.keys[i], plan.macs[i], plan.newAddresses[i], plan.dynamic, i};
        task.Start(
            [device = std::move(device), found, &access = context.access, &status = context.status,
             &clock = context.clock] { AddressFollowUpWorker(device, access, *found, status, clock); });
    }
}

} // namespace quillon
