# Writes SITE/sw.js from TEMPLATE: the site's files, each with the SHA-256 of its bytes, and a
# digest of them all, so that the worker changes exactly when the site does. A file of one
# picture density (pictures-2x.data) carries that density as a third entry, so that each
# visitor's copy holds its own density's pictures only. Run as cmake -P after each build.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(all "")
file(SHA256 ${SITE}/index.html page)
set(list "['./', '${page}']")  # the site's address serves its index.html
foreach(f IN LISTS files)
  file(SHA256 ${SITE}/${f} digest)
  string(APPEND all "${f} ${digest}\n")
  if(f MATCHES "-([0-9]+)x\\.[a-z]+$")
    string(APPEND list ",\n  ['${f}', '${digest}', ${CMAKE_MATCH_1}]")
  else()
    string(APPEND list ",\n  ['${f}', '${digest}']")
  endif()
endforeach()
string(SHA256 site_digest "${all}")
string(SUBSTRING ${site_digest} 0 16 TAV_SITE_DIGEST)
set(TAV_SITE_FILES "\n  ${list}\n")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
