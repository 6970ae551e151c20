/*
 * Formats a time as local time with localtime_r and strftime; strftime returns 0 when the text
 * would not fit, so the result is then empty.
 */
#include "app/LocalTime.h"

namespace quillon {

std::string LocalTimeText(std::time_t when, const char* format)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

} // namespace quillon
