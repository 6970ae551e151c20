#pragma once
// Text helpers shared by every subsystem. Texts are UTF-8 inside the program; the rules
// that the devices and the string tables rely on are UTF-16 rules, so ordering and
// length limits are computed in UTF-16 code units here.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

// Device bytes (8-bit texts in datagrams and replies) as program text: valid UTF-8 stays
// as it is, anything else is read as Latin-1 so that no byte is lost or refused.
std::string DeviceText(std::string_view bytes);

// The bytes up to the first NUL, at most `limit` of them.
std::string_view CText(const unsigned char* data, std::size_t limit);

// Ordinal comparison of the UTF-16 code units of two UTF-8 texts (<0, 0, >0).
int CompareUtf16(std::string_view a, std::string_view b);

struct Utf16Less
{
    bool operator()(std::string_view a, std::string_view b) const { return CompareUtf16(a, b) < 0; }
    using is_transparent = void;
};

// The number of UTF-16 code units of a UTF-8 text.
std::size_t Utf16Length(std::string_view text);

// The text cut to at most `units` UTF-16 code units, never inside a character.
std::string CutToUtf16Units(std::string_view text, std::size_t units);

// "atoi" rules: optional blanks, an optional sign, the leading digits; 0 when there are none.
long LeadingInteger(std::string_view text);

bool Contains(std::string_view text, std::string_view part);

} // namespace quillon
