/*
 * Compares two site lists and classifies each difference as new, gone, changed or moved. Rows are
 * keyed by the exact MAC text plus the channel number. RowsById and MacsByAddress index the lists.
 * DiffSites walks the newer list for new, changed and moved rows, then the older list for gone
 * ones. KindName gives each kind its word.
 */
#include "cli/SiteDiff.h"

#include <map>
#include <set>
#include <utility>

namespace quillon::cli {
namespace {

using RowId = std::pair<std::string, int>; // MAC and channel

// Channel rows are kept only when withChannels is set. A key seen twice keeps the later row,
// because each assignment overwrites the one before.
std::map<RowId, const SiteRow*> RowsById(const SiteList& site, bool withChannels)
{
    std::map<RowId, const SiteRow*> rows;
    for (const SiteRow& row : site.rows) {
        if (row.channel == 0 || withChannels)
            rows[{row.mac, row.channel}] = &row;
    }
    return rows;
}

// The device that held each address, device rows only.
std::map<std::string, std::string> MacsByAddress(const SiteList& site)
{
    // Only device rows with an address count. If two rows held one address, the later row's MAC
    // wins.
    std::map<std::string, std::string> macs;
    for (const SiteRow& row : site.rows) {
        if (row.channel == 0 && !row.address.empty())
            macs[row.address] = row.mac;
    }
    return macs;
}

std::vector<FieldChange> FieldChanges(const SiteRow& before, const SiteRow& after, bool withNames)
{
    std::vector<FieldChange> changes;
    // Fields are compared as exact text, in this fixed order, which is also their order in the
    // result. Serial, status and blocked are never compared.
    const auto compare = [&](const char* field, const std::string& old, const std::string& now) {
        if (old != now)
            changes.push_back({field, old, now});
    };
    compare("address", before.address, after.address);
    compare("firmware", before.firmware, after.firmware);
    compare("model", before.model, after.model);
    if (withNames)
        compare("name", before.cameraName, after.cameraName);
    compare("multicast", before.multicast, after.multicast);
    return changes;
}

} // namespace

std::vector<SiteChange> DiffSites(const SiteList& before, const SiteList& after)
{
    // Both lists must record channels, and both must be advanced, for channels and names to count.
    // Otherwise a list lacking them would show every channel as new or gone, or every name as
    // changed.
    const bool withChannels = before.channelsRecorded && after.channelsRecorded;
    const bool withNames = before.advanced && after.advanced;
    const std::map<RowId, const SiteRow*> old = RowsById(before, withChannels);
    const std::map<RowId, const SiteRow*> current = RowsById(after, withChannels);
    const std::map<std::string, std::string> oldHolders = MacsByAddress(before);
    std::vector<SiteChange> changes;
    std::set<RowId> seen;
    for (const SiteRow& row : after.rows) {
        const RowId id{row.mac, row.channel};
        // seen lets a duplicated key produce only one change, and the gone pass below uses it to
        // tell which old rows still exist.
        if ((row.channel != 0 && !withChannels) || !seen.insert(id).second)
            continue;
        // at cannot fail here, because RowsById put every row that passes this same filter into
        // current.
        const SiteRow& now = *current.at(id);
        const auto found = old.find(id);
        if (found == old.end()) {
            changes.push_back({SiteChangeKind::New, row.mac, row.channel, {}, now, {}, {}});
            continue;
        }
        std::vector<FieldChange> fields = FieldChanges(*found->second, now, withNames);
        if (fields.empty())
            continue;
        SiteChange change{SiteChangeKind::Changed, row.mac, row.channel, *found->second, now,
                          std::move(fields),       {}};
        const auto holder = oldHolders.find(now.address);
        // Moved needs a device row whose address changed to one that a different MAC held in
        // before. For example, if before has A at address X and B at Y, and after has A at Y, then
        // A is Moved with movedOnto B. If A instead moves to an address nobody held, it stays
        // Changed.
        if (row.channel == 0 && now.address != found->second->address && holder != oldHolders.end() &&
            holder->second != row.mac) {
            change.kind = SiteChangeKind::Moved;
            change.movedOnto = holder->second;
        }
        changes.push_back(std::move(change));
    }
    std::set<RowId> gone;
    for (const SiteRow& row : before.rows) {
        const RowId id{row.mac, row.channel};
        // Old rows whose key also appears in after are skipped, and gone stops a duplicated key
        // from being reported twice. old.at gives the last old row with that key.
        if ((row.channel != 0 && !withChannels) || seen.count(id) || !gone.insert(id).second)
            continue;
        changes.push_back({SiteChangeKind::Gone, row.mac, row.channel, *old.at(id), {}, {}, {}});
    }
    return changes;
}

const char* KindName(SiteChangeKind kind)
{
    // Changed leaves the switch, as does any value outside the enum, and both return "changed".
    switch (kind) {
    case SiteChangeKind::New:
        return "new";
    case SiteChangeKind::Gone:
        return "gone";
    case SiteChangeKind::Moved:
        return "moved";
    case SiteChangeKind::Changed:
        break;
    }
    return "changed";
}

} // namespace quillon::cli
