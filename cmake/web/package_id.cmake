# Emscripten's file packager (Debian 12's 3.1.6) names a preloaded data package with a random
# identifier, written into the script that unpacks it, so two builds of one commit would
# differ. It only tells packages apart, so the data's own digest serves: the same data, the
# same name. Debian 13's (3.1.69) writes an identifier only for its IndexedDB cache, which the
# site does not use, and then the data's digest already: a script with no identifier at all
# has nothing to fix. Run as cmake -P with DATA (the package) and SCRIPT (the package's
# script) after each is made.
# A script that has been through Closure Compiler (a package linked into the program's own)
# writes the name unquoted.
file(SHA256 ${DATA} digest)
file(READ ${SCRIPT} script)
set(name_pattern "(\"?package_uuid\"?: ?)\"[^\"]*\"")
if(NOT script MATCHES "${name_pattern}")
  string(TOLOWER "${script}" lower)
  if(lower MATCHES "uuid")
    message(FATAL_ERROR "${SCRIPT} names its data package in a way this step does not know "
      "(an identifier without package_uuid)")
  endif()
  return()
endif()
string(REGEX REPLACE "${name_pattern}" "\\1\"sha256-${digest}\"" fixed "${script}")
if(NOT fixed STREQUAL script)
  file(WRITE ${SCRIPT} "${fixed}")
endif()
