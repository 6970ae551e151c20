#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

// A text as a fixed-width field of a settings block holds it: at most bufferChars - 1 UTF-16
// units (the field keeps room for the NUL). A line break ends the text there, because a value
// of the settings file ends with its line: storing the rest would add lines of its own.
std::string FieldText(std::string_view text, std::size_t bufferChars);

} // namespace quillon
