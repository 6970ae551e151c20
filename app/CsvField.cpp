/*
 * Builds CSV text: CsvLine joins fields with commas, each quoted by CsvField only when it needs
 * it, and ends the line with a line feed.
 */
#include "app/CsvField.h"

namespace quillon {

std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        // Doubling the quote turns a"b into "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string CsvLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + CsvField(fields[i]);
    return line + "\n";
}

} // namespace quillon
