/*
 * Two passes: the first takes each column's widest cell in UTF-16 units, the second pads each cell
 * but a line's last to that width plus two blanks.
 */
#include "cli/TextTable.h"

#include "app/DeviceText.h"

#include <algorithm>

namespace quillon::cli {

void PrintTextTable(std::ostream& out, const std::vector<std::vector<std::string>>& lines)
{
    std::vector<std::size_t> widths;
    for (const auto& line : lines) {
        widths.resize(std::max(widths.size(), line.size()), 0);
        for (std::size_t i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], Utf16Length(line[i]));
    }
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            text += line[i];
            if (i + 1 < line.size())
                text += std::string(widths[i] - Utf16Length(line[i]) + 2, ' ');
        }
        // On a blank or empty line npos + 1 wraps to zero, so such a line prints empty.
        out << text.substr(0, text.find_last_not_of(' ') + 1) << '\n';
    }
}

} // namespace quillon::cli
