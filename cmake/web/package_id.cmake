# Emscripten names the preloaded data package with a random identifier, written into the
# program's JavaScript, so two builds of one commit would differ. It only tells packages apart,
# so the data's own digest serves: the same data, the same name. Run as cmake -P after linking.
file(SHA256 ${SITE}/tavrimo.data digest)
file(READ ${SITE}/tavrimo.js script)
string(REGEX REPLACE "\"package_uuid\":\"[^\"]*\"" "\"package_uuid\":\"sha256-${digest}\""
  fixed "${script}")
if(NOT fixed STREQUAL script)
  file(WRITE ${SITE}/tavrimo.js "${fixed}")
endif()
