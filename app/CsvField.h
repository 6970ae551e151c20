#pragma once
#include <string>
#include <vector>

namespace quillon {

// A CSV field: one that holds a comma, a double quote or a line break is quoted, with its
// quotes doubled, so it stays one field; every other text is written as it is.
std::string CsvField(const std::string& text);

// The fields as one CSV line, separated by commas, with its line feed.
std::string CsvLine(const std::vector<std::string>& fields);

} // namespace quillon
