#pragma once
#include <string_view>

namespace quillon::cli {

// Orders firmware version texts the way people read them: runs of digits compare as numbers
// (V2.1.10 after V2.1.4, leading zeros ignored, any length), everything else byte by byte.
// Texts equal that way (V2.1.04 and V2.1.4) fall back to their plain byte order, so the
// order is total. <0, 0 or >0.
int CompareVersionsNaturally(std::string_view a, std::string_view b);

} // namespace quillon::cli
