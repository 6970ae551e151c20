#pragma once
#include <string>
#include <string_view>

namespace quillon {

// RFC 4648 Base64: the standard alphabet, padded with "=" to a multiple of four characters.
std::string Base64Encode(std::string_view bytes);

} // namespace quillon
