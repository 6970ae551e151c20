#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace quillon::cli {

// Lines of cells as aligned columns, two blanks apart; widths count UTF-16 units, so CJK
// texts line up as the grid shows them. Trailing blanks are dropped.
void PrintTextTable(std::ostream& out, const std::vector<std::vector<std::string>>& lines);

} // namespace quillon::cli
