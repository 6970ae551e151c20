# Writes OUTPUT, a C++ source that holds each table file of TABLES as bytes, keyed by the
# table id of its file name.
set(body "")
set(entries "")
set(index 0)
foreach(table IN LISTS TABLES)
  get_filename_component(id ${table} NAME_WE)
  if(NOT id MATCHES "^[0-9]+$")
    continue()
  endif()
  file(READ ${table} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "static const unsigned char table${index}[] = {${bytes} 0};\n")
  string(APPEND entries "    {${id}, std::string_view(reinterpret_cast<const char*>(table${index}), ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from resources/strings at build time; do not edit.
#include \"app/EmbeddedStringTables.h\"

namespace quillon {
namespace {
${body}
const EmbeddedStringTable tables[] = {
${entries}    {0, {}},
};
} // namespace

std::span<const EmbeddedStringTable> EmbeddedStringTables()
{
    return {tables, sizeof(tables) / sizeof(tables[0]) - 1};
}

} // namespace quillon
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
