# Writes OUT, a C++ source holding the bytes of each PNG in INPUTS (a list
# separated by "|"), so the executable carries its window icons.
string(REPLACE "|" ";" inputs "${INPUTS}")
set(body "")
set(entries "")
set(index 0)
foreach(file IN LISTS inputs)
  if(file STREQUAL "")
    continue()
  endif()
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char icon${index}[] = {${bytes}};\n")
  string(APPEND entries "      EmbeddedIcon{icon${index}, sizeof icon${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUT}.tmp" "// Generated from icons/*.png at build time.
#include \"icons.h\"

namespace nuvel::shell::gtk {
namespace {
${body}}  // namespace

std::vector<EmbeddedIcon> embedded_icons() {
  return {
${entries}  };
}

}  // namespace nuvel::shell::gtk
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
