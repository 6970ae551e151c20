#pragma once

#include <string>
#include <string_view>

namespace devsim {

// MD5 (RFC 1321) of the bytes, as 32 lower-case hex digits: what HTTP Digest authentication needs.
std::string Md5Hex(std::string_view bytes);

} // namespace devsim
