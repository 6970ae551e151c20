/*
 * Reads and writes the one search setting, the query parallelism, in the SEARCH section.
 */
#include "tasks/SearchSection.h"

#include "app/IniFile.h"

#include <algorithm>

namespace quillon {

SearchSettings ReadSearchSettings(const IniFile& file)
{
    SearchSettings settings;
    // Example: a stored 0 reads as 1, 100 as 64, and a missing key as 8.
    settings.queryParallel = std::clamp(file.GetInt(kSearchSection, "QUERY_PARALLEL", kDefaultQueryParallel),
                                        1, kMaxQueryParallel);
    return settings;
}

void WriteSearchSettings(IniFile& file, const SearchSettings& settings)
{
    file.WriteInt(kSearchSection, "QUERY_PARALLEL", settings.queryParallel);
}

} // namespace quillon
