#pragma once
// The search lists are stored as UTF-16 little endian, without a byte-order mark; these turn
// program text (UTF-8) into those bytes and back.
#include <string>

namespace quillon {

// UTF-16 little-endian code units of a UTF-8 text.
std::string Utf16LittleEndian(const std::string& utf8);

// UTF-8 text of UTF-16 little-endian bytes; a lone surrogate becomes U+FFFD and an odd last
// byte is dropped.
std::string Utf8FromUtf16LittleEndian(const std::string& bytes);

} // namespace quillon
