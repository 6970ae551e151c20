#pragma once
// What the device list tells its viewers. The row events mirror an item model's protocol one
// to one, so a view model can forward each as it comes: positions count among the children
// of `parent` (0: the top level) and are valid in the list as it is at the time of the call.
// Every event is raised on the user-interface thread, after the change for the "...ed"
// events and before it for the "AboutTo..." ones.
#include "devices/DeviceInfo.h"
#include "devices/DeviceRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace quillon {

// Which parts of a row changed: one bit per cell (cell i is bit i), and the row's other state.
namespace RowPart {
constexpr std::uint32_t Cell(int cellIndex)
{
    return std::uint32_t{1} << cellIndex;
}
constexpr std::uint32_t Cells = 0x00FFFFFF;
constexpr std::uint32_t Tick = 0x01000000;
constexpr std::uint32_t Blocked = 0x02000000;  // grey text, details and address buttons disabled
constexpr std::uint32_t Controls = 0x04000000; // check box enabled, details text
} // namespace RowPart

class DeviceListObserver
{
public:
    virtual ~DeviceListObserver() = default;

    // A new search empties the list and sets the columns of its mode.
    virtual void ListAboutToBeReset() {}
    virtual void ListReset() {}
    virtual void RowsAboutToBeInserted(DeviceKey /*parent*/, int /*first*/, int /*last*/) {}
    virtual void RowsInserted(DeviceKey /*parent*/, int /*first*/, int /*last*/) {}
    virtual void RowsAboutToBeRemoved(DeviceKey /*parent*/, int /*first*/, int /*last*/) {}
    virtual void RowsRemoved(DeviceKey /*parent*/, int /*first*/, int /*last*/) {}
    // A row moves among its siblings because a merge changed the cell the list is ordered by.
    // `destination` is the position it is put before, counted before the move (as an item
    // model's move takes it): moving from 2 to the end of five rows gives 5.
    virtual void RowsAboutToBeMoved(DeviceKey /*parent*/, int /*first*/, int /*last*/, int /*destination*/) {}
    virtual void RowsMoved(DeviceKey /*parent*/, int /*first*/, int /*last*/, int /*destination*/) {}
    // `parts` is a RowPart mask.
    virtual void RowChanged(DeviceKey /*key*/, std::uint32_t /*parts*/) {}
    // Rows are reordered within their groups (a sort); no row comes or goes.
    virtual void LayoutAboutToBeChanged() {}
    virtual void LayoutChanged() {}

    // Beside the item-model protocol:
    // A device added by hand was reported: its row gets the caret and is scrolled into view.
    virtual void CaretMoved(DeviceKey /*key*/) {}
    // A report created a device row (the search's list on disk takes its line).
    virtual void DeviceRowAdded(const DeviceInfo& /*info*/) {}
    // A row shows a status (also when it showed the same one before).
    virtual void StatusShown(DeviceKey /*key*/, int /*statusId*/) {}
    // The number of device rows of this search (the "Total:" count) changed.
    virtual void DeviceCountChanged(int /*count*/) {}
    // A ticked device answered an address assignment: result 0 is an acceptance (its row is
    // now blocked), any other value a refusal (the row stays usable).
    virtual void AssignReplyHandled(DeviceKey /*key*/, std::uint32_t /*result*/) {}
    // A file upload to a device went on: `sent` bytes of the file's `total` are out.
    virtual void UploadProgress(DeviceKey /*key*/, std::uint64_t /*sent*/, std::uint64_t /*total*/) {}
    // A report was dropped because the list holds as many rows as it may; told once per
    // search, at the first dropped report. ListFullMessage() says it to the user.
    virtual void ListFull() {}
};

struct DeviceListObservers;

// Ends its observer's subscription when destroyed; harmless after the list is gone.
class DeviceListSubscription
{
public:
    DeviceListSubscription() = default;
    DeviceListSubscription(std::weak_ptr<DeviceListObservers> observers, DeviceListObserver* observer);
    DeviceListSubscription(DeviceListSubscription&& other) noexcept;
    DeviceListSubscription& operator=(DeviceListSubscription&& other) noexcept;
    ~DeviceListSubscription();

private:
    void End();

    std::weak_ptr<DeviceListObservers> m_observers;
    DeviceListObserver* m_observer = nullptr;
};

// The subscribers of one list. An observer unsubscribed during an event gets no further call.
struct DeviceListObservers
{
    std::vector<DeviceListObserver*> observers;
    int notifying = 0;

    template <typename Call> void Notify(const Call& call)
    {
        ++notifying;
        for (std::size_t i = 0; i < observers.size(); ++i) {
            if (DeviceListObserver* observer = observers[i])
                call(*observer);
        }
        if (--notifying == 0)
            std::erase(observers, nullptr);
    }
};

} // namespace quillon
