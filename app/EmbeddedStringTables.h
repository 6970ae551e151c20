#pragma once
#include <span>
#include <string_view>

namespace quillon {

// One string table file as embedded at build time: its table (language) id and its bytes.
struct EmbeddedStringTable
{
    int tableId;
    std::string_view text;
};

std::span<const EmbeddedStringTable> EmbeddedStringTables();

} // namespace quillon
