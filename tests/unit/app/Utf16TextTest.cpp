#include "app/Utf16Text.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(Utf16Text, EveryLengthOfCharacterGoesToUtf16AndBack)
{
    // {UTF-8, UTF-16 little endian}: one, two, three and four UTF-8 bytes (a surrogate pair).
    const std::pair<std::string, std::string> texts[] = {
        {"IP", Bytes({'I', 0, 'P', 0})},
        {"\xC3\xA9", Bytes({0xE9, 0x00})},
        {"\xE6\x9D\xB1\xE4\xBA\xAC", Bytes({0x71, 0x67, 0xAC, 0x4E})},
        {"\xF0\x9F\x98\x80", Bytes({0x3D, 0xD8, 0x00, 0xDE})},
        {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", Bytes({0xFF, 0xFF, 0xFF, 0xDB, 0xFF, 0xDF})},
        {"", ""},
    };
    for (const auto& [utf8, utf16] : texts) {
        EXPECT_EQ(Utf16LittleEndian(utf8), utf16) << utf8;
        EXPECT_EQ(Utf8FromUtf16LittleEndian(utf16), utf8) << utf8;
    }
}

TEST(Utf16Text, BrokenUtf16IsReadWithoutLosingTheRest)
{
    // {UTF-16 little endian, UTF-8}
    const std::pair<std::string, std::string> broken[] = {
        {Bytes({0x3D, 0xD8, 'A', 0}), "\xEF\xBF\xBD" "A"},  // a high surrogate without its pair
        {Bytes({0x00, 0xDE, 'A', 0}), "\xEF\xBF\xBD" "A"},  // a low surrogate alone
        {Bytes({'A', 0, 0x3D, 0xD8}), "A\xEF\xBF\xBD"},     // a high surrogate at the end
        {Bytes({'A', 0, 'B'}), "A"},                        // an odd last byte
    };
    for (const auto& [utf16, utf8] : broken)
        EXPECT_EQ(Utf8FromUtf16LittleEndian(utf16), utf8);
}

} // namespace
} // namespace quillon
