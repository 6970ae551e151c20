// The device list's events against the list itself, over random streams of reports and user
// actions: a viewer that only follows the events must see exactly the list, every change of a
// row must be announced, and the order the merges keep must be the one a full stable sort by
// serial number (after an address sort for an Advanced Search channel record) would give.
#include "devices/DeviceListOwner.h"

#include "RandomSite.h"

#include "app/DeviceText.h"
#include "app/StringCatalogue.h"
#include "devices/ModelRules.h"
#include "devices/TaskStatus.h"

#include <algorithm>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace quillon {
namespace {

// What a viewer can see of a row; a change of any part must come with its RowPart bit. A
// missing cell shows as an empty one.
struct RowView
{
    // The nine cells, read through CellText, with a missing cell read as empty.
    std::vector<std::string> cells;
    bool ticked, blocked, checkBox, detailsButton, addressButton;
    std::string details;
    // A colour change must be announced with the status cell's bit, since it has no bit of its
    // own.
    Rgb colour;
};

RowView ViewOf(const DeviceList& list, DeviceKey key)
{
    // The key must be in the list, because Find is dereferenced without a check.
    const DeviceRecord& record = *list.Find(key);
    RowView view{{},
                 record.ticked,
                 record.blocked,
                 record.checkBoxEnabled,
                 record.detailsButtonEnabled,
                 record.addressButtonEnabled,
                 record.detailsTip,
                 record.statusColour};
    for (int cell = 0; cell < 9; ++cell)
        view.cells.push_back(list.CellText(key, cell).value_or(""));
    return view;
}

// Follows the events only, as an item model would, and checks each against the list.
class ModelMirror final : public DeviceListObserver
{
public:
    // m_subscription is the last member, so the maps are built before events can arrive, and the
    // subscription ends before the maps are destroyed. Adopt then copies the tree as it stands.
    explicit ModelMirror(DeviceListOwner& owner) : m_owner(owner), m_subscription(owner.Subscribe(*this))
    {
        Adopt();
    }

    // Call before an operation: the rows as viewers see them now.
    void Before()
    {
        // Snapshot of every row, and an empty record of announced bits and inserted keys, for the
        // next After.
        m_views.clear();
        for (const auto& [key, record] : List().Rows())
            m_views.emplace(key, ViewOf(List(), key));
        m_changed.clear();
        m_inserted.clear();
    }

    // Call after it: the mirror holds the list's order, and no row changed unannounced.
    void After(const std::string& what)
    {
        SCOPED_TRACE(what);
        // First the structure is compared: the top level, each row's children, and no leftover
        // keys.
        ExpectMirrorIsTheList();
        for (const auto& [key, record] : List().Rows()) {
            const auto before = m_views.find(key);
            if (before == m_views.end()) {
                EXPECT_TRUE(m_inserted.count(key)) << "row " << key << " appeared without an insert";
                continue;
            }
            const RowView now = ViewOf(List(), key);
            const std::uint32_t told = m_changed[key];
            const RowView& was = before->second;
            // A part that changed must have been told: the bits of the parts that changed.
            std::uint32_t changed = 0;
            for (int cell = 0; cell < 9; ++cell)
                changed |= now.cells[cell] != was.cells[cell] ? RowPart::Cell(cell) : 0;
            changed |= now.ticked != was.ticked ? RowPart::Tick : 0;
            // The blocked flag and both buttons are covered by the Blocked bit.
            changed |= now.blocked != was.blocked || now.detailsButton != was.detailsButton ||
                               now.addressButton != was.addressButton
                           ? RowPart::Blocked
                           : 0;
            // The check box and the details tip are covered by the Controls bit.
            changed |= now.checkBox != was.checkBox || now.details != was.details ? RowPart::Controls : 0;
            changed |= !(now.colour == was.colour) ? RowPart::Cell(List().StatusCellIndex()) : 0;
            EXPECT_EQ(changed & ~told, 0u) << "row " << key << " changed unannounced";
        }
    }

