# The browser build: Emscripten's own toolchain file, with two mends for the machine's Node
# (not Debian's): the JavaScript passes at link time find their modules through NODE_PATH,
# and the programs a configure check runs go through node.sh.
if(DEFINED ENV{EMSCRIPTEN_ROOT})
  set(TAV_EMSCRIPTEN_ROOT "$ENV{EMSCRIPTEN_ROOT}")
else()
  set(TAV_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/node.sh" CACHE FILEPATH
  "Runs a program built for the browser under Node")
include("${TAV_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
