#pragma once
// What changed on a site between two visits: devices matched by MAC (channel rows by MAC and
// channel), each new, gone, changed or moved.
#include "cli/SiteList.h"

#include <string>
#include <vector>

namespace quillon::cli {

enum class SiteChangeKind
{
    New,
    Gone,
    Changed,
    // The address changed to one another device held before: a move onto that address.
    Moved,
};

struct FieldChange
{
    std::string field; // "address", "firmware", "model", "name" or "multicast"
    std::string before;
    std::string after;
};

struct SiteChange
{
    SiteChangeKind kind = SiteChangeKind::Changed;
    std::string mac;
    int channel = 0;
    SiteRow before; // empty for a new row
    SiteRow after;  // empty for a gone row
    std::vector<FieldChange> fields;
    std::string movedOnto; // a move: the MAC of the device that held the new address before
};

// The changes from `before` to `after`, in the order of `after`'s rows with the gone rows
// last in `before`'s order. Names are compared only when both lists have them (Advanced
// Search), channel rows only when both lists record channels (not a CSV list). A MAC listed
// twice counts with its last row.
std::vector<SiteChange> DiffSites(const SiteList& before, const SiteList& after);

// "new", "gone", "changed" or "moved".
const char* KindName(SiteChangeKind kind);

} // namespace quillon::cli