    void ListAboutToBeReset() override
    {
        EXPECT_FALSE(m_resetting);
        // Reset notices must come in pairs, with no second begin before the end.
        m_resetting = true;
    }
    void ListReset() override
    {
        EXPECT_TRUE(m_resetting);
        m_resetting = false;
        Adopt();
        // Once the views are cleared, every row present after a reset must come from a later
        // insert event, or After reports it.
        m_views.clear();
    }
    void RowsAboutToBeInserted(DeviceKey parent, int first, int last) override
    {
        ASSERT_TRUE(Known(parent));
        // Rows are inserted one at a time, and the list must not hold the new row yet.
        EXPECT_EQ(first, last);
        EXPECT_GE(first, 0);
        EXPECT_LE(first, static_cast<int>(m_children[parent].size()));
        EXPECT_EQ(List().ChildrenOf(parent), m_children[parent]) << "the list changed before the event";
        m_pending = {parent, first, last};
    }
    void RowsInserted(DeviceKey parent, int first, int last) override
    {
        EXPECT_EQ(m_pending, (Pending{parent, first, last}));
        const std::vector<DeviceKey>& actual = List().ChildrenOf(parent);
        // The new index must be valid in the list's children, which now hold the row.
        ASSERT_LT(static_cast<std::size_t>(last), actual.size());
        auto& mirror = m_children[parent];
        for (int i = first; i <= last; ++i) {
            const DeviceKey key = actual[i];
            EXPECT_FALSE(Known(key)) << "key " << key << " handed out again";
            mirror.insert(mirror.begin() + i, key);
            // The new row gets an empty child list and a parent in the mirror, so later events
            // under it are known.
            m_children[key];
            m_parents[key] = parent;
            m_inserted.insert(key);
        }
        EXPECT_EQ(mirror, actual);
    }
    void RowsAboutToBeRemoved(DeviceKey parent, int first, int last) override
    {
        ASSERT_TRUE(Known(parent));
        EXPECT_EQ(List().ChildrenOf(parent), m_children[parent]) << "the list changed before the event";
        // Checked against the mirror before it is touched, so the removed range exists in it.
        ASSERT_LT(static_cast<std::size_t>(last), m_children[parent].size());
        m_pending = {parent, first, last};
    }
    void RowsRemoved(DeviceKey parent, int first, int last) override
    {
        EXPECT_EQ(m_pending, (Pending{parent, first, last}));
        auto& mirror = m_children[parent];
        for (int i = first; i <= last; ++i)
            Forget(mirror[i]);
        mirror.erase(mirror.begin() + first, mirror.begin() + last + 1);
        EXPECT_EQ(mirror, List().ChildrenOf(parent));
    }
    void RowsAboutToBeMoved(DeviceKey parent, int first, int last, int destination) override
    {
        ASSERT_TRUE(Known(parent));
        const int size = static_cast<int>(m_children[parent].size());
        EXPECT_TRUE(first >= 0 && first <= last && last < size);
        // A move onto itself is no move: item models refuse it.
        EXPECT_TRUE(destination < first || destination > last + 1)
            << first << ".." << last << " to " << destination;
        // destination is counted in the indices before the move and may equal size, which means
        // the end.
        EXPECT_LE(destination, size);
        m_pending = {parent, first, last, destination};
    }
    void RowsMoved(DeviceKey parent, int first, int last, int destination) override
    {
        EXPECT_EQ(m_pending, (Pending{parent, first, last, destination}));
        auto& mirror = m_children[parent];
        const std::vector<DeviceKey> moved(mirror.begin() + first, mirror.begin() + last + 1);
        mirror.erase(mirror.begin() + first, mirror.begin() + last + 1);
        // When the block goes to a later place, the destination shifts by the block's length once
        // the block is erased. For example, moving rows 1..2 to 5 among 6 rows puts them back at
        // index 3.
        const int at = destination > last ? destination - (last - first + 1) : destination;
        mirror.insert(mirror.begin() + at, moved.begin(), moved.end());
        EXPECT_EQ(mirror, List().ChildrenOf(parent));
    }
    void RowChanged(DeviceKey key, std::uint32_t parts) override
    {
        // Key 0 is the top level and never changes as a row.
        EXPECT_TRUE(Known(key) && key != 0) << key;
        EXPECT_NE(parts, 0u);
        // Bits add up over a step, because a row may be announced several times.
        m_changed[key] |= parts;
    }
    void LayoutAboutToBeChanged() override { m_layoutChanging = true; }
    void LayoutChanged() override
    {
        EXPECT_TRUE(m_layoutChanging);
        m_layoutChanging = false;
        // The same rows in every group, in a new order.
        for (auto& [parent, children] : m_children) {
            std::vector<DeviceKey> actual = List().ChildrenOf(parent);
            std::vector<DeviceKey> mirror = children;
            std::sort(actual.begin(), actual.end());
            std::sort(mirror.begin(), mirror.end());
            EXPECT_EQ(actual, mirror) << "a layout change added or dropped rows";
            // After the membership check, the mirror takes the list's new order.
            children = List().ChildrenOf(parent);
        }
        ++layoutChanges;
    }

    int layoutChanges = 0;

private:
    struct Pending
    {
        DeviceKey parent = 0;
        // destination stays -1 for inserts and removals, so only moves compare it.
        int first = -1, last = -1, destination = -1;
        bool operator==(const Pending&) const = default;
    };

