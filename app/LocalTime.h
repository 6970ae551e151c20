#pragma once
#include <ctime>
#include <string>

namespace quillon {

// The local time of `when` in strftime's `format`; the text stays under 64 bytes.
std::string LocalTimeText(std::time_t when, const char* format);

} // namespace quillon
