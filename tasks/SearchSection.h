#pragma once
// How searches ask devices for their descriptions, kept in the SEARCH section: the number of
// devices Advanced Search and the query of the devices added by hand ask at once
// ("QUERY_PARALLEL"; 1 asks one device after another).
#include <string_view>

namespace quillon {

class IniFile;

inline constexpr std::string_view kSearchSection = "SEARCH";
inline constexpr int kDefaultQueryParallel = 8;
inline constexpr int kMaxQueryParallel = 64;

struct SearchSettings
{
    int queryParallel = kDefaultQueryParallel; // 1 to kMaxQueryParallel

    bool operator==(const SearchSettings&) const = default;
};

// A value outside 1 to kMaxQueryParallel is taken as the nearest of the two.
SearchSettings ReadSearchSettings(const IniFile& file);
void WriteSearchSettings(IniFile& file, const SearchSettings& settings);

} // namespace quillon
