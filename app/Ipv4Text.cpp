/*
 * Converts IPv4 addresses between host-order values and dotted text; CanonicalAddress parses and
 * reformats to normalise text.
 */
#include "app/Ipv4Text.h"

#include <arpa/inet.h>

namespace quillon {

std::string FormatAddress(std::uint32_t address)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string((address >> shift) & 0xFF);
        if (shift)
            text += '.';
    }
    return text;
}

std::optional<std::uint32_t> ParseAddress(std::string_view text)
{
    std::uint32_t address = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet) {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
        std::size_t digits = 0;
        unsigned value = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            value = value * 10 + static_cast<unsigned>(text[digits] - '0');
            if (++digits > 3)
                return std::nullopt;
        }
        if (digits == 0 || value > 255)
            return std::nullopt;
        text.remove_prefix(digits);
        address = (address << 8) | value;
    }
    // Trailing text, even a single blank, rejects the whole address.
    if (!text.empty())
        return std::nullopt;
    return address;
}

std::optional<std::string> CanonicalAddress(std::string_view text)
{
    const std::optional<std::uint32_t> address = ParseAddress(text);
    if (!address)
        return std::nullopt;
    return FormatAddress(*address);
}

std::uint32_t CellAddress(const std::string& text)
{
    // inet_addr returns network order, so ntohl gives the host order FormatAddress reads.
    return ntohl(inet_addr(text.c_str()));
}

} // namespace quillon