    const DeviceList& List() const { return m_owner.List(); }
    // 0 is always known, because it stands for the top level.
    bool Known(DeviceKey key) const { return key == 0 || m_parents.count(key); }
    void Adopt()
    {
        m_children.clear();
        m_parents.clear();
        m_children[0] = List().TopLevelRows();
        for (const auto& [key, record] : List().Rows()) {
            m_children[key] = record.children;
            m_parents[key] = record.parent;
        }
    }
    void Forget(DeviceKey key)
    {
        for (const DeviceKey child : m_children[key])
            Forget(child);
        m_children.erase(key);
        m_parents.erase(key);
    }
    void ExpectMirrorIsTheList()
    {
        EXPECT_EQ(m_children[0], List().TopLevelRows());
        // The same number of keys as rows means the mirror holds no stale keys.
        EXPECT_EQ(m_parents.size(), List().Rows().size());
        for (const auto& [key, record] : List().Rows())
            EXPECT_EQ(m_children[key], record.children) << "children of " << key;
    }

    DeviceListOwner& m_owner;
    std::map<DeviceKey, std::vector<DeviceKey>> m_children; // 0: the top level
    std::map<DeviceKey, DeviceKey> m_parents;
    std::map<DeviceKey, RowView> m_views;
    std::map<DeviceKey, std::uint32_t> m_changed;
    std::set<DeviceKey> m_inserted;
    Pending m_pending;
    bool m_resetting = false;
    bool m_layoutChanging = false;
    DeviceListSubscription m_subscription;
};

// The merges' order as the list had it when every merge ended with a whole stable sort.
std::optional<std::string> Cell(const DeviceList& list, DeviceKey key, int cell)
{
    const DeviceRecord& record = *list.Find(key);
    // A record with fewer cells has no value here, which is not the same as an empty text.
    if (static_cast<std::size_t>(cell) >= record.cells.size())
        return std::nullopt;
    return record.cells[cell];
}

void StableSortBy(const DeviceList& list, std::vector<DeviceKey>& group, int cell)
{
    std::stable_sort(group.begin(), group.end(), [&](DeviceKey a, DeviceKey b) {
        const std::optional<std::string> x = Cell(list, a, cell), y = Cell(list, b, cell);
        // A missing cell sorts before a present one, and two missing cells count as equal, so the
        // stable sort keeps their order.
        if (!x || !y)
            return !x && y;
        if (cell == 0)
            return ntohl(inet_addr(x->c_str())) < ntohl(inet_addr(y->c_str()));
        return CompareUtf16(*x, *y) < 0;
    });
}

// Applies one random report and checks the order against a whole stable sort.
void MergeAndCompareOrder(DeviceListOwner& owner, const DeviceInfo& info, std::uint32_t flags)
{
    const DeviceList& list = owner.List();
    // These facts are taken before the merge, because the merge may add, change or re-sort rows.
    const DeviceKey listed = owner.FindRow(info[DeviceInfo::Address], info[DeviceInfo::Mac]);
    const bool manualOnListed =
        (flags & ReportFlag::Manual) && owner.Addresses().count(info[DeviceInfo::Address]);
    // A channel record is a report with a channel label for a listed row whose firmware cell gives
    // a nonzero channel count.
    const bool channelRecord = listed && !info[DeviceInfo::ChannelLabel].empty() &&
                               ChannelCount(list.GetCellText(listed, ColumnId::Firmware).value_or("")) != 0;
    std::map<DeviceKey, std::vector<DeviceKey>> before{{0, list.TopLevelRows()}};
    for (const auto& [key, record] : list.Rows())
        before[key] = record.children;

    owner.MergeDeviceInfo(info, flags);

    // The reference: the rows as they were, new rows last, then the whole sort (none for a
    // manual report of a listed address, whose row is left as it is).
    for (auto& [parent, group] : before) {
        if (!list.Find(parent) && parent != 0)
            continue;
        // Rows new to a group are appended in the list's own order; this is the "new rows last" of
        // the reference.
        for (const DeviceKey key : list.ChildrenOf(parent)) {
            if (std::find(group.begin(), group.end(), key) == group.end())
                group.push_back(key);
        }
        if (!manualOnListed) {
            // Sorting by address first and then stably by serial orders rows by serial, with ties
            // ordered by address.
            if (owner.AdvancedSearch() && channelRecord)
                StableSortBy(list, group, 0);
            StableSortBy(list, group, 1);
        }
        EXPECT_EQ(list.ChildrenOf(parent), group) << "group of " << parent;
    }
    // A key not in before is a row the merge added, and it must arrive without children.
    for (const auto& [key, record] : list.Rows()) {
        if (!before.count(key)) {
            EXPECT_EQ(record.children.size(), 0u) << "a new row came with children";
        }
    }
}

TEST(DeviceListEvents, RandomStreamsKeepViewersExactAndTheMergeOrderStable)
{
    SetLanguage(kLanguageEnglish);
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        testing::RandomSite site(seed);
        DeviceListOwner owner;
        // Even seeds pass true and odd seeds false, so both search modes are covered.
        owner.BeginSearch(seed % 2 == 0);
        ModelMirror mirror(owner);
        // The loop stops at the first failure, so one fault does not bury the output in follow-up
        // failures.
        for (int step = 0; step < 500 && !::testing::Test::HasFailure(); ++step) {
            const std::vector<DeviceKey> keys = [&] {
                std::vector<DeviceKey> all;
                for (const auto& [key, record] : owner.List().Rows())
                    all.push_back(key);
                return all;
            }();
            // With no rows, 999 is handed out, so the operations also receive a key the list does
            // not hold.
            const auto anyKey = [&] { return keys.empty() ? DeviceKey{999} : keys[site.Pick(keys.size())]; };
            mirror.Before();
            std::string what;
            // Cases 0 to 8 take one pick in twenty each; the other eleven picks go to merges.
            switch (site.Pick(20)) {
            case 0:
                what = "status";
                owner.SetStatus(anyKey(), site.Pick(2) ? TaskStatus::Success : TaskStatus::Failed);
                break;
            case 1:
                what = "firmware cell";
                owner.SetFirmwareCell(anyKey(), site.Pick(2) ? "R2K-K3-V9" : "");
                break;
            case 2:
                what = "tick";
                owner.SetTicked(anyKey(), site.Pick(2));
                break;
            case 3:
                what = "tick range";
                // Two picks in three start the range at a row; the third starts it at 0.
                owner.ToggleRange(site.Pick(3) ? anyKey() : 0, anyKey());
                break;
            case 4:
                what = "tick all";
                owner.TickAll(site.Pick(2));
                break;
            case 5:
                what = "user sort";
                owner.SortRows(site.Pick(8), site.Pick(2));
                break;
            case 6:
                what = "conflict check";
                // Addresses and MACs come from small sets, so conflicts with listed rows are
                // likely.
                owner.CheckAddressConflict("10.0.0." + std::to_string(1 + site.Pick(7)),
                                           "00:1A:2B:00:00:" + std::to_string(10 + site.Pick(12)));
                break;
            case 7:
                what = "remove";
                owner.RemoveManualDevices(site.Pick(3) ? "0.0.0.0"
                                                       : "10.0.1." + std::to_string(1 + site.Pick(7)));
                break;
            case 8:
                what = "language";
                // The language switches between 1028 and English, and the owner is told so that it
                // updates its texts.
                SetLanguage(site.Pick(2) ? 1028 : kLanguageEnglish);
                owner.LanguageChanged();
                break;
            default: {
                const DeviceInfo info = site.Report();
                const std::uint32_t flags = site.Flags();
                what = "merge " + info[DeviceInfo::Address] + " " + info[DeviceInfo::Mac] + " " +
                       info[DeviceInfo::ChannelLabel];
                MergeAndCompareOrder(owner, info, flags);
                break;
            }
            }
            mirror.After(what + " at step " + std::to_string(step));
        }
        mirror.Before();
        // A new search must empty the list through events the mirror can follow.
        owner.BeginSearch(false);
        mirror.After("new search");
        EXPECT_TRUE(owner.List().Rows().empty());
    }
    // English is restored for the tests that run after this one.
    SetLanguage(kLanguageEnglish);
}

