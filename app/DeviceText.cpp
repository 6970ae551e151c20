/*
 * Converts and measures UTF-8 text by UTF-16 rules. Utf8SequenceLength is the one validator:
 * IsValidUtf8 runs it over a whole text, and SequenceLengthOrOne turns its 0 into a one-byte step
 * so that measuring, cutting and comparing walk any bytes without stopping. DecodeAt rebuilds the
 * code point of a step whose length is already known, and FirstUtf16Unit maps it to the unit that
 * sets its UTF-16 order.
 */
#include "app/DeviceText.h"

#include <cstdint>
#include <cstring>

namespace quillon {
namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t cp = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, cp = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates: C0 80 decodes to 0, below the
    // 0x80 minimum for two bytes, so it gives 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

bool IsValidUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8SequenceLength(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::uint32_t DecodeAt(std::string_view s, std::size_t i, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(s[i]);
    // Trusts the given length: for a one-byte step over an invalid byte it returns that byte's
    // value, e.g. 0xFF.
    std::uint32_t cp = length == 1   ? lead
                       : length == 2 ? lead & 0x1F
                       : length == 3 ? lead & 0x0F
                                     : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

// The first UTF-16 code unit of a code point decides its place in UTF-16 order.
std::uint32_t FirstUtf16Unit(std::uint32_t cp)
{
    // U+1F600 gives 0xD800 + (0xF600 >> 10) = 0xD83D, so it sorts before U+FF01 in UTF-16 though
    // its code point is larger.
    return cp < 0x10000 ? cp : 0xD800 + ((cp - 0x10000) >> 10);
}

std::size_t SequenceLengthOrOne(std::string_view s, std::size_t i)
{
    const std::size_t n = Utf8SequenceLength(s, i);
    return n == 0 ? 1 : n;
}

} // namespace

std::string DeviceText(std::string_view bytes)
{
    // One invalid sequence anywhere makes the whole text Latin-1, so valid and reinterpreted parts
    // are never mixed.
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text.push_back(c);
        } else {
            // A Latin-1 byte is its own code point: 0xE9 becomes 0xC3 0xA9.
            text.push_back(static_cast<char>(0xC0 | (b >> 6)));
            text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return text;
}

std::string_view CText(const unsigned char* data, std::size_t limit)
{
    const void* nul = std::memchr(data, 0, limit);
    const std::size_t length = nul ? static_cast<const unsigned char*>(nul) - data : limit;
    return {reinterpret_cast<const char*>(data), length};
}

int CompareUtf16(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // One text is a prefix of the other, and the shorter one sorts first.
    if (i == a.size() || i == b.size())
        return a.size() == b.size() ? 0 : (i == a.size() ? -1 : 1);
    // Step back to the start of the character that differs.
    while (i > 0 && (static_cast<unsigned char>(a[i]) & 0xC0) == 0x80)
        --i;
    // The bytes before i are equal in both texts, so both decode from the same position.
    const std::size_t na = SequenceLengthOrOne(a, i);
    const std::size_t nb = SequenceLengthOrOne(b, i);
    const std::uint32_t ua = FirstUtf16Unit(DecodeAt(a, i, na));
    const std::uint32_t ub = FirstUtf16Unit(DecodeAt(b, i, nb));
    if (ua != ub)
        return ua < ub ? -1 : 1;
    // Two supplementary characters with the same high surrogate: code point order is UTF-16 order.
    return DecodeAt(a, i, na) < DecodeAt(b, i, nb) ? -1 : 1;
}

std::size_t Utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLengthOrOne(text, i);
        // Four-byte sequences need a surrogate pair: "a" followed by U+1F600 counts 1 + 2 = 3
        // units.
        units += n == 4 ? 2 : 1;
        i += n;
    }
    return units;
}

std::string CutToUtf16Units(std::string_view text, std::size_t units)
{
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = SequenceLengthOrOne(text, i);
        const std::size_t width = n == 4 ? 2 : 1;
        // A pair that would straddle the limit is dropped whole: "a", U+1F600, "b" with units 2
        // gives "a".
        if (used + width > units)
            break;
        used += width;
        i += n;
    }
    return std::string(text.substr(0, i));
}

long LeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    // Blanks are space and tab through carriage return, the set isspace uses in the C locale.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Past this bound one more digit could overflow a long, so the remaining digits are not
        // read.
        if (value > (__LONG_MAX__ - 9) / 10)
            break; // saturate rather than overflow on absurd input
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

} // namespace quillon
