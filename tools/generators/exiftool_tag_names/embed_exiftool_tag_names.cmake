# Turns the tag-name data file (one name a line) into a C++ table of string views, so the names sit in
# constant storage with their lengths and cost no allocation.
#   cmake -DINPUT=names.txt -DOUTPUT=table.cpp -P embed_exiftool_tag_names.cmake
if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "INPUT and OUTPUT must be given")
endif()
file(STRINGS "${INPUT}" names)
set(body "")
set(count 0)
foreach(name IN LISTS names)
  if(NOT name MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "${INPUT}: line ${count}: unexpected tag name '${name}'")
  endif()
  string(APPEND body "    \"${name}\",\n")
  math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} by embed_exiftool_tag_names.cmake; edit the data file instead.
#include \"ov/exiftool_tag_names.h\"

namespace ov {
namespace {
constexpr std::string_view table[${count}] = {
${body}};
} // namespace

std::span<const std::string_view> exiftool_tag_names()
{
    return table;
}

} // namespace ov
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
