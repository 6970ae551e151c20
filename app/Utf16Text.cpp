/*
 * Converts between UTF-8 text and UTF-16 little-endian bytes, both held in std::string. Going out,
 * each code point is built from its lead byte and continuation bytes. It is then written as one
 * 16-bit unit, or as a surrogate pair above U+FFFF, low byte first. Coming back, units are read in
 * pairs of bytes. A high surrogate followed by a low one is joined into one code point before
 * AppendUtf8 writes it as one to four bytes.
 */
#include "app/Utf16Text.h"

#include <cstdint>

namespace quillon {
namespace {

void AppendUnit(std::string& out, std::uint32_t unit)
{
    // Low byte first: unit 0x00E9 becomes the bytes E9 00.
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    // For example, U+00E9 takes the two-byte form: C0|3 gives C3 and 80|0x29 gives A9.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

std::string Utf16LittleEndian(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Only the lead byte sets the length: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, otherwise four.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t cp = length == 1   ? lead
                           : length == 2 ? lead & 0x1F
                           : length == 3 ? lead & 0x0F
                                         : lead & 0x07;
        // Stops at the end of the text, so a sequence cut short yields a code point built from
        // fewer bytes, and i then passes the end.
        for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += length;
        if (cp < 0x10000) {
            AppendUnit(out, cp);
        } else {
            // U+1F600 minus 0x10000 is 0xF600. Its top ten bits give 0xD800+0x3D = D83D, and its
            // low ten bits give 0xDC00+0x200 = DE00.
            cp -= 0x10000;
            AppendUnit(out, 0xD800 + (cp >> 10));
            AppendUnit(out, 0xDC00 + (cp & 0x3FF));
        }
    }
    return out;
}

std::string Utf8FromUtf16LittleEndian(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    // The condition i + 1 < size drops an odd last byte.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t cp = unit(i);
        // Joins a pair only when a low surrogate follows. Any other surrogate unit, high or low,
        // becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
            unit(i + 2) < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

} // namespace quillon
