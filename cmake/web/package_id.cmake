# Emscripten names a preloaded data package with a random identifier, written into the
# script that unpacks it, so two builds of one commit would differ. It only tells packages
# apart, so the data's own digest serves: the same data, the same name. Run as cmake -P with
# DATA (the package) and SCRIPT (its script: the program's, or the package's own) after each
# is made.
file(SHA256 ${DATA} digest)
file(READ ${SCRIPT} script)
string(REGEX REPLACE "\"package_uuid\": ?\"[^\"]*\"" "\"package_uuid\":\"sha256-${digest}\""
  fixed "${script}")
if(NOT fixed STREQUAL script)
  file(WRITE ${SCRIPT} "${fixed}")
endif()
