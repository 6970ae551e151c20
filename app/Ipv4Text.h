#pragma once
// IPv4 addresses as the address change handles them: 32-bit numbers in host order (first
// octet in the top byte), and their dotted-decimal texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// Dotted decimal without leading zeros, as inet_ntoa writes it: at most 15 characters.
std::string FormatAddress(std::uint32_t address);

// Exactly four decimal octets of 1 to 3 digits, each at most 255, nothing else; for what a
// user types (the address fields, the command line).
std::optional<std::uint32_t> ParseAddress(std::string_view text);

// The dotted quad a user meant by a text ParseAddress takes, each part read as decimal:
// "010.1.2.3" is 10.1.2.3 (a resolver would read 010 as octal 8 and contact another host).
std::optional<std::string> CanonicalAddress(std::string_view text);

// A list cell's text read the way inet_addr reads it; 0xFFFFFFFF when it is no address.
std::uint32_t CellAddress(const std::string& text);

} // namespace quillon
