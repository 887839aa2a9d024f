# Writes a file's bytes into a C++ source of the build as an array, so that the program
# carries the file and reads no copy of it at run time. The header declares the two names in
# namespace tav:
#   extern const uint8_t <NAME>[];
#   extern const size_t <NAME>Size;
#
#   cmake -DINPUT=<file> -DLABEL=<its name in the source's first line> -DOUTPUT=<source>
#         -DHEADER=<header to include> -DNAME=<array> -P embed_file.cmake
foreach(setting INPUT LABEL OUTPUT HEADER NAME)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "embed_file.cmake: ${setting} is not set")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
if(hex STREQUAL "")
  message(FATAL_ERROR "embed_file.cmake: ${INPUT} is empty")
endif()
# Sixteen bytes a line, each as 0xNN.
string(REPEAT "[0-9a-f]" 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
string(REGEX REPLACE "\n$" "" hex "${hex}")
string(REPLACE "\n" "\n    " hex "${hex}")

file(WRITE "${OUTPUT}.part"
  "// Written by the build (cmake/embed_file.cmake) from ${LABEL}.\n"
  "#include \"${HEADER}\"\n"
  "\n"
  "namespace tav {\n"
  "\n"
  "const uint8_t ${NAME}[] = {\n"
  "    ${hex}\n"
  "};\n"
  "const size_t ${NAME}Size = sizeof ${NAME};\n"
  "\n"
  "}  // namespace tav\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
