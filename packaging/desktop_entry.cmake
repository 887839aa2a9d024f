# Run by `cmake --install`: writes the desktop entry for the prefix being installed to. Under
# /usr the program is on every PATH and the entry starts `tavrimo`; anywhere else (~/.local,
# /opt/...) <prefix>/games is not, so the entry names the program's absolute path, quoted
# and escaped as desktop entries require. Expects TAV_DESKTOP_SOURCE and TAV_DESKTOP_OUTPUT.
file(READ "${TAV_DESKTOP_SOURCE}" entry)
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
if(prefix STREQUAL "/usr")
  set(exec "tavrimo")
else()
  set(exec "${prefix}/games/tavrimo")
  # Inside double quotes, ", `, $ and \ take a backslash; the value itself then escapes
  # every backslash once more, and % is written %%.
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(FIND "${entry}" "\nExec=tavrimo\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${TAV_DESKTOP_SOURCE} has no line Exec=tavrimo")
endif()
string(REPLACE "\nExec=tavrimo\n" "\nExec=${exec}\n" entry "${entry}")
file(WRITE "${TAV_DESKTOP_OUTPUT}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/applications"
  TYPE FILE FILES "${TAV_DESKTOP_OUTPUT}")