TEST(DeviceListEvents, ASubscriptionEndsWithItsObjectAndMayOutliveTheList)
{
    struct Counter : DeviceListObserver
    {
        // Counts insert events only; the other notifications use the observer's defaults.
        void RowsInserted(DeviceKey, int, int) override { ++inserted; }
        int inserted = 0;
    };
    Counter first, second;
    DeviceInfo info;
    info[DeviceInfo::Address] = "10.0.0.1";
    info[DeviceInfo::Mac] = "AA";
    std::optional<DeviceListSubscription> late;
    {
        DeviceListOwner owner;
        owner.BeginSearch(false);
        std::optional<DeviceListSubscription> one(owner.Subscribe(first));
        late.emplace(owner.Subscribe(second));
        owner.MergeDeviceInfo(info, 0);
        // Ending first's subscription after the first merge means first sees one insert and second
        // sees both.
        one.reset();
        // A different MAC at the same address makes a second row.
        info[DeviceInfo::Mac] = "BB";
        owner.MergeDeviceInfo(info, 0);
    }
    // late outlives the owner that created it and is ended only after the owner is gone.
    late.reset(); // the list is gone: nothing to do, nothing to crash
    EXPECT_EQ(first.inserted, 1);
    EXPECT_EQ(second.inserted, 2);
}

} // namespace
} // namespace quillon
