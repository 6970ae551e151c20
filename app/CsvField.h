#pragma once
#include <string>

namespace quillon {

// A CSV field: one that holds a comma, a double quote or a line break is quoted, with its
// quotes doubled, so it stays one field; every other text is written as it is.
std::string CsvField(const std::string& text);

} // namespace quillon
